#pragma once
// The table selection: after the source's table names were read, the user ticks the tables that
// take part. Ticking selects the structure's table objects directly; the source page passes the
// selection on to the source connection when the dialog ends with OK.

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/CHLVElementTree.h"

class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;
class CHLVDialogSelectedTables;

class CHLVSelectedTablesTree : public CHLVElementTree {
  Q_OBJECT

 public:
  explicit CHLVSelectedTablesTree(CHLVDialogSelectedTables* dialog);

  void Fill(CNRDatabaseConnectionInfo* connection, CNRDatabaseInfo* structure, CNRDatabaseInfo* target);
  int GetTableCount();
  void CountSelected();

 protected:
  int SelectionNodes() const override { return 1; }
  int ItemImages() const override { return 3; }  // database, tables folder, table
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CHLVDialogSelectedTables* m_pDialog;
};

class CHLVDialogSelectedTables : public CHLVConfigDialog {
  Q_OBJECT

 public:
  enum : int { kTree = 501, kTotal = 2902, kSelected = 2903 };

  CHLVDialogSelectedTables(CNRDatabaseConnectionInfo* connection, CNRDatabaseInfo* structure, CNRDatabaseInfo* target,
                           int unused);

  void SetSelectedCount(int count);
  CHLVSelectedTablesTree& Tree() { return m_Tree; }
  CHLVStepConfigTreeElement& RootElement() { return m_RootElement; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  CHLVStepConfigTreeElement m_RootElement{1};
  CHLVSelectedTablesTree m_Tree;
  CNRDatabaseConnectionInfo* m_pConnection;  // not owned
  CNRDatabaseInfo* m_pStructure;             // not owned: its tables' selection is edited
  CNRDatabaseInfo* m_pTarget;                // not owned, may be null
};
