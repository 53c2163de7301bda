// Puts the customization page into the wizard, between the destination and the execution page.
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/ui/HLVPageSlots.h"

void HLVInstallCustomizationPage() {
  HLVSetPageMaker(HLVPageSlot::Customization,
                  [](CHLVSettings* settings, QWidget* wizard) -> CHLVWizardStep* { return new CHLVStepConfig(settings, wizard); });
}
