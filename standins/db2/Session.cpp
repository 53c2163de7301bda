/*
 * Runs DB2 SQL on an in-memory SQLite connection to which the catalog and one file per schema are
 * attached. Session::Prepare parses a text into a Statement, noting which column each parameter
 * and written value goes to; running it attaches the schemas it names, compiles the rewritten
 * text, binds the values and steps. Rows are collected at once or handed out by a Cursor. Writes
 * gather in a commit group that has to be settled before files are attached or the catalog is
 * read. Before a write, or once the commit stamp has moved, open cursors load their remaining rows
 * and the parked page run is dropped.
 */
#include "standins/db2/Session.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/common/SqliteSetup.h"
#include "standins/db2/Catalog.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/DdlExecutor.h"
#include "platform/text/Decimal.h"
#include "standins/db2/Functions.h"
#include "standins/db2/SqlRewriter.h"
#include "standins/db2/SqlTokenizer.h"

namespace db2 {
namespace {

// Names that stand for no schema file of their own: the two catalog files, and main and temp,
// which SQLite reserves on a connection for its own databases. UseSchemas passes them over, and
// statements on them skip the lookup of a table definition.
bool IsCatalogAlias(const std::u16string& name) {
  return name == u"SYSCAT" || name == u"SYSIBM" || nr::EqualsNoCase(name, u"main") || nr::EqualsNoCase(name, u"temp");
}

// Whether the tokens from `at` on are "VALUES ( ?, ... ), ( ?, ... ) ..." to the end of the
// statement: every value a parameter of its own, nothing computed from one.
bool ParametersOnly(const std::vector<Token>& t, std::size_t at) {
  if (at >= t.size() || !t[at].IsWord(u"VALUES")) return false;
  std::size_t i = at + 1;  // never past the end token, which matches no case below
  while (true) {
    if (!t[i++].IsSymbol(u"(")) return false;
    while (true) {
      // "VALUES (?, ?), (?, ?)" passes. "(?, ? + 1)" fails, because after the second "?" comes
      // neither ")" nor ",". A ";" after the last tuple fails too; the values then go through the
      // full column checks.
      if (t[i++].kind != TokenKind::Parameter) return false;
      if (t[i].IsSymbol(u")")) break;
      if (!t[i++].IsSymbol(u",")) return false;
    }
    ++i;  // the ")"
    if (t[i].kind == TokenKind::End) return true;
    if (!t[i++].IsSymbol(u",")) return false;
  }
}

// While an INSERT of parameters alone steps, the column checks know the columns it fills.
class AssignedRun {
 public:
  AssignedRun(AssignedColumns& assigned, const std::vector<std::u16string>& names, bool every) : assigned_(assigned) {
    // With no names the shared state stays untouched, and set_ stays false so that the destructor
    // leaves it alone as well.
    if (names.empty()) return;
    // Keeps the address, not a copy: the vector must outlive this object and must not change while
    // the statement steps. Execute passes the statement's own assignedColumns_.
    assigned_.names = &names;
    assigned_.every = every;
    ++assigned_.run;
    set_ = true;
  }
  ~AssignedRun() {
    if (!set_) return;
    assigned_.names = nullptr;
    assigned_.every = false;
    ++assigned_.run;
  }
  AssignedRun(const AssignedRun&) = delete;
  AssignedRun& operator=(const AssignedRun&) = delete;

 private:
  AssignedColumns& assigned_;
  bool set_ = false;
};

// The end (exclusive) of the expression that starts at `i`: the first "," or ")" outside its
// own parentheses, a ";" or, with `whereEnds`, WHERE outside them, or the end of the statement.
std::size_t ExpressionEnd(const std::vector<Token>& t, std::size_t i, bool whereEnds) {
  int depth = 0;
  for (; t[i].kind != TokenKind::End; ++i) {
    // Tested before the depth changes, so a ")" at depth 0 ends the expression and the depth
    // cannot fall below 0. In "f(a, b), c" the first comma lies at depth 1 and is passed over; the
    // second ends the expression.
    if (depth == 0 && (t[i].IsSymbol(u",") || t[i].IsSymbol(u")") || t[i].IsSymbol(u";") || (whereEnds && t[i].IsWord(u"WHERE"))))
      break;
    if (t[i].IsSymbol(u"(")) ++depth;
    if (t[i].IsSymbol(u")")) --depth;
  }
  return i;
}

bool IsComparison(const Token& t) {
  return t.IsSymbol(u"=") || t.IsSymbol(u"<>") || t.IsSymbol(u"!=") || t.IsSymbol(u"<") || t.IsSymbol(u">") ||
         t.IsSymbol(u"<=") || t.IsSymbol(u">=");
}

// A stored value as a result delivers it: DECIMAL exact with its scale, CHAR padded.
Value OutputValue(const std::optional<Db2Type>& type, Value raw) {
  if (!type || raw.IsNull()) return raw;
  switch (type->Family()) {
    case TypeFamily::Exact: {
      // Stored values are nearly always in their output form already.
      const int scale = type->kind == TypeKind::Decimal ? type->scale : -1;
      if (raw.kind() == Value::Kind::Text && nr::IsPlainDecimal(raw.AsText(), scale)) return Value::Decimal(raw.TakeText());
      // At scale 0 or below the digits are the finished text. An integer 7 in a DECIMAL(5,2)
      // column goes on to the lines below instead, where it is parsed and rescaled to two
      // decimals.
      if (raw.kind() == Value::Kind::Integer && scale <= 0) return Value::Decimal(nr::ToText(raw.AsInteger()));
      std::u16string text = raw.kind() == Value::Kind::Text ? raw.AsText()
                            : raw.kind() == Value::Kind::Integer ? nr::ToText(raw.AsInteger())
                            : raw.kind() == Value::Kind::Double ? nr::ToText(raw.AsDouble()) : u"";
      auto d = nr::ParseDecimal(text);
      // A stored value that cannot be read as a number is delivered as it is; one odd cell does
      // not fail the whole query.
      if (!d) return raw;
      return Value::Decimal(ToText(type->kind == TypeKind::Decimal ? Rescale(*d, type->scale) : *d));
    }
    case TypeFamily::Character:
    case TypeFamily::Graphic:
      if ((type->kind == TypeKind::Char || type->kind == TypeKind::Graphic) && raw.kind() == Value::Kind::Text) {
        std::int64_t length = TextLength(*type, raw.AsText());
        // The gap is filled with blanks: "ab" in a CHAR(5) column has length 2 and gets three. A
        // text that is already long enough falls through and is returned unchanged.
        if (length < type->length) {
          std::u16string padded = raw.AsText();
          padded.append(static_cast<std::size_t>(type->length - length), u' ');
          return Value::Text(std::move(padded));
        }
      }
      return raw;
    default: return raw;
  }
}

// The same, in place: a stored decimal already in its output form (nearly every one) and any
// value of another type stay where they are.
void ToOutput(const std::optional<Db2Type>& type, Value& value) {
  if (!type || value.IsNull()) return;
  const TypeFamily family = type->Family();
  if (family == TypeFamily::Exact) {
    const int scale = type->kind == TypeKind::Decimal ? type->scale : -1;
    if (value.kind() == Value::Kind::Text && nr::IsPlainDecimal(value.AsText(), scale)) value.TextToDecimal();
    else value = OutputValue(type, std::move(value));
  } else if (type->kind == TypeKind::Char || type->kind == TypeKind::Graphic) {
    value = OutputValue(type, std::move(value));
  }
}

// Only queries and DML reach SQLite as written: anything else (ATTACH, PRAGMA, VACUUM
// INTO, BEGIN, ...) could create files anywhere or break the server's own bookkeeping,
// and text after a ";" would be dropped without a word.
void CheckPlainStatement(const std::vector<Token>& t) {
  const Token& first = t[0];
  bool allowed = first.IsWord(u"SELECT") || first.IsWord(u"INSERT") || first.IsWord(u"UPDATE") || first.IsWord(u"DELETE") ||
                 first.IsWord(u"WITH") || first.IsWord(u"VALUES") || first.IsSymbol(u"(");
  if (!allowed) throw UnexpectedToken(t, 0);
  // A ";" directly before the end token is accepted, so "SELECT 1;" passes while "SELECT 1; SELECT
  // 2" is refused at the ";". The bound i + 1 keeps the look at the next token inside the vector.
  for (std::size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i].IsSymbol(u";") && t[i + 1].kind != TokenKind::End) throw UnexpectedToken(t, i);
  }
}

