/*
 * Edits one table: its option boxes, its destination name and its row filter. SetObjects fills the
 * pane for a new selection, and Refresh redraws the option boxes from the table's current values.
 * A click on an option writes to the table at once, redraws the boxes and then notifies; a name
 * edit only marks the pane changed and is stored on apply. The row filter goes through a modal
 * editor, and an accepted filter is then offered to the sibling tables of the folder.
 */
#include "app/customize/ui/CHLVConfigDialogTable.h"

#include <QCheckBox>
#include <QComboBox>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/TableOptionRules.h"
#include "app/customize/ui/CHLVConfigDialogFilter.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "app/customize/ui/HLVSessionLinks.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "platform/ui/MessageBox.h"

using namespace table_option_rules;

namespace {
const bool registered = HLVRegisterConfigPane(kElementTable, [] { return std::make_unique<CHLVConfigDialogTable>(); });
constexpr int kHiddenControls[] = {1715, 1716, 1717, 1718, 2898, 2899};
constexpr unsigned kTextTableExists = 4152;
constexpr char16_t kSynchronizeCaption[] = u"Synchronize data";
constexpr char16_t kNullTable[] = u" Null pointer to table";

void Plain(const std::u16string& text) { nr::ShowMessageBox(text, hlv::TitleAndVersion(), nr::kMbOk); }
}  // namespace

CHLVConfigDialogTable::CHLVConfigDialogTable() : CHLVConfigDialog(1700) {}

bool CHLVConfigDialogTable::OnInitDialog() {
  // Read before the first Refresh, which may overwrite the text of this box; later there would be
  // no original caption to go back to.
  m_strCopyDataCaption = ItemText(TableOptionRows()[kCopyData].tableBoxId);
  SetApplyOnReturn(true);
  WatchKillFocus(kName);
  return true;
}

// Null when the selected object is not a table, so callers test the result before using it.
CNRTableInfo* CHLVConfigDialogTable::Table() const { return dynamic_cast<CNRTableInfo*>(GetObject()); }

int CHLVConfigDialogTable::Apply(int interactive) { return ApplyWithNameCheck(interactive, kName, kTextTableExists); }

void CHLVConfigDialogTable::Save() { SaveName(kName); }

void CHLVConfigDialogTable::OnItemKillFocus(int id) {
  if (id == kName) DeferApply();
}

void CHLVConfigDialogTable::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                       CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  FillGuard filling(*this);
  // Without a destination the kind is 0 and the truncate box is hidden.
  const int kind = destination ? destination->GetDBType() : 0;
  ShowItem(TableOptionRows()[kTruncateTable].tableBoxId, kind == dbMSSQL || kind == dbPostgreSQL);
  Refresh();
  CNRTableInfo* table = Table();
  if (!table || table->GetDBType() == 0) return;
  if (auto* names = Item<QComboBox>(kName)) {
    names->clear();
    if (destination) {
      for (CNRTableInfo* existing : destination->m_Tables) {
        if (existing) names->addItem(hlv::ToQ(existing->GetName()));
      }
    }
  }
  SetItemText(kSourceName, hlv::ToQ(table->GetSrcName()));
  // Set after the list is filled, because the first item added to an empty combo becomes its
  // current text.
  SetItemText(kName, hlv::ToQ(table->GetName()));
  for (int id : kHiddenControls) ShowItem(id, false);
}

// Works out every box afresh from the table, since the value of one option can decide whether
// others are enabled or how the copy box is captioned.
void CHLVConfigDialogTable::Refresh() {
  FillGuard filling(*this);
  CNRTableInfo* table = Table();
  if (!table) return;
  CNRDatabaseInfo* database = table->GetDatabase();
  // The flag picks the side of the session: false is the destination, true the source, as in
  // OnRowFilter. The result may be null, which counts as not writing to a file.
  CNRDatabaseConnectionInfo* destination = HLVSessionConnectionInfo(GetPage(), false);
  const OptionValues values = ReadOptions(*table);
  TableContext context;
  context.hasIndexes = !table->m_Indexes.empty();
  context.hasForeignKeys = !table->m_ForeignKeys.empty();
  context.databaseOverwrites = database && database->GetOverwriteDatabase();
  context.fileWriter = destination && destination->IsFileWriter();
  const OptionEnables enables = TableEnables(values, context);
  for (const TableOptionRow& row : TableOptionRows()) {
    // Any value other than 0 ticks the box; a single table has no mixed state, unlike the folder
    // pane.
    CheckItem(row.tableBoxId, values[row.option] != 0);
    EnableItem(row.tableBoxId, enables[row.option]);
  }
  // The copy box changes its caption with the options, so the stored caption is put back as soon
  // as the synchronize case ends.
  SetItemText(TableOptionRows()[kCopyData].tableBoxId,
              ShowsSynchronizeCaption(values) ? QString::fromStdU16String(kSynchronizeCaption) : m_strCopyDataCaption);
}

