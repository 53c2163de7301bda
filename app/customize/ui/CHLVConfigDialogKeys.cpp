/*
 * Shows one index or one foreign key in its pane and passes edits of its name on to the shared
 * apply logic. SetObjects stores the selection through the base class, empties the column list,
 * checks the object and its owners, and then fills the controls while a FillGuard is held. Later
 * edits of the name arrive in OnCommand and mark the pane changed; leaving the name control defers
 * an apply, which runs the name check. The index and key panes differ only in what they read from
 * the model, so the handlers sit in their common base and work on the control ids given to its
 * constructor.
 */
#include "app/customize/ui/CHLVConfigDialogKeys.h"

#include <QComboBox>
#include <QHeaderView>
#include <QIcon>
#include <QTreeWidget>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/ObjectListRules.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"

namespace {
// The value is not read; the initializer runs for its side effect, which ties the element kind to
// a factory for its pane.
const bool registeredIndex = HLVRegisterConfigPane(kElementIndex, [] { return std::make_unique<CHLVConfigDialogIndex>(); });
const bool registeredKey = HLVRegisterConfigPane(kElementForeignKey, [] { return std::make_unique<CHLVConfigDialogFK>(); });

constexpr unsigned kTextNameExists = 4151;
constexpr std::uint32_t kTextColumns = 5070;
constexpr std::uint32_t kColumnIcon = 6065;

// Accepts null, so callers can pass the result of a failed cast or lookup straight in. A kind of 0
// stops the filling just as null does.
bool HasKind(CNRObjectInfo* object) { return object && object->GetDBType() != 0; }

// Gives an empty name when the table or the field is not found, so a key pair still gets its row
// with that part left blank.
std::u16string NameOfField(CNRTableInfo* table, const std::u16string& fieldID) {
  CNRSourceFildInfo* field = table ? table->GetFieldByID(fieldID) : nullptr;
  return field ? field->GetName() : std::u16string();
}
}  // namespace

CHLVConfigDialogNamed::CHLVConfigDialogNamed(unsigned templateId, int nameId, int columnsId)
    : CHLVConfigDialog(templateId), m_nNameId(nameId), m_nColumnsId(columnsId) {}

bool CHLVConfigDialogNamed::OnInitDialog() {
  SetApplyOnReturn(true);
  WatchKillFocus(m_nNameId);
  if (auto* columns = Item<QTreeWidget>(m_nColumnsId)) {
    columns->setColumnCount(1);
    columns->setHeaderLabels({hlv::LoadQString(kTextColumns)});
    columns->header()->setStretchLastSection(true);
    columns->setRootIsDecorated(false);
    columns->setSelectionBehavior(QAbstractItemView::SelectRows);
  }
  return true;
}

// Indexes and foreign keys share one message text for a name that is already taken.
int CHLVConfigDialogNamed::Apply(int interactive) { return ApplyWithNameCheck(interactive, m_nNameId, kTextNameExists); }

// Typing a name and picking one from the list both count as a change of the value.
bool CHLVConfigDialogNamed::OnCommand(int id, int code) {
  if (id == m_nNameId && (code == kNotifyEditChange || code == kNotifySelChange)) {
    OnValueChanged();
    return true;
  }
  return CHLVConfigDialog::OnCommand(id, code);
}

void CHLVConfigDialogNamed::OnItemKillFocus(int id) {
  if (id == m_nNameId) DeferApply();
}

// The definition can stay in this source file because both uses, with the indexes and with the
// foreign keys, are here. A use with another list type from a different source file would not
// link.
template <class Names>
void CHLVConfigDialogNamed::FillNameList(const Names& names) {
  auto* combo = Item<QComboBox>(m_nNameId);
  if (!combo) return;
  combo->clear();
  for (CNRObjectInfo* object : names) {
    if (object) combo->addItem(hlv::ToQ(object->GetName()));
  }
}

