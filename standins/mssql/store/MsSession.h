#pragma once
// One connection to an embedded server: a folder under the data root named by host.
// A database is the file <name>.sqlite (schema dbo) plus <name>.schemas/<schema>.sqlite
// for further schemas; the session attaches them by schema name so that [s].[t] reads
// as written. The system views the callers query (sys.databases, sysdatabases,
// sys.schemas, sys.all_objects, sys.tables, INFORMATION_SCHEMA.TABLES/SCHEMATA/COLUMNS)
// are in-memory tables refreshed before a statement that names them.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "standins/common/CommitGroup.h"
#include "standins/common/WriterWait.h"
#include "standins/mssql/store/MsBatch.h"
#include "standins/mssql/store/MsIdentity.h"
#include "standins/mssql/store/MsSqlite.h"
#include "standins/mssql/store/MsTranslate.h"
#include "standins/mssql/store/MsVariables.h"

namespace nr::mssql {

// The session is the connection the server's clients hold (api/MsServer.h).
class MsSession final : public MsConnection {
 public:
  // `database` may be empty: the session is then on the server only.
  MsSession(std::u16string_view host, std::u16string_view database);
  MsSession(const MsSession&) = delete;
  MsSession& operator=(const MsSession&) = delete;
  ~MsSession() override;

  static std::filesystem::path ServerFolder(std::u16string_view host);

  const std::u16string& Host() const { return host_; }
  const std::u16string& Database() const override { return database_; }
  sqlite3* Handle() const { return db_.get(); }

  bool ExistDatabase(std::u16string_view name) const override;
  void CreateDatabase(std::u16string_view name) override;
  void DropDatabase(std::u16string_view name) override;
  void UseDatabase(std::u16string_view name) override;
  std::vector<std::u16string> Databases() const;
  // ALTER DATABASE ... SET OFFLINE | ONLINE: an offline database is listed but cannot be used
  // until it is set online again or dropped.
  bool IsOffline(std::u16string_view name) const;
  void SetOffline(std::u16string_view name, bool offline);

  std::vector<std::u16string> Schemas() const;  // dbo first
  bool HasSchema(std::u16string_view name) const;
  void CreateSchema(std::u16string_view name);
  // Stored spelling of a schema name, or the default schema for an empty one.
  std::u16string ResolveSchema(std::u16string_view name) const override;

  // Runs a T-SQL script; the result is that of the last statement that returned columns.
  // An error that ends only its statement (a broken constraint, a duplicate key, a NULL into
  // NOT NULL, a value too long or out of range) lets the script go on, as the server does, and
  // the first of them is thrown once the script has run; any other error ends the script.
  MsResult Run(std::u16string_view tsql) override;
  // The errors that ended single statements of the last Run, in order.
  const std::vector<MsStoreError>& StatementErrors() const { return statementErrors_; }
  // Runs one SQLite statement with bound values.
  MsResult Sql(std::u16string_view sql, const std::vector<MsValue>& params = {}) override;
  void Script(std::u16string_view sql) override;  // SQLite statements without results
  // One T-SQL query, translated and prepared, for a reader that steps it itself.
  std::unique_ptr<MsRows> PrepareQuery(std::u16string_view tsql) override;
  // One T-SQL query of a batch, translated and run; its rows.
  MsResult Query(const std::vector<MsToken>& tokens);
  // The same, letting no parked reader go: a query that reads within the snapshot of a
  // parked reader's open query (it writes nothing, so the reader need not end first).
  std::unique_ptr<MsRows> PrepareQueryInSnapshot(std::u16string_view tsql) override;
  std::unique_ptr<MsRows> PrepareWrite(std::u16string_view sql) override;
  void WriteGrouped(const std::function<void()>& write) override;

  std::vector<std::u16string> TableNames(std::u16string_view schema, bool views = false) const override;

  // Commits to any database of this server by any session of the process.
  std::uint64_t CommitStamp() const override { return commits_->load(); }
  void Park(const std::shared_ptr<ParkedReader>& reader) override;
  // Commits the open groups of writes and lets every parked reader go; every statement of the
  // session but a grouped write does this first.
  void BeforeStatement();
  // The session's writes, committed in groups: a bulk send joins the group.
  const std::shared_ptr<nr::standin::CommitGroup>& Group() const { return group_; }
  // Lets every parked reader go, committing nothing: before a grouped write.
  void LetReadersGo();
  // Commits this session's group of writes and those of the other sessions of the server.
  void SettleWrites() const;

