// Puts the customization page into the wizard, between the destination and the execution page,
// and gives the source page its table selection.
#include "app/customize/ui/CHLVDialogSelectedTables.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/HLVPageSlots.h"

void HLVInstallCustomizationPage() {
  HLVSetPageMaker(HLVPageSlot::Customization,
                  [](CHLVSettings* settings, QWidget* wizard) -> CHLVWizardStep* { return new CHLVStepConfig(settings, wizard); });
  CHLVStepSource::SetTableSelection([](QWidget*, CNRDatabaseConnectionInfo* connection, CNRDatabaseInfo* tables,
                                       CNRDatabaseInfo* target) {
    CHLVDialogSelectedTables dialog(connection, tables, target, 0);
    return dialog.DoModal();
  });
}