// The catalog changes through DDL only; a user statement that writes it is refused.
int GuardCatalog(void* deniedOperation, int action, const char*, const char*, const char* database, const char*) {
  // SQLite calls this while it compiles a statement. Anything but an insert, update or delete on
  // the two catalog files is let through. For a refused one the operation's name is left in the
  // guard, from which Statement::PrepareSqlite tells this refusal from other compile errors.
  const char16_t* operation = action == SQLITE_INSERT ? u"INSERT" : action == SQLITE_UPDATE ? u"UPDATE" : action == SQLITE_DELETE ? u"DELETE" : nullptr;
  if (!operation || !database) return SQLITE_OK;
  std::u16string name = nr::FromUtf8(database);
  if (name != u"SYSCAT" && name != u"SYSIBM") return SQLITE_OK;
  *static_cast<std::u16string*>(deniedOperation) = operation;
  return SQLITE_DENY;
}

// Refuses catalog writes while a user statement is prepared; the server's own
// statements, prepared outside it, keep their access.
struct CatalogGuard {
  // SQLite gets the address of `denied`, so the guard must stay where it is, which the deleted
  // copies ensure. A connection has one authorizer, and the destructor clears it without restoring
  // an earlier one: guards on the same connection must not be nested.
  explicit CatalogGuard(sqlite3* db) : db(db) { sqlite3_set_authorizer(db, GuardCatalog, &denied); }
  ~CatalogGuard() { sqlite3_set_authorizer(db, nullptr, nullptr); }
  CatalogGuard(const CatalogGuard&) = delete;
  CatalogGuard& operator=(const CatalogGuard&) = delete;
  sqlite3* db;
  std::u16string denied;
};

// Takes the changes since it was opened back unless released.
class Savepoint {
 public:
  explicit Savepoint(sqlite3* db) : db_(db) { ExecSqlite(db_, u"SAVEPOINT nr_keyed"); }
  ~Savepoint() {
    // ROLLBACK TO undoes the changes but leaves the savepoint open, so RELEASE has to follow. The
    // plain SQLite call is used because an exception must not leave a destructor.
    if (db_) sqlite3_exec(db_, "ROLLBACK TO nr_keyed; RELEASE nr_keyed", nullptr, nullptr, nullptr);
  }
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Release() {
    // db_ is cleared after the release: should that throw, the destructor still takes the changes
    // back.
    ExecSqlite(db_, u"RELEASE nr_keyed");
    db_ = nullptr;
  }

 private:
  sqlite3* db_;
};

Db2Error NoDatabase(const std::u16string& name) {
  return MakeError(-1013, "42705", u"The database alias name or database name " + Quoted(name) + u" could not be found.");
}

}  // namespace

std::u16string SchemaFileName(const std::u16string& schema) {
  // Letters, digits and "_" stay; any other character becomes "%" and four hex digits, so MY.APP
  // gives MY%002EAPP.schema.sqlite. "%" itself is written as %0025, so two different schema names
  // cannot give the same text.
  std::u16string name;
  for (char16_t c : schema) {
    if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_') {
      name.push_back(c);
    } else {
      name += nr::Format(u"%%%04X", static_cast<unsigned>(c));
    }
  }
  return name + u".schema.sqlite";
}

// ---------------------------------------------------------------------------------
// Session

Session::Session(const std::filesystem::path& databaseFolder, std::u16string databaseName, std::u16string currentSchema)
    : folder_(databaseFolder), databaseName_(std::move(databaseName)), currentSchema_(std::move(currentSchema)) {
  // Has to come before the attaching below: the connection is opened with the create flag, so
  // attaching a missing catalog would make an empty file instead of failing.
  if (!std::filesystem::exists(folder_ / "SYSCAT.sqlite")) throw NoDatabase(databaseName_);
  nr::standin::ConfigureSqlite();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) ThrowSqliteError(raw, rc);
  sqlite3_extended_result_codes(db_.get(), 1);
  // Double quotes delimit names only, as in DB2; never a string.
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(db_.get(), SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  RegisterFunctions(db_.get(), &assigned_);
  // The absolute, normalised path identifies the store, so sessions that spell the same folder
  // differently, with "..", say, share one commit counter and wait for the same writers.
  const std::string store = std::filesystem::absolute(folder_).lexically_normal().string();
  commits_ = nr::standin::CommitCounter(store);
  nr::standin::CountCommits(db_.get(), commits_.get());
  writers_ = nr::standin::WaitForWriters(db_.get(), store, std::chrono::seconds(60));
  // Must exist before the first Attach, which settles the group's writes through it.
  group_ = std::make_unique<nr::standin::CommitGroup>(db_.get(), writers_->Store());
  Attach(u"SYSCAT", folder_ / "SYSCAT.sqlite");
  Attach(u"SYSIBM", folder_ / "SYSIBM.sqlite");
  // SQLite leaves foreign keys unchecked by default, and the setting belongs to the connection,
  // not to the file.
  ExecSqlite(db_.get(), u"PRAGMA foreign_keys = ON");
  // A schema that has no file yet is passed over here, so a session can start on a schema that is
  // still to be created.
  if (!currentSchema_.empty()) UseSchemas({currentSchema_});
}

Session::~Session() {
  nr::standin::CommitGroup::Hold hold(group_.get());
  parkedRun_.reset();  // its statement goes before the connection
  // This and the parked run own Statements, whose destructor asks the session for its commit
  // group. Both must therefore go while group_ is still alive.
  lastPage_.reset();
}

void Session::SettleWrites() {
  // The failure of an earlier write's commit comes out here, so the error can reach a caller who
  // merely wanted to read, prepare or attach something.
  if (const int rc = group_->Settle(); rc != SQLITE_OK) ThrowSqliteError(nullptr, rc);
}

// Called before a statement runs, to settle who may still read from the store. A write makes each
// open cursor load its remaining rows into memory and drops the parked run. A read does so just
// for those whose stamp differs from the present one: a cursor opened at stamp 7 goes on streaming
// while the stamp is 7 and reads ahead once it is 8. ReadAhead leaves the cursors_ list as it is,
// so looping over it here holds.
void Session::BeforeStatement(bool writes) {
  const std::uint64_t now = CommitStamp();
  if (parkedRun_ && (writes || parkedRun_->stamp != now)) parkedRun_.reset();
  for (Cursor* cursor : cursors_) {
    if (writes || cursor->stamp_ != now) cursor->ReadAhead();
  }
}

std::filesystem::path Session::SchemaFile(const std::u16string& schema) const {
  return folder_ / nr::ToUtf8(SchemaFileName(schema));
}

