/*
 * Drives the task wizard and the scheduling page through their control numbers and checks the
 * outcome in the task manager, the widgets and the recorded message boxes. The tests build on one
 * support fixture, which supplies a folder, a task manager and scripted message-box answers.
 * Wizard tests create a dialog over that manager, fill fields by number and send command 612. Page
 * tests hand the manager to a page whose wizards are replaced by a recorder. The tab strip tests
 * show a real window first, because they measure geometry and send mouse and key events.
 */
#include <QComboBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include <sys/stat.h>

#include "app/scheduler/BatchFileWriter.h"
#include "app/scheduler/TaskWizardRules.h"
#include "app/scheduler/ui/CSchedulerDlg.h"
#include "app/scheduler/ui/CTriggerDialog.h"
#include "app/scheduler/ui/CWizardDialog.h"
#include "app/scheduler/ui/CXTabCtrl.h"
#include "app/scheduler/ui/tests/SchedulerUiSupport.h"
#include "app/sessions/HLVSessionManager.h"
#include "app/settings/HLVProduct.h"
#include "platform/registry/Registry.h"
#include "app/ui/HLVResources.h"
#include "platform/tasks/TaskProcess.h"
#include "platform/text/Text.h"

namespace {
using namespace nr::tasks;
using scheduler_ui_test::SchedulerUiFixture;
namespace fs = std::filesystem;

// Wizards made here stay hidden unless a test shows them; commands and field texts reach them
// directly, so no window has to be exposed.
class TaskWizardTest : public ::testing::Test, public SchedulerUiFixture {
 protected:
  // Points the XDG data folder into the fixture's own folder, so whatever is looked up there stays
  // out of the user's real data. It must be set before a wizard is built.
  void SetUp() override { ::setenv("XDG_DATA_HOME", (folder / "data").string().c_str(), 1); }
  // The wizard gets a bare pointer to the fixture's manager and must not outlive it. BuildWindow
  // runs here because the tests reach for pages and controls straight away.
  std::unique_ptr<CWizardDialog> Wizard(int mode, const std::u16string& name) {
    auto wizard = std::make_unique<CWizardDialog>(manager, mode, name, nullptr, nullptr);
    wizard->BuildWindow();
    return wizard;
  }
  // Stands in for a user's pick: the name is added to the combo box so that it can be made
  // current, then the selection notice is sent by hand so that the page reacts to it. No stored
  // session of that name is needed.
  void ChooseSession(CWizardDialog& wizard, const QString& session) {
    auto* sessions = wizard.SessionPage()->findChild<QComboBox*>("834");
    sessions->addItem(session);
    sessions->setCurrentText(session);
    wizard.SessionPage()->SendCommand(834, kNotifySelChange);
  }
};

// The session list offers each stored session once, whatever its name holds.
TEST_F(TaskWizardTest, SessionListOffersEveryNameWhole) {
  ::setenv("XDG_CONFIG_HOME", (folder / "config").string().c_str(), 1);
  // The sessions folder also lies in the fixture's folder; its path goes both to the store that
  // writes the files and to the setting written below.
  const std::u16string sessions = nr::FromUtf8((folder / "sessions").string());
  // Each of the first three names would suffer in a plain line-by-line list: one holds a real line
  // feed, one a backslash followed by the letter n, one ends in a carriage return. The last is the
  // ordinary case.
  const std::u16string names[] = {u"two\nlines", u"back\\slash\\n", u"cr\r", u"plain"};
  {
    // The store lives in its own block, so it is gone before the wizard opens and the names have
    // to come from what was left on disk.
    CHLVSessionManager store;
    store.SetDirectory(sessions);
    // Check 0 means no overwrite question, and 1 is the result of a completed save.
    for (const std::u16string& name : names) ASSERT_EQ(store.Save(name, 0, nullptr), 1);
  }
  // Written before the wizard is built, so that the session page finds the folder when it fills
  // its list.
  nr::RegistryStore(kHLVCompanyKey, kHLVProductTitle).WriteString(u"SessionManager", u"Directory", sessions);
  auto wizard = Wizard(kTaskWizardNew, u"");
  wizard->SessionPage()->SendCommand(833, kNotifySelChange);
  auto* offered = wizard->SessionPage()->findChild<QComboBox*>("834");
  std::set<std::u16string> got;
  // The names go into a set, so the order in which the combo box lists them plays no part in the
  // comparison.
  for (int i = 0; i < offered->count(); ++i) got.insert(hlv::FromQ(offered->itemText(i)));
  offered->hidePopup();
  EXPECT_EQ(got, std::set<std::u16string>(std::begin(names), std::end(names)));
  ::unsetenv("XDG_CONFIG_HOME");
}

// Follows the two derived fields. Session Nightly gives the task name [Velmora__Nightly] and a
// script of that name plus .sh in the logger directory. Once Mine has been typed into field 831,
// choosing Weekly changes neither the name nor the script path built from it.
TEST_F(TaskWizardTest, ChoosingASessionNamesTaskAndScript) {
  auto wizard = Wizard(kTaskWizardNew, u"");
  ChooseSession(*wizard, "Nightly");
  EXPECT_EQ(wizard->SessionPage()->GetTaskNameText(), u"[Velmora__Nightly]");
  const std::u16string scripts = task_wizard_rules::GetLoggerDirectory(u"");
  EXPECT_EQ(wizard->SessionPage()->GetBatchPathText(), scripts + u"[Velmora__Nightly].sh");
  wizard->SessionPage()->SetItemText(831, "Mine");
  ChooseSession(*wizard, "Weekly");
  EXPECT_EQ(wizard->SessionPage()->GetTaskNameText(), u"Mine") << "a typed name stays";
  EXPECT_EQ(wizard->SessionPage()->GetBatchPathText(), scripts + u"Mine.sh");
}

TEST_F(TaskWizardTest, GoOnCreatesTheTaskWithItsScript) {
  auto wizard = Wizard(kTaskWizardNew, u"");
  // isVisibleTo asks whether the control would show if the wizard did. A plain isVisible would be
  // false here for every control, since the wizard is never shown.
  EXPECT_FALSE(wizard->GetDlgItem(613)->isVisibleTo(wizard.get())) << "no apply in new-task mode";
  // The name mixes non-ASCII letters, quotes, a space and a dollar sign, characters that mean
  // something to a shell or may be lost in a conversion. The task must still be found under
  // exactly this name.
  ChooseSession(*wizard, "Größe \"x\" $y");
  wizard->SendCommand(612);
  const std::u16string name = u"[Velmora__Größe \"x\" $y]";
  EXPECT_EQ(wizard->CreatedTaskName(), name);
  const auto task = manager->ActivateTask(name);
  // Asserted rather than expected, because the next check dereferences the task.
  ASSERT_TRUE(task);
  EXPECT_TRUE(CBatchFileWriter::IsTaskScript(task->application));
  EXPECT_TRUE(boxes->texts.empty());
}

// Two refusals in one wizard: first no name at all, then the name Converting_. Each adds one
// message box, and CreatedTaskName stays empty throughout, which is how a caller sees that nothing
// was made.
TEST_F(TaskWizardTest, RefusedNamesKeepTheWizardOpen) {
  auto wizard = Wizard(kTaskWizardNew, u"");
  wizard->SendCommand(612);
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_EQ(boxes->texts[0], u"You should fill in Task name or select saved session.");
  wizard->SessionPage()->SetItemText(831, "Converting_");
  wizard->SendCommand(612);
  EXPECT_EQ(boxes->texts.size(), 2u);
  EXPECT_TRUE(wizard->CreatedTaskName().empty());
}

TEST_F(TaskWizardTest, SettingsOnlyWhileLoggedOnTakeNoAccount) {
  ASSERT_TRUE(manager->CreateTask(u"t"));
  // The flags are set in the store itself, past the manager, hence the Refresh before the wizard
  // reads the task. Starting with the disabled flag alone lets the last check show that saving
  // adds the logged-on flag and keeps what was there.
  manager->GetStore().Update(u"t", [](TaskDefinition& d) {
    d.flags = TASK_FLAG_DISABLED;
    return true;
  });
  manager->Refresh();
  auto wizard = Wizard(kTaskWizardEdit, u"t");
  // An edit wizard has two tabs, Trigger at index 0 and Settings at index 1; the tests pick them
  // by these numbers.
  EXPECT_EQ(wizard->Tabs()->count(), 2);
  CTaskSettingsDialog* settings = wizard->SettingsPage();
  settings->CheckItem(2825, true);
  settings->SetItemText(842, "");
  wizard->SendCommand(612);  // on the Trigger tab with the box set: closes
  EXPECT_EQ(wizard->result(), IDOK);
  // A second wizard on the same task, since the first has closed. This one calls SaveSettings
  // directly and so checks the stored result without closing the dialog.
  wizard = Wizard(kTaskWizardEdit, u"t");
  wizard->Tabs()->SelectTab(1);
  wizard->SettingsPage()->CheckItem(2825, true);
  wizard->SettingsPage()->SetItemText(841, "nightly copy");
  ASSERT_TRUE(wizard->SaveSettings());
  EXPECT_EQ(manager->GetTaskFlags(u"t"), TASK_FLAG_DISABLED | TASK_FLAG_RUN_ONLY_IF_LOGGED_ON);
  EXPECT_EQ(manager->GetTaskComment(u"t"), u"nightly copy");
}

TEST_F(TaskWizardTest, AnotherAccountIsRefusedAndTheWizardStaysOpen) {
  ASSERT_TRUE(manager->CreateTask(u"t"));
  auto wizard = Wizard(kTaskWizardEdit, u"t");
  // The Settings page is brought up first, so that it is the current one when 612 arrives.
  wizard->Tabs()->SelectTab(1);
  CTaskSettingsDialog* settings = wizard->SettingsPage();
  settings->SetItemText(842, "someone-else");
  // The two passwords agree, so the refusal can only be about the account and not about a
  // mismatch.
  settings->SetItemText(843, "pw");
  settings->SetItemText(844, "pw");
  settings->SetItemText(841, "changed");
  wizard->SendCommand(612);
  ASSERT_EQ(boxes->texts.size(), 1u);
  EXPECT_NE(boxes->texts[0].find(u"someone-else"), std::u16string::npos);
  EXPECT_NE(wizard->result(), IDOK);
  // The comment was a valid change made on the same page, yet it is not stored either: a refused
  // account holds back the whole save.
  EXPECT_EQ(manager->GetTaskComment(u"t"), u"") << "nothing saved";
}

TEST_F(TaskWizardTest, PasswordsMustMatchUnlessLoggedOnOnly) {
  ASSERT_TRUE(manager->CreateTask(u"t"));
  auto wizard = Wizard(kTaskWizardEdit, u"t");
  wizard->SettingsPage()->SetItemText(842, "me");
  wizard->SettingsPage()->SetItemText(843, "a");
  wizard->SettingsPage()->SetItemText(844, "b");
  // True goes together with the message box here: it reports that the fields were found wanting,
  // not that they passed. SaveSettings turns the same fields down with false.
  EXPECT_TRUE(wizard->CheckAccountFields());
  EXPECT_EQ(boxes->texts.size(), 1u);
  EXPECT_FALSE(wizard->SaveSettings());
}

// The page's wizards are scripted: the new-task wizard creates `next`, the edit wizard does nothing.
class ScriptedPage : public CSchedulerDlg {
 public:
  using CSchedulerDlg::CSchedulerDlg;
  // Every wizard the page asked for, in order, as mode and task name.
  std::vector<std::pair<int, std::u16string>> runs;
  // While this is empty the new-task wizard acts as if cancelled.
  std::u16string next;

