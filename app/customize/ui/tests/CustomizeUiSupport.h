#pragma once
// The customization page's window tests: the offscreen application, scripted boxes and the
// stand-in servers of the program's window tests, and a page over a small target structure.

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/customize/tests/CustomizeTestModel.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/tests/UiTestSupport.h"

namespace customize_ui_test {

// The customization page on these settings, shown at a small size and entered once.
std::unique_ptr<CHLVStepConfig> OpenPage(CHLVSettings& settings);

// Settings holding the target structure (and clones of it as source and destination), and the
// customization page built on them and entered once.
class PageFixture {
 public:
  explicit PageFixture(const std::vector<customize_test::TableShape>& tables);
  ~PageFixture();

  CHLVSettings settings;
  uitest::UiFixtureState boxes;
  std::unique_ptr<CHLVStepConfig> page;

  CHLVStepConfigTree& Tree() { return page->Tree(); }
  CNRDatabaseInfo& Target() { return *page->TargetStructure(); }
  // The element of the named table of the page's target structure.
  CHLVStepConfigTreeElement* TableElement(const std::u16string& name);
  void ClickBox(CHLVStepConfigTreeElement* element);
  void ClickText(CHLVStepConfigTreeElement* element);
};

// Runs `act` once a modal dialog of that class is up (a wait window may come first).
template <class Dialog>
void WhenModalDialog(std::function<void(Dialog*)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget())) {
      timer->stop();
      timer->deleteLater();
      act(dialog);
    }
  });
  timer->start();
}

// A user's click on the element's selection box.
void ClickBox(CHLVStepConfigTree& tree, CHLVStepConfigTreeElement* element);
// A user's click on the element's text: moves the tree's selection.
void ClickText(CHLVStepConfigTree& tree, CHLVStepConfigTreeElement* element);

}  // namespace customize_ui_test