void Session::Attach(const std::u16string& alias, const std::filesystem::path& file) {
  SettleWrites();  // files are attached outside any transaction
  SqliteStatement stmt = PrepareSqlite(db_.get(), u"ATTACH DATABASE ? AS " + QuoteName(alias));
  std::string path = file.string();
  sqlite3_bind_text(stmt.get(), 1, path.c_str(), static_cast<int>(path.size()), SQLITE_TRANSIENT);
  int rc = StepSqlite(stmt.get());
  if (rc != SQLITE_DONE) ThrowSqliteError(db_.get(), rc);
  nr::standin::TuneAttachedFile(db_.get(), nr::ToUtf8(alias));
  // Compiled statements remember this number. After an attach or detach it no longer matches, and
  // Statement::PrepareSqlite compiles them again.
  ++attachGeneration_;
}

// Keeps attached_ in order of use, newest in front. A schema already attached moves to the front;
// one with a file is attached, after another was detached if the limit is reached; one without a
// file is skipped, and the statement that names it fails later, when it is compiled or its table
// is looked up.
void Session::UseSchemas(const std::vector<std::u16string>& schemas) {
  for (const std::u16string& schema : schemas) {
    if (IsCatalogAlias(schema)) continue;
    auto found = std::find(attached_.begin(), attached_.end(), schema);
    if (found != attached_.end()) {
      attached_.splice(attached_.begin(), attached_, found);
      continue;
    }
    std::filesystem::path file = SchemaFile(schema);
    if (!std::filesystem::exists(file)) continue;
    if (attached_.size() >= kMaxAttachedSchemas) {
      // Make room: the least recently used schema that this statement does not need.
      auto victim = std::find_if(attached_.rbegin(), attached_.rend(), [&](const std::u16string& s) {
        return s != currentSchema_ && std::find(schemas.begin(), schemas.end(), s) == schemas.end();
      });
      if (victim == attached_.rend()) {
        throw MakeError(-101, "54001", nr::Format(u"The statement was not processed because a limit such as a memory limit, "
                                                  u"an SQL limit, or a database limit was reached. (A statement may name at "
                                                  u"most %d schemas.)", static_cast<int>(kMaxAttachedSchemas)));
      }
      DetachSchema(*victim);
    }
    Attach(schema, file);
    attached_.push_front(schema);
  }
}

void Session::DetachSchema(const std::u16string& schema) {
  auto found = std::find(attached_.begin(), attached_.end(), schema);
  if (found == attached_.end()) return;
  BeforeStatement(true);  // open queries may read the file
  SettleWrites();
  ExecSqlite(db_.get(), u"DETACH DATABASE " + QuoteName(schema));
  // The argument may refer to the list element removed here, as it does when UseSchemas passes its
  // victim, so `schema` must not be read after this line.
  attached_.erase(found);
  ++attachGeneration_;
}

void Session::EnsureSchemaFile(const std::u16string& schema) {
  std::filesystem::path file = SchemaFile(schema);
  // Noted before UseSchemas runs, which skips a schema without a file. An existing file is then
  // fully handled there; for a new one this method makes room itself, sparing the current schema,
  // and Attach creates the file.
  bool created = !std::filesystem::exists(file);
  UseSchemas({schema});
  if (created) {
    if (attached_.size() >= kMaxAttachedSchemas) {
      auto victim = std::find_if(attached_.rbegin(), attached_.rend(), [&](const std::u16string& s) { return s != currentSchema_; });
      if (victim != attached_.rend()) DetachSchema(*victim);
    }
    Attach(schema, file);
    attached_.push_front(schema);
  }
}

std::unique_ptr<Statement> Session::Prepare(std::u16string_view sql) {
  SettleWrites();  // a statement is parsed against the committed catalog, and may attach files
  // A table read page by page sends one query with other LIMIT and OFFSET numbers each
  // time: such a text takes the last page's parse instead of being parsed again.
  std::int64_t limit = 0, offset = 0;
  // On a match the text is not tokenized, and the new Statement is a copy of the kept parse with
  // the two numbers just read.
  if (lastPage_ && lastPage_->IsSamePageAs(sql, limit, offset)) {
    return std::unique_ptr<Statement>(new Statement(*lastPage_, sql, limit, offset));
  }
  std::unique_ptr<Statement> statement(new Statement(*this, sql));
  // pageLimit_ is 0 or more for a page query. The kept copy serves as a pattern for later texts
  // and IsSamePageAs compares by prefix, so it is made only if the text really begins with the
  // query as put together from its tokens.
  if (statement->pageLimit_ >= 0 && sql.starts_with(statement->pageQuery_)) {
    lastPage_.reset(new Statement(*statement, sql, statement->pageLimit_, statement->pageOffset_));
  }
  return statement;
}

Result Session::Execute(std::u16string_view sql) { return Prepare(sql)->Execute(); }

std::optional<TableDef> Session::Table(const std::u16string& schema, const std::u16string& table) {
  SettleWrites();
  return catalog::LoadTable(db_.get(), schema, table);
}

ResultSet Session::TablesRowset() {
  // The tables of the two catalog files are added from SQLite's own sqlite_master. The sort runs
  // by type, schema and name, which puts 'SYSTEM TABLE' rows before 'TABLE' rows.
  Result r = Execute(
      u"SELECT NULL AS TABLE_CATALOG, TABSCHEMA AS TABLE_SCHEMA, TABNAME AS TABLE_NAME, 'TABLE' AS TABLE_TYPE, "
      u"NULL AS TABLE_GUID, NULL AS DESCRIPTION FROM SYSCAT.TABLES "
      u"UNION ALL SELECT NULL, 'SYSCAT', name, 'SYSTEM TABLE', NULL, NULL FROM SYSCAT.sqlite_master WHERE type = 'table' "
      u"UNION ALL SELECT NULL, 'SYSIBM', name, 'SYSTEM TABLE', NULL, NULL FROM SYSIBM.sqlite_master WHERE type = 'table' "
      u"ORDER BY 4, 2, 3");
  return std::move(r.rows);
}

std::int64_t Session::RunKeyed(const std::u16string& sql, std::vector<Value> values,
                              const std::vector<std::pair<std::u16string, Value>>& keys) {
  // A null key needs IS NULL, as "= NULL" matches no row, and it takes no parameter. Key values go
  // behind the SET values, in the order of the "?" in the text: setting X with keys A = 1 and B
  // null gives "SET X = ? WHERE A = ? AND B IS NULL" and two values. Without keys there is no
  // WHERE at all, and the count check below is what limits the change.
  std::u16string where;
  for (const auto& [name, value] : keys) {
    where += where.empty() ? u" WHERE " : u" AND ";
    if (value.IsNull()) {
      where += QuoteName(name) + u" IS NULL";
    } else {
      where += QuoteName(name) + u" = ?";
      values.push_back(value);
    }
  }
  auto stmt = Prepare(sql + where);
  for (std::size_t i = 0; i < values.size(); ++i) stmt->Bind(static_cast<int>(i), values[i]);
  stmt->PrepareSqlite();  // attaches the schema files, which cannot happen inside the savepoint
  // Open readers let go first: a query still open would put its older snapshot inside the
  // savepoint's transaction, and a write on that snapshot fails once another connection committed.
  BeforeStatement(true);
  // Without a key the values may match several equal rows: then none is changed.
  Savepoint savepoint(db_.get());
  // The statement was compiled above and nothing has been attached since, so Execute finds it
  // ready and attaches no file inside the savepoint.
  std::int64_t count = stmt->Execute().rowsAffected;
  // With two or more rows the savepoint is not released and its destructor undoes the change. The
  // count is still returned, so a result above 1 tells the caller that nothing was changed.
  if (count <= 1) savepoint.Release();
  return count;
}

