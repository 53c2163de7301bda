// The scheduling page takes the wizard's last place: the program calls this once at start-up,
// before the main window is built.

#include "app/scheduler/ui/CSchedulerDlg.h"
#include "app/ui/HLVPageSlots.h"

void HLVInstallSchedulingPage() {
  HLVSetPageMaker(HLVPageSlot::Scheduling,
                  [](CHLVSettings* settings, QWidget* wizard) -> CHLVWizardStep* { return new CSchedulerDlg(settings, wizard); });
}
