#pragma once
#include <QString>

namespace hlv {
// Renders the program's own windows (main window on each page, panels, dialogs) into the
// folder; returns how many pictures were written.
int RenderProgramWindows(const QString& folder);
}  // namespace hlv
