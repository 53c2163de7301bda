#pragma once
// Owning handles for SQLite objects, value binding and reading, and the translation
// of SQLite's failures into DB2 errors.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>

#include "standins/db2/Value.h"

namespace db2 {

struct SqliteCloser {
  void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct SqliteFinalizer {
  void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using SqliteDb = std::unique_ptr<sqlite3, SqliteCloser>;
using SqliteStatement = std::unique_ptr<sqlite3_stmt, SqliteFinalizer>;

// What the failing statement was doing, which decides between DB2's foreign-key codes.
enum class StatementVerb { Other, Delete };

// `preceding`: for a syntax error, the statement's text before the place SQLite stopped, as
// DB2 names it (see PrecedingText); empty when not known.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int rc, StatementVerb verb = StatementVerb::Other,
                                   std::u16string_view preceding = {});

SqliteStatement PrepareSqlite(sqlite3* db, std::u16string_view sql);
// Runs a statement that returns no rows (or whose rows are ignored).
void ExecSqlite(sqlite3* db, std::u16string_view sql);
void BindSqlite(sqlite3* db, sqlite3_stmt* stmt, int index1, const Value& value);
// The same, a text encoded into `kept`, which SQLite reads in place: it must stay unchanged
// until the statement has run and is bound again (or finalized).
void BindSqlite(sqlite3* db, sqlite3_stmt* stmt, int index1, const Value& value, std::string& kept);
Value ReadSqlite(sqlite3_stmt* stmt, int column);
// The same, written into `out`: a text it held lends its allocation.
void ReadSqlite(sqlite3_stmt* stmt, int column, Value& out);
// The same, except that a stored text is read as a Decimal value of that text (unchecked).
void ReadSqliteDecimal(sqlite3_stmt* stmt, int column, Value& out);
// Steps to the end, retrying while another connection holds the database busy.
int StepSqlite(sqlite3_stmt* stmt);

}  // namespace db2
