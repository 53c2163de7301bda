#pragma once
// Turns one T-SQL statement into what the embedded store runs: either a statement the
// session handles itself (database switch, database and schema creation, no-op SETs,
// renames) or SQLite text.

#include <map>
#include <string>
#include <vector>

#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

struct MsStatement {
  enum class Kind { Sql, Use, CreateDatabase, DropDatabase, CreateSchema, Ignore, Rename, Truncate };
  Kind kind = Kind::Sql;
  std::u16string sql;                 // Kind::Sql: SQLite text
  // The other kinds: their names (rename: old, new, object kind; DROP DATABASE IF EXISTS: name, "IF EXISTS").
  std::vector<std::u16string> names;
};

// The declared types of the columns a statement reads, by lower-case name: '+' between them
// joins texts or adds numbers as the server does.
using MsColumnTypes = std::map<std::u16string, MsType>;

MsStatement TranslateStatement(const std::vector<MsToken>& tokens, std::u16string_view defaultSchema,
                               const MsColumnTypes* columns = nullptr);

// The rewrites every statement gets ([brackets], (max), CLUSTERED, WITH (...), long numbers).
std::vector<MsToken> RewriteTokens(const std::vector<MsToken>& tokens);
// One column definition as the store keeps it (identity, exact numbers).
std::vector<MsToken> RewriteColumnDefinition(const std::vector<MsToken>& tokens);

// CREATE TABLE t (..., last item,) without the comma the server lets close the list.
std::vector<MsToken> WithoutTrailingComma(const std::vector<MsToken>& statement);

// Splits a possibly qualified name "a.b" or "[a].[b]" into its parts.
std::vector<std::u16string> SplitQualifiedName(std::u16string_view name);

}  // namespace nr::mssql
