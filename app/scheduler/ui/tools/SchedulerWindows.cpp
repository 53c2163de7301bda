// The task wizard on each of its tabs for the catalogue of windows: Session in a new task;
// Trigger and Settings in an edited one, over a private task store.
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "app/scheduler/SchedulerManager.h"
#include "app/scheduler/ui/CWizardDialog.h"
#include "app/scheduler/ui/CXTabCtrl.h"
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

void AddTaskWizardWindows(WindowCatalogue& catalogue) {
  catalogue.push_back({"TaskWizardSession", [] { return TaskWizard(kTaskWizardNew, 0); }});
  catalogue.push_back({"TaskWizardTrigger", [] { return TaskWizard(kTaskWizardEdit, 0); }});
  catalogue.push_back({"TaskWizardSettings", [] { return TaskWizard(kTaskWizardEdit, 1); }});
}

}  // namespace hlv