std::int64_t Session::UpdateRow(const std::u16string& schema, const std::u16string& table,
                                const std::vector<std::pair<std::u16string, Value>>& sets,
                                const std::vector<std::pair<std::u16string, Value>>& keys) {
  // With nothing to set, no SQL is run and one row is reported, without a look at whether the keys
  // match any.
  if (sets.empty()) return 1;
  std::u16string sql = u"UPDATE " + QuoteName(schema) + u"." + QuoteName(table) + u" SET ";
  std::vector<Value> values;
  for (std::size_t i = 0; i < sets.size(); ++i) {
    sql += (i ? u", " : u"") + QuoteName(sets[i].first) + u" = ?";
    values.push_back(sets[i].second);
  }
  return RunKeyed(sql, values, keys);
}

std::int64_t Session::DeleteRow(const std::u16string& schema, const std::u16string& table,
                                const std::vector<std::pair<std::u16string, Value>>& keys) {
  std::u16string sql = u"DELETE FROM " + QuoteName(schema) + u"." + QuoteName(table);
  return RunKeyed(sql, {}, keys);
}

// ---------------------------------------------------------------------------------
// Statement

Statement::Statement(Session& session, std::u16string_view sql) : session_(session), text_(sql) {
  std::vector<Token> t = SignificantTokens(sql);
  // The token list ends with an end token, so a single token means that the text held nothing
  // else.
  if (t.size() == 1) {
    throw MakeError(-198, "42617", u"The statement string of the PREPARE or EXECUTE IMMEDIATE statement is blank or empty.");
  }
  if (ddl::IsDdl(t)) {
    // DDL keeps its parsed form and skips everything below: it has no SQLite text, no parameters
    // and no target table, and Execute branches off to the DDL executor.
    ddl_ = ddl::Parse(t);
    return;
  }
  CheckPlainStatement(t);
  RewrittenSql rewritten = RewriteForSqlite(sql);
  sqliteText_ = std::move(rewritten.text);
  schemas_ = std::move(rewritten.schemas);
  isDelete_ = t[0].IsWord(u"DELETE");
  writes_ = isDelete_ || t[0].IsWord(u"INSERT") || t[0].IsWord(u"UPDATE");

  // The statement's own table: after INTO, UPDATE or the first FROM.
  std::size_t k = 0;
  bool isInsert = t[0].IsWord(u"INSERT"), isUpdate = t[0].IsWord(u"UPDATE");
  for (; k < t.size(); ++k) {
    if ((isInsert && t[k].IsWord(u"INTO")) || (isUpdate && k == 0) || (!isInsert && !isUpdate && t[k].IsWord(u"FROM"))) break;
  }
  std::size_t afterName = t.size();
  // "UPDATE S.T SET ..." gives k = 0, schema S, table T and afterName = 4; a bare "UPDATE T" takes
  // the current schema and gives 2. The end token behind the name keeps the look-ahead inside the
  // vector. A statement without such a name leaves targetTable_ empty.
  if (k + 1 < t.size() && t[k + 1].IsName()) {
    targetSchema_ = session_.CurrentSchema();
    targetTable_ = t[k + 1].Name();
    afterName = k + 2;
    if (t[k + 2].IsSymbol(u".") && t[k + 3].IsName()) {
      targetSchema_ = targetTable_;
      targetTable_ = t[k + 3].Name();
      afterName = k + 4;
    }
  }

  // What each "?" is compared with or assigned to.
  std::vector<std::u16string> insertColumns;
  bool insertColumnsGiven = false;
  std::size_t afterColumns = afterName;
  if (isInsert && afterName < t.size() && t[afterName].IsSymbol(u"(")) {
    insertColumnsGiven = true;
    std::size_t i = afterName + 1;
    for (; i < t.size() && !t[i].IsSymbol(u")"); ++i) {
      if (t[i].IsName()) insertColumns.push_back(t[i].Name());
    }
    afterColumns = i + 1;
  }
  // tuplePosition counts the commas at depth 1 and starts again at each "(" that opens a tuple.
  // "INSERT INTO T(A, B) VALUES (?, 1), (?, ?)" thus yields the targets A, A and B. A "?" deeper
  // down, as in UPPER(?), is not assigned to the column directly and gets no target from its
  // position.
  int depth = 0, tuplePosition = 0;
  bool inValues = false, inWhere = false;
  for (std::size_t i = 0; i < t.size(); ++i) {
    const Token& tok = t[i];
    if (tok.IsWord(u"VALUES")) inValues = true;
    if (tok.IsWord(u"WHERE") || tok.IsWord(u"SELECT")) {
      inWhere = tok.IsWord(u"WHERE");
      if (depth == 0) inValues = false;
    }
    if (tok.IsSymbol(u"(")) {
      ++depth;
      if (inValues && depth == 1) tuplePosition = 0;
    } else if (tok.IsSymbol(u")")) {
      --depth;
    } else if (tok.IsSymbol(u",") && inValues && depth == 1) {
      ++tuplePosition;
    }
    if (tok.kind != TokenKind::Parameter) continue;
    std::optional<Target> target;
    if (isInsert && inValues && depth == 1) {
      if (insertColumnsGiven) {
        if (tuplePosition < static_cast<int>(insertColumns.size())) target = Target{insertColumns[tuplePosition], true};
      } else {
        // Without a column list the position stands in for the name, "#0" being the table's first
        // column. It is resolved when the table definition has been loaded.
        target = Target{nr::Format(u"#%d", tuplePosition), true};
      }
    } else if (i >= 2 && IsComparison(t[i - 1]) && t[i - 2].IsName()) {
      // In an UPDATE, "C = ?" before WHERE assigns and after it compares. Coerced depends on the
      // difference: a value that does not fit fails an assignment but not a comparison.
      target = Target{t[i - 2].Name(), isUpdate && !inWhere && t[i - 1].IsSymbol(u"=")};
    }
    // An unknown target is stored too, so that the index matches the parameter's number in
    // parameters_ and, plus one, in SQLite.
    targets_.push_back(std::move(target));
  }
  parameters_.resize(targets_.size());
  parametersOnly_ = isInsert && ParametersOnly(t, afterColumns);
  if (isInsert && afterColumns < t.size()) {
    FindInsertedValues(t, afterColumns, insertColumnsGiven ? &insertColumns : nullptr);
  } else if (isUpdate) {
    FindUpdatedValues(t, afterName);
  }

  // "<query> LIMIT n OFFSET m": a page that may continue the previous one.
  const std::size_t n = t.size();
  // Parameters rule a query out, because a page run is recognised by its query text alone and
  // bound values would not show there.
  if (t[0].IsWord(u"SELECT") && targets_.empty() && n >= 6 && t[n - 5].IsWord(u"LIMIT") && t[n - 4].kind == TokenKind::Number &&
      t[n - 3].IsWord(u"OFFSET") && t[n - 2].kind == TokenKind::Number) {
    auto limit = nr::ParseInt(t[n - 4].raw), offset = nr::ParseInt(t[n - 2].raw);
    if (limit && offset && *limit >= 0 && *offset >= 0) {
      std::u16string query;
      int seen = 0;
      // Rebuilds the text in front of LIMIT, blanks included. In "SELECT * FROM T LIMIT 10 OFFSET
      // 20" n is 9 with the end token, so the loop stops at significant token 5, LIMIT, and leaves
      // "SELECT * FROM T " with its trailing blank.
      for (const Token& token : Tokenize(sql)) {
        if (token.kind != TokenKind::Space && token.kind != TokenKind::End && ++seen == static_cast<int>(n) - 4) break;
        query += token.raw;
      }
      pageQuery_ = std::move(query);
      pageLimit_ = *limit;
      pageOffset_ = *offset;
    }
  }

  // Result columns that wrap one column of the table in a function or CAST.
  if (t[0].IsWord(u"SELECT")) {
    std::size_t i = 1;
    if (t[i].IsWord(u"DISTINCT") || t[i].IsWord(u"ALL")) ++i;
    int level = 0;
    std::vector<std::u16string> names;
    for (; i < t.size(); ++i) {
      if (t[i].IsSymbol(u"(")) ++level;
      if (t[i].IsSymbol(u")")) --level;
      bool endOfItem = level == 0 && (t[i].IsSymbol(u",") || t[i].IsWord(u"FROM") || t[i].kind == TokenKind::End);
      if (endOfItem) {
        // One entry per result column, so the index matches SQLite's column number. UPPER("NAME")
        // gives NAME, "S"."C" gives C because a name before a dot is not counted, and "A" || "B"
        // gives nothing, as two columns take part. Names without quotes are not collected.
        selectBases_.push_back(names.size() == 1 ? std::optional(names[0]) : std::nullopt);
        names.clear();
        if (!t[i].IsSymbol(u",")) break;
        continue;
      }
      if (t[i].kind == TokenKind::QuotedName && !t[i + 1].IsSymbol(u".") && !t[i + 1].IsSymbol(u"(")) names.push_back(t[i].Name());
    }
  }
}

