#pragma once
// Owning wrappers of SQLite handles and the store's error type.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "standins/mssql/store/MsValue.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nr::mssql {

// A failure of the embedded server, in the style of the server's own messages.
class MsStoreError : public std::runtime_error {
 public:
  MsStoreError(std::u16string message, int number);
  const std::u16string& Message() const { return message_; }
  int Number() const { return number_; }

 private:
  std::u16string message_;
  int number_;
};

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::u16string_view sql);
  void Bind(int position, const MsValue& value);  // 1-based
  // Binds text as UTF-8 from a buffer the statement keeps for each position, which SQLite
  // reads in place (no copy, no conversion of its own).
  void BindText(int position, std::u16string_view text);
  void BindInt(int position, std::int64_t value);
  void BindReal(int position, double value);
  void BindNull(int position);
  bool Step();                                    // true while a row is available
  MsValue Column(int index) const;
  int ColumnCount() const;
  std::u16string ColumnName(int index) const;
  void Reset();
  sqlite3_stmt* Handle() const { return stmt_.get(); }

 private:
  sqlite3* db_;
  std::unique_ptr<sqlite3_stmt, StmtFinalizer> stmt_;
  std::vector<std::string> texts_;  // the UTF-8 of the texts BindText bound, by position
};

SqliteHandle OpenSqlite(const std::string& path_utf8);
[[noreturn]] void ThrowSqlite(sqlite3* db, int rc);
// Runs one statement (with optional bound values) and fetches every row.
MsResult RunStatement(sqlite3* db, std::u16string_view sql, const std::vector<MsValue>& params = {});
// Runs statements that return nothing (several allowed, separated by ';').
void ExecScript(sqlite3* db, std::u16string_view sql);

}  // namespace nr::mssql
