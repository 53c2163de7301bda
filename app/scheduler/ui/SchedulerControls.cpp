/*
 * Both functions end in the platform's message box under the program's title and version; an id is
 * loaded as text first.
 */
#include "app/scheduler/ui/SchedulerControls.h"

#include "app/ui/HLVResources.h"
#include "platform/ui/MessageBox.h"

int SchedulerMessage(unsigned id, unsigned flags) { return SchedulerMessageText(hlv::LoadString(id), flags); }

int SchedulerMessageText(const std::u16string& text, unsigned flags) {
  return nr::ShowMessageBox(text, hlv::TitleAndVersion(), flags);
}
