#pragma once
// One connection to an embedded DB2 database: the SQLite connection with the catalog
// attached as SYSCAT and SYSIBM and the schema files attached on demand, and the
// statements that run on it. A session is used by one thread at a time; several
// sessions (one per thread) may work on one database at once.

#include <sqlite3.h>

#include <atomic>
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

#include "standins/common/CommitGroup.h"
#include "standins/common/WriterWait.h"
#include "standins/db2/DdlParser.h"
#include "standins/db2/Functions.h"
#include "standins/db2/SqlTokenizer.h"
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

class Session;
class Statement;
struct PageRun;

// The rows of a query, read from the store as they are asked for. While it is open it
// shows the rows as they were when it opened: before its own session writes, or runs a
// statement after another session wrote, it reads its remaining rows ahead.
class Cursor {
 public:
  ~Cursor();
  Cursor(const Cursor&) = delete;
  Cursor& operator=(const Cursor&) = delete;

  const std::vector<ResultColumn>& Columns() const { return columns_; }
  // The next row's values (one per column); false at the end.
  bool Next(std::vector<Value>& row);

 private:
  friend class Session;
  friend class Statement;
  Cursor(Session& session, std::vector<ResultColumn> columns, SqliteStatement stmt);
  Cursor(Session& session, std::vector<ResultColumn> columns, std::unique_ptr<PageRun> run, std::int64_t limit);
  // What a column's stored values need to become output values.
  enum class Output : std::uint8_t { AsStored, Exact, Padded };
  void PlanOutput();
  bool Step(std::vector<Value>& row);  // from the store
  void ReadAhead();                    // every remaining row into memory; lets go of the store
  void Finish();                       // hands a page run back to the session

  Session& session_;
  std::vector<ResultColumn> columns_;
  std::vector<Output> output_;     // per column
  SqliteStatement stmt_;           // a query of its own, or
  std::unique_ptr<PageRun> run_;   // a page of a run that later pages may continue
  std::int64_t left_ = -1;         // rows left in the page; -1 without a limit
  std::uint64_t stamp_ = 0;        // commits to the database when the cursor opened
  bool readAhead_ = false;
  std::deque<Value> ahead_;        // rows read ahead, cell by cell
};

struct Result {
  bool hasRows = false;
  ResultSet rows;
  std::unique_ptr<Cursor> cursor;  // instead of rows when asked to stream
  std::int64_t rowsAffected = -1;
};

class Statement {
 public:
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  int ParameterCount() const { return static_cast<int>(parameters_.size()); }
  void Bind(int index, Value value);  // 0-based
  // The value bound at `index`, to refill in place (its text keeps its allocation).
  Value& BoundValue(int index);
  void ClearBindings();
  // Runs the statement with the values bound; it may be run again with new values. A
  // query streams its rows through a cursor when asked to, else they are all fetched.
  Result Execute(bool stream = false);

 private:
  friend class Session;
  friend class Cursor;
  struct Target {
    std::u16string column;
    bool assignment = false;  // INSERT value or SET: DB2 assignment rules apply strictly
  };
  Statement(Session& session, std::u16string_view sql);
  // The statement `page` is with other LIMIT and OFFSET numbers, without parsing `sql` again.
  Statement(const Statement& page, std::u16string_view sql, std::int64_t limit, std::int64_t offset);
  // Whether `sql` is this page's text with other numbers in its "LIMIT n OFFSET m" (the same
  // characters around exactly two runs of digits), and which numbers.
  bool IsSamePageAs(std::u16string_view sql, std::int64_t& limit, std::int64_t& offset) const;
  void PrepareSqlite();
  // Finds the values an INSERT (from `at`, after its columns) or an UPDATE writes as SQL text.
  void FindInsertedValues(const std::vector<Token>& t, std::size_t at, const std::vector<std::u16string>* columns);
  void FindUpdatedValues(const std::vector<Token>& t, std::size_t afterName);
  void NoteWrittenValue(const std::vector<Token>& t, std::u16string column, std::size_t from, std::size_t to);
  // The statement's text with every value it writes as SQL text into a datetime column of
  // `target` given the column's stored form first, as DB2's assignment stores it.
  std::u16string WithStoredForms(const TableDef& target) const;
  Result RunQuery();
  std::unique_ptr<Cursor> OpenPage();
  Value Coerced(std::size_t index) const;
  // The value to bind for a parameter: the parameter itself when it is already in its
  // column's stored form, else its coerced value, kept in `scratch`.
  const Value& ToBind(std::size_t index, Value& scratch) const;