void CHLVConfigDialogNamed::AddColumnRow(const std::u16string& text) {
  auto* columns = Item<QTreeWidget>(m_nColumnsId);
  if (!columns) return;
  // The item is created without a parent so that it can be inserted at position 0; the tree then
  // owns it. Columns added as A, B, C therefore show as C, B, A.
  auto* item = new QTreeWidgetItem({hlv::ToQ(text)});
  const QPixmap icon = hlv::LoadPicture(kColumnIcon);
  if (!icon.isNull()) item->setIcon(0, QIcon(icon));
  columns->insertTopLevelItem(0, item);
}

CHLVConfigDialogIndex::CHLVConfigDialogIndex() : CHLVConfigDialogNamed(1900, kName, kColumns) {}

void CHLVConfigDialogIndex::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                       CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  FillGuard filling(*this);
  // Cleared before the checks below, so that an early return does not leave the columns of the
  // previous selection on show.
  if (auto* columns = Item<QTreeWidget>(kColumns)) columns->clear();
  auto* index = dynamic_cast<CNRIndexInfo*>(GetObject());
  CNRTableInfo* table = index ? index->GetTable() : nullptr;
  if (!HasKind(index) || !HasKind(table)) return;
  if (auto* combo = Item<QComboBox>(kName)) combo->clear();
  // Without a destination, or without a table of this name in it, the list of the combo stays
  // empty.
  if (CNRTableInfo* existing = destination ? destination->GetTableByName(table->GetName()) : nullptr)
    FillNameList(existing->m_Indexes);
  for (CNRIndexFieldInfo* column : index->m_IndexFields) {
    if (!column) continue;
    // A column whose field ID is not in the table gets no row, unlike in the key pane, where a
    // missing name is left blank.
    if (CNRSourceFildInfo* field = table->GetFieldByID(column->GetFieldID())) AddColumnRow(field->GetName());
  }
  // Written last, because adding the first item to an empty combo selects that item and would
  // replace the name.
  SetItemText(kName, hlv::ToQ(index->GetName()));
}

CHLVConfigDialogFK::CHLVConfigDialogFK() : CHLVConfigDialogNamed(2000, kName, kColumns) {}

void CHLVConfigDialogFK::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                    CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  FillGuard filling(*this);
  if (auto* columns = Item<QTreeWidget>(kColumns)) columns->clear();
  auto* key = dynamic_cast<CNRForeignKeyInfo*>(GetObject());
  CNRTableInfo* table = key ? key->GetTable() : nullptr;
  // The owning database is required here, as the key knows its referenced table only by ID.
  CNRDatabaseInfo* database = table ? table->GetDatabase() : nullptr;
  if (!HasKind(key) || !HasKind(table) || !HasKind(database)) return;
  if (auto* combo = Item<QComboBox>(kName)) combo->clear();
  if (CNRTableInfo* existing = destination ? destination->GetTableByName(table->GetName()) : nullptr)
    FillNameList(existing->m_ForeignKeys);
  // Looked up in the table's own database, not in the destination. A null result is allowed: the
  // rows then carry empty names for the referenced side.
  CNRTableInfo* referenced = database->GetTableByID(key->GetRefTableID());
  for (CNRForeignKeyFieldInfo* pair : key->m_ForeignKeyFields) {
    if (!pair) continue;
    AddColumnRow(object_list_rules::KeyPairText(table->GetName(), NameOfField(table, pair->GetFieldID()),
                                                referenced ? referenced->GetName() : std::u16string(),
                                                NameOfField(referenced, pair->GetRefFieldID())));
  }
  // An action without a text, id 0, shows as an empty string.
  auto actionText = [](int action) {
    const std::uint32_t id = object_list_rules::ActionTextId(action);
    return id ? hlv::LoadQString(id) : QString();
  };
  SetItemText(kOnUpdate, actionText(key->GetActionUpdate()));
  SetItemText(kOnDelete, actionText(key->GetActionDelete()));
  SetItemText(kName, hlv::ToQ(key->GetName()));
}
