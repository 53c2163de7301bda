/*
 * Builds the main window and the dialogs in turn and saves a PNG of each, counting the files
 * really written. RenderProgramWindows loads settings from a temporary user folder, then walks the
 * wizard's pages and their engine choices, with Save taking each picture. A window whose
 * BuildWindow fails is skipped and the rest still run.
 */
#include "app/ui/tools/ScreenshotPages.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CHLVUpdateDialog.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardAbout.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/CHalvardExit.h"
#include "app/ui/CHalvardSettings.h"
#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"

namespace hlv {
namespace {

// Starts nothing and always reports idle, so the main window gets a run control with no work
// behind it.
class NoRun : public CHLVRunControl {
 public:
  void StartRun(CHLVWizard*, CHLVWizardStep*) override {}
  bool IsRunning() const override { return false; }
  void Stop() override {}
};

bool Save(QWidget& widget, const QString& folder, const QString& name) {
  widget.show();
  // Pending layout and paint events are handled before the grab. The folder must already exist,
  // since save creates none and returns false.
  QApplication::processEvents();
  const bool saved = widget.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
  widget.hide();
  return saved;
}

}  // namespace

int RenderProgramWindows(const QString& folder) {
  // Settings and sessions of a throwaway user, never the reviewer's own.
  QTemporaryDir user;
  // Set before LoadSettings, so that paths looked up through these variables lead into the
  // temporary directory.
  qputenv("XDG_CONFIG_HOME", (user.path() + QStringLiteral("/config")).toLocal8Bit());
  qputenv("XDG_DATA_HOME", (user.path() + QStringLiteral("/data")).toLocal8Bit());
  CHLVSettings settings;
  settings.LoadSettings();
  settings.m_bShowAgain = 0;
  NoRun run;
  int written = 0;

  CHalvardDlg window(nullptr, &settings, &run);
  if (window.BuildWindow()) {
    CHLVWizard& wizard = *window.Wizard();
    for (int i = 0; i < wizard.StepCount(); ++i) {
      wizard.ActivateStep(i, false);
      written += Save(window, folder, QStringLiteral("page-%1").arg(i));
      // Every connection panel, as each page shows it.
      if (auto* page = dynamic_cast<CHLVStepConnectionPage*>(wizard.Step(i))) {
        auto* engines = page->findChild<QComboBox*>(QString::number(i == 1 ? 401 : 451));
        // Entry 0 gets no engine picture, and a page without the combo box skips the loop. With
        // three entries, page 1 yields page-1, page-1-engine-1 and page-1-engine-2.
        for (int entry = 1; engines && entry < engines->count(); ++entry) {
          engines->setCurrentIndex(entry);
          page->ShowPanel(engines->itemData(entry).toInt());
          written += Save(window, folder, QStringLiteral("page-%1-engine-%2").arg(i).arg(entry));
        }
      }
    }
  }
  CHalvardAbout about(nullptr);
  if (about.BuildWindow()) written += Save(about, folder, QStringLiteral("about"));
  CHalvardExit exit(nullptr);
  if (exit.BuildWindow()) written += Save(exit, folder, QStringLiteral("exit"));
  CHalvardSettings options(nullptr, &settings);
  if (options.BuildWindow()) written += Save(options, folder, QStringLiteral("settings"));
  CHLVUpdateDialog notice(nullptr, u" - Faster copies of wide tables\r\n - Azure SQL encryption by default\r\n", 1);
  if (notice.BuildWindow()) written += Save(notice, folder, QStringLiteral("update-notice"));
  CWaitDlg wait(nullptr);
  if (wait.BuildWindow()) written += Save(wait, folder, QStringLiteral("wait"));
  return written;
}

}  // namespace hlv
