// The scheduler's windows for the catalogue: the scheduling page in the main window with a
// task of every status, and the task wizard on each of its tabs (Session in a new task;
// Trigger and Settings in an edited one), over private task stores.
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "app/scheduler/SchedulerManager.h"
#include "app/scheduler/ui/CWizardDialog.h"
#include "app/scheduler/ui/CXTabCtrl.h"
#include "app/scheduler/ui/tools/TasksOfEveryStatus.h"
#include "app/ui/tools/WindowCatalogue.h"

namespace hlv {
namespace {

int g_storesMade = 0;  // each opened wizard has a store of its own

OpenedWindow TaskWizard(int mode, int tab) {
  struct State {
    State()
        : store(std::filesystem::temp_directory_path() /
                ("nr-windows-tasks-" + std::to_string(::getpid()) + "-" + std::to_string(++g_storesMade))),
          manager(store, [] { return std::time_t{1'800'000'000}; }) {}
    ~State() {
      wizard.reset();
      std::error_code ec;
      std::filesystem::remove_all(store, ec);
    }
    std::filesystem::path store;
    CSchedulerManager manager;
    std::unique_ptr<CWizardDialog> wizard;
  };
  auto state = std::make_shared<State>();
  state->manager.CreateTask(u"Nightly copy");
  state->wizard = std::make_unique<CWizardDialog>(&state->manager, mode,
                                                  mode == kTaskWizardNew ? u"" : u"Nightly copy", nullptr, nullptr);
  if (!state->wizard->BuildWindow()) return {};
  if (tab > 0 && !state->wizard->Tabs()->SelectTab(tab)) return {};
  return Opened(state, state->wizard.get());
}

}  // namespace

void AddSchedulingPageWindow(WindowCatalogue& catalogue) {
  // Fresh settings hold no session, so the scheduling page is page 5. Its tasks go into the
  // throwaway user's store, which the page's own manager reads.
  catalogue.push_back({"SchedulingPage", [] {
                         return MainWindowOnPage(5, [](CHLVSettings&) {
                           CSchedulerManager tasks(nr::tasks::TaskStore::DefaultFolder(), nr::tasks::SystemNow);
                           AddTaskOfEveryStatus(tasks, nr::tasks::SystemNow());
                         });
                       }});
}

void AddTaskWizardWindows(WindowCatalogue& catalogue) {
  catalogue.push_back({"TaskWizardSession", [] { return TaskWizard(kTaskWizardNew, 0); }});
  catalogue.push_back({"TaskWizardTrigger", [] { return TaskWizard(kTaskWizardEdit, 0); }});
  catalogue.push_back({"TaskWizardSettings", [] { return TaskWizard(kTaskWizardEdit, 1); }});
}

}  // namespace hlv
