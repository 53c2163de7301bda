// The scheduling page as the program builds it: installed at start-up, it is the wizard's last
// page, after the execution page.

#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/scheduler/ui/CSchedulerDlg.h"
#include "app/scheduler/ui/tests/SchedulerUiSupport.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/HLVPageSlots.h"
#include "app/ui/HLVResources.h"

void HLVInstallSchedulingPage();

namespace {

using scheduler_ui_test::SchedulerUiFixture;

class ProgramPageTest : public ::testing::Test, public SchedulerUiFixture {
 protected:
  // Order matters here: the variables are set before the settings are loaded and the page is
  // installed, so that paths taken from them lie in the fixture's folder.
  void SetUp() override {
    // The page of the program works on the user's task store: here the fixture's.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
      std::filesystem::create_directories(folder / name);
      ::setenv(name, (folder / name).c_str(), 1);
    }
    ::setenv("NR_TASKS_DIR", (folder / "tasks").c_str(), 1);
    settings_.LoadSettings();
    settings_.m_bShowAgain = 0;
    HLVInstallSchedulingPage();
  }
  void TearDown() override {
    // The page maker outlives the fixture, so an empty one is put in its slot; otherwise a later
    // test in this process would still find the scheduling page installed.
    HLVSetPageMaker(HLVPageSlot::Scheduling, {});
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "NR_TASKS_DIR"}) ::unsetenv(name);
  }
  CHLVSettings settings_;
};

TEST_F(ProgramPageTest, TheSchedulingPageIsTheWizardsLastPage) {
  // The task goes in through the fixture's manager, while the window receives only the settings.
  // Both meet in the same store because NR_TASKS_DIR names the folder the manager was built on.
  ASSERT_TRUE(manager->CreateTask(u"Nightly"));
  CHalvardDlg window(nullptr, &settings_, nullptr);
  ASSERT_TRUE(window.BuildWindow());
  window.show();
  CHLVWizard& wizard = *window.Wizard();
  // Steps count from 0, so with N steps the scheduling page is N - 1 and the execution page must
  // be N - 2.
  const int last = wizard.StepCount() - 1;
  auto* page = dynamic_cast<CSchedulerDlg*>(wizard.Step(last));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(wizard.IndexOfStep<CHLVStepExecution>(), last - 1);
  EXPECT_EQ(wizard.StepButton(last)->text(), hlv::LoadQString(4801));

  wizard.ActivateStep(last, false);
  EXPECT_EQ(wizard.CurrentStep(), page);
  EXPECT_TRUE(page->isVisible());
  EXPECT_FALSE(wizard.CommandButton(CHLVWizard::kNext)->isEnabled());
  EXPECT_EQ(wizard.Header()->Title(), "Brenvik built in  Scheduler");
  EXPECT_EQ(wizard.Header()->Subtitle(), "Schedule your task for regular conversion and synchronization running");
  auto* list = page->findChild<QTreeWidget*>("702");
  ASSERT_NE(list, nullptr);
  // One row is expected for the one task created above. It was given no trigger, hence the "not
  // scheduled" text, and its name is listed with the .job ending.
  ASSERT_EQ(list->topLevelItemCount(), 1) << "the page lists the store's tasks when it is shown";
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Nightly.job");
  EXPECT_EQ(list->topLevelItem(0)->text(2), "Task is not scheduled");
}

}  // namespace
