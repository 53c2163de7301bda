#include "app/ui/HLVShowDialogs.h"

namespace hlv {

void ShowAboutDialog(QWidget*, CHLVSettings*) {}
void ShowSettingsDialog(QWidget*, CHLVSettings*) {}

}  // namespace hlv
