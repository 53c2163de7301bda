/*
 * Lets the user tick tables in a fixed three-level tree of database, tables folder and tables.
 * Opening the dialog places the tree, fills it from the structure and then writes the total and
 * selected counts, which are read back from the tree's elements. A press goes through the base
 * tree's box handling first, and the selected count is taken again before Qt moves the current
 * item. The connection, structure and target are only borrowed, so they must outlive the dialog.
 */
#include "app/customize/ui/CHLVDialogSelectedTables.h"

#include <QMouseEvent>

#include "app/customize/HLVSelectionRules.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "platform/text/Format.h"

// ---- the tree

CHLVSelectedTablesTree::CHLVSelectedTablesTree(CHLVDialogSelectedTables* dialog)
    : CHLVElementTree(dialog), m_pDialog(dialog) {
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(ElementOf(item)); });
}

void CHLVSelectedTablesTree::Fill(CNRDatabaseConnectionInfo* connection, CNRDatabaseInfo* structure,
                                  CNRDatabaseInfo* target) {
  m_bFilling = true;
  RemoveAllItems();
  CHLVStepConfigTreeElement* database =
      AddElement(Root(), structure, kElementDatabase, connection ? connection->GetDatabaseNameShort() : std::u16string());
  // Marking the node before its children are added makes AddElement create an item for each child
  // at once. Without the mark only the first child would get one, and the rest would wait for an
  // expansion.
  database->m_bChildrenInserted = 1;
  CHLVStepConfigTreeElement* tables = AddElement(database, nullptr, kElementTablesFolder, {});
  tables->m_bChildrenInserted = 1;
  if (structure) {
    const int kind = structure->GetDBType();
    for (CNRTableInfo* table : structure->m_Tables) {
      // The rule sees the target too, which may be null; a table it turns down gets no node and so
      // is missing from the total.
      if (!HLVListTableForSelection(*table, kind, target)) continue;
      AddElement(tables, table, kElementTable, {})->m_bChildrenInserted = 1;
    }
  }
  if (QTreeWidgetItem* item = ItemOf(tables)) item->setExpanded(true);
  if (QTreeWidgetItem* item = ItemOf(database)) item->setExpanded(true);
  // Refresh works on the elements first, then RefreshItem copies the changed ones to their items;
  // the other way round the items would show old values.
  Root()->Refresh(1);
  RefreshItem(nullptr, true);
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
  m_bFilling = false;
}

int CHLVSelectedTablesTree::GetTableCount() { return HLVSelectionTableCount(*Root()); }

void CHLVSelectedTablesTree::CountSelected() { m_pDialog->SetSelectedCount(HLVSelectionSelectedCount(*Root())); }

void CHLVSelectedTablesTree::mousePressEvent(QMouseEvent* event) {
  bool boxClicked = false;
  // A null result means the press was on no node or on a refused box. The event is already
  // accepted then, and the base class must not see it, or the current item could move.
  if (!PressOnNode(event, boxClicked)) return;
  CountSelected();
  CHLVElementTree::mousePressEvent(event);
}

// ---- the dialog

CHLVDialogSelectedTables::CHLVDialogSelectedTables(CNRDatabaseConnectionInfo* connection, CNRDatabaseInfo* structure,
                                                   CNRDatabaseInfo* target, int unused)
    : CHLVConfigDialog(6409), m_Tree(this), m_pConnection(connection), m_pStructure(structure), m_pTarget(target) {
  (void)unused;
  // The tree has no geometry, root or pictures until Create runs in OnInitDialog, which also shows
  // it.
  m_Tree.hide();
}

bool CHLVDialogSelectedTables::OnInitDialog() {
  QRect area = rect();
  area.setLeft(0);
  // Keeps the lowest 50 pixels of the dialog clear of the tree.
  area.setBottom(area.bottom() - 50);
  m_Tree.Create(area, kTree, &m_RootElement);
  m_Tree.Fill(m_pConnection, m_pStructure, m_pTarget);
  SetItemText(kTotal, hlv::ToQ(nr::Format(u"%d", m_Tree.GetTableCount())));
  m_Tree.CountSelected();
  return true;
}

void CHLVDialogSelectedTables::SetSelectedCount(int count) { SetItemText(kSelected, hlv::ToQ(nr::Format(u"%d", count))); }

bool CHLVDialogSelectedTables::OnCommand(int id, int code) {
  // Esc is swallowed as in every pane, but the Cancel button ends the dialog.
  if (id == IDCANCEL && code == kNotifyClicked) {
    EndDialog(IDCANCEL);
    return true;
  }
  return CHLVConfigDialog::OnCommand(id, code);
}
