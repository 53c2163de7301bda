/*
 * Finds a table's column by name and its primary key, reporting absence as -1 or null.
 */
#include "standins/db2/TableDef.h"

#include "platform/text/Text.h"

namespace db2 {

int TableDef::FindColumn(std::u16string_view name) const {
  int folded = -1, matches = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return static_cast<int>(i);
    if (nr::EqualsNoCase(columns[i].name, name)) {
      folded = static_cast<int>(i);
      ++matches;
    }
  }
  // Columns that differ only in case make an inexact name ambiguous, hence -1.
  return matches == 1 ? folded : -1;
}

const IndexDef* TableDef::PrimaryKey() const {
  for (const IndexDef& index : indexes) {
    if (index.kind == IndexKind::Primary) return &index;
  }
  return nullptr;
}

}  // namespace db2
