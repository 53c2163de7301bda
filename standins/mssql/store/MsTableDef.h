#pragma once
// The definition of a stored table (MsTableDef) as its CREATE TABLE text holds it: columns and
// named constraints (primary key, unique, foreign keys, checks). The catalog reads names and
// actions from it, and changes SQLite cannot make in place (ALTER COLUMN, ADD and DROP
// CONSTRAINT, dropping a constrained column) rebuild the table from an edited definition.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/mssql/api/MsServer.h"

namespace nr::mssql {

class MsSession;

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