  Session& session_;
  std::u16string text_;
  std::u16string sqliteText_;
  bool rewritePending_ = false;  // sqliteText_ is made from text_ when first needed
  std::optional<ddl::Command> ddl_;
  bool isDelete_ = false;
  bool writes_ = false;  // INSERT, UPDATE or DELETE
  std::vector<std::u16string> schemas_;
  std::u16string targetSchema_, targetTable_;
  std::vector<std::optional<Target>> targets_;
  std::vector<std::optional<std::u16string>> selectBases_;
  // Values an INSERT or UPDATE writes as SQL text (not a lone parameter, which is assigned when
  // bound): their columns, named as targets_ name them, and where they stand in text_.
  struct WrittenValue {
    std::u16string column;
    std::size_t from = 0, to = 0;
  };
  std::vector<WrittenValue> writtenValues_;
  // An INSERT from a query: the columns it fills (none given: all, as targets_ number them) and
  // where the query stands in text_; from == to when there is none.
  std::vector<std::u16string> queryColumns_;
  std::size_t queryFrom_ = 0, queryTo_ = 0;
  std::vector<ResultColumn> columns_;
  std::vector<Value> parameters_;
  std::vector<std::string> boundTexts_;  // the UTF-8 texts a write's statement reads in place; outlive stmt_
  SqliteStatement stmt_;
  std::uint64_t preparedGeneration_ = 0;
  std::uint64_t preparedDdlGeneration_ = 0;
  std::optional<TableDef> targetDef_;
  std::vector<int> targetColumns_;  // column of targetDef_ each parameter goes to; -1 for none
  // An INSERT whose VALUES are parameters alone: the columns they fill, whose values ToBind
  // assigns, so that the columns' checks need not check them again.
  bool parametersOnly_ = false;
  std::vector<std::u16string> assignedColumns_;
  bool everyColumnAssigned_ = false;  // every column of the table that has a check
  // A page "<query> LIMIT n OFFSET m" without parameters: the query, n and m.
  std::u16string pageQuery_;
  std::int64_t pageLimit_ = -1, pageOffset_ = 0;
};

// An open query that serves consecutive pages: the next page continues it when it asks
// for the rows right after the last page and nothing was committed in between.
struct PageRun {
  std::u16string query;
  std::unique_ptr<Statement> statement;  // the query without a limit, from the first page's offset
  std::int64_t nextOffset = 0;
  std::uint64_t stamp = 0;
  bool exhausted = false;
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
  // The session's writes, committed in groups.
  nr::standin::CommitGroup* Group() const { return group_.get(); }
  // Before anything but a write: the open groups of writes are committed.
  void SettleWrites();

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
  // Commits to this database by any session of the process.
  std::uint64_t CommitStamp() const { return commits_->load(); }
  // Before a statement runs: open cursors read ahead where their rows could change.
  void BeforeStatement(bool writes);
  std::filesystem::path SchemaFile(const std::u16string& schema) const;

  static constexpr std::size_t kMaxAttachedSchemas = 8;

 private:
  void Attach(const std::u16string& alias, const std::filesystem::path& file);
  // Runs `sql` with a WHERE clause that matches the key values (null matching null).
  std::int64_t RunKeyed(const std::u16string& sql, std::vector<Value> values,
                        const std::vector<std::pair<std::u16string, Value>>& keys);

  friend class Cursor;
  friend class Statement;

  std::filesystem::path folder_;
  std::shared_ptr<std::atomic<std::uint64_t>> commits_;
  std::unique_ptr<nr::standin::WriterWait> writers_;  // outlives the connection
  std::vector<Cursor*> cursors_;       // open cursors on this session
  std::unique_ptr<PageRun> parkedRun_;  // between two pages
  std::unique_ptr<Statement> lastPage_;  // the parse of the last page statement, for the next page
  std::u16string databaseName_;
  std::u16string currentSchema_;
  AssignedColumns assigned_;  // read by the connection's column checks, so it outlives it
  SqliteDb db_;
  std::unique_ptr<nr::standin::CommitGroup> group_;  // commits before the connection closes
  std::list<std::u16string> attached_;  // most recently used first
  std::uint64_t attachGeneration_ = 1;
  std::uint64_t ddlGeneration_ = 1;
};

// File name of a schema inside the database folder.
std::u16string SchemaFileName(const std::u16string& schema);

}  // namespace db2
