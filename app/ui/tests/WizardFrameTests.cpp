// The wizard frame on its own: navigation, the running state, Cancel, help and the keyboard.
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include "app/ui/CHLVWizard.h"
#include "app/ui/CHLVWizardStep.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/UiTestSupport.h"

namespace {

// A page that writes what the frame asks of it into a shared journal.
class JournalStep : public CHLVWizardStep, public CHLVRunPreparation {
 public:
  // All pages share template 350, so the index alone tells them apart, in the title, the help id
  // and each journal entry.
  JournalStep(int index, std::string& journal, QWidget* parent)
      : CHLVWizardStep(nullptr, 350, parent), m_index(index), m_journal(journal) {}
  QString GetTitle() override { return QStringLiteral("Page %1").arg(m_index); }
  unsigned GetTemplateID() override { return 350; }
  unsigned long GetHelpContextID() override { return 131073 + static_cast<unsigned long>(m_index); }
  void GetHeaderTextIDs(int& title, int& subtitle) override {
    title = 3513;
    subtitle = 3512;
  }
  // The call is noted before the answer is given, so a refusing page shows up in the journal as
  // well. The frame must always ask with showErrors set; a silent check fails the test.
  bool Validate(bool showErrors) override {
    Note("V");
    EXPECT_TRUE(showErrors);
    return valid;
  }
  void LoadData() override { Note("L"); }
  void SaveData() override { Note("S"); }
  void PrepareRun() override { Note("P"); }

  bool valid = true;

 private:
  // Entries are page index plus letter, parted by one space: saving and then validating page 1
  // gives "1S 1V".
  void Note(const char* what) { m_journal += (m_journal.empty() ? "" : " ") + std::to_string(m_index) + what; }
  int m_index;
  // Belongs to the fixture and is shared by all pages, so the journal shows the order of calls
  // across pages. It must outlive them.
  std::string& m_journal;
};

// Stands in for the real runner without copying anything. Stop only counts and leaves running set,
// so a run goes on until the test clears the flag itself.
class FakeRunner : public CHLVRunControl {
 public:
  void StartRun(CHLVWizard*, CHLVWizardStep* page) override {
    ++starts;
    running = true;
    lastPage = page;
  }
  bool IsRunning() const override { return running; }
  void Stop() override { ++stops; }
  int starts = 0, stops = 0;
  bool running = false;
  CHLVWizardStep* lastPage = nullptr;
};

class WizardFrame : public testing::Test {
 protected:
  // Pages are added before CreateStepButtons, since the buttons carry the page titles. The
  // pointers in steps are only for looking at the pages; the widgets hang below the window through
  // their parents.
  void Build(int pages) {
    window = std::make_unique<QWidget>();
    window->resize(900, 560);
    wizard = new CHLVWizard(window.get());
    wizard->SetFonts(window->font());
    for (int i = 0; i < pages; ++i) {
      steps.push_back(new JournalStep(i, journal, wizard));
      wizard->AddStep(steps.back());
    }
    wizard->SetRunControl(&runner);
    wizard->CreateStepButtons();
  }
  void Click(int id) { wizard->CommandButton(id)->click(); }

