/*
 * Lists the objects of a folder and leads from a row to the pane of that object. SetObjects stores
 * the selected tree element and calls Refill, which gathers its children, lets OrderForList choose
 * and sort them, and builds one row for each result. Each row carries a pointer to its model
 * object; a double click turns that pointer back into a tree element and asks the page to select
 * it. The derived panes supply the row text, the icons and, for indexes, the primary-key test.
 */
#include "app/customize/ui/CHLVConfigDialogObjectList.h"

#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>
#include <vector>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/ObjectListRules.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "app/customize/ui/CHLVStepConfig.h"
#include "app/ui/HLVResources.h"
#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "platform/text/Format.h"

namespace {
const bool registeredFields =
    HLVRegisterConfigPane(kElementFieldsFolder, [] { return std::make_unique<CHLVConfigDialogFields>(); });
const bool registeredIndexes =
    HLVRegisterConfigPane(kElementIndexesFolder, [] { return std::make_unique<CHLVConfigDialogIndexes>(); });
const bool registeredKeys =
    HLVRegisterConfigPane(kElementForeignKeysFolder, [] { return std::make_unique<CHLVConfigDialogFKS>(); });

// Item data role under which a row keeps the pointer to its model object; Refill writes it and
// OnDoubleClick reads it.
constexpr int kObjectRole = Qt::UserRole;
}  // namespace

CHLVConfigDialogObjectList::CHLVConfigDialogObjectList(unsigned templateId, int listId, std::uint32_t titleId,
                                                       std::array<int, 6> icons)
    : CHLVConfigDialog(templateId), m_nListId(listId), m_nTitleId(titleId), m_icons(icons) {}

QTreeWidget* CHLVConfigDialogObjectList::List() const { return Item<QTreeWidget>(m_nListId); }

bool CHLVConfigDialogObjectList::OnInitDialog() {
  QTreeWidget* list = List();
  if (!list) return true;
  list->setColumnCount(1);
  list->setHeaderLabels({hlv::LoadQString(m_nTitleId)});
  list->header()->setStretchLastSection(true);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setRootIsDecorated(false);
  list->setAllColumnsShowFocus(true);
  // With the pane as context object, Qt drops the connection when the pane is destroyed.
  connect(list, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnDoubleClick(item); });
  return true;
}

void CHLVConfigDialogObjectList::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                            CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  Refill();
}

void CHLVConfigDialogObjectList::Refill() {
  QTreeWidget* list = List();
  if (!list) return;
  // Cleared before the element is checked, so a pane without an element shows an empty list and no
  // rows that point to old objects.
  list->clear();
  if (!m_pElement) return;
  std::vector<CNRObjectInfo*> objects;
  std::vector<std::int32_t> codes;
  std::vector<bool> selected;
  // The three vectors grow together, so one index addresses the same child in each of them;
  // skipping a push in one would pair rows with the wrong object.
  for (const auto& child : m_pElement->m_Children) {
    if (!child) break;
    CNRObjectInfo* object = child->m_pObject;
    objects.push_back(object);
    // A child without an object keeps its place with code -1 and is marked as not selected.
    codes.push_back(object ? object->GetCorrect() : -1);
    selected.push_back(object && object->GetSelected());
  }
  for (const object_list_rules::ListRow& row : object_list_rules::OrderForList(codes, selected)) {
    // The dereference relies on OrderForList returning no row for an entry that is not selected,
    // since a null object is marked that way above.
    CNRObjectInfo& object = *objects[row.index];
    // The icon array holds correct, warning and error, then the same three for primary keys. A
    // primary-key index with a warning has image 1 + 3 = 4, which in the indexes pane is icon
    // 6076.
    const int image = row.image + (IsPrimaryKey(object) ? object_list_rules::kPrimaryKeyImages : 0);
    auto* item = new QTreeWidgetItem(list, {hlv::ToQ(RowText(object))});
    const QPixmap icon = hlv::LoadPicture(static_cast<std::uint32_t>(m_icons[static_cast<std::size_t>(image)]));
    if (!icon.isNull()) item->setIcon(0, QIcon(icon));
    // Stored as a CNRObjectInfo pointer, the type OnDoubleClick casts back to. A void pointer must
    // return to the type it came from, so storing a derived pointer here would need the same
    // change there.
    item->setData(0, kObjectRole, QVariant::fromValue(static_cast<void*>(&object)));
  }
}

// Does nothing when the object has no element below this folder or the pane has no page.
void CHLVConfigDialogObjectList::OnDoubleClick(QTreeWidgetItem* item) {
  if (!item || !m_pElement) return;
  auto* object = static_cast<CNRObjectInfo*>(item->data(0, kObjectRole).value<void*>());
  CHLVStepConfigTreeElement* element = m_pElement->FindByObject(object);
  if (CHLVStepConfig* page = GetPage(); page && element) page->SelectElement(element);
}

// Fields: icons 6065 correct, 6067 warning, 6066 error.
CHLVConfigDialogFields::CHLVConfigDialogFields()
    : CHLVConfigDialogObjectList(1850, 1851, kTextFieldsFolder, {6065, 6067, 6066, 6065, 6067, 6066}) {}

// A field named ID of type int reads "ID (int)"; an object that is not a field gets empty
// brackets.
std::u16string CHLVConfigDialogFields::RowText(CNRObjectInfo& object) {
  auto* field = dynamic_cast<CNRFieldInfo*>(&object);
  return nr::Format(u"%s (%s)", object.GetName(), field ? field->GetSQLTypeString() : std::u16string());
}

// The only one of the three panes whose second half of icons differs, because it alone overrides
// IsPrimaryKey.
CHLVConfigDialogIndexes::CHLVConfigDialogIndexes()
    : CHLVConfigDialogObjectList(1950, 1951, kTextIndexesFolder, {6071, 6073, 6072, 6074, 6076, 6075}) {}

std::u16string CHLVConfigDialogIndexes::RowText(CNRObjectInfo& object) { return object.GetName(); }

bool CHLVConfigDialogIndexes::IsPrimaryKey(CNRObjectInfo& object) {
  auto* index = dynamic_cast<CNRIndexInfo*>(&object);
  return index && index->GetPrimaryKey();
}

// The last three icons repeat the first three, since IsPrimaryKey keeps its default of false here
// and they are not reached.
CHLVConfigDialogFKS::CHLVConfigDialogFKS()
    : CHLVConfigDialogObjectList(2050, 2051, kTextForeignKeysFolder, {6080, 6082, 6081, 6080, 6082, 6081}) {}

std::u16string CHLVConfigDialogFKS::RowText(CNRObjectInfo& object) { return object.GetName(); }