void Statement::NoteWrittenValue(const std::vector<Token>& t, std::u16string column, std::size_t from, std::size_t to) {
  if (to <= from || column.empty()) return;
  // A parameter is assigned to its column when it is bound; DEFAULT and NULL are no value.
  if (to == from + 1 && (t[from].kind == TokenKind::Parameter || t[from].IsWord(u"DEFAULT") || t[from].IsWord(u"NULL"))) return;
  // Stores character offsets into the statement's text, from the value's first character to just
  // past its last, where WithStoredForms later puts its insertions. An empty column name, for a
  // value beyond the column list, was turned away above.
  writtenValues_.push_back({std::move(column), t[from].offset, t[to - 1].offset + t[to - 1].raw.size()});
}

void Statement::FindInsertedValues(const std::vector<Token>& t, std::size_t at, const std::vector<std::u16string>* columns) {
  auto columnAt = [&](std::size_t position) -> std::u16string {
    if (!columns) return nr::Format(u"#%d", static_cast<int>(position));
    return position < columns->size() ? (*columns)[position] : u"";
  };
  if (t[at].IsWord(u"VALUES")) {
    // VALUES (a, b, ...), (c, d, ...) ...
    std::size_t i = at + 1;
    while (t[i].IsSymbol(u"(")) {
      std::size_t k = i + 1;
      for (std::size_t position = 0;; ++position) {
        const std::size_t end = ExpressionEnd(t, k, false);
        // For "VALUES (1, f(2, 3)), (?, 4)" this notes 1 and f(2, 3) for the first and second
        // column, passes over the "?", and notes 4 for the second column. The position starts at 0
        // again with each tuple.
        NoteWrittenValue(t, columnAt(position), k, end);
        k = end;
        if (!t[k].IsSymbol(u",")) break;
        ++k;
      }
      if (!t[k].IsSymbol(u")") || !t[k + 1].IsSymbol(u",")) break;
      i = k + 2;
    }
  } else if (t[at].IsWord(u"SELECT") || t[at].IsWord(u"WITH") || t[at].IsSymbol(u"(")) {
    // The query's range leaves out the end token and one closing ";", since text is later added
    // right behind it and must stay in the same statement. A queryTo_ greater than queryFrom_ is
    // the sign that the INSERT has a query.
    std::size_t last = t.size() - 1;  // the end token
    if (last > at + 1 && t[last - 1].IsSymbol(u";")) --last;
    if (columns) queryColumns_ = *columns;
    queryFrom_ = t[at].offset;
    queryTo_ = t[last - 1].offset + t[last - 1].raw.size();
  }
}

void Statement::FindUpdatedValues(const std::vector<Token>& t, std::size_t afterName) {
  // UPDATE table [correlation] SET column = value, [correlation.]column = value, ... [WHERE ...]
  std::size_t k = afterName;
  while (k < t.size() && t[k].kind != TokenKind::End && !t[k].IsWord(u"SET")) ++k;
  if (k >= t.size() || !t[k].IsWord(u"SET")) return;
  ++k;
  while (t[k].IsName()) {
    std::u16string column = t[k].Name();
    std::size_t equals = k + 1;
    if (t[k + 1].IsSymbol(u".") && t[k + 2].IsName()) {
      column = t[k + 2].Name();
      equals = k + 3;
    }
    // Values noted before this point keep their entry; the assignments from here on go to SQLite
    // in their own text.
    if (!t[equals].IsSymbol(u"=")) return;  // a row of columns, (a, b) = (...), among others
    const std::size_t end = ExpressionEnd(t, equals + 1, true);
    NoteWrittenValue(t, std::move(column), equals + 1, end);
    if (!t[end].IsSymbol(u",")) return;
    k = end + 1;
  }
}

std::u16string Statement::WithStoredForms(const TableDef& target) const {
  // The datetime column a value goes to; values of other types keep their text.
  auto datetimeColumn = [&](const std::u16string& name) -> const ColumnDef* {
    // "#2" is read as a position, another name is searched for in the table. An unknown name, an
    // unreadable number and a position past the last column all end as no column, and the value is
    // left alone.
    int col = name.starts_with(u"#") ? static_cast<int>(nr::ParseInt(name.substr(1)).value_or(-1)) : target.FindColumn(name);
    if (col < 0 || col >= static_cast<int>(target.columns.size())) return nullptr;
    const ColumnDef& column = target.columns[static_cast<std::size_t>(col)];
    const TypeFamily family = column.type.Family();
    const bool datetime = family == TypeFamily::Date || family == TypeFamily::Time || family == TypeFamily::Timestamp;
    return datetime && !column.identity ? &column : nullptr;
  };
  auto storedTail = [](const ColumnDef& column) {
    return nr::Format(u", %s, %s, %d, %s)", QuoteString(column.type.CatalogName()), nr::ToText(column.type.CatalogLength()),
                      column.type.CatalogScale(), QuoteString(column.name));
  };
  std::vector<std::pair<std::size_t, std::u16string>> insertions;  // where, what
  for (const WrittenValue& value : writtenValues_) {
    if (const ColumnDef* column = datetimeColumn(value.column)) {
      // Each value becomes the first argument of DB2_STORED, which also gets the column's type
      // name, length, scale and name.
      insertions.emplace_back(value.from, u"DB2_STORED(");
      insertions.emplace_back(value.to, storedTail(*column));
    }
  }
  if (queryTo_ > queryFrom_) {
    // The query's rows pass through a common table expression whose columns are assigned.
    std::vector<std::u16string> names = queryColumns_;
    // Without a column list the query fills the table's columns in order, hence one position for
    // each.
    if (names.empty())
      for (std::size_t i = 0; i < target.columns.size(); ++i) names.push_back(nr::Format(u"#%d", static_cast<int>(i)));
    std::u16string list, items;
    bool any = false;
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::u16string source = nr::Format(u"\"nr$%d\"", static_cast<int>(i));
      list += (i ? u", " : u"") + source;
      const ColumnDef* column = datetimeColumn(names[i]);
      items += (i ? u", " : u"") + (column ? u"DB2_STORED(" + source + storedTail(*column) : source);
      any = any || column;
    }
    if (any) {
      // With a datetime second column, "SELECT A, B FROM S" becomes a common table expression
      // "nr$query" with the columns "nr$0" and "nr$1", followed by a SELECT of "nr$0" and
      // DB2_STORED("nr$1", ...) from it. If no datetime column is filled, the query stays as
      // written.
      insertions.emplace_back(queryFrom_, u"WITH \"nr$query\" (" + list + u") AS (");
      insertions.emplace_back(queryTo_, u") SELECT " + items + u" FROM \"nr$query\"");
    }
  }
  // Insertions run from the back of the text to the front, so the offsets still to come stay
  // valid. With values at 10 to 14 and 16 to 20 the order is 20, 16, 14, 10.
  std::sort(insertions.begin(), insertions.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::u16string text = text_;
  for (const auto& [at, what] : insertions) text.insert(at, what);
  return text;
}

