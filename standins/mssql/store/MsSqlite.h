#pragma once
// Owning wrappers of SQLite handles, and the statement the server hands its clients as MsRows.

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "standins/mssql/api/MsServer.h"

struct sqlite3;
struct sqlite3_stmt;

namespace nr::mssql {

struct SqliteCloser {
  void operator()(sqlite3* db) const;
};
struct StmtFinalizer {
  void operator()(sqlite3_stmt* stmt) const;
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

class SqliteStatement final : public MsRows {
 public:
  SqliteStatement(sqlite3* db, std::u16string_view sql);
  void Bind(int position, const MsValue& value) override;  // 1-based
  // Binds text as UTF-8 from a buffer the statement keeps for each position, which SQLite
  // reads in place (no copy, no conversion of its own).
  void BindText(int position, std::u16string_view text) override;
  void BindInt(int position, std::int64_t value) override;
  void BindReal(int position, double value) override;
  void BindNull(int position) override;
  bool Step() override;                                    // true while a row is available
  MsValue Column(int index) const override;
  MsCell Cell(int index) const override;
  std::string_view CellUtf8(const MsCell& cell) const override;
  void CellText(const MsCell& cell, std::u16string& out) const override;
  int ColumnCount() const override;
  std::u16string ColumnName(int index) const;
  void Reset() override;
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