  // While off, the history triggers of this session's changes record nothing.
  void SetHistoryRecording(bool on) override { historyOn_ = on ? 1 : 0; }

  MsTableDef ReadTableDef(std::u16string_view schema, std::u16string_view table) override;
  void ReplaceColumn(std::u16string_view schema, std::u16string_view table, std::u16string_view column,
                     std::u16string_view definition) override;
  bool TriggerExists(std::u16string_view schema, std::u16string_view name) override;
  void CreateHistoryTrigger(std::u16string_view schema, std::u16string_view table, MsTriggerKind kind,
                            std::u16string_view name, bool modify) override;
  void DropTrigger(std::u16string_view schema, std::u16string_view name) override;

  // The order SET DATEFORMAT gives to day, month and year in date texts ("mdy", "dmy", ...).
  const std::u16string& DateFormat() const { return dateFormat_; }

 private:
  std::filesystem::path DatabaseFile(std::u16string_view name) const;
  std::filesystem::path SchemaFolder(std::u16string_view name) const;
  std::filesystem::path OfflineMark(std::u16string_view name) const;
  std::u16string StoredDatabaseName(std::u16string_view name) const;  // empty when missing
  void Attach(const std::filesystem::path& file, std::u16string_view schema);
  void DetachAll();
  void RefreshSystemViews();
  // The declared types of the columns of the tables a statement with '+' reads.
  MsColumnTypes ColumnTypesFor(const std::vector<MsToken>& significant);
  void AddColumnsOf(const std::u16string& schema, const std::u16string& table);  // to INFORMATION_SCHEMA.COLUMNS
  // Refreshes the system views when the SQLite text may read them.
  void RefreshSystemViewsFor(std::u16string_view sql);
  void RegisterCatalogFunctions();
  void RegisterServerFunctions();  // db_name(), SERVERPROPERTY()
  // Runs the unit at `i` and what it governs (an IF's statement, a BEGIN ... END block);
  // returns the index past them. Nothing runs while `execute` is false.
  std::size_t RunUnit(const std::vector<MsUnit>& units, std::size_t i, bool execute, MsResult& last);
  void RunOne(const MsUnit& tokens, MsResult& last);
  // The server reads a whole batch before it runs any of it: a syntax error in a query or a
  // change of rows ends the batch before its first statement.
  void CheckSyntax(const std::vector<MsUnit>& units);
  bool Condition(const MsUnit& ifUnit);
  bool RunSessionOption(const std::vector<MsToken>& significant);

  struct MsObject {
    std::u16string schema, name, type;
    std::int64_t id = 0, parent = 0;
  };
  const MsObject* FindObject(std::u16string_view name) const;
  void RunRename(const std::vector<std::u16string>& names);
  // Drops a view just made and throws when it names a table or column the database lacks.
  void CheckNewView(const std::vector<MsToken>& significant);
  void RunTruncate(const std::vector<std::u16string>& names);

  std::u16string host_;
  std::u16string database_;
  std::filesystem::path folder_;
  std::shared_ptr<std::atomic<std::uint64_t>> commits_;
  std::unique_ptr<nr::standin::WriterWait> writers_;  // outlives the connection
  SqliteHandle db_;
  std::shared_ptr<nr::standin::CommitGroup> group_;  // commits before the connection closes
  std::vector<std::weak_ptr<ParkedReader>> parked_;
  std::vector<std::u16string> attached_;
  int historyOn_ = 1;
  std::u16string dateFormat_ = u"mdy";
  IdentityInsert identityInsert_;  // the table this connection writes identity values into
  std::vector<MsObject> objects_;  // as the system views last listed them
  std::vector<MsStoreError> statementErrors_;
  MsVariables variables_;  // those of the batch that runs
};

void CheckObjectName(std::u16string_view name);  // throws on empty or over-long names

}  // namespace nr::mssql
