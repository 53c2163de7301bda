#pragma once
// Every window the program builds, each under a readable name, opened offscreen in a state that
// shows its texts: the main window on each page and connection panel, the small dialogs, every
// dialog template as its plain controls, the customization page with each pane, the row filter
// editor and the task wizard's tabs. The review pictures (tavrel-screenshots) and the readability
// tests walk the same list.

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CHLVSettings;

namespace hlv {

// A window opened and shown, with everything it works on kept alive as long as `keep` lives.
struct OpenedWindow {
  std::shared_ptr<void> keep;
  QWidget* widget = nullptr;  // null when it could not be built
};

struct CatalogueEntry {
  std::string name;  // letters and digits only: a file name and a test name
  std::function<OpenedWindow()> open;
};
using WindowCatalogue = std::vector<CatalogueEntry>;

// The whole list; listing builds no window. Installs the optional pages into the wizard first.
WindowCatalogue AllWindows();

// The parts, each from the folder of the windows it opens.
void AddTemplateWindows(WindowCatalogue& catalogue);
void AddProgramWindows(WindowCatalogue& catalogue);
void AddFilterEditorWindow(WindowCatalogue& catalogue);     // app/customize/ui/tools
void AddCustomizationWindows(WindowCatalogue& catalogue);   // app/customize/ui/tools
void AddTaskWizardWindows(WindowCatalogue& catalogue);      // app/scheduler/ui/tools
void AddSchedulingPageWindow(WindowCatalogue& catalogue);   // app/scheduler/ui/tools

// The main window on a page of the wizard, over the fresh settings of a throwaway user (its
// own folders, never the reviewer's). `prepare` runs before the window is built, with that
// user's folders in place, to store what the page is to show.
OpenedWindow MainWindowOnPage(int pageIndex, const std::function<void(CHLVSettings&)>& prepare = {});

// Shows the window and lets it settle (layout, deferred fills).
void ShowSettled(QWidget& widget);

// Holds an object made on the heap as the keep-alive of an opened window.
template <class State>
OpenedWindow Opened(std::shared_ptr<State> state, QWidget* widget) {
  if (widget) ShowSettled(*widget);
  return {std::move(state), widget};
}

}  // namespace hlv
