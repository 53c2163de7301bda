#pragma once
// The definition of a stored table as its CREATE TABLE text holds it: columns and named
// constraints (primary key, unique, foreign keys, checks). The catalog reads names and
// actions from it, and changes SQLite cannot make in place (ALTER COLUMN, ADD and DROP
// CONSTRAINT, dropping a constrained column) rebuild the table from an edited definition.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/mssql/store/MsTokens.h"

namespace nr::mssql {

class MsSession;

struct MsTableItem {
  enum class Kind { Column, PrimaryKey, Unique, ForeignKey, Check };
  Kind kind = Kind::Column;
  std::u16string name;                  // column name, or constraint name (may be empty)
  std::u16string sql;                   // the item as SQLite reads it
  // Column
  std::u16string type;                  // declared type as stored
  bool notNull = false;
  std::optional<std::u16string> defaultText;  // the default expression as written
  std::u16string defaultName;                 // the name of its default constraint, if it has one
  // Constraints (a column's own PRIMARY KEY, UNIQUE or REFERENCES also give one)
  std::vector<std::u16string> columns;
  std::vector<bool> descending;
  std::u16string refTable;
  std::vector<std::u16string> refColumns;
  std::u16string onDelete, onUpdate;    // upper case action; empty for NO ACTION
  bool clustered = false;     // marked CLUSTERED
  bool nonclustered = false;  // marked NONCLUSTERED
  // A foreign key or check switched off by NOCHECK CONSTRAINT: kept in the definition, inside a
  // comment that SQLite passes over.
  bool disabled = false;
};

struct MsTableDef {
  std::u16string schema, name;
  std::vector<MsTableItem> items;  // columns and constraints in written order
  std::u16string head, tail;       // the stored text before the items' "(" and after their ")"

  const MsTableItem* Column(std::u16string_view name) const;
  // Constraints, with those a column declares on itself made explicit.
  std::vector<MsTableItem> Constraints() const;
};

// Index names belong to their table on the server; the store, whose index names share one
// space with the schema's tables, keeps them as "<index>" U+001F "<table>".
std::u16string StoredIndexName(std::u16string_view index, std::u16string_view table);
std::u16string IndexNameOf(std::u16string_view stored);  // the name the server shows

// Parses one column definition or table constraint written in SQLite form.
MsTableItem ParseTableItem(const std::vector<MsToken>& tokens);
// The key, reference and check clauses a column definition declares on itself, with their
// constraint names and marks, as SQLite reads them (type, nullability, default, collation
// and the store's own checks left out).
std::u16string ColumnConstraintClauses(const MsTableItem& column);
// Takes the named key, reference or check clause off a column; false when it has none of that name.
bool DropColumnConstraint(MsTableItem& column, std::u16string_view name);
// The primary key declared without a name, which the catalog reports as PK_<table>.
bool DropUnnamedPrimaryKey(MsTableDef& def);
// Reads a stored table; throws when it does not exist.
MsTableDef ReadTableDef(MsSession& session, std::u16string_view schema, std::u16string_view table);
// Moves the foreign keys and checks the columns declare on themselves to the table, where they
// mean the same and can be switched off one by one.
void MoveColumnChecksToTable(MsTableDef& def);
// Writes a definition that changes no stored row (constraints switched on or off) over the
// stored one, in place, checking no row.
void WriteTableDefInPlace(MsSession& session, const MsTableDef& def);
// Writes the table anew from `def`, copying the column pairs (new name, old expression),
// with its indexes and triggers; everything or nothing.
void RebuildTable(MsSession& session, const MsTableDef& def,
                  const std::vector<std::pair<std::u16string, std::u16string>>& copyColumns);

}  // namespace nr::mssql
