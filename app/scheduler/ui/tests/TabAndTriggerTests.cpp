/*
 * Drives the tab control and the trigger dialog through the controls and command ids a user would
 * reach, and checks most edits in the manager's store rather than in the dialog. The trigger tests
 * share one task whose dialog believes today is 17 December 2026, while their sample triggers
 * begin on 5 January: a begin day of 17 shows that the dialog wrote the trigger, a 5 that it did
 * not. Modal dialogs are scripted beforehand with WhenModal, as the command that opens one returns
 * only after it has closed.
 */
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QTest>
#include <QTimeEdit>
#include <gtest/gtest.h>

#include "app/scheduler/ui/CTriggerDialog.h"
#include "app/scheduler/ui/CTriggerPages.h"
#include "app/scheduler/ui/CXTabCtrl.h"
#include "app/scheduler/ui/tests/SchedulerUiSupport.h"

namespace {
using namespace nr::tasks;
using namespace trigger_rules;
using scheduler_ui_test::SchedulerUiFixture;

TEST(XTabCtrl, OnlyTheSelectedEnabledTabShowsItsPage) {
  QWidget host;
  auto* tabs = new CXTabCtrl(&host);
  QWidget a(&host), b(&host), c(&host);
  tabs->AddTab(&a, "A", 0);
  tabs->AddTab(&b, "B", 0);
  tabs->AddTab(&c, "C", 0);
  host.show();
  // The first tab added is selected without a call to SelectTab.
  EXPECT_TRUE(a.isVisible());
  EXPECT_FALSE(b.isVisible());
  EXPECT_FALSE(c.isVisible());
  EXPECT_TRUE(tabs->SelectTab(0)) << "already selected";
  EXPECT_TRUE(a.isVisible());
  tabs->EnableTab(1, false);
  EXPECT_FALSE(tabs->SelectTab(1));
  // Setting the index directly goes past SelectTab's refusal, so the control itself has to return
  // to the tab that was selected, here 0.
  tabs->setCurrentIndex(1);  // as a click would
  EXPECT_EQ(tabs->currentIndex(), 0);
  EXPECT_TRUE(a.isVisible());
  EXPECT_TRUE(tabs->SelectTab(2));
  EXPECT_FALSE(a.isVisible());
  EXPECT_TRUE(c.isVisible());
  // Three tabs have the indexes 0 to 2, so 3 is the first one out of range.
  EXPECT_THROW(tabs->EnableTab(3, true), std::out_of_range);
}

class TriggerDialogTest : public ::testing::Test, public SchedulerUiFixture {
 protected:
  void SetUp() override {
    // The task must exist before Init names it, and the date is set before Init so that nothing is
    // filled in from the real clock.
    ASSERT_TRUE(manager->CreateTask(u"t"));
    dialog_.Create(0, &host_);
    dialog_.SetNow({2026, 12, 17, 8, 0, 0});
    dialog_.Init(manager, 1, u"t");
    host_.show();
  }
  void Select(int row) {
    dialog_.findChild<QListWidget*>("601")->setCurrentRow(row);
  }
  // Returns a copy read afresh from the manager, so each call sees the latest write. The index
  // must exist, as the result is dereferenced unchecked.
  TASK_TRIGGER Stored(int index) { return *manager->GetTaskTrigger(u"t", index); }
  // Stores the trigger behind the dialog's back, then refreshes the list and selects the new last
  // row. Tests that need the trigger's values in the controls send the list's selection command
  // (601) afterwards.
  TASK_TRIGGER Add(TASK_TRIGGER t) {
    manager->AddTrigger(u"t", t);
    dialog_.RefreshTriggerList();
    Select(manager->GetTaskTriggerCount(u"t") - 1);
    return t;
  }
  QComboBox* Kinds() { return dialog_.findChild<QComboBox*>("603"); }