// Takes over the parse of a page and changes just text, limit and offset. A page query has no
// parameters, so there are no targets to copy. The rewrite for SQLite is put off until
// PrepareSqlite, which a page that continues a parked run does not reach.
Statement::Statement(const Statement& page, std::u16string_view sql, std::int64_t limit, std::int64_t offset)
    : session_(page.session_),
      text_(sql),
      rewritePending_(true),
      schemas_(page.schemas_),
      targetSchema_(page.targetSchema_),
      targetTable_(page.targetTable_),
      selectBases_(page.selectBases_),
      pageQuery_(page.pageQuery_),
      pageLimit_(limit),
      pageOffset_(offset) {}

bool Statement::IsSamePageAs(std::u16string_view sql, std::int64_t& limit, std::int64_t& offset) const {
  const std::size_t head = pageQuery_.size();
  // The kept page's own text begins with pageQuery_, as Prepare checked, so both texts can be cut
  // at the same place and only their tails are left to compare.
  if (sql.size() <= head || sql.substr(0, head) != pageQuery_) return false;
  const std::u16string_view mine = std::u16string_view(text_).substr(head), theirs = sql.substr(head);
  auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
  std::int64_t numbers[2] = {0, 0};
  int found = 0;
  std::size_t i = 0, j = 0;
  while (i < mine.size() && j < theirs.size()) {
    // Runs of digits may differ and are read as numbers; all else must match character by
    // character. " LIMIT 50 OFFSET 0" against " LIMIT 50 OFFSET 50" matches and gives 50 and 50. A
    // third number, or one that ParseInt refuses, means no match, and Prepare then parses the text
    // in the usual way.
    if (digit(mine[i]) && digit(theirs[j])) {
      const std::size_t from = j;
      while (i < mine.size() && digit(mine[i])) ++i;
      while (j < theirs.size() && digit(theirs[j])) ++j;
      auto number = nr::ParseInt(theirs.substr(from, j - from));
      if (found == 2 || !number || *number < 0) return false;
      numbers[found++] = *number;
    } else if (mine[i++] != theirs[j++]) {
      return false;
    }
  }
  if (i != mine.size() || j != theirs.size() || found != 2) return false;
  limit = numbers[0];
  offset = numbers[1];
  return true;
}

Statement::~Statement() {
  nr::standin::CommitGroup::Hold hold(session_.Group());
  // Finalized here by hand because the hold ends with this body: left to the member's own
  // destruction, the statement would go after it.
  stmt_.reset();
}

void Statement::Bind(int index, Value value) { BoundValue(index) = std::move(value); }

Value& Statement::BoundValue(int index) {
  // Indexes start at 0 here; Execute adds one for SQLite, whose parameters start at 1.
  if (index < 0 || index >= ParameterCount()) {
    throw MakeError(-313, "07004", u"The number of variables in the EXECUTE statement, the number of variables in the OPEN "
                                   u"statement, or the number of arguments in an OPEN statement for a parameterized cursor "
                                   u"is not equal to the number of values required.");
  }
  return parameters_[static_cast<std::size_t>(index)];
}

void Statement::ClearBindings() {
  for (Value& v : parameters_) v = Value::Null();
}

void Statement::PrepareSqlite() {
  if (rewritePending_) {
    sqliteText_ = RewriteForSqlite(text_).text;
    rewritePending_ = false;
  }
  // Runs even when the statement is compiled already: it marks the schemas as recently used, and
  // brings back one that was detached in the meantime. Either change of the attached files shows
  // in the generation tested next.
  session_.UseSchemas(schemas_);
  if (stmt_ && preparedGeneration_ == session_.AttachGeneration() && preparedDdlGeneration_ == session_.DdlGeneration()) return;
  stmt_.reset();
  const bool ownTable = !targetTable_.empty() && !IsCatalogAlias(targetSchema_);
  std::optional<TableDef> target;
  bool targetRead = false;
  if (ownTable && (!writtenValues_.empty() || queryTo_ > queryFrom_)) {
    // Values in SQL text reach datetime columns in their stored form, as parameters do.
    target = session_.Table(targetSchema_, targetTable_);
    targetRead = true;
    sqliteText_ = RewriteForSqlite(target ? WithStoredForms(*target) : text_).text;
  }
  {
    CatalogGuard guard(session_.Db());
    try {
      stmt_ = db2::PrepareSqlite(session_.Db(), sqliteText_);
    } catch (const Db2Error&) {
      // A filled `denied` means that the authorizer caused the failure, so DB2's error for system
      // objects replaces SQLite's. The other failures pass through as they are.
      if (!guard.denied.empty()) throw MakeError(-607, "42832", Quoted(guard.denied) + u" is not defined for system objects.");
      throw;
    }
  }
  preparedGeneration_ = session_.AttachGeneration();
  preparedDdlGeneration_ = session_.DdlGeneration();
  targetDef_.reset();
  if (ownTable) targetDef_ = targetRead ? std::move(target) : session_.Table(targetSchema_, targetTable_);
  // -1 marks a parameter whose column is unknown; such a value is bound just as it was given.
  targetColumns_.assign(targets_.size(), -1);
  for (std::size_t i = 0; targetDef_ && i < targets_.size(); ++i) {
    const auto& target = targets_[i];
    if (!target) continue;
    int col = -1;
    if (target->column.starts_with(u"#")) {
      col = static_cast<int>(nr::ParseInt(target->column.substr(1)).value_or(-1));
      if (col >= static_cast<int>(targetDef_->columns.size())) col = -1;
    } else {
      col = targetDef_->FindColumn(target->column);
    }
    targetColumns_[i] = col;
  }
  assignedColumns_.clear();
  for (std::size_t i = 0; parametersOnly_ && i < targets_.size(); ++i) {
    if (!targets_[i] || !targets_[i]->assignment || targetColumns_[i] < 0) continue;
    const std::u16string& name = targetDef_->columns[static_cast<std::size_t>(targetColumns_[i])].name;
    // With several tuples a column turns up once per tuple, but its name is kept once.
    if (std::find(assignedColumns_.begin(), assignedColumns_.end(), name) == assignedColumns_.end())
      assignedColumns_.push_back(name);
  }
  // Starts true if any column is assigned and falls at the first column left out, identity columns
  // aside. For a table with A, B and C, an INSERT into A and B alone gives false.
  everyColumnAssigned_ = !assignedColumns_.empty();
  for (std::size_t c = 0; everyColumnAssigned_ && c < targetDef_->columns.size(); ++c) {
    const ColumnDef& column = targetDef_->columns[c];
    if (!column.identity && std::find(assignedColumns_.begin(), assignedColumns_.end(), column.name) == assignedColumns_.end())
      everyColumnAssigned_ = false;  // its check reads the default the INSERT leaves it
  }
  // SQLite matches names without regard to case, so "x" would find a table "X": a
  // statement that writes must name a table the catalog knows exactly.
  if (writes_ && !targetTable_.empty() && !IsCatalogAlias(targetSchema_) && !targetDef_) {
    // The generations were stored above, so with the statement left in place the next call would
    // return early and run it despite this error.
    stmt_.reset();
    throw MakeError(-204, "42704", Quoted(targetSchema_ + u"." + targetTable_) + u" is an undefined name.");
  }

  columns_.clear();
  // Remembers the definitions by file and table, so a query with many columns of one table loads
  // it once. A table that was not found is remembered as well.
  std::map<std::pair<std::u16string, std::u16string>, std::optional<TableDef>> tables;
  int count = sqlite3_column_count(stmt_.get());
  for (int i = 0; i < count; ++i) {
    ResultColumn c;
    auto text = [](const void* p) { return p ? std::u16string(static_cast<const char16_t*>(p)) : std::u16string(); };
    // SQLite names a database, table and origin for a result column that comes straight from a
    // table column. For an expression these are null and become empty texts here.
    c.name = text(sqlite3_column_name16(stmt_.get(), i));
    std::u16string db = text(sqlite3_column_database_name16(stmt_.get(), i));
    std::u16string table = text(sqlite3_column_table_name16(stmt_.get(), i));
    std::u16string origin = text(sqlite3_column_origin_name16(stmt_.get(), i));
    if (!origin.empty() && !IsCatalogAlias(db)) {
      auto key = std::make_pair(db, table);
      if (!tables.count(key)) tables[key] = session_.Table(db, table);
      if (const auto& def = tables[key]) {
        int col = def->FindColumn(origin);
        if (col >= 0) {
          c.type = def->columns[static_cast<std::size_t>(col)].type;
          c.nullable = def->columns[static_cast<std::size_t>(col)].nullable;
          c.baseSchema = db;
          c.baseTable = def->name;
          c.baseColumn = def->columns[static_cast<std::size_t>(col)].name;
        }
      }
    } else if (static_cast<std::size_t>(i) < selectBases_.size() && selectBases_[static_cast<std::size_t>(i)] && targetDef_) {
      // A column wrapped in a function or CAST gets its base names and nullability but no type:
      // the expression may yield another type, so its value is delivered as stored.
      int col = targetDef_->FindColumn(*selectBases_[static_cast<std::size_t>(i)]);
      if (col >= 0) {
        c.baseSchema = targetSchema_;
        c.baseTable = targetTable_;
        c.baseColumn = targetDef_->columns[static_cast<std::size_t>(col)].name;
        c.nullable = targetDef_->columns[static_cast<std::size_t>(col)].nullable;
      }
    }
    columns_.push_back(std::move(c));
  }
}

