/*
 * Gathers the window list from the parts that add to it, with build switches deciding which
 * optional pages are installed and listed.
 */
#include "app/ui/tools/WindowCatalogue.h"

#include <QApplication>

#ifdef NR_WITH_SCHEDULING_PAGE
void HLVInstallSchedulingPage();  // app/scheduler/ui
#endif
#ifdef NR_WITH_CUSTOMIZATION_PAGE
void HLVInstallCustomizationPage();  // app/customize/ui
#endif

namespace hlv {

// Handles the events already pending after show, so a picture or measurement taken next sees the
// finished layout.
void ShowSettled(QWidget& widget) {
  widget.ensurePolished();
  widget.show();
  QApplication::processEvents();
}

WindowCatalogue AllWindows() {
#ifdef NR_WITH_SCHEDULING_PAGE
  HLVInstallSchedulingPage();
#endif
#ifdef NR_WITH_CUSTOMIZATION_PAGE
  HLVInstallCustomizationPage();
#endif
  WindowCatalogue catalogue;
  AddProgramWindows(catalogue);
#ifdef NR_WITH_CUSTOMIZATION_PAGE
  // The filter editor has no switch of its own and comes with the customization page.
  AddFilterEditorWindow(catalogue);
  AddCustomizationWindows(catalogue);
#endif
#ifdef NR_WITH_SCHEDULING_PAGE
  AddSchedulingPageWindow(catalogue);
  AddTaskWizardWindows(catalogue);
#endif
  AddTemplateWindows(catalogue);
  return catalogue;
}

}  // namespace hlv
