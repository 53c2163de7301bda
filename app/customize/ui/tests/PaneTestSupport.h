#pragma once
// The customization page over the MS SQL Server demo database converted for DB2, as the wizard
// hands it over: the stand-in servers, a stored demo session and the page entered once.

#include <QComboBox>
#include <memory>
#include <string>

#include "app/customize/ui/CHLVStepConfig.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/tests/UiTestSupport.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

namespace pane_test {

class DemoPage {
 public:
  DemoPage();
  ~DemoPage();

  uitest::StandinServers servers;
  uitest::UiFixtureState ui;
  CHLVSettings settings;
  std::unique_ptr<CHLVStepConfig> page;

  CNRDatabaseInfo& Target() { return *page->TargetStructure(); }
  CNRTableInfo* Table(const std::u16string& name) { return Target().GetTableByName(name); }
  CHLVStepConfigTreeElement* Element(CNRObjectInfo* object) { return page->RootElement().FindByObject(object); }
  // A user's click on the node's text: the page shows its pane, which is returned.
  template <class Pane>
  Pane* Show(CNRObjectInfo* object) {
    return dynamic_cast<Pane*>(ShowElement(Element(object)));
  }
  CHLVConfigDialog* ShowElement(CHLVStepConfigTreeElement* element);
  // A user's click on the node's selection box.
  void ClickBox(CHLVStepConfigTreeElement* element);
  // The texts of the message boxes shown so far; clears them.
  std::vector<std::u16string> TakeBoxes();
};

// Chooses an entry as the user does (the activation the pane listens to).
void Choose(QComboBox* box, const QString& text);

}  // namespace pane_test