Value Statement::Coerced(std::size_t index) const {
  const Value& value = parameters_[index];
  const auto& target = targets_[index];
  const int col = index < targetColumns_.size() ? targetColumns_[index] : -1;
  if (!target || !targetDef_ || col < 0) return value;
  const ColumnDef& column = targetDef_->columns[static_cast<std::size_t>(col)];
  // Outside the try on purpose: an INSERT or SET has to report a value that its column cannot
  // take.
  if (target->assignment) return AssignToColumn(column.type, value, column.name);
  try {
    return AssignToColumn(column.type, value, column.name);
  } catch (const Db2Error&) {
    return value;  // a comparison with a value the column cannot hold simply finds nothing
  }
}

const Value& Statement::ToBind(std::size_t index, Value& scratch) const {
  const int col = index < targetColumns_.size() ? targetColumns_[index] : -1;
  if (!targets_[index] || !targetDef_ || col < 0) return parameters_[index];
  // Avoids a copy when the value already has the column's stored form. The result then refers to
  // the parameter itself, otherwise to `scratch`, and in that case holds until `scratch` is
  // written again.
  if (AssignsAsIs(targetDef_->columns[static_cast<std::size_t>(col)].type, parameters_[index])) return parameters_[index];
  scratch = Coerced(index);
  return scratch;
}

Result Statement::Execute(bool stream) {
  nr::standin::CommitGroup::Hold hold(session_.Group());
  // Comes before the settling and the compiling, so that open cursors have let go of the store
  // before a write begins or a schema is detached.
  session_.BeforeStatement(writes_ || ddl_.has_value());
  // A write joins the session's group of writes; anything else finds every write committed.
  const bool grouped = writes_ && !ddl_;
  if (!grouped) session_.SettleWrites();
  if (ddl_) {
    ExecuteDdl(session_, *ddl_);
    session_.NoteDdl();
    return Result{};
  }
  // A streamed page is served through a PageRun, and this statement itself is not compiled.
  // Without streaming, a page query runs below like any other.
  if (stream && pageLimit_ >= 0) {
    Result result;
    result.hasRows = true;
    result.cursor = OpenPage();
    return result;
  }
  PrepareSqlite();  // may attach a file, which commits the group first
  std::optional<nr::standin::CommitGroup::Write> write;
  if (grouped) {
    write.emplace(session_.Group());
    if (write->Begun() != SQLITE_OK) ThrowSqliteError(nullptr, write->Begun());
  }
  sqlite3* db = session_.Db();
  // SQLite refuses to bind values to a statement that is still in the middle of a run.
  sqlite3_reset(stmt_.get());
  if (columns_.empty()) {
    // A statement without rows runs at once: its texts are read where they are kept.
    boundTexts_.resize(parameters_.size());
    // One scratch value serves all parameters and is overwritten by the next conversion, which is
    // why each parameter has its own slot in boundTexts_ as well.
    Value scratch;
    for (std::size_t i = 0; i < parameters_.size(); ++i)
      BindSqlite(db, stmt_.get(), static_cast<int>(i) + 1, ToBind(i, scratch), boundTexts_[i]);
  } else {
    Value scratch;
    for (std::size_t i = 0; i < parameters_.size(); ++i) BindSqlite(db, stmt_.get(), static_cast<int>(i) + 1, ToBind(i, scratch));
  }
  if (!columns_.empty()) {
    if (!stream) return RunQuery();
    Result result;
    result.hasRows = true;
    // The cursor takes the prepared statement along; a later run prepares it again.
    result.cursor.reset(new Cursor(session_, columns_, std::move(stmt_)));
    return result;
  }
  int rc = SQLITE_OK;
  {
    // Covers the step and nothing else: with the names still announced, the column checks of
    // another statement would pass over values that were not checked.
    AssignedRun run(session_.assigned_, assignedColumns_, everyColumnAssigned_);
    rc = StepSqlite(stmt_.get());
  }
  if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
    sqlite3_reset(stmt_.get());
    try {
      ThrowSqliteError(db, rc, isDelete_ ? StatementVerb::Delete : StatementVerb::Other);
    } catch (...) {
      if (write) write->Failed();  // after the error was read: the group's commit resets it
      throw;
    }
  }
  Result result;
  // Read before the group is told of the write, as this count belongs to the connection and a
  // later change replaces it. Rows that a foreign key action removes are not in it.
  result.rowsAffected = sqlite3_changes64(db);
  sqlite3_reset(stmt_.get());
  if (write) {
    // If the group reports a failure here, the statement fails too, although its step succeeded.
    if (const int committed = write->Done(); committed != SQLITE_OK) ThrowSqliteError(nullptr, committed);
  }
  return result;
}