  uitest::UiFixtureState ui;
  std::string journal;
  std::unique_ptr<QWidget> window;
  CHLVWizard* wizard = nullptr;
  std::vector<JournalStep*> steps;
  FakeRunner runner;
};

TEST_F(WizardFrame, StartsOnTheFirstPageWithoutSavingAnything) {
  Build(7);
  // Build alone has already loaded page 0; nothing was saved or validated on the way.
  EXPECT_EQ(journal, "0L");
  EXPECT_EQ(wizard->CurrentIndex(), 0);
  EXPECT_FALSE(wizard->CommandButton(CHLVWizard::kBack)->isEnabled());
  EXPECT_TRUE(wizard->CommandButton(CHLVWizard::kNext)->isEnabled());
  EXPECT_FALSE(steps[0]->isHidden());
  EXPECT_TRUE(steps[1]->isHidden());
  EXPECT_EQ(wizard->Header()->Title(), QStringLiteral("Sessions"));
  EXPECT_EQ(wizard->StepButton(3)->objectName(), QStringLiteral("213"));
  EXPECT_EQ(wizard->StepButton(3)->text(), QStringLiteral("Page 3"));
  EXPECT_TRUE(wizard->StepButton(0)->font().bold());
  EXPECT_FALSE(wizard->StepButton(1)->font().bold());
}

// One move of the user, from a page reached beforehand, with some pages refusing.
struct NavigationCase {
  const char* name;
  int from;
  // Pages whose Validate answers false. Some cases list pages the move must not ask at all, to
  // prove that they don't matter.
  std::vector<int> invalid;
  enum { Next, Back, Click } action;
  // Read only when action is Click; the other cases put 0 here.
  int clicked;  // page whose button is clicked
  // The exact calls expected from the move, in order; empty means that no page was called.
  const char* journal;
  int landsOn;
};

// GoogleTest finds this by argument lookup and prints the case name in messages instead of the raw
// bytes of the struct.
void PrintTo(const NavigationCase& c, std::ostream* out) { *out << c.name; }

class WizardNavigation : public WizardFrame, public testing::WithParamInterface<NavigationCase> {};

TEST_P(WizardNavigation, FollowsTheRules) {
  const auto& c = GetParam();
  Build(7);
  // The way to the starting page is preparation only: refusals are set after it and the journal is
  // emptied, so just the user's move is measured.
  wizard->ActivateStep(c.from, false);
  for (int page : c.invalid) steps[static_cast<std::size_t>(page)]->valid = false;
  journal.clear();
  switch (c.action) {
    case NavigationCase::Next: Click(CHLVWizard::kNext); break;
    case NavigationCase::Back: Click(CHLVWizard::kBack); break;
    case NavigationCase::Click: wizard->StepButton(c.clicked)->click(); break;
  }
  EXPECT_EQ(journal, c.journal);
  EXPECT_EQ(wizard->CurrentIndex(), c.landsOn);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(steps[static_cast<std::size_t>(i)]->isHidden(), i != c.landsOn) << "page " << i;
  for (int i = 0; i < 7; ++i) EXPECT_EQ(wizard->StepButton(i)->font().bold(), i == c.landsOn) << "button " << i;
  EXPECT_EQ(wizard->CommandButton(CHLVWizard::kBack)->isEnabled(), c.landsOn != 0);
  // Of the seven pages, 6 is the last and has no next one. On 5, the execution page, Next carries
  // text 4505 because it starts the run there.
  EXPECT_EQ(wizard->CommandButton(CHLVWizard::kNext)->isEnabled(), c.landsOn != 6);
  EXPECT_EQ(wizard->CommandButton(CHLVWizard::kNext)->text(), hlv::LoadQString(c.landsOn == 5 ? 4505 : 4502));
}

// A move saves the page it leaves, then a forward move validates from there up to, but not
// including, the target. With 3 and 4 refusing, a jump from 1 to 5 gives "1S 1V 2V 3V 3L": page 3
// stops it and is loaded, and 4 is never asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, WizardNavigation,
    testing::Values(
        NavigationCase{"NextValidatesTheCurrentPage", 1, {}, NavigationCase::Next, 0, "1S 1V 2L", 2},
        NavigationCase{"NextOnAnInvalidPageReloadsIt", 1, {1}, NavigationCase::Next, 0, "1S 1V 1L", 1},
        NavigationCase{"JumpValidatesEveryPageOnTheWay", 1, {}, NavigationCase::Click, 5, "1S 1V 2V 3V 4V 5L", 5},
        NavigationCase{"JumpStopsOnTheFirstFailure", 1, {3, 4}, NavigationCase::Click, 5, "1S 1V 2V 3V 3L", 3},
        NavigationCase{"BackNeverValidates", 3, {0, 1, 2, 3}, NavigationCase::Back, 0, "3S 2L", 2},
        NavigationCase{"JumpBackNeverValidates", 4, {0, 1, 2, 3, 4}, NavigationCase::Click, 1, "4S 1L", 1},
        NavigationCase{"OwnButtonDoesNothing", 2, {}, NavigationCase::Click, 2, "", 2},
        NavigationCase{"NextReachesTheExecutionPage", 4, {}, NavigationCase::Next, 0, "4S 4V 5L", 5},
        NavigationCase{"BackFromTheLastPage", 6, {}, NavigationCase::Back, 0, "6S 5L", 5}),
    [](const testing::TestParamInfo<NavigationCase>& info) { return std::string(info.param.name); });

