// The windowed program Tavrel: start-up, an unattended run of a stored session, or the wizard.

#include "app/startup/HalvardApp.h"
#include "platform/files/PrivateFolder.h"
#include "platform/process/CommandLine.h"

#ifdef NR_WITH_WIZARD
// Defined by the windowed part (app/ui): runs the wizard's main dialog; returns the exit code.
int HLVRunWizard(CHalvardApp& app, int argc, char** argv);
int HLVShowStartupBox(int argc, char** argv, const std::u16string& text, const std::u16string& caption,
                      unsigned flags);
#endif
#ifdef NR_WITH_CUSTOMIZATION_PAGE
void HLVInstallCustomizationPage();  // app/customize/ui
#endif
#ifdef NR_WITH_SCHEDULING_PAGE
void HLVInstallSchedulingPage();  // app/scheduler/ui
#endif

int main(int argc, char** argv) {
  nr::KeepNewFilesPrivate();  // sessions, logs and databases are the user's alone
  nr::SetProcessArguments(argc, argv);
  CHalvardApp app;
#ifdef NR_WITH_CUSTOMIZATION_PAGE
  HLVInstallCustomizationPage();
#endif
#ifdef NR_WITH_SCHEDULING_PAGE
  HLVInstallSchedulingPage();
#endif
#ifdef NR_WITH_WIZARD
  app.SetInteractiveRun([argc, argv](CHalvardApp& self) { return HLVRunWizard(self, argc, argv); });
  app.SetWindowedBox([argc, argv](const std::u16string& text, const std::u16string& caption, unsigned flags) {
    return HLVShowStartupBox(argc, argv, text, caption, flags);
  });
#endif
  return app.Run(nr::ProcessArguments());
}