 protected:
  // The call is recorded before anything else, so cancelled wizards count as well. The task is
  // really created in the manager, because the page goes on to list and edit it; an empty result
  // means that no task was made.
  std::u16string RunTaskWizard(int mode, const std::u16string& name) override {
    runs.emplace_back(mode, name);
    if (mode == kTaskWizardNew && !next.empty()) {
      Manager().CreateTask(next);
      return next;
    }
    return {};
  }
};

// The page takes over the fixture's owned object, while the tests go on working through the
// manager pointer. A change made through that pointer shows in the list only after LoadData or a
// command that refreshes it.
class SchedulingPageTest : public ::testing::Test, public SchedulerUiFixture {
 protected:
  void SetUp() override {
    page_ = std::make_unique<ScriptedPage>(nullptr, &host_, std::move(owned));
    page_->Create();
    host_.show();
  }
  QTreeWidget* List() { return page_->findChild<QTreeWidget*>("702"); }
  // Clears the old selection first, so at most the given row is selected. A negative row leaves
  // nothing selected.
  void SelectRow(int row) {
    List()->clearSelection();
    if (row >= 0) List()->topLevelItem(row)->setSelected(true);
  }
  QString Cell(int row, int column) { return List()->topLevelItem(row)->text(column); }
  fs::path Script(const std::string& name, const std::string& body) {
    const fs::path path = folder / name;
    // The unnamed stream is closed at the end of this statement. The script must be closed before
    // it is run, since Linux refuses to execute a file that is still open for writing.
    std::ofstream(path) << body;
    ::chmod(path.c_str(), 0700);
    return path;
  }