bool CHLVConfigDialogTable::OnCommand(int id, int code) {
  // Changes made while the pane fills itself are not user edits. Without this test they could be
  // written back to the table or mark the name as changed.
  if (IsFilling()) return CHLVConfigDialog::OnCommand(id, code);
  if (id == kName && (code == kNotifyEditChange || code == kNotifySelChange)) {
    OnValueChanged();
    return true;
  }
  if (code != kNotifyClicked) return CHLVConfigDialog::OnCommand(id, code);
  if (id == kRowFilter) {
    OnRowFilter();
    return true;
  }
  CNRTableInfo* table = Table();
  for (const TableOptionRow& row : TableOptionRows()) {
    if (row.tableBoxId != id || !table) continue;
    (table->*row.set)(IsItemChecked(id) ? 1 : 0);
    // Follows the setter, so the boxes show the new value and what it enables or disables; the
    // notification comes after both.
    Refresh();
    NotifyObjectChanged();
    return true;
  }
  return CHLVConfigDialog::OnCommand(id, code);
}

void CHLVConfigDialogTable::OnRowFilter() {
  CNRTableInfo* table = Table();
  if (!table) {
    Plain(kNullTable);
    return;
  }
  if (table->GetDBType() == 0) return;
  try {
    // With no source structure the editor is given kind 0.
    const DBTypes sourceKind = m_pSourceStructure ? m_pSourceStructure->GetDBType() : static_cast<DBTypes>(0);
    // The editor must outlive the SetFilter call below, because the filter it hands out still
    // belongs to it.
    CHLVConfigDialogFilter editor(table, sourceKind, HLVSessionConnectionInfo(GetPage(), true), this);
    if (editor.DoModal() != IDOK) return;
    // A failure to store the filter gets its own message and ends here, so no change is announced
    // and nothing is passed on to other tables.
    try {
      table->SetFilter(editor.GetFilter());  // the table keeps its own copy
    } catch (...) {
      Plain(u"Set Filter");
      return;
    }
    // Announced before the other tables are tried, so this table's change is reported even if
    // passing the filter on fails.
    NotifyObjectChanged();
    PassFilterToOtherTables(table);
  } catch (...) {
    Plain(u"Unknown error");
  }
}

// The other selected tables of the folder take the conditions they have columns for, unless
// they have a filter of their own.
void CHLVConfigDialogTable::PassFilterToOtherTables(CNRTableInfo* table) {
  // Takes the filter the table now holds, not the editor's. A null here, as after an emptied
  // editor, means there is nothing to pass on.
  CNRFilterInfo* filter = table->GetFilter();
  if (!filter || !m_pElement || !m_pElement->m_pParent) return;
  std::vector<CNRTableInfo*> others;
  bool broken = false;
  for (const auto& sibling : m_pElement->m_pParent->m_Children) {
    if (sibling.get() == m_pElement) continue;
    auto* other = dynamic_cast<CNRTableInfo*>(sibling->m_pObject);
    // A sibling that is not a table ends the collection, but those gathered before it still take
    // part. With siblings B, X, C, where X is no table, B is offered the filter and C is not; the
    // message follows afterwards.
    if (!other) {
      broken = true;
      break;
    }
    others.push_back(other);
  }
  try {
    // A second notification is sent only when the call returns a result that is not empty.
    if (!PropagateFilter(*filter, others).empty()) NotifyObjectChanged();
  } catch (...) {
    Plain(u"Unknown error during initialization");
    return;
  }
  if (broken) Plain(kNullTable);
}
