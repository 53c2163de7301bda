#pragma once
// One connection to an embedded DB2 database: the SQLite connection with the catalog
// attached as SYSCAT and SYSIBM and the schema files attached on demand, and the
// statements that run on it. A session is used by one thread at a time; several
// sessions (one per thread) may work on one database at once.

#include <sqlite3.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "standins/db2/DdlParser.h"
#include "standins/db2/Sqlite.h"
#include "standins/db2/TableDef.h"
#include "standins/db2/Value.h"

namespace db2 {

struct ResultColumn {
  std::u16string name;
  std::optional<Db2Type> type;  // known when the column is a plain column of a user table
  bool nullable = true;
  // The table column the value comes from, also through VARCHAR_FORMAT, CAST or
  // XMLSERIALIZE of a single column; empty when there is none.
  std::u16string baseSchema, baseTable, baseColumn;
};

// A fully fetched result: cells row by row, held once.
struct ResultSet {
  std::vector<ResultColumn> columns;
  std::deque<Value> cells;

  std::size_t RowCount() const { return columns.empty() ? 0 : cells.size() / columns.size(); }
  const Value& At(std::size_t row, std::size_t column) const { return cells[row * columns.size() + column]; }
  Value& At(std::size_t row, std::size_t column) { return cells[row * columns.size() + column]; }
};

struct Result {
  bool hasRows = false;
  ResultSet rows;
  std::int64_t rowsAffected = -1;
};

class Session;

class Statement {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int ParameterCount() const { return static_cast<int>(parameters_.size()); }
  void Bind(int index, Value value);  // 0-based
  void ClearBindings();
  // Runs the statement with the values bound; it may be run again with new values.
  Result Execute();

 private:
  friend class Session;
  struct Target {
    std::u16string column;
    bool assignment = false;  // INSERT value or SET: DB2 assignment rules apply strictly
  };
  Statement(Session& session, std::u16string_view sql);
  void PrepareSqlite();
  Result RunQuery();
  Value Coerced(std::size_t index) const;

  Session& session_;
  std::u16string text_;
  std::u16string sqliteText_;
  std::optional<ddl::Command> ddl_;
  bool isDelete_ = false;
  bool writes_ = false;  // INSERT, UPDATE or DELETE
  std::vector<std::u16string> schemas_;
  std::u16string targetSchema_, targetTable_;
  std::vector<std::optional<Target>> targets_;
  std::vector<std::optional<std::u16string>> selectBases_;
  std::vector<ResultColumn> columns_;
  std::vector<Value> parameters_;
  SqliteStatement stmt_;
  std::uint64_t preparedGeneration_ = 0;
  std::uint64_t preparedDdlGeneration_ = 0;
  std::optional<TableDef> targetDef_;
  std::vector<int> targetColumns_;  // column of targetDef_ each parameter goes to; -1 for none
};

class Session {
 public:
  // Opens the database kept in the folder; fails with SQL1013N when there is none.
  Session(const std::filesystem::path& databaseFolder, std::u16string databaseName, std::u16string currentSchema);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  std::unique_ptr<Statement> Prepare(std::u16string_view sql);
  Result Execute(std::u16string_view sql);

  const std::u16string& CurrentSchema() const { return currentSchema_; }
  const std::u16string& DatabaseName() const { return databaseName_; }
  sqlite3* Db() const { return db_.get(); }

  std::optional<TableDef> Table(const std::u16string& schema, const std::u16string& table);
  // The table rowset of OLE DB: TABLE_CATALOG, TABLE_SCHEMA, TABLE_NAME, TABLE_TYPE, DESCRIPTION.
  ResultSet TablesRowset();

  // Changes or removes one row found by its key values (a null key value matches null);
  // returns how many rows the values match, and changes nothing when that is more than one.
  std::int64_t UpdateRow(const std::u16string& schema, const std::u16string& table,
                         const std::vector<std::pair<std::u16string, Value>>& sets,
                         const std::vector<std::pair<std::u16string, Value>>& keys);
  std::int64_t DeleteRow(const std::u16string& schema, const std::u16string& table,
                         const std::vector<std::pair<std::u16string, Value>>& keys);

  // Attaches the schema files a statement names (at most 8 at once besides the
  // catalog); names that are no schema are ignored.
  void UseSchemas(const std::vector<std::u16string>& schemas);
  // Creates the schema's file when it has none, and attaches it.
  void EnsureSchemaFile(const std::u16string& schema);
  void DetachSchema(const std::u16string& schema);
  std::uint64_t AttachGeneration() const { return attachGeneration_; }
  // Changes whenever this session ran DDL, so prepared statements re-read the catalog.
  std::uint64_t DdlGeneration() const { return ddlGeneration_; }
  void NoteDdl() { ++ddlGeneration_; }
  std::filesystem::path SchemaFile(const std::u16string& schema) const;

  static constexpr std::size_t kMaxAttachedSchemas = 8;

 private:
  void Attach(const std::u16string& alias, const std::filesystem::path& file);
  // Runs `sql` with a WHERE clause that matches the key values (null matching null).
  std::int64_t RunKeyed(const std::u16string& sql, std::vector<Value> values,
                        const std::vector<std::pair<std::u16string, Value>>& keys);

  std::filesystem::path folder_;
  std::u16string databaseName_;
  std::u16string currentSchema_;
  SqliteDb db_;
  std::list<std::u16string> attached_;  // most recently used first
  std::uint64_t attachGeneration_ = 1;
  std::uint64_t ddlGeneration_ = 1;
};

// File name of a schema inside the database folder.
std::u16string SchemaFileName(const std::u16string& schema);

}  // namespace db2