  // Declared before page_, which is built with a pointer to it. Members are destroyed in reverse
  // order, so the page goes first.
  QWidget host_;
  std::unique_ptr<ScriptedPage> page_;
};

TEST_F(SchedulingPageTest, ListsTasksWithNumberNameStatusAndComment) {
  // Seven tasks are enough to fill one batch of five, a to e, and begin a second with f and g. The
  // later batch is listed first, so f lands in row 0 and a in row 2, while the number column still
  // counts from 1 at the top.
  for (const char16_t* n : {u"a", u"b", u"c", u"d", u"e", u"f", u"g"}) manager->CreateTask(n);
  manager->SetTaskComment(u"f", u"sixth");
  page_->LoadData();
  ASSERT_EQ(List()->topLevelItemCount(), 7);
  EXPECT_EQ(Cell(0, 0), "1");
  EXPECT_EQ(Cell(0, 1), "f.job") << "the second batch stands first";
  EXPECT_EQ(Cell(0, 2), "Task is not scheduled");
  EXPECT_EQ(Cell(0, 3), "sixth");
  EXPECT_EQ(Cell(2, 1), "a.job");
}

TEST_F(SchedulingPageTest, RunAndStopActOnTheNumberedTaskAndRefreshOnlyTheStatus) {
  ASSERT_TRUE(manager->CreateTask(u"sleeper"));
  // With exec the shell becomes the sleep process, so stopping the task's process ends the sleep
  // itself. Thirty seconds is long enough for the status to be read while it runs.
  manager->SetTaskCommand(u"sleeper", nr::FromUtf8(Script("sleeper.sh", "#!/bin/sh\nexec sleep 30\n").string()),
                          nr::FromUtf8(folder.string()));
  page_->LoadData();
  SelectRow(0);
  page_->SendCommand(708);
  EXPECT_EQ(Cell(0, 2), "Task is running");
  page_->SendCommand(707);
  // The process may take a moment to end after command 707, so the status is polled. FillStatus
  // renews the status without a full LoadData, which would rebuild the list.
  ASSERT_TRUE(scheduler_ui_test::WaitFor([&] {
    page_->TaskList().FillStatus();
    return Cell(0, 2) != "Task is running";
  }));
  SelectRow(-1);
  page_->SendCommand(708);  // nothing selected: nothing runs
  EXPECT_NE(Cell(0, 2), "Task is running");
}

TEST_F(SchedulingPageTest, DeleteRemovesOnlyOurOwnScriptAfterTheTask) {
  // One task points at a script written by the batch writer, the other at a plain shell script, so
  // the two deletions differ only in whose file is at stake.
  CBatchFileWriter writer;
  writer.Set(nr::FromUtf8((folder / "ours.sh").string()), u"s", GetConsoleProgramName(), u"/opt/");
  ASSERT_TRUE(writer.WriteTaskBatch());
  const fs::path foreign = Script("foreign-program", "#!/bin/sh\nexit 0\n");
  manager->CreateTask(u"ours");
  manager->SetTaskCommand(u"ours", writer.ScriptPath(), u"/opt/");
  manager->CreateTask(u"theirs");
  manager->SetTaskCommand(u"theirs", nr::FromUtf8(foreign.string()), u"/");
  page_->LoadData();

  boxes->answers = {nr::kIdNo};
  SelectRow(0);
  page_->SendCommand(705);
  EXPECT_EQ(List()->topLevelItemCount(), 2) << "No keeps it";

  // One Yes for each of the two deletions. Row 0 is selected both times, because the remaining
  // task moves up once the first is gone.
  boxes->answers = {nr::kIdYes, nr::kIdYes};
  SelectRow(0);
  page_->SendCommand(705);
  SelectRow(0);
  page_->SendCommand(705);
  EXPECT_EQ(List()->topLevelItemCount(), 0);
  EXPECT_FALSE(fs::exists(folder / "ours.sh"));
  EXPECT_TRUE(fs::exists(foreign)) << "another program's file stays";
}

// The count of runs tells the story: the cancelled wizard adds one, the second New adds another,
// and the edit wizard for the created task makes three, at index 2.
TEST_F(SchedulingPageTest, NewOpensTheEditWizardOnlyForACreatedTask) {
  page_->SendCommand(703);
  ASSERT_EQ(page_->runs.size(), 1u) << "cancelled: no edit wizard";
  page_->next = u"made";
  page_->SendCommand(703);
  ASSERT_EQ(page_->runs.size(), 3u);
  EXPECT_EQ(page_->runs[2], std::make_pair(int{kTaskWizardEdit}, std::u16string(u"made")));
  EXPECT_EQ(Cell(0, 1), "made.job");
}

TEST_F(SchedulingPageTest, CommandsWithoutASelectionDoNothing) {
  manager->CreateTask(u"t");
  page_->LoadData();
  SelectRow(-1);
  for (int id : {704, 705, 707, 708}) page_->SendCommand(id);
  EXPECT_EQ(List()->topLevelItemCount(), 1);
  EXPECT_TRUE(boxes->texts.empty());
  EXPECT_EQ(page_->runs.size(), 0u);
}

}  // namespace

