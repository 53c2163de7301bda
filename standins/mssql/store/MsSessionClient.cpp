// A session as the connection its clients hold (api/MsServer.h): the answers that only
// pass on to the store's own functions, and the statements of grouped writes.

#include <sqlite3.h>

#include "standins/common/CommitGroup.h"
#include "standins/mssql/store/MsAlter.h"
#include "standins/mssql/store/MsHistory.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTableDef.h"

namespace nr::mssql {

// The caller owns the new session and holds it as a plain MsConnection, without needing the
// store's own headers.
std::unique_ptr<MsConnection> MsConnection::Open(std::u16string_view host, std::u16string_view database) {
  return std::make_unique<MsSession>(host, database);
}

namespace {

// A statement of grouped writes. It goes within a hold of the session's group of writes,
// which another thread may be committing meanwhile.
class GroupedStatement final : public MsRows {
 public:
  // Preparing happens at once, so a syntax error is thrown from here. The group is held weakly so
  // that a statement outliving the session does not prolong the group, which has to end before the
  // connection closes.
  GroupedStatement(sqlite3* db, std::u16string_view sql, std::weak_ptr<nr::standin::CommitGroup> group)
      : statement_(std::make_unique<SqliteStatement>(db, sql)), group_(std::move(group)) {}
  ~GroupedStatement() override {
    // The connection is opened without SQLite's own mutex, so finalizing must not overlap a commit
    // on another thread. `group` is declared before `hold` and therefore outlives it. The explicit
    // reset matters: left to member destruction, the statement would be finalized after the hold
    // had ended.
    const auto group = group_.lock();
    nr::standin::CommitGroup::Hold hold(group.get());
    statement_.reset();
  }
  GroupedStatement(const GroupedStatement&) = delete;
  GroupedStatement& operator=(const GroupedStatement&) = delete;

  // Binding, stepping and reading take no hold of their own; they belong inside the callback of
  // WriteGrouped, which keeps one throughout.
  void Bind(int position, const MsValue& value) override { statement_->Bind(position, value); }
  void BindText(int position, std::u16string_view text) override { statement_->BindText(position, text); }
  void BindInt(int position, std::int64_t value) override { statement_->BindInt(position, value); }
  void BindReal(int position, double value) override { statement_->BindReal(position, value); }
  void BindNull(int position) override { statement_->BindNull(position); }
  bool Step() override { return statement_->Step(); }
  void Reset() override { statement_->Reset(); }
  int ColumnCount() const override { return statement_->ColumnCount(); }
  MsValue Column(int index) const override { return statement_->Column(index); }
  MsCell Cell(int index) const override { return statement_->Cell(index); }
  std::string_view CellUtf8(const MsCell& cell) const override { return statement_->CellUtf8(cell); }
  void CellText(const MsCell& cell, std::u16string& out) const override { statement_->CellText(cell, out); }

 private:
  std::unique_ptr<SqliteStatement> statement_;
  std::weak_ptr<nr::standin::CommitGroup> group_;
};

}  // namespace

std::unique_ptr<MsRows> MsSession::PrepareWrite(std::u16string_view sql) {
  return std::make_unique<GroupedStatement>(db_.get(), sql, group_);
}

// The hold comes first and, being destroyed last, covers the whole write. If `write` throws, Done
// is skipped and `grouped` is destroyed while the hold still stands.
void MsSession::WriteGrouped(const std::function<void()>& write) {
  nr::standin::CommitGroup::Hold hold(group_.get());
  LetReadersGo();
  nr::standin::CommitGroup::Write grouped(group_.get());
  // The null connection makes ThrowSqlite build its message and number from this code alone, not
  // from the connection's last error.
  if (grouped.Begun() != SQLITE_OK) ThrowSqlite(nullptr, grouped.Begun());
  write();
  if (const int rc = grouped.Done(); rc != SQLITE_OK) ThrowSqlite(nullptr, rc);
}

// The qualified name is needed here and in the calls below: unqualified, it would find the member
// itself, not the free function.
MsTableDef MsSession::ReadTableDef(std::u16string_view schema, std::u16string_view table) {
  return nr::mssql::ReadTableDef(*this, schema, table);
}

void MsSession::ReplaceColumn(std::u16string_view schema, std::u16string_view table, std::u16string_view column,
                              std::u16string_view definition) {
  nr::mssql::ReplaceColumn(*this, schema, table, column, definition);
}

bool MsSession::TriggerExists(std::u16string_view schema, std::u16string_view name) {
  return nr::mssql::TriggerExists(*this, schema, name);
}

void MsSession::CreateHistoryTrigger(std::u16string_view schema, std::u16string_view table, MsTriggerKind kind,
                                     std::u16string_view name, bool modify) {
  nr::mssql::CreateHistoryTrigger(*this, schema, table, kind, name, modify);
}

void MsSession::DropTrigger(std::u16string_view schema, std::u16string_view name) {
  nr::mssql::DropTrigger(*this, schema, name);
}

}  // namespace nr::mssql
