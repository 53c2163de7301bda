/*
 * Builds the customization tree from a target structure and turns mouse presses and selection
 * moves into calls on the owning page. Fill rebuilds all elements with m_bFilling set, which keeps
 * OnCurrentItemChanged quiet until the closing setCurrentItem brings up the first pane. After
 * that, a selection move first has the page apply its visible pane, and goes back to the old node
 * if the page refuses. A press on a state icon passes through HLVClickSelection before the base
 * class sees it.
 */
#include "app/customize/ui/CHLVStepConfigTree.h"

#include <QMouseEvent>

#include "app/customize/HLVSelectionRules.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "platform/ui/MessageBox.h"

namespace {
constexpr std::uint32_t kTextCannotSelect = 4161;
}

CHLVStepConfigTree::CHLVStepConfigTree(CHLVStepConfig* page) : CHLVElementTree(page), m_pPage(page) {
  // Expanding an item is what asks for its child items, so a deeper element can exist for a while
  // without one.
  connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) { FillChildren(ElementOf(item)); });
  connect(this, &QTreeWidget::currentItemChanged, this, &CHLVStepConfigTree::OnCurrentItemChanged);
}

// A null target leaves the tree empty; a null destinationInfo only leaves the database node's name
// empty.
void CHLVStepConfigTree::Fill(CNRDatabaseInfo* target, CNRDatabaseConnectionInfo* destinationInfo) {
  m_bFilling = true;
  RemoveAllItems();
  if (!target) {
    m_bFilling = false;
    return;
  }
  const std::u16string databaseName = destinationInfo ? destinationInfo->GetDatabaseNameShort() : std::u16string();
  CHLVStepConfigTreeElement* database = AddElement(Root(), target, kElementDatabase, databaseName);
  database->m_bChildrenInserted = 1;
  CHLVStepConfigTreeElement* tables = AddElement(database, nullptr, kElementTablesFolder, {});
  tables->m_bChildrenInserted = 1;
  for (CNRTableInfo* table : target->m_Tables) {
    if (HLVIsHistoryStore(table->GetSrcName())) {
      // A history store gets no node, so the user could never unselect it by hand; it is
      // unselected here instead.
      table->SetSelected(0);
      continue;
    }
    CHLVStepConfigTreeElement* tableElement = AddElement(tables, table, kElementTable, {});
    tableElement->m_bChildrenInserted = 1;
    CHLVStepConfigTreeElement* fields = AddElement(tableElement, nullptr, kElementFieldsFolder, {});
    for (CNRFieldInfo* field : table->m_Fields) {
      // The type is copied into each field element as it is built, so SetSourceDBType has to be
      // called before Fill; a later call doesn't reach these elements.
      AddElement(fields, field, kElementField, {})->m_nSourceDBType = m_nSourceDBType;
    }
    CHLVStepConfigTreeElement* indexes = AddElement(tableElement, nullptr, kElementIndexesFolder, {});
    for (CNRIndexInfo* index : table->m_Indexes) AddElement(indexes, index, kElementIndex, {});
    CHLVStepConfigTreeElement* keys = AddElement(tableElement, nullptr, kElementForeignKeysFolder, {});
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) AddElement(keys, key, kElementForeignKey, {});
  }
  Root()->Refresh(1);
  RefreshItem(nullptr, true);
  if (QTreeWidgetItem* item = ItemOf(tables)) item->setExpanded(true);
  if (QTreeWidgetItem* item = ItemOf(database)) item->setExpanded(true);
  // Qt signals only a real change of the current item, so it is cleared while m_bFilling still
  // mutes the handler; the selection below then counts as a change.
  setCurrentItem(nullptr);
  m_bFilling = false;
  // Selecting the database node shows the database pane.
  if (topLevelItemCount() > 0) setCurrentItem(topLevelItem(0));
}

void CHLVStepConfigTree::OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous) {
  if (m_bFilling || m_bReverting || !current) return;
  // The visible pane may refuse to be left (a name it cannot accept): the old node stays.
  if (ElementOf(current) && previous && !m_pPage->ApplyCurrentPane()) {
    // setCurrentItem signals synchronously, so without this flag going back would enter this
    // handler again and ask the pane to apply a second time.
    m_bReverting = true;
    setCurrentItem(previous);
    m_bReverting = false;
    return;
  }
  m_pPage->ShowPane(ElementOf(current));
}

void CHLVStepConfigTree::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(point);
  CHLVStepConfigTreeElement* element = ElementOf(item);
  if (!element) {
    event->accept();  // a click on no node does nothing, not even move the selection
    return;
  }
  if (event->button() == Qt::LeftButton && IsOnStateIcon(item, point)) {
    // The rule gets the root as well as the clicked element. When it refuses, the press stops here
    // and never reaches the base class.
    if (!HLVClickSelection(*element, *Root())) {
      nr::ShowMessageBox(hlv::LoadString(kTextCannotSelect), hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
      event->accept();
      return;
    }
    // The whole tree is refreshed, not just the clicked item, before the page is told.
    RefreshItem(nullptr, true);
    m_pPage->OnSelectionClicked();
  }
  CHLVElementTree::mousePressEvent(event);
}