  // The host comes before the dialog so that the dialog is destroyed first; in the other order the
  // host would delete its child, which is a member and not on the heap.
  QWidget host_;
  CTriggerDialog dialog_{&host_};
};

// "Start &time:" names the template's placeholder, which the time field replaces: its key
// reaches the time field.
TEST_F(TriggerDialogTest, StartTimeKeyReachesTheTimeField) {
  host_.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&host_));
  Kinds()->setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_T, Qt::AltModifier);
  auto* time = dialog_.findChild<QTimeEdit*>("602");
  ASSERT_NE(time, nullptr);
  // A time field may pass the focus to its inner line edit, so a child holding it counts as well.
  EXPECT_TRUE(QApplication::focusWidget() == time || time->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(TriggerDialogTest, AddingWithoutAKindAddsAOneTimeTriggerForToday) {
  dialog_.findChild<QTimeEdit*>("602")->setTime(QTime(6, 45));
  dialog_.SendCommand(604);
  ASSERT_EQ(manager->GetTaskTriggerCount(u"t"), 1);
  const TASK_TRIGGER t = Stored(0);
  EXPECT_EQ(t.TriggerType, TASK_TIME_TRIGGER_ONCE);
  EXPECT_EQ(t.wBeginYear, 2026);
  EXPECT_EQ(t.wBeginDay, 17);
  EXPECT_EQ(t.wStartHour, 6);
  EXPECT_EQ(t.wStartMinute, 45);
  EXPECT_EQ(dialog_.CurrentKind(), kOnce);
  EXPECT_TRUE(dialog_.Page(kOnce)->isVisible());
}

TEST_F(TriggerDialogTest, DayOfMonthShowsWithoutWritingAndWritesItsBit) {
  TASK_TRIGGER monthly = MakeDefaultTrigger(kMonthly, {2026, 1, 5}, {9, 0});
  // Day n of the month is bit n - 1: 0x4 is bit 2, so the day field must show 3.
  monthly.Type.MonthlyDate.rgfDays = 0x4;
  Add(monthly);
  dialog_.SendCommand(601, kNotifySelChange);
  EXPECT_EQ(dialog_.Page(kMonthly)->findChild<QSpinBox*>("768")->value(), 3);
  // Forces out any write still waiting on a timer, so that a wrongly scheduled one would show up
  // in the next check.
  dialog_.FlushWriteTimers();
  EXPECT_EQ(Stored(0).wBeginDay, 5) << "showing a trigger writes nothing back";
  // The field already holds 3, so the write is asked for explicitly; day 3 must come back as 1 <<
  // 2, which is 0x4.
  dialog_.Page(kMonthly)->findChild<QSpinBox*>("768")->setValue(3);
  dialog_.ReplaceOnChange();
  EXPECT_EQ(Stored(0).Type.MonthlyDate.rgfDays, 0x4u);
}

TEST_F(TriggerDialogTest, ThirdFridayShowsAndWritesBack) {
  TASK_TRIGGER dow = MakeDefaultTrigger(kMonthly, {2026, 1, 5}, {9, 0});
  dow.TriggerType = TASK_TIME_TRIGGER_MONTHLYDOW;
  // Week 3, Friday, and a mask of twelve set bits for all twelve months. The type is changed first
  // because it decides which member of the union counts.
  dow.Type.MonthlyDOW = MONTHLYDOW{3, TASK_FRIDAY, 0xFFF};
  Add(dow);
  dialog_.SendCommand(601, kNotifySelChange);
  CTriggerPage* page = dialog_.Page(kMonthly);
  EXPECT_EQ(page->ItemText(751), "Third");
  EXPECT_EQ(page->ItemText(752), "Fri");
  dialog_.ReplaceOnChange();
  EXPECT_EQ(Stored(0).TriggerType, TASK_TIME_TRIGGER_MONTHLYDOW);
  EXPECT_EQ(Stored(0).Type.MonthlyDOW.wWhichWeek, 3);
  EXPECT_EQ(Stored(0).Type.MonthlyDOW.rgfDaysOfTheWeek, TASK_FRIDAY);
}

TEST_F(TriggerDialogTest, ChangingDailyToWeeklyWritesAWeeklyTriggerAfterTheDelay) {
  TASK_TRIGGER daily = MakeDefaultTrigger(kDaily, {2026, 1, 5}, {9, 0});
  daily.Type.Daily.DaysInterval = 2;
  Add(daily);
  dialog_.SendCommand(601, kNotifySelChange);
  Kinds()->setCurrentIndex(ComboIndexOfKind(kWeekly));
  dialog_.SendCommand(603, kNotifySelChange);
  // The interval of 2 days is carried over as 2 weeks when the kind changes.
  EXPECT_EQ(dialog_.Page(kWeekly)->findChild<QSpinBox*>("808")->value(), 2) << "loaded from the daily members";
  EXPECT_EQ(Stored(0).TriggerType, TASK_TIME_TRIGGER_DAILY) << "not yet";
  // The change is written by a timer, so events have to be processed until the store shows the new
  // type.
  ASSERT_TRUE(scheduler_ui_test::WaitFor([&] { return Stored(0).TriggerType == TASK_TIME_TRIGGER_WEEKLY; }));
  EXPECT_EQ(Stored(0).Type.Weekly.WeeksInterval, 2);
  EXPECT_EQ(Stored(0).wBeginYear, 2026);
  EXPECT_EQ(Stored(0).wBeginDay, 17) << "an edit starts today";
}

TEST_F(TriggerDialogTest, AtLogOnShowsNoPageAndNoKind) {
  TASK_TRIGGER logOn = ZeroTrigger();
  logOn.TriggerType = TASK_EVENT_TRIGGER_AT_LOGON;
  // A daily trigger is shown first, so that a page and a kind are there for the log-on trigger to
  // clear; on a fresh dialog the checks could pass without any work done.
  Add(MakeDefaultTrigger(kDaily, {2026, 1, 5}, {9, 0}));
  dialog_.SendCommand(601, kNotifySelChange);
  Add(logOn);
  dialog_.SendCommand(601, kNotifySelChange);
  for (Kind kind : {kDaily, kWeekly, kMonthly, kOnce}) EXPECT_FALSE(dialog_.Page(kind)->isVisible());
  EXPECT_EQ(Kinds()->currentIndex(), -1);
}

TEST_F(TriggerDialogTest, AdvancedStopBoxRepetitionCheckAndSwitchOff) {
  Add(MakeDefaultTrigger(kDaily, {2026, 1, 5}, {9, 0}));
  scheduler_ui_test::WhenModal([](QWidget* w) {
    auto* dialog = static_cast<CAdvancedDialog*>(w);
    dialog->CheckItem(657, true);
    dialog->SendCommand(1);
  });
  dialog_.SendCommand(606);
  EXPECT_EQ(Stored(0).rgFlags, TASK_TRIGGER_FLAG_KILL_AT_DURATION_END);

  bool stayedOpen = false;
  scheduler_ui_test::WhenModal([&](QWidget* w) {
    auto* dialog = static_cast<CAdvancedDialog*>(w);
    dialog->CheckItem(655, true);
    dialog->SendCommand(655);
    dialog->findChild<QSpinBox*>("659")->setValue(30);
    dialog->findChild<QSpinBox*>("660")->setValue(20);
    // Repeating every 30 minutes within only 20 is refused with a message and the dialog stays
    // open; with 90 the second OK is accepted. The visibility is noted between the two, while the
    // dialog still runs.
    dialog->SendCommand(1);
    stayedOpen = dialog->isVisible();
    dialog->findChild<QSpinBox*>("660")->setValue(90);
    dialog->SendCommand(1);
  });
  dialog_.SendCommand(606);
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(boxes->texts.size(), 1u) << "every 30 for 20 minutes is refused";
  EXPECT_EQ(Stored(0).MinutesInterval, 30u);
  EXPECT_EQ(Stored(0).MinutesDuration, 90u);

  scheduler_ui_test::WhenModal([](QWidget* w) {
    auto* dialog = static_cast<CAdvancedDialog*>(w);
    // The box alone is cleared and the number fields are left as they are, yet both stored values
    // must return to 0.
    dialog->CheckItem(655, false);
    dialog->SendCommand(1);
  });
  dialog_.SendCommand(606);
  EXPECT_EQ(Stored(0).MinutesInterval, 0u) << "repetition can be switched off";
  EXPECT_EQ(Stored(0).MinutesDuration, 0u);
}

TEST_F(TriggerDialogTest, AdvancedWithoutASelectedRowSaysSo) {
  Add(MakeDefaultTrigger(kDaily, {2026, 1, 5}, {9, 0}));
  // Add left its row selected, so the selection is cleared to reach the message.
  dialog_.findChild<QListWidget*>("601")->setCurrentRow(-1);
  dialog_.SendCommand(606);
  EXPECT_EQ(boxes->texts.size(), 1u);
}

}  // namespace
