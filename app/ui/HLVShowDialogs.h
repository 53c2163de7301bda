#pragma once
// The modal dialogs that the frame's About and Settings buttons open.

class QWidget;
class CHLVSettings;

namespace hlv {

void ShowAboutDialog(QWidget* parent, CHLVSettings* settings);
void ShowSettingsDialog(QWidget* parent, CHLVSettings* settings);

}  // namespace hlv
