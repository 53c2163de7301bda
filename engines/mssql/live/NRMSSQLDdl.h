#pragma once
// T-SQL texts of structure changes built from descriptions: column definitions, CREATE
// TABLE with its keys, indexes and foreign keys. The store runs them as the server would.

#include <string>

class CNRTableInfo;
class CNRFieldInfo;
class CNRIndexInfo;
class CNRForeignKeyInfo;

namespace nr::mssql {

// [schema].[table]
std::u16string TableRef(std::u16string_view schema, std::u16string_view table);
// [name] type [IDENTITY(seed,step)] [NOT] NULL [DEFAULT ...]
std::u16string ColumnDefinition(CNRFieldInfo* field);
// The column names of an index, bracketed, with DESC where the index has it.
std::u16string IndexColumns(CNRIndexInfo* index);
// CREATE TABLE with the selected fields only; the keys and indexes follow by AddIndexSql.
std::u16string CreateTableSql(CNRTableInfo* table, std::u16string_view schema);
// ALTER TABLE ADD CONSTRAINT for keys, CREATE INDEX for the others.
std::u16string AddIndexSql(CNRIndexInfo* index, std::u16string_view schema, std::u16string_view table);
std::u16string AddForeignKeySql(CNRForeignKeyInfo* key, std::u16string_view schema, std::u16string_view table);
std::u16string ForeignActionText(int action);

}  // namespace nr::mssql
