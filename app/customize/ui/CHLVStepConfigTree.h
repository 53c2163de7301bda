#pragma once
// The customization page's object tree: database, tables folder, tables with their fields,
// indexes and foreign keys. A click on an item's box selects or unselects what it stands for;
// moving the selection asks the visible pane to apply first and then shows the new node's pane.

#include "app/customize/ui/CHLVElementTree.h"

class CHLVStepConfig;
class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;

class CHLVStepConfigTree : public CHLVElementTree {
  Q_OBJECT

 public:
  explicit CHLVStepConfigTree(CHLVStepConfig* page);

  void SetSourceDBType(int kind) { m_nSourceDBType = kind; }
  int GetSourceDBType() const { return m_nSourceDBType; }
  void Fill(CNRDatabaseInfo* target, CNRDatabaseConnectionInfo* destinationInfo);
  bool IsFilling() const { return m_bFilling; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);

  CHLVStepConfig* m_pPage;
  int m_nSourceDBType = 0;
  bool m_bReverting = false;
};
