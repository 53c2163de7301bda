#pragma once
// The rules of the table and table-list panes, apart from their widgets: the twelve table
// options with their check boxes, which boxes are open for a table or for a whole folder, the
// folded tri-state of a folder, the "Synchronize data" caption, setting an option on a folder,
// and handing one table's row filter on to the other tables of its folder.

#include <array>
#include <cstdint>
#include <vector>

class CNRFilterInfo;
class CNRTableInfo;

namespace table_option_rules {

enum TableOption : int {
  kOverwriteTable,
  kCopyStructure,
  kCopyIndexes,
  kCopyForeignKeys,
  kModifyFields,
  kModifyIndexes,
  kModifyForeignKeys,
  kCopyData,
  kSyncInsert,
  kSyncUpdate,
  kSyncDrop,
  kTruncateTable,
  kTableOptionCount
};

struct TableOptionRow {
  TableOption option;
  int tableBoxId;   // check box of the table pane
  int tablesBoxId;  // check box of the table-list pane
  std::int32_t (CNRTableInfo::*get)();
  void (CNRTableInfo::*set)(std::int32_t);
};

// One row per option, in TableOption order.
const std::array<TableOptionRow, kTableOptionCount>& TableOptionRows();

// A value per option: 0 or 1 for one table; for a folder also 2 (the tables differ) and -1 (no table).
using OptionValues = std::array<int, kTableOptionCount>;
using OptionEnables = std::array<bool, kTableOptionCount>;

OptionValues ReadOptions(CNRTableInfo& table);

struct TableContext {
  bool hasIndexes = false;
  bool hasForeignKeys = false;
  bool databaseOverwrites = false;  // the database's OverwriteDatabase
  bool fileWriter = false;          // the destination writes a file, so nothing can be altered
};
OptionEnables TableEnables(const OptionValues& values, const TableContext& context);

// Folds the options of the folder's tables: the first table's value, 2 as soon as one differs.
OptionValues FoldOptions(const std::vector<CNRTableInfo*>& tables);
// A folder without tables disables every box.
OptionEnables FolderEnables(const OptionValues& folded, bool databaseOverwrites, bool fileWriter,
                            bool hasTables);

// The CopyData box reads "Synchronize data" while a synchronization box is ticked or mixed.
bool ShowsSynchronizeCaption(const OptionValues& values);

// Sets one option on every table of a folder. A table that is dropped and re-created
// (OverwriteTable) is never truncated first, so it keeps TruncateTable 0.
void SetOnFolder(const std::vector<CNRTableInfo*>& tables, TableOption option, int value);

// Hands the filter just set on one table to the other selected tables of its folder: the free SQL
// text names that one table, so only the conditions go, and each table keeps those on columns it
// has. A table that has a filter of its own keeps it, and a table left without any condition gets
// nothing. Returns the tables that took the filter.
std::vector<CNRTableInfo*> PropagateFilter(const CNRFilterInfo& filter, const std::vector<CNRTableInfo*>& others);

}  // namespace table_option_rules