namespace {

// The tab strip of an edit wizard as shown: visible, every tab whole, the pages below it.
class TabStripTest : public TaskWizardTest {
 protected:
  // The base SetUp goes first because it sets the data folder that the wizard may look into. The
  // window has to be exposed before any test runs, since visibility and final geometry exist only
  // for a shown window.
  void SetUp() override {
    TaskWizardTest::SetUp();
    ASSERT_EQ(manager->CreateTask(u"t"), true);
    wizard_ = Wizard(kTaskWizardEdit, u"t");
    wizard_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wizard_.get()));
    tabs_ = wizard_->Tabs();
  }
  // Drops the wizard while the fixture's manager, to which it holds a pointer, is still there.
  // tabs_ points into the wizard and is not to be used after this.
  void TearDown() override { wizard_.reset(); }
  std::unique_ptr<CWizardDialog> wizard_;
  CXTabCtrl* tabs_ = nullptr;
};

}  // namespace

TEST_F(TabStripTest, EveryTabIsVisibleWholeAndAbovePages) {
  ASSERT_EQ(tabs_->count(), 2);
  EXPECT_TRUE(tabs_->isVisible());
  EXPECT_GE(tabs_->height(), QFontMetrics(tabs_->font()).height()) << "the strip shows its texts";
  for (int i = 0; i < tabs_->count(); ++i) {
    const QRect tab = tabs_->tabRect(i);
    EXPECT_TRUE(tabs_->rect().contains(tab)) << i;
    // A tab narrower than its text would have to cut it, so the text's advance in the strip's own
    // font is the least width allowed.
    EXPECT_GE(tab.width(), QFontMetrics(tabs_->font()).horizontalAdvance(tabs_->tabText(i))) << i;
    // tabRect counts from the strip's corner; mapTo moves the rectangle into the dialog's
    // coordinates, so a tab that sticks out of the window is caught too.
    const QRect onDialog(tabs_->mapTo(wizard_.get(), tab.topLeft()), tab.size());
    EXPECT_TRUE(wizard_->rect().contains(onDialog)) << i;
    // QRect::bottom is top plus height minus one: a strip at 0 with height 25 has its bottom at
    // 24.
    EXPECT_GE(tabs_->Page(i)->geometry().top(), tabs_->geometry().bottom()) << "page " << i << " below the strip";
  }
}

