#pragma once
// The customization page: the target structure as a tree on the left, the option pane of the
// selected node on the right and the warnings line underneath. The page edits private clones
// of the session's structures and hands the edited target structure back when it is left.
// Panes change the model and then call OnObjectChanged, which recomputes every node.

#include <array>
#include <memory>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVPageLayout.h"
#include "app/customize/ui/CHLVStepConfigTree.h"
#include "app/customize/ui/CHLVWarning.h"
#include "app/ui/CHLVWizardStep.h"

class CHLVConfigDialog;
class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;

class CHLVStepConfig : public CHLVWizardStep {
  Q_OBJECT

 public:
  enum : int { kTree = 501, kWarning = 502 };

  CHLVStepConfig(CHLVSettings* settings, QWidget* parentWnd);
  ~CHLVStepConfig() override;

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 500; }
  unsigned GetHeaderBitmapID() override { return 6205; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override;
  unsigned long GetHelpContextID() override { return 131077; }  // 0x20005
  bool Validate(bool showErrors) override;
  void LoadData() override;
  void SaveData() override;

  int ApplyCurrentPane();
  int ShowPane(CHLVStepConfigTreeElement* element);
  void OnObjectChanged(CHLVStepConfigTreeElement* element);
  void SelectElement(CHLVStepConfigTreeElement* element) { m_Tree.SelectElement(element); }
  // A click on a selection box changed the model: the warnings line follows.
  void OnSelectionClicked();

  CHLVStepConfigTree& Tree() { return m_Tree; }
  CHLVWarning& Warning() { return m_Warning; }
  CHLVStepConfigTreeElement& RootElement() { return m_RootElement; }
  CHLVConfigDialog* CurrentPane() const { return m_pCurrentPane; }
  CHLVConfigDialog* Pane(int kind) const;
  CHLVStepConfigTreeElement* CurrentElement() const { return m_pCurrentElement; }
  CNRDatabaseInfo* SourceStructure() const { return m_pSourceStructure.get(); }
  CNRDatabaseInfo* TargetStructure() const { return m_pTargetStructure.get(); }
  CNRDatabaseInfo* DestinationStructure() const { return m_pDestinationStructure.get(); }
  CNRDatabaseConnectionInfo* DestinationConnectionInfo() const { return m_pDestinationConnectionInfo.get(); }

 protected:
  bool OnInitDialog() override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  HLVPageLayout Layout() const;
  void PlacePanes(const HLVPageLayout& layout);
  void MarkOlderTriggers();

  CHLVStepConfigTreeElement m_RootElement{0};
  CHLVStepConfigTree m_Tree;
  CHLVWarning m_Warning;
  std::unique_ptr<CNRDatabaseInfo> m_pSourceStructure;
  std::unique_ptr<CNRDatabaseInfo> m_pTargetStructure;
  std::unique_ptr<CNRDatabaseInfo> m_pDestinationStructure;
  std::unique_ptr<CNRDatabaseConnectionInfo> m_pDestinationConnectionInfo;
  std::array<CHLVConfigDialog*, 10> m_panes{};  // by element kind; children of the page
  CHLVConfigDialog* m_pCurrentPane = nullptr;
  CHLVStepConfigTreeElement* m_pCurrentElement = nullptr;
};