TEST_F(WizardFrame, NextOnTheExecutionPageRunsAndTheEndOfTheRunRestoresTheFrame) {
  Build(7);
  wizard->ActivateStep(5, false);
  journal.clear();
  int finished = 0;
  QObject::connect(wizard, &CHLVWizard::runFinished, [&] { ++finished; });
  Click(CHLVWizard::kNext);
  // Starting a run asks the page for PrepareRun alone; no save or validation comes from the frame.
  EXPECT_EQ(journal, "5P");
  EXPECT_EQ(runner.starts, 1);
  EXPECT_EQ(runner.lastPage, steps[5]);
  EXPECT_EQ(wizard->CurrentIndex(), 5);
  for (int i = 0; i < 7; ++i) EXPECT_FALSE(wizard->StepButton(i)->isEnabled());
  EXPECT_FALSE(wizard->CommandButton(CHLVWizard::kBack)->isEnabled());
  EXPECT_FALSE(wizard->CommandButton(CHLVWizard::kNext)->isEnabled());
  EXPECT_EQ(wizard->CommandButton(CHLVWizard::kCancel)->text(), hlv::LoadQString(4506));

  // Cancel during the run asks first; No changes nothing, Yes asks the runner to stop.
  ui.boxes->answers = {nr::kIdNo, nr::kIdYes};
  Click(CHLVWizard::kCancel);
  // Answers are used up in order, so the first click gets No and the second Yes.
  EXPECT_EQ(runner.stops, 0);
  Click(CHLVWizard::kCancel);
  EXPECT_EQ(runner.stops, 1);
  ASSERT_EQ(ui.boxes->boxes.size(), 2u);
  EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4020));
  EXPECT_EQ(ui.boxes->boxes[0].caption, u"Velmora for MSSQL & DB2 2.0.9");
  EXPECT_EQ(ui.boxes->boxes[0].flags, nr::kMbYesNo | nr::kMbIconWarning);
  EXPECT_FALSE(wizard->CommandButton(CHLVWizard::kNext)->isEnabled());  // still running

  // The runner reports the end from its own thread.
  runner.running = false;
  std::thread([this] { wizard->RunFinished(); }).join();
  // The join shows only that RunFinished returned; the frame's own end of run is awaited here
  // while events are processed.
  ASSERT_TRUE(uitest::WaitFor([&] { return finished == 1; }));
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(wizard->StepButton(i)->isEnabled());
  EXPECT_TRUE(wizard->CommandButton(CHLVWizard::kBack)->isEnabled());
  EXPECT_TRUE(wizard->CommandButton(CHLVWizard::kNext)->isEnabled());
  EXPECT_EQ(wizard->CommandButton(CHLVWizard::kCancel)->text(), hlv::LoadQString(4503));
}

TEST_F(WizardFrame, CancelWithoutARunClosesTheMainWindow) {
  Build(3);
  window->show();
  Click(CHLVWizard::kCancel);
  ASSERT_TRUE(uitest::WaitFor([&] { return !window->isVisible(); }));
  // With no run going on, Cancel closes without a question.
  EXPECT_TRUE(ui.boxes->boxes.empty());
}

TEST_F(WizardFrame, HelpOpensThePageOfTheCurrentPage) {
  Build(3);
  wizard->ActivateStep(2, true);
  Click(CHLVWizard::kHelp);
  ASSERT_EQ(ui.openedUrls.size(), 1);
  // Help ids start at 131073, so page 2 opens 131073 + 2 = 131075.
  EXPECT_TRUE(ui.openedUrls[0].endsWith(QStringLiteral("/help/131075.html"))) << ui.openedUrls[0].toStdString();
}

TEST_F(WizardFrame, F1InsideAPageReachesTheFrameAndEscClosesNothing) {
  Build(3);
  window->show();
  wizard->ActivateStep(1, true);
  // The keys go to a control inside the page, not to the frame, so F1 has to travel up through the
  // parents.
  QWidget* inner = steps[1]->GetDlgItem(352);
  ASSERT_NE(inner, nullptr);
  QTest::keyClick(inner, Qt::Key_F1);
  ASSERT_TRUE(uitest::WaitFor([&] { return ui.openedUrls.size() == 1; }));
  EXPECT_TRUE(ui.openedUrls[0].endsWith(QStringLiteral("/help/131074.html")));
  QTest::keyClick(inner, Qt::Key_Escape);
  QTest::keyClick(steps[1], Qt::Key_Escape);
  // Lets a close that was merely posted take effect before the checks, which could otherwise pass
  // too early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(steps[1]->isHidden());
}

TEST_F(WizardFrame, SessionNameIsAnnouncedToTheMainWindow) {
  Build(3);
  int announced = 0;
  QObject::connect(wizard, &CHLVWizard::sessionNameChanged, [&] { ++announced; });
  wizard->SetSessionName(u"Nightly");
  EXPECT_EQ(wizard->GetSessionName(), u"Nightly");
  // The name can be read back at once, while the signal is given time to arrive through the event
  // loop.
  ASSERT_TRUE(uitest::WaitFor([&] { return announced == 1; }));
}

}  // namespace