TEST_F(TabStripTest, ClickingOrTheArrowKeysShowTheTabsPage) {
  EXPECT_TRUE(tabs_->Page(0)->isVisible());
  EXPECT_FALSE(tabs_->Page(1)->isVisible());
  QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(1).center());
  EXPECT_EQ(tabs_->currentIndex(), 1);
  EXPECT_FALSE(tabs_->Page(0)->isVisible());
  EXPECT_TRUE(tabs_->Page(1)->isVisible());
  tabs_->setFocus();
  QTest::keyClick(tabs_, Qt::Key_Left);
  EXPECT_EQ(tabs_->currentIndex(), 0);
  EXPECT_TRUE(tabs_->Page(0)->isVisible());
  EXPECT_FALSE(tabs_->Page(1)->isVisible());

  // A disabled tab is drawn grey and neither a click nor a key reaches it.
  tabs_->EnableTab(1, false);
  // Both attempts that follow must leave tab 0 current: a click on the grey tab, and the right
  // arrow that would otherwise move on to it.
  EXPECT_EQ(tabs_->TextColor(1), tabs_->palette().color(QPalette::Disabled, QPalette::ButtonText));
  QTest::mouseClick(tabs_, Qt::LeftButton, {}, tabs_->tabRect(1).center());
  QTest::keyClick(tabs_, Qt::Key_Right);
  EXPECT_EQ(tabs_->currentIndex(), 0);
  EXPECT_TRUE(tabs_->Page(0)->isVisible());
}

