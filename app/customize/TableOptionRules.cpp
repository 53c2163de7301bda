/*
 * Works out which option boxes are open for one table or a folder, and writes options and filters
 * to tables. TableOptionRows ties each option to its box numbers and accessors; ReadOptions uses
 * it to take a table's values, FoldOptions merges those of several tables, and TableEnables or
 * FolderEnables derives the open boxes from the result. The enable functions only read the values
 * they are given, so they must be called again after a value changes.
 */
#include "app/customize/TableOptionRules.h"

#include <memory>

#include "model/NRFilterInfo.h"
#include "model/NRTableInfo.h"

namespace table_option_rules {

const std::array<TableOptionRow, kTableOptionCount>& TableOptionRows() {
  using T = CNRTableInfo;
  // The row order must follow the TableOption enum, since SetOnFolder picks a row by using the
  // option as index.
  static const std::array<TableOptionRow, kTableOptionCount> rows{{
      {kOverwriteTable, 1701, 1751, &T::GetOverwriteTable, &T::SetOverwriteTable},
      {kCopyStructure, 1703, 1753, &T::GetCopyStructure, &T::SetCopyStructure},
      {kCopyIndexes, 1704, 1754, &T::GetCopyIndexes, &T::SetCopyIndexes},
      {kCopyForeignKeys, 1705, 1755, &T::GetCopyForeignKeys, &T::SetCopyForeignKeys},
      {kModifyFields, 1706, 1756, &T::GetModifyFields, &T::SetModifyFields},
      {kModifyIndexes, 1707, 1757, &T::GetModifyIndexes, &T::SetModifyIndexes},
      {kModifyForeignKeys, 1708, 1758, &T::GetModifyForeignKeys, &T::SetModifyForeignKeys},
      {kCopyData, 1709, 1759, &T::GetCopyData, &T::SetCopyData},
      {kSyncInsert, 1711, 1760, &T::GetSyncInsert, &T::SetSyncInsert},
      {kSyncUpdate, 1710, 1761, &T::GetSyncUpdate, &T::SetSyncUpdate},
      {kSyncDrop, 1712, 1762, &T::GetSyncDrop, &T::SetSyncDrop},
      {kTruncateTable, 2842, 2906, &T::GetTruncateTable, &T::SetTruncateTable},
  }};
  return rows;
}

OptionValues ReadOptions(CNRTableInfo& table) {
  OptionValues values{};
  // Any nonzero flag becomes 1, which keeps FoldOptions from seeing a difference between two
  // ticked tables.
  for (const TableOptionRow& row : TableOptionRows()) values[row.option] = (table.*row.get)() ? 1 : 0;
  return values;
}

OptionEnables TableEnables(const OptionValues& v, const TableContext& c) {
  const bool structure = v[kCopyStructure] != 0;
  const bool overwrite = v[kOverwriteTable] != 0;
  OptionEnables e{};
  e[kCopyStructure] = true;
  e[kCopyData] = true;
  e[kCopyIndexes] = structure && c.hasIndexes;
  e[kCopyForeignKeys] = structure && c.hasForeignKeys;
  e[kOverwriteTable] = !c.databaseOverwrites && structure;
  e[kModifyFields] = structure && !overwrite && !c.fileWriter;
  // This follows the CopyIndexes value, not just whether its box is open; the foreign key line
  // below works the same way.
  e[kModifyIndexes] = v[kCopyIndexes] != 0 && !overwrite && c.hasIndexes && !c.fileWriter;
  e[kModifyForeignKeys] = v[kCopyForeignKeys] != 0 && !overwrite && c.hasForeignKeys && !c.fileWriter;
  e[kTruncateTable] = !c.databaseOverwrites && structure && !overwrite;
  // Synchronizing needs existing rows, so an overwritten table closes all three boxes even while
  // its data is copied.
  const bool sync = v[kCopyData] != 0 && !overwrite;
  e[kSyncInsert] = e[kSyncUpdate] = e[kSyncDrop] = sync;
  return e;
}

OptionValues FoldOptions(const std::vector<CNRTableInfo*>& tables) {
  OptionValues folded;
  folded.fill(-1);
  for (CNRTableInfo* table : tables) {
    if (!table) continue;
    const OptionValues values = ReadOptions(*table);
    for (int i = 0; i < kTableOptionCount; ++i) {
      // Tables with 1, 1, 0, 1 fold to 1, 1, 2, 2: a table's own value is 0 or 1, so a 2 never
      // returns to a plain value.
      if (folded[i] == -1)
        folded[i] = values[i];
      else if (folded[i] != values[i])
        folded[i] = 2;
    }
  }
  return folded;
}

OptionEnables FolderEnables(const OptionValues& f, bool databaseOverwrites, bool fileWriter, bool hasTables) {
  OptionEnables e{};
  if (!hasTables) return e;
  // A mixed 2 counts as set here, so boxes that depend on the structure stay open if at least one
  // table copies it.
  const bool structure = f[kCopyStructure] != 0;
  // Only a folder where all tables are overwritten gives 1; a mixed one keeps the dependent boxes
  // open.
  const bool notOverwritten = f[kOverwriteTable] != 1;
  e[kCopyStructure] = true;
  e[kCopyData] = true;
  e[kCopyIndexes] = structure;
  e[kCopyForeignKeys] = structure;
  e[kOverwriteTable] = !databaseOverwrites && structure;
  // The OverwriteTable box must be settled first, as its state already holds the database and
  // structure conditions.
  e[kModifyFields] = e[kOverwriteTable] && notOverwritten && !fileWriter;
  e[kModifyIndexes] = !databaseOverwrites && f[kCopyIndexes] != 0 && notOverwritten && !fileWriter;
  e[kModifyForeignKeys] = !databaseOverwrites && f[kCopyForeignKeys] != 0 && notOverwritten && !fileWriter;
  e[kTruncateTable] = !databaseOverwrites && structure && notOverwritten;
  const bool sync = !databaseOverwrites && notOverwritten && f[kCopyData] != 0;
  e[kSyncInsert] = e[kSyncUpdate] = e[kSyncDrop] = sync;
  return e;
}

bool ShowsSynchronizeCaption(const OptionValues& v) {
  // Comparing with 0 lets both 1 and 2 count, but not the -1 of a folder without tables.
  return v[kSyncInsert] > 0 || v[kSyncUpdate] > 0 || v[kSyncDrop] > 0;
}

void SetOnFolder(const std::vector<CNRTableInfo*>& tables, TableOption option, int value) {
  const TableOptionRow& row = TableOptionRows()[option];
  for (CNRTableInfo* table : tables) {
    if (!table) continue;
    // The overwrite flag is read per table at this moment, so in a mixed folder a value of 1
    // reaches only the tables that are not overwritten.
    const int v = option == kTruncateTable && table->GetOverwriteTable() ? 0 : value;
    (table->*row.set)(v);
  }
}

std::vector<CNRTableInfo*> PropagateFilter(const CNRFilterInfo& filter, const std::vector<CNRTableInfo*>& others) {
  std::vector<CNRTableInfo*> took;
  // The clone allows the SQL text to be emptied without touching the caller's filter.
  const std::unique_ptr<CNRFilterInfo> conditions(filter.Clone());
  conditions->SetSQLQuery(std::u16string());
  for (CNRTableInfo* table : others) {
    if (!table || !table->GetSelected() || table->GetFilter()) continue;
    table->SetFilter(conditions.get());  // keeps only the conditions on its own columns
    // Asking again is needed, because a table with none of the filter's columns ends up without a
    // filter and must not be reported.
    if (table->GetFilter()) took.push_back(table);
  }
  return took;
}

}  // namespace table_option_rules
