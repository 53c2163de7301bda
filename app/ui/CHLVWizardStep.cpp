/*
 * Sets up what the pages share: the settings pointer and the child key filter.
 */
#include "app/ui/CHLVWizardStep.h"

CHLVWizardStep::CHLVWizardStep(CHLVSettings* settings, unsigned templateId, QWidget* parentWnd)
    : CHLVDialog(templateId, parentWnd), m_pSettings(settings) {
  SetKeyFilter(KeyFilter::Child);
}
