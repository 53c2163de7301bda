#pragma once
// What the row steps of the copy engine share about one table: where each selected field sits
// in the live source and destination tables, which key columns identify a row, and the filters
// built from them. The k-th kept key column always pairs with the k-th key position, in every
// step that walks them (row copy, comparison, deletion pass).

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engines/NREngine.h"
#include "model/NRFilterInfo.h"
#include "model/NRTableInfo.h"

struct CNRCoreRowLayout {
  // The key that row synchronization uses: the primary key, else the first unique index.
  static CNRIndexInfo* KeyIndex(CNRTableInfo* table);
  // The fields of the key index's columns that exist and are selected, in index order.
  static std::vector<CNRFieldInfo*> KeyFields(CNRTableInfo* table);

  // Positions of every selected field (-1 where a live table lacks the column) and of the kept
  // key columns. A null live table leaves its positions at -1.
  void Build(CNRTableInfo* table, CNRTable* source, CNRTable* destination);
  int FieldCount() const { return static_cast<int>(sourcePositions.size()); }
  int KeyCount() const { return static_cast<int>(keyFields.size()); }

  std::vector<int> sourcePositions, destinationPositions;
  std::vector<CNRFieldInfo*> keyFields;
  std::vector<int> sourceKeyPositions, destinationKeyPositions;
};

// A filter of the given kind with one equality per kept key column: the column named by the
// field's destination name (or its source name), the value taken from the recordset's current
// row at the k-th key position, IS NULL for a null value. The fields are attached to the
// conditions. Null when the table has no key column to filter on.
std::unique_ptr<CNRFilterInfo> NRCoreKeyFilter(DBTypes kind, CNRTableInfo* table, bool destinationNames,
                                               CNRRecordset* recordset, const int* keyPositions, int keyCount);
// The same with the key values given, one per kept key column.
std::unique_ptr<CNRFilterInfo> NRCoreKeyFilter(DBTypes kind, CNRTableInfo* table, bool destinationNames,
                                               const std::vector<CNRVariant>& keyValues);

// The row filter of a table as a filter of the reading side's kind, so that each engine writes
// its own condition syntax. Conditions name columns by source name; with destination names
// they are mapped to the table's destination names (a condition on a column the table lacks
// is left out). The free SQL text goes along only when asked. Null for no filter or a filter
// left without anything to filter on.
std::unique_ptr<CNRFilterInfo> NRCoreFilterOfKind(CNRFilterInfo* filter, DBTypes kind, CNRTableInfo* table,
                                                  bool destinationNames, bool withSqlText);

// "[name = value], ..." of the key columns of a recordset's current row, read by position: the
// text that tells the user which source row failed. Empty without a key.
std::u16string NRCoreKeyText(CNRRecordset* recordset);
// The text of an error of one source row: the engine's text, and the row's key where
// `keyText` can give it.
std::u16string NRCoreRowError(std::u16string error, const std::function<std::u16string()>& keyText);
// NRCoreKeyText in two steps, for a row kept apart from its recordset: the key columns' names and
// positions in the recordset's table (-1 where it lacks one), then the text of the values.
std::vector<std::pair<std::u16string, int>> NRCoreKeyColumns(CNRRecordset* recordset);
std::u16string NRCoreKeyText(const std::vector<std::pair<std::u16string, int>>& columns,
                             const std::vector<const CNRVariant*>& values);