TEST_F(TabStripTest, ColoursAndHoverFollowTheTabsState) {
  // Checked before any colour is set, when the text colour still comes from the palette.
  EXPECT_EQ(tabs_->TextColor(0), tabs_->palette().color(QPalette::Active, QPalette::ButtonText));
  tabs_->SetSelectedColor(Qt::blue);
  tabs_->SetNormalColor(Qt::darkGreen);
  tabs_->SetHoverColor(Qt::red);
  EXPECT_EQ(tabs_->TextColor(0), QColor(Qt::blue));
  EXPECT_EQ(tabs_->TextColor(1), QColor(Qt::darkGreen));
  QTest::mouseMove(tabs_, tabs_->tabRect(1).center());
  EXPECT_EQ(tabs_->TextColor(1), QColor(Qt::darkGreen)) << "no hover highlight until it is switched on";
  tabs_->EnableHover(true);
  // The pointer already rests on the centre, so it is moved one pixel aside to give the strip a
  // new mouse move now that hovering is on.
  QTest::mouseMove(tabs_, tabs_->tabRect(1).center() + QPoint(1, 0));
  EXPECT_EQ(tabs_->HoverTab(), 1);
  EXPECT_EQ(tabs_->TextColor(1), QColor(Qt::red));

  // A picture takes room before the text, and the strip grows to hold it.
  QPixmap picture(40, 40);
  picture.fill(Qt::magenta);
  // Measured before the picture is set, for the comparison at the end.
  const int before = tabs_->tabRect(0).width();
  tabs_->SetImageList({picture});
  // A tab without a page, naming picture 0. Its width must exceed the text plus the 40 pixels of
  // the picture.
  wizard_->Tabs()->AddTab(nullptr, QStringLiteral("More"), 0);
  EXPECT_GT(tabs_->tabRect(2).width(), QFontMetrics(tabs_->font()).horizontalAdvance(QStringLiteral("More")) + 40);
  EXPECT_GE(tabs_->height(), 40);
  EXPECT_GT(tabs_->tabRect(0).width(), before) << "the wizard's tabs name picture 0 too";
  EXPECT_GE(tabs_->Page(0)->geometry().top(), tabs_->geometry().bottom());
}
