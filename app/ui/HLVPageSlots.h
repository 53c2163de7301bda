#pragma once
// Pages that other parts of the program add to the wizard: the customization page comes
// before the execution page, the scheduling page after it. A part installs its page maker
// before the main window is built. Without a scheduling page the frame ends with a blank
// page, so the execution page keeps its place as the last-but-one page, where Next runs.

#include <functional>

class QWidget;
class CHLVSettings;
class CHLVWizardStep;

enum class HLVPageSlot { Customization, Scheduling };
using HLVPageMaker = std::function<CHLVWizardStep*(CHLVSettings* settings, QWidget* wizard)>;

void HLVSetPageMaker(HLVPageSlot slot, HLVPageMaker maker);
// The page of the slot, or null when no part has installed one.
CHLVWizardStep* HLVMakePage(HLVPageSlot slot, CHLVSettings* settings, QWidget* wizard);
