// Review pictures of the task wizard on each of its three tabs (Session in a new task;
// Trigger and Settings in an edited one), over a private task store; part of tavrel-screenshots.
#include <QApplication>
#include <QString>
#include <filesystem>
#include <memory>

#include <unistd.h>

#include "app/scheduler/SchedulerManager.h"
#include "app/scheduler/ui/CWizardDialog.h"
#include "app/scheduler/ui/CXTabCtrl.h"

namespace hlv {

int RenderTaskWizard(const QString& folder) {
  const auto store = std::filesystem::temp_directory_path() / ("nr-pictures-tasks-" + std::to_string(::getpid()));
  int written = 0;
  {
    CSchedulerManager manager(store, [] { return std::time_t{1'800'000'000}; });
    manager.CreateTask(u"Nightly copy");
    auto save = [&](CWizardDialog& wizard, const QString& name) {
      wizard.show();
      QApplication::processEvents();
      if (wizard.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"))) ++written;
    };
    {
      CWizardDialog wizard(&manager, kTaskWizardNew, u"", nullptr, nullptr);
      wizard.BuildWindow();
      save(wizard, QStringLiteral("task-wizard-session"));
    }
    CWizardDialog wizard(&manager, kTaskWizardEdit, u"Nightly copy", nullptr, nullptr);
    wizard.BuildWindow();
    save(wizard, QStringLiteral("task-wizard-trigger"));
    wizard.Tabs()->SelectTab(1);
    save(wizard, QStringLiteral("task-wizard-settings"));
  }
  std::error_code ec;
  std::filesystem::remove_all(store, ec);
  return written;
}

}  // namespace hlv
