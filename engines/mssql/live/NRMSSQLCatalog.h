#pragma once
// Reading the stored structure into descriptions of the connection's kind: columns with
// their declared types, identity, defaults and nullability; primary key, unique and plain
// indexes with their clustered flag; foreign keys with their actions; views.

#include <optional>
#include <string>

class CNRMSSQLDatabaseConnection;
class CNRMSSQLTableInfo;
class CNRDatabaseInfo;

namespace nr::mssql {

// A new description of the stored table (the caller owns it); throws when it is missing.
CNRMSSQLTableInfo* ReadTableInfo(CNRMSSQLDatabaseConnection& connection, const std::u16string& schema,
                                 const std::u16string& table);
// Adds the schema's views to the database description.
void ReadViews(CNRMSSQLDatabaseConnection& connection, const std::u16string& schema, CNRDatabaseInfo* database);
// The value of a stored default: ((0)) -> 0, (N'a') -> a, ('NULL') -> NULL; other expressions
// as written; nothing for (NULL), the keyword.
std::optional<std::u16string> DefaultValueOf(std::u16string text);

}  // namespace nr::mssql
