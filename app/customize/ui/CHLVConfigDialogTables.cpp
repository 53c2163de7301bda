/*
 * Sets the table options for a whole folder at once. The pane keeps no option values of its own:
 * Refresh folds the values of the folder's tables into one per option and shows that. A click
 * writes the new value to these tables, folds them again and then notifies.
 */
#include "app/customize/ui/CHLVConfigDialogTables.h"

#include <QCheckBox>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/ui/HLVSessionLinks.h"
#include "app/customize/ui/CHLVConfigPanes.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

using namespace table_option_rules;

namespace {
const bool registered = HLVRegisterConfigPane(kElementTablesFolder, [] { return std::make_unique<CHLVConfigDialogTables>(); });
constexpr int kHiddenControls[] = {1763, 1764, 1765, 1766, 2900, 2901};
constexpr char16_t kSynchronizeCaption[] = u"Synchronize data";
}  // namespace

CHLVConfigDialogTables::CHLVConfigDialogTables() : CHLVConfigDialog(1750) {}

bool CHLVConfigDialogTables::OnInitDialog() {
  // Kept from before the first Refresh, which may replace this caption with the synchronize one.
  m_strCopyDataCaption = ItemText(TableOptionRows()[kCopyData].tablesBoxId);
  return true;
}

// There is no name to check here, so the call returns 1 whether or not there was something to
// save.
int CHLVConfigDialogTables::Apply(int interactive) {
  (void)interactive;
  if (m_bModified) Save();
  return 1;
}

// Collected anew on each call, so showing and writing both follow the current children. Objects
// that are not tables and tables of kind 0 are left out.
std::vector<CNRTableInfo*> CHLVConfigDialogTables::Tables() const {
  std::vector<CNRTableInfo*> tables;
  if (!m_pElement) return tables;
  for (const auto& child : m_pElement->m_Children) {
    auto* table = dynamic_cast<CNRTableInfo*>(child->m_pObject);
    if (table && table->GetDBType() != 0) tables.push_back(table);
  }
  return tables;
}

void CHLVConfigDialogTables::SetObjects(CHLVStepConfigTreeElement* element, CNRDatabaseInfo* source,
                                        CNRDatabaseInfo* destination) {
  CHLVConfigDialog::SetObjects(element, source, destination);
  const int kind = destination ? destination->GetDBType() : 0;
  ShowItem(TableOptionRows()[kTruncateTable].tablesBoxId, kind == dbMSSQL || kind == dbPostgreSQL);
  for (int id : kHiddenControls) ShowItem(id, false);
  Refresh();
}

void CHLVConfigDialogTables::Refresh() {
  FillGuard filling(*this);
  const std::vector<CNRTableInfo*> tables = Tables();
  // The first table's database speaks for the whole folder, which presumes that its tables share
  // one. An empty folder has none and counts as not overwriting.
  CNRDatabaseInfo* database = tables.empty() ? nullptr : tables.front()->GetDatabase();
  CNRDatabaseConnectionInfo* destination = HLVSessionConnectionInfo(GetPage(), false);
  // Each option folds to 0 or 1 when the tables agree and to 2 when they differ, so values of 1
  // and 0 in two tables give 2.
  const OptionValues folded = FoldOptions(tables);
  const OptionEnables enables = FolderEnables(folded, database && database->GetOverwriteDatabase(),
                                              destination && destination->IsFileWriter(), !tables.empty());
  for (const TableOptionRow& row : TableOptionRows()) {
    auto* box = Item<QCheckBox>(row.tablesBoxId);
    if (!box) continue;
    const int value = folded[row.option];
    // Only a box that shows the tables differ is tri-state: a click then sets them all alike.
    box->setTristate(value == 2);
    // From the partly checked state Qt moves to checked on a click, so the first click on a mixed
    // box turns the option on for the tables.
    box->setCheckState(value == 2 ? Qt::PartiallyChecked : value == 1 ? Qt::Checked : Qt::Unchecked);
    box->setEnabled(enables[row.option]);
  }
  SetItemText(TableOptionRows()[kCopyData].tablesBoxId,
              ShowsSynchronizeCaption(folded) ? QString::fromStdU16String(kSynchronizeCaption) : m_strCopyDataCaption);
}

bool CHLVConfigDialogTables::OnCommand(int id, int code) {
  // Clicks are ignored here while Refresh sets the boxes, so that drawing them does not write to
  // the tables.
  if (code != kNotifyClicked || IsFilling()) return CHLVConfigDialog::OnCommand(id, code);
  for (const TableOptionRow& row : TableOptionRows()) {
    if (row.tablesBoxId != id) continue;
    auto* box = Item<QCheckBox>(id);
    // Only a fully checked box writes 1; an unchecked, partly checked or missing one writes 0.
    SetOnFolder(Tables(), row.option, box && box->checkState() == Qt::Checked ? 1 : 0);
    // Folds again after the write; once the tables agree, the box loses its third state and later
    // clicks switch between on and off.
    Refresh();
    NotifyObjectChanged();
    return true;
  }
  return CHLVConfigDialog::OnCommand(id, code);
}
