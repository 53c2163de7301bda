#pragma once
// In-memory description of one table as the catalog keeps it: columns, key and
// index definitions, and foreign keys.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "standins/db2/Types.h"

namespace db2 {

struct ColumnDef {
  std::u16string name;
  Db2Type type;
  bool nullable = true;
  bool identity = false;
  std::optional<std::u16string> defaultText;  // SQL literal as SYSCAT.COLUMNS.DEFAULT shows it
  // An identity's first value and step as declared; its counter keeps them from then on.
  std::int64_t identityStart = 1;
  std::int64_t identityIncrement = 1;
};

struct IndexColumn {
  std::u16string name;
  bool descending = false;
};

enum class IndexKind { Primary, UniqueConstraint, UniqueIndex, Index };

struct IndexDef {
  std::u16string schema;          // the index's own schema (CREATOR)
  std::u16string name;            // SYSIBM.SYSINDEXES.NAME
  std::u16string constraintName;  // for Primary and UniqueConstraint
  IndexKind kind = IndexKind::Index;
  std::vector<IndexColumn> columns;

  bool IsUnique() const { return kind != IndexKind::Index; }
  bool IsConstraint() const { return kind == IndexKind::Primary || kind == IndexKind::UniqueConstraint; }
};

enum class RefAction { NoAction, Restrict, Cascade, SetNull };

struct ForeignKeyDef {
  std::u16string name;
  std::vector<std::u16string> columns;
  std::u16string refSchema;
  std::u16string refTable;
  std::vector<std::u16string> refColumns;
  RefAction onDelete = RefAction::NoAction;
  RefAction onUpdate = RefAction::NoAction;
};

struct TableDef {
  std::u16string schema;
  std::u16string name;
  std::vector<ColumnDef> columns;
  std::vector<IndexDef> indexes;
  std::vector<ForeignKeyDef> foreignKeys;

  // Exact match first; otherwise a single case-insensitive match (names the engine
  // writes unquoted fold to upper case, while the column may be stored in another case).
  int FindColumn(std::u16string_view name) const;
  const IndexDef* PrimaryKey() const;
};

}  // namespace db2
