#include "app/ui/tools/ScreenshotPages.h"

namespace hlv {

int RenderProgramWindows(const QString&) { return 0; }

}  // namespace hlv
