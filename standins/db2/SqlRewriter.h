#pragma once
// Turns the DB2 forms of a query or DML statement that SQLite does not know into
// SQLite's (XMLSERIALIZE, CURRENT TIMESTAMP/DATE/TIME, FETCH FIRST n ROWS ONLY), and
// finds the schemas the statement names so that their files can be attached.

#include <string>
#include <string_view>
#include <vector>

namespace db2 {

struct RewrittenSql {
  std::u16string text;
  std::vector<std::u16string> schemas;  // first parts of qualified names, as DB2 resolves them
};

RewrittenSql RewriteForSqlite(std::u16string_view sql);

}  // namespace db2
