/*
 * Each function builds its dialog on the stack and runs it modally, so the call returns once the
 * user has closed it.
 */
#include "app/ui/HLVShowDialogs.h"

#include "app/settings/HLVSettings.h"
#include "app/ui/CHalvardAbout.h"
#include "app/ui/CHalvardSettings.h"

namespace hlv {

void ShowAboutDialog(QWidget* parent, CHLVSettings* settings) {
  CHalvardAbout about(parent);
  if (settings) about.SetLanguage(settings->m_strLanguage);
  about.DoModal();
}

void ShowSettingsDialog(QWidget* parent, CHLVSettings* settings) {
  CHalvardSettings dialog(parent, settings);
  dialog.DoModal();
}

}  // namespace hlv
