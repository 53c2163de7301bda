#pragma once
// The DB2-shaped catalog: SYSCAT.TABLES, SYSCAT.COLUMNS, SYSCAT."REFERENCES",
// SYSIBM.SYSINDEXES and SYSIBM.SQLSCHEMAS, kept in the databases attached as SYSCAT
// and SYSIBM, and read back into table definitions. Columns prefixed NR_ hold the
// exact lists that DB2's text columns cannot carry for every name.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/db2/TableDef.h"

namespace db2::catalog {

using TableName = std::pair<std::u16string, std::u16string>;  // schema, table

void CreateTables(sqlite3* db);

std::optional<TableDef> LoadTable(sqlite3* db, const std::u16string& schema, const std::u16string& table);
// Replaces every catalog row of the table with the definition's.
void SaveTable(sqlite3* db, const TableDef& table);
void RemoveTable(sqlite3* db, const std::u16string& schema, const std::u16string& table);

std::vector<TableName> AllTables(sqlite3* db);
// Tables with a foreign key that refers to the given one (the table itself included when it does).
std::vector<TableName> ChildTables(sqlite3* db, const std::u16string& schema, const std::u16string& table);
// The table that owns an index of that schema and name.
std::optional<TableName> IndexOwner(sqlite3* db, const std::u16string& indexSchema, const std::u16string& indexName);

bool SchemaExists(sqlite3* db, const std::u16string& schema);
void AddSchema(sqlite3* db, const std::u16string& schema);
std::vector<std::u16string> UserSchemas(sqlite3* db);

}  // namespace db2::catalog