std::unique_ptr<Cursor> Statement::OpenPage() {
  std::unique_ptr<PageRun>& parked = session_.parkedRun_;
  std::unique_ptr<PageRun> run;
  // Continues the parked run if query, position and stamp all match. After "LIMIT 50 OFFSET 0" the
  // run stands at 50, so "OFFSET 50" goes on from there without reading the first 50 rows again.
  // "OFFSET 100", or a commit in between, starts a new run.
  if (parked && parked->query == pageQuery_ && parked->nextOffset == pageOffset_ && parked->stamp == session_.CommitStamp()) {
    // Taken out of the session, so that no second cursor can step the same run.
    run = std::move(parked);
  } else {
    parked.reset();
    run = std::make_unique<PageRun>();
    run->query = pageQuery_;
    run->nextOffset = pageOffset_;
    // Taken before the compile and the first step: a commit that falls in between makes the run
    // look stale, not current.
    run->stamp = session_.CommitStamp();
    // The query without a limit from this page on: this page's parse, other numbers.
    run->statement.reset(new Statement(*this, pageQuery_ + u" LIMIT 9223372036854775807 OFFSET " + nr::ToText(pageOffset_),
                                       INT64_MAX, pageOffset_));
    run->statement->PrepareSqlite();
    sqlite3_reset(run->statement->stmt_.get());
  }
  // Copied in a statement of its own: `run` is moved into the cursor below, and the order in which
  // arguments are evaluated is not fixed.
  std::vector<ResultColumn> columns = run->statement->columns_;
  return std::unique_ptr<Cursor>(new Cursor(session_, std::move(columns), std::move(run), pageLimit_));
}

// ---------------------------------------------------------------------------------
// Cursor

Cursor::Cursor(Session& session, std::vector<ResultColumn> columns, SqliteStatement stmt)
    : session_(session), columns_(std::move(columns)), stmt_(std::move(stmt)), stamp_(session.CommitStamp()) {
  PlanOutput();
  // The session holds a plain pointer, so the cursor has to stay at its address until its
  // destructor takes the pointer out.
  session_.cursors_.push_back(this);
}

// stamp_ reads run_, as the argument `run` is empty once moved from. This needs run_ to be
// declared before stamp_ in the class, since members are initialised in that order.
Cursor::Cursor(Session& session, std::vector<ResultColumn> columns, std::unique_ptr<PageRun> run, std::int64_t limit)
    : session_(session), columns_(std::move(columns)), run_(std::move(run)), left_(limit), stamp_(run_->stamp) {
  PlanOutput();
  session_.cursors_.push_back(this);
}

// Decided once per column, as ToOutput decides per value.
void Cursor::PlanOutput() {
  // Has to agree with ToOutput: a type that it converts but that is planned as AsStored would
  // reach the caller without its scale or its padding. A column without a known type is AsStored.
  output_.clear();
  for (const ResultColumn& column : columns_) {
    const std::optional<Db2Type>& type = column.type;
    if (type && type->Family() == TypeFamily::Exact) output_.push_back(Output::Exact);
    else if (type && (type->kind == TypeKind::Char || type->kind == TypeKind::Graphic)) output_.push_back(Output::Padded);
    else output_.push_back(Output::AsStored);
  }
}

Cursor::~Cursor() {
  nr::standin::CommitGroup::Hold hold(session_.Group());
  // Leaves the list first, so that the session no longer calls on a cursor that is being taken
  // apart.
  session_.cursors_.erase(std::find(session_.cursors_.begin(), session_.cursors_.end(), this));
  try {
    // Reads what is left of the page and parks the run for the next one. A read error is
    // swallowed, since an exception must not leave a destructor.
    Finish();
  } catch (...) {
    // The run is simply not continued.
  }
  stmt_.reset();
  run_.reset();
}

bool Cursor::Step(std::vector<Value>& row) {
  sqlite3_stmt* stmt = run_ ? run_->statement->stmt_.get() : stmt_.get();
  // An exhausted run must not be stepped again, because SQLite would start its query over from the
  // first row. left_ at 0 ends the page while the run still has rows for the next.
  if (!stmt || left_ == 0 || (run_ && run_->exhausted)) return false;
  int rc = StepSqlite(stmt);
  if (rc == SQLITE_ROW) {
    row.resize(columns_.size());
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      Value& value = row[i];
      switch (output_[i]) {
        case Output::AsStored: ReadSqlite(stmt, static_cast<int>(i), value); break;
        case Output::Padded:
          ReadSqlite(stmt, static_cast<int>(i), value);
          ToOutput(columns_[i].type, value);
          break;
        case Output::Exact:
          // A stored decimal text is nearly always in its output form already: read straight
          // into a Decimal value and checked there; any other goes the general way.
          ReadSqliteDecimal(stmt, static_cast<int>(i), value);
          if (value.kind() != Value::Kind::Decimal) {
            ToOutput(columns_[i].type, value);
          } else {
            const int scale = columns_[i].type->kind == TypeKind::Decimal ? columns_[i].type->scale : -1;
            // Not in its final form, such as a DECIMAL(7,2) stored as "5": the text is handed on
            // as plain text to be parsed and rescaled.
            if (!nr::IsPlainDecimal(value.AsDecimal(), scale)) value = OutputValue(columns_[i].type, Value::Text(value.AsDecimal()));
          }
          break;
      }
    }
    // Counts rows that Finish skips as well, so it tells where the run stands and OpenPage can
    // compare it with the next page's offset.
    if (run_) ++run_->nextOffset;
    // A negative count is not lowered and so sets no limit.
    if (left_ > 0) --left_;
    return true;
  }
  sqlite3_reset(stmt);  // ends its read of the store
  if (run_) run_->exhausted = true;
  if (rc != SQLITE_DONE) {
    // Dropped before the error is thrown, so that Finish cannot park a failed run and a later Step
    // finds no statement and returns false.
    run_.reset();
    stmt_.reset();
    ThrowSqliteError(session_.Db(), rc);
  }
  return false;
}

bool Cursor::Next(std::vector<Value>& row) {
  if (!readAhead_) return Step(row);
  if (ahead_.empty()) return false;
  // ahead_ is one flat queue of cells in row order; with three columns each call takes three from
  // its front.
  row.resize(columns_.size());
  for (Value& value : row) {
    value = std::move(ahead_.front());
    ahead_.pop_front();
  }
  return true;
}

void Cursor::ReadAhead() {
  if (readAhead_) return;
  std::vector<Value> row;
  // Step stops at the end of the page, so a page cursor loads at most left_ rows and not the rest
  // of its run. Releasing the statements afterwards ends their read of the store; Next then serves
  // from memory.
  while (Step(row))
    for (Value& value : row) ahead_.push_back(std::move(value));
  readAhead_ = true;
  run_.reset();  // its rows may change now: no later page continues it
  stmt_.reset();
}

void Cursor::Finish() {
  if (!run_) return;
  std::vector<Value> skipped;
  // The run must stand at the next page's first row. If 20 of 50 rows were read, 30 more are
  // stepped over here and nextOffset ends at 50. If the table ends first, the run is parked as
  // exhausted with the offset it reached.
  while (left_ > 0 && Step(skipped)) {
  }
  // Takes the place of a run parked earlier. Should a commit have come in between, the stamp no
  // longer matches and the run is dropped before another page can use it.
  if (run_) session_.parkedRun_ = std::move(run_);
}

Result Statement::RunQuery() {
  Result result;
  result.hasRows = true;
  result.rows.columns = columns_;
  const std::size_t count = columns_.size();
  int rc;
  while ((rc = StepSqlite(stmt_.get())) == SQLITE_ROW) {
    for (std::size_t i = 0; i < count; ++i) {
      // Cells are stored flat, row after row, so row r begins at cell r times the number of
      // columns.
      result.rows.cells.push_back(OutputValue(columns_[i].type, ReadSqlite(stmt_.get(), static_cast<int>(i))));
    }
  }
  // The rows read so far are lost with the local result: a query that breaks off delivers no
  // partial set.
  if (rc != SQLITE_DONE) {
    sqlite3_reset(stmt_.get());
    ThrowSqliteError(session_.Db(), rc);
  }
  // Ends the read of the store but keeps the compiled statement and its bindings for another run.
  sqlite3_reset(stmt_.get());
  return result;
}

}  // namespace db2
