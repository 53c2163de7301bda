/*
 * Runs T-SQL against SQLite: the connection itself is in memory, and the files of the current
 * database are attached to it, one for each schema. Run cuts a script into batches and units,
 * RunUnit follows IF, ELSE and BEGIN blocks, and RunOne offers a statement to a chain of special
 * handlers before it is translated and reaches Sql. Sql and Script first settle pending writes and
 * release parked readers. database_ and attached_ say where the session is and change together
 * when it enters, leaves, drops or takes offline a database. Store errors are reworded through
 * ServerError on their way out of a running statement.
 */
#include "standins/mssql/store/MsSession.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <utility>

#include "platform/files/PrivateFolder.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Format.h"
#include "platform/text/Guid.h"
#include "platform/text/Text.h"
#include "standins/common/SqliteSetup.h"
#include "standins/mssql/store/MsAlter.h"
#include "standins/mssql/store/MsAlterDatabase.h"
#include "standins/mssql/store/MsAliasTypes.h"
#include "standins/mssql/store/MsConstraintNames.h"
#include "standins/mssql/store/MsAssign.h"
#include "standins/mssql/store/MsErrors.h"
#include "standins/mssql/store/MsDecimal.h"
#include "standins/mssql/store/MsIdentity.h"
#include "standins/mssql/store/MsLike.h"
#include "standins/mssql/store/MsTableDef.h"
#include "standins/mssql/store/MsTranslate.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/store/MsValueForm.h"

namespace fs = std::filesystem;

namespace nr::mssql {

namespace {
constexpr std::u16string_view kDefaultSchema = u"dbo";

fs::path ToPath(std::u16string_view name) { return fs::path(nr::ToUtf8(name)); }
std::u16string FromPath(const fs::path& p) { return nr::FromUtf8(p.string()); }

// The current time as text with three decimals, such as "2024-03-05 07:08:09.042", in UTC or local
// time. The milliseconds are what remains of the count since the epoch after dividing by 1000.
std::string NowText(bool utc) {
  using namespace std::chrono;
  auto now = system_clock::now();
  auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  std::time_t secs = system_clock::to_time_t(now);
  std::tm tm{};
  if (utc) gmtime_r(&secs, &tm); else localtime_r(&secs, &tm);
  char buf[96];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms));
  return buf;
}

void ResultText(sqlite3_context* ctx, const std::string& text) {
  sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// Server functions that defaults and free statements use.
void RegisterFunctions(sqlite3* db) {
  auto now = [](sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, NowText(false)); };
  auto utc = [](sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, NowText(true)); };
  auto guid = [](sqlite3_context* ctx, int, sqlite3_value**) {
    auto g = nr::NewGuidText().value_or(u"{00000000-0000-0000-0000-000000000000}");
    // The text comes with braces around it; dropping the first and the last character leaves the
    // bare 36-character form.
    ResultText(ctx, nr::ToUtf8(std::u16string_view(g).substr(1, g.size() - 2)));
  };
  auto len = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    auto p = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    std::u16string s(p ? p : u"");
    while (!s.empty() && s.back() == u' ') s.pop_back();  // trailing blanks do not count
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(s.size()));
  };
  auto isnull = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_result_value(ctx, sqlite3_value_type(argv[0]) == SQLITE_NULL ? argv[1] : argv[0]);
  };
  auto datalength = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Text is measured in UTF-16 bytes, whatever encoding SQLite holds it in: 'abc' gives 6 here
    // and 3 from len.
    int bytes = sqlite3_value_type(argv[0]) == SQLITE_TEXT ? sqlite3_value_bytes16(argv[0]) : sqlite3_value_bytes(argv[0]);
    sqlite3_result_int64(ctx, bytes);
  };
  // The clock functions and newid are registered without SQLITE_DETERMINISTIC. With it, SQLite
  // could compute the call once and reuse the value, and several rows would share one newid.
  const int flags = SQLITE_UTF8;
  for (const char* name : {"getdate", "sysdatetime", "current_timestamp_ms"})
    sqlite3_create_function_v2(db, name, 0, flags, nullptr, now, nullptr, nullptr, nullptr);
  for (const char* name : {"getutcdate", "sysutcdatetime"})
    sqlite3_create_function_v2(db, name, 0, flags, nullptr, utc, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "newid", 0, flags, nullptr, guid, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "len", 1, flags | SQLITE_DETERMINISTIC, nullptr, len, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "isnull", 2, flags | SQLITE_DETERMINISTIC, nullptr, isnull, nullptr, nullptr, nullptr);
  RegisterDecimalFunctions(db);
  RegisterValueForms(db);
  RegisterLike(db);
  sqlite3_create_function_v2(db, "datalength", 1, flags | SQLITE_DETERMINISTIC, nullptr, datalength, nullptr, nullptr,
                             nullptr);
}

// Turns a host name into a folder name: trimmed, in lower case, and with every character outside
// a-z, 0-9, dash, dot and underscore replaced by an underscore, so "SRV\SQL1" becomes "srv_sql1".
// The usual names of the local machine all lead to the one folder "localhost". Two hosts that
// differ only in replaced characters share a folder.
std::u16string SafeFolderName(std::u16string_view host) {
  std::u16string h = nr::ToLower(nr::Trim(host));
  if (h.empty() || h == u"." || h == u"(local)" || h == u"127.0.0.1") h = u"localhost";
  for (auto& c : h) {
    bool ok = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == u'_';
    if (!ok) c = u'_';
  }
  // ".." is made of permitted characters and passes the loop, but as a folder name it would mean
  // the parent folder.
  if (h == u"." || h == u"..") h = u"localhost";
  return h;
}

// Procedures, triggers and functions of the user's own are not kept: the system does not
// copy them, and the store could not run their bodies.
void RefuseOwnCode(const std::vector<MsToken>& t) {
  if (t.size() < 2 || !(t[0].Is(u"CREATE") || t[0].Is(u"ALTER"))) return;
  std::size_t k = 1;
  // In CREATE OR ALTER PROC the kind stands at index 3 instead of 1. The size test keeps t[k]
  // within the tokens.
  if (t.size() > 3 && t[1].Is(u"OR") && t[2].Is(u"ALTER")) k = 3;
  for (auto kind : {u"PROCEDURE", u"PROC", u"TRIGGER", u"FUNCTION"})
    if (t[k].Is(kind))
      throw MsStoreError(nr::Format(u"%s %s is not supported by this server: procedures, triggers and functions of your "
                                    u"own are not kept or copied. Remove it from the script.",
                                    nr::ToUpper(t[0].text), nr::ToUpper(t[k].text)),
                         50045);
}

void CheckFileName(std::u16string_view name, std::u16string_view what) {
  // Has to come first: it refuses an empty name, for which name.front() below would be undefined.
  CheckObjectName(name);
  if (name.find_first_of(u"/\\") != std::u16string_view::npos || name.front() == u'.' ||
      name.find(u'\0') != std::u16string_view::npos)
    throw MsStoreError(nr::Format(u"Invalid %s name '%s'.", what, name), 15151);
}
}  // namespace

// Refuses a name that is empty or all blanks, and one longer than kMaxNameLength, counted in
// UTF-16 units. The length error quotes just the first 128 units of the name.
void CheckObjectName(std::u16string_view name) {
  if (nr::Trim(name).empty()) throw MsStoreError(u"An object or column name is missing or empty.", 1038);
  if (name.size() > kMaxNameLength)
    throw MsStoreError(nr::Format(u"The identifier that starts with '%s' is too long. Maximum length is 128.",
                                  name.substr(0, 128)),
                       103);
}

fs::path MsSession::ServerFolder(std::u16string_view host) {
  return nr::StandinDataRoot() / "mssql" / ToPath(SafeFolderName(host));
}

// Several SQLite functions registered here keep the address of a member or of the session itself
// as their user data. They read the current value at each call, so a changed option counts at
// once, but the session must stay at its address for as long as db_ is open.
MsSession::MsSession(std::u16string_view host, std::u16string_view database)
    : host_(host), folder_(ServerFolder(host)) {
  if (!nr::MakePrivateFolder(folder_)) throw MsStoreError(nr::Format(u"Cannot open server '%s'.", host_), 4060);
  // An absolute, normalized path, so that different spellings of the same folder give the same key
  // for the commit counter and the writers.
  const std::string store = fs::absolute(folder_).lexically_normal().string();
  commits_ = nr::standin::CommitCounter(store);
  // The main database is only an empty frame in memory; tables live in the files that Attach adds
  // to it.
  db_ = OpenSqlite(":memory:");
  nr::standin::CountCommits(db_.get(), commits_.get());
  writers_ = nr::standin::WaitForWriters(db_.get(), store, std::chrono::seconds(10));
  // Needed before the first Script or Sql call below, because both settle writes through this
  // group.
  group_ = std::make_shared<nr::standin::CommitGroup>(db_.get(), writers_->Store());
  RegisterFunctions(db_.get());
  sqlite3_create_function_v2(
      db_.get(), "nr_history_on", 0, SQLITE_UTF8, &historyOn_,
      [](sqlite3_context* ctx, int, sqlite3_value**) { sqlite3_result_int(ctx, *static_cast<int*>(sqlite3_user_data(ctx))); },
      nullptr, nullptr, nullptr);
  // Whether this connection has IDENTITY_INSERT on for a table (schema, table): the identity
  // triggers ask it.
  sqlite3_create_function_v2(
      db_.get(), "nr_identity_insert", 2, SQLITE_UTF8, &identityInsert_,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        const auto* on = static_cast<const IdentityInsert*>(sqlite3_user_data(ctx));
        auto text = [](sqlite3_value* v) {
          const char* raw = reinterpret_cast<const char*>(sqlite3_value_text(v));
          return nr::FromUtf8(raw ? raw : "");
        };
        sqlite3_result_int(ctx, !on->table.empty() && nr::EqualsNoCase(on->schema, text(argv[0])) &&
                                    nr::EqualsNoCase(on->table, text(argv[1])));
      },
      nullptr, nullptr, nullptr);
  RegisterCatalogFunctions();
  RegisterDateFunction(db_.get(), &dateFormat_);
  RegisterServerFunctions();
  // SQLite leaves foreign keys unchecked unless each connection asks for them, and it ignores this
  // setting inside a transaction.
  Script(u"PRAGMA foreign_keys = ON");
  if (!database.empty()) UseDatabase(database);
}

MsSession::~MsSession() = default;

void MsSession::RegisterServerFunctions() {
  // db_name(): the database the session is in.
  sqlite3_create_function_v2(
      db_.get(), "db_name", 0, SQLITE_UTF8, this,
      [](sqlite3_context* ctx, int, sqlite3_value**) {
        const auto* session = static_cast<const MsSession*>(sqlite3_user_data(ctx));
        if (session->database_.empty()) return sqlite3_result_text(ctx, "master", -1, SQLITE_STATIC);
        // The length is given in bytes, two for each UTF-16 unit. SQLITE_TRANSIENT makes SQLite
        // take a copy, since database_ may change while the result is still in use.
        sqlite3_result_text16(ctx, session->database_.data(), static_cast<int>(session->database_.size() * 2),
                              SQLITE_TRANSIENT);
      },
      nullptr, nullptr, nullptr);
  // SERVERPROPERTY(name): what a script asks the server about itself; NULL for a name it does not know.
  sqlite3_create_function_v2(
      db_.get(), "serverproperty", 1, SQLITE_UTF8, this,
      [](sqlite3_context* ctx, int, sqlite3_value** argv) {
        const auto* session = static_cast<const MsSession*>(sqlite3_user_data(ctx));
        const char* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        // Property names match in any case. Text answers are collected in value and returned at
        // the end; the numeric answers and NULL return straight from the chain.
        const std::u16string name = nr::ToLower(nr::FromUtf8(raw ? raw : ""));
        std::u16string value;
        if (name == u"servername" || name == u"machinename") value = session->host_;
        else if (name == u"productversion") value = u"16.0.1000.6";
        else if (name == u"productlevel") value = u"RTM";
        else if (name == u"edition") value = u"Developer Edition (64-bit)";
        else if (name == u"collation") value = u"SQL_Latin1_General_CP1_CI_AS";
        else if (name == u"engineedition") return sqlite3_result_int(ctx, 3);
        else if (name == u"isfulltextinstalled" || name == u"isintegratedsecurityonly") return sqlite3_result_int(ctx, 0);
        else return sqlite3_result_null(ctx);
        sqlite3_result_text16(ctx, value.data(), static_cast<int>(value.size() * 2), SQLITE_TRANSIENT);
      },
      nullptr, nullptr, nullptr);
}

// A database "Shop" consists of Shop.sqlite for the schema dbo, the folder Shop.schemas with one
// .sqlite file for each further schema, and the file Shop.offline while it is offline. These
// functions expect the stored spelling of the name, as StoredDatabaseName gives it.
fs::path MsSession::DatabaseFile(std::u16string_view name) const { return folder_ / ToPath(std::u16string(name) + u".sqlite"); }
fs::path MsSession::SchemaFolder(std::u16string_view name) const { return folder_ / ToPath(std::u16string(name) + u".schemas"); }
fs::path MsSession::OfflineMark(std::u16string_view name) const { return folder_ / ToPath(std::u16string(name) + u".offline"); }

// A database is offline as long as its mark file exists, so the state outlives the session. An
// unknown database counts as not offline.
bool MsSession::IsOffline(std::u16string_view name) const {
  const std::u16string stored = StoredDatabaseName(name);
  std::error_code ec;
  return !stored.empty() && fs::exists(OfflineMark(stored), ec);
}

// Does nothing for an unknown database. Bringing one online only removes the mark and does not
// enter the database.
void MsSession::SetOffline(std::u16string_view name, bool offline) {
  const std::u16string stored = StoredDatabaseName(name);
  if (stored.empty()) return;
  std::error_code ec;
  if (!offline) {
    fs::remove(OfflineMark(stored), ec);
    return;
  }
  if (nr::EqualsNoCase(stored, database_)) {  // the session leaves it, as its connections are ended
    DetachAll();
    database_.clear();
  }
  // Also needed when the session is in another database, where DetachAll has not settled the
  // writes.
  SettleWrites();
  // Nothing is written to the mark; its existence is what IsOffline tests.
  std::ofstream mark(OfflineMark(stored));
  if (!mark) throw MsStoreError(nr::Format(u"Cannot set database '%s' offline.", stored), 5069);
}

// Finds a database whatever the case of the given name and returns the spelling on disk, or an
// empty string. With Shop.sqlite present, "SHOP" gives "Shop". File paths must be built from this
// result, because the file system may tell upper and lower case apart. A folder that cannot be
// read counts as having no databases.
std::u16string MsSession::StoredDatabaseName(std::u16string_view name) const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec)) {
    if (entry.path().extension() != ".sqlite") continue;
    std::u16string stem = FromPath(entry.path().stem());
    if (nr::EqualsNoCase(stem, name)) return stem;
  }
  return {};
}

bool MsSession::ExistDatabase(std::u16string_view name) const {
  return !name.empty() && !StoredDatabaseName(name).empty();
}

std::vector<std::u16string> MsSession::Databases() const {
  std::vector<std::u16string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder_, ec))
    if (entry.path().extension() == ".sqlite") names.push_back(FromPath(entry.path().stem()));
  // A directory is listed in no defined order, so the names are sorted to give callers a stable
  // list.
  std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) { return nr::CompareNoCase(a, b) < 0; });
  return names;
}

// Creates the file of a new database without entering it; the handle opened here closes on return.
// The check for an existing name must precede the opening, which would otherwise take up the
// existing file and change its settings.
void MsSession::CreateDatabase(std::u16string_view name) {
  CheckFileName(name, u"database");
  if (ExistDatabase(name))
    throw MsStoreError(nr::Format(u"Database '%s' already exists. Choose a different database name.", name), 1801);
  auto file = DatabaseFile(name);
  std::error_code ec;
  fs::remove(OfflineMark(name), ec);  // left by a database of that name dropped outside the server
  SqliteHandle db = OpenSqlite(file.string());
  // SQLite puts off writing a new file until something changes in it. Setting user_version forces
  // the header out, so the database has a real file for StoredDatabaseName to find.
  ExecScript(db.get(), u"PRAGMA user_version = 1");
  nr::standin::TuneAttachedFile(db.get(), "main");
}

void MsSession::DropDatabase(std::u16string_view name) {
  std::u16string stored = StoredDatabaseName(name);
  if (stored.empty())
    throw MsStoreError(nr::Format(u"Cannot drop the database '%s', because it does not exist or you do not have permission.", name),
                       3701);
  // The session leaves the database before its files are removed, since they are still attached to
  // db_.
  if (nr::EqualsNoCase(stored, database_)) {
    DetachAll();
    database_.clear();
  }
  std::error_code ec;
  fs::remove(DatabaseFile(stored), ec);
  fs::remove_all(SchemaFolder(stored), ec);
  if (!ec) fs::remove(OfflineMark(stored), ec);
  if (ec) throw MsStoreError(nr::Format(u"Cannot drop the database '%s'.", stored), 3702);
}

// Detaches every schema file, the last attached first. database_ is left as it was, so callers
// clear it themselves right after.
void MsSession::DetachAll() {
  SettleWrites();  // a file is detached outside any transaction
  for (auto it = attached_.rbegin(); it != attached_.rend(); ++it) ExecScript(db_.get(), u"DETACH DATABASE " + QuoteName(*it));
  attached_.clear();
}

// The path goes in as a parameter and needs no quoting, while a schema name is an identifier and
// cannot be bound. The schema joins attached_ only after the file is attached and tuned. SQLite
// creates the file if it does not exist yet, which CreateSchema relies on.
void MsSession::Attach(const fs::path& file, std::u16string_view schema) {
  Sql(u"ATTACH DATABASE ? AS " + QuoteName(schema), {MsValue::Text(FromPath(file))});
  nr::standin::TuneAttachedFile(db_.get(), nr::ToUtf8(schema));
  attached_.emplace_back(schema);
}

// Moves the session to another database. The name and the offline mark are checked before anything
// is detached, so a refused USE leaves the session where it was. "master" means being in no
// database, unless a database of that name is stored.
void MsSession::UseDatabase(std::u16string_view name) {
  std::u16string stored = StoredDatabaseName(name);
  if (stored.empty() && nr::EqualsNoCase(name, u"master")) {
    // The server's own database: scripts switch to it before they drop and create theirs.
    DetachAll();
    database_.clear();
    return;
  }
  if (stored.empty())
    throw MsStoreError(nr::Format(u"Database '%s' does not exist. Make sure that the name is entered correctly.", name), 911);
  if (IsOffline(stored))
    throw MsStoreError(nr::Format(u"Database '%s' cannot be opened because it is offline.", stored), 942);
  DetachAll();
  database_.clear();
  // The schema dbo is attached first and therefore heads the list that Schemas returns; the others
  // follow in the order of their sorted paths.
  Attach(DatabaseFile(stored), kDefaultSchema);
  std::error_code ec;
  std::vector<fs::path> schemas;
  // A database without further schemas may have no such folder. The error code then makes the loop
  // run zero times instead of throwing.
  for (const auto& entry : fs::directory_iterator(SchemaFolder(stored), ec))
    if (entry.path().extension() == ".sqlite") schemas.push_back(entry.path());
  std::sort(schemas.begin(), schemas.end());
  for (const auto& s : schemas) Attach(s, FromPath(s.stem()));
  // Set only once all files are attached; if one of them fails, the session does not claim to be
  // in the database.
  database_ = stored;
}

std::vector<std::u16string> MsSession::Schemas() const { return attached_; }

bool MsSession::HasSchema(std::u16string_view name) const {
  for (const auto& s : attached_)
    if (nr::EqualsNoCase(s, name)) return true;
  return false;
}

// An empty or blank name means dbo, and a known one comes back in its stored spelling. An unknown
// name is returned as written rather than refused, so a caller that depends on the schema asks
// HasSchema as well.
std::u16string MsSession::ResolveSchema(std::u16string_view name) const {
  if (nr::Trim(name).empty()) return std::u16string(kDefaultSchema);
  for (const auto& s : attached_)
    if (nr::EqualsNoCase(s, name)) return s;
  return std::u16string(name);
}

void MsSession::CreateSchema(std::u16string_view name) {
  CheckFileName(name, u"schema");
  if (database_.empty()) throw MsStoreError(u"No database is selected.", 911);
  // sys and INFORMATION_SCHEMA are refused although no file bears their name, because they belong
  // to the server's own views.
  if (HasSchema(name) || nr::EqualsNoCase(name, u"sys") || nr::EqualsNoCase(name, u"INFORMATION_SCHEMA"))
    throw MsStoreError(nr::Format(u"There is already an object named '%s' in the database.", name), 2714);
  nr::MakePrivateFolder(SchemaFolder(database_));
  Attach(SchemaFolder(database_) / ToPath(std::u16string(name) + u".sqlite"), name);
}

std::vector<std::u16string> MsSession::TableNames(std::u16string_view schema, bool views) const {
  // Only settles the writes, so that new tables show up; unlike BeforeStatement it leaves parked
  // readers alone.
  SettleWrites();
  std::vector<std::u16string> names;
  if (!HasSchema(schema)) return names;
  // An underscore is a wildcard in LIKE, hence the escapes: a plain 'sqlite_%' would also hide a
  // user's table named sqlitelog. Left out are SQLite's own tables and the names that start with
  // __nr.
  auto r = RunStatement(db_.get(),
                        u"SELECT name FROM " + QuoteName(ResolveSchema(schema)) +
                            u".sqlite_master WHERE type = ? AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_\\_nr%' ESCAPE '\\' ORDER BY rowid",
                        {MsValue::Text(views ? u"view" : u"table")});
  for (auto& row : r.rows) names.push_back(row[0].text);
  return names;
}

// Remembers a reader to be released before the next statement. Only a weak pointer is kept, so
// parking does not extend the reader's life, and parking it twice adds no second entry.
void MsSession::Park(const std::shared_ptr<ParkedReader>& reader) {
  for (const auto& parked : parked_)
    if (parked.lock() == reader) return;
  parked_.push_back(reader);
}

void MsSession::SettleWrites() const {
  if (const int rc = group_->Settle(); rc != SQLITE_OK) ThrowSqlite(nullptr, rc);
}

// Has to run before any statement that may write or change the schema. Writes are settled first;
// if that throws, the readers stay parked.
void MsSession::BeforeStatement() {
  SettleWrites();
  LetReadersGo();
}

void MsSession::LetReadersGo() {
  if (parked_.empty()) return;
  // The list is moved out first, so a callback that parks a reader again adds to a fresh list and
  // not to the one being walked. Each letGo is emptied before it is called and so runs once at
  // most; readers that are already gone are skipped.
  auto readers = std::move(parked_);
  parked_.clear();
  for (auto& weak : readers)
    if (auto reader = weak.lock(); reader && reader->letGo) std::exchange(reader->letGo, nullptr)();
}

MsResult MsSession::Sql(std::u16string_view sql, const std::vector<MsValue>& params) {
  BeforeStatement();
  return RunStatement(db_.get(), sql, params);
}

void MsSession::Script(std::u16string_view sql) {
  BeforeStatement();
  ExecScript(db_.get(), sql);
}

std::unique_ptr<MsRows> MsSession::PrepareQuery(std::u16string_view tsql) {
  BeforeStatement();
  return PrepareQueryInSnapshot(tsql);
}

// Prepares a single query without settling writes or releasing readers, which PrepareQuery does
// beforehand. Call it directly only where the current state of the connection has to stay as it
// is.
std::unique_ptr<MsRows> MsSession::PrepareQueryInSnapshot(std::u16string_view tsql) {
  auto statements = SplitStatements(tsql);
  if (statements.size() != 1) throw MsStoreError(u"Incorrect syntax: one query expected.", 102);
  MsVariables::CheckDeclared(statements);
  MsStatement st = TranslateStatement(statements[0], kDefaultSchema);
  if (st.kind != MsStatement::Kind::Sql) throw MsStoreError(u"Incorrect syntax: one query expected.", 102);
  try {
    return std::make_unique<SqliteStatement>(db_.get(), st.sql);
  } catch (const MsStoreError& e) {
    throw ServerError(*this, e, Significant(statements[0]));
  }
}

namespace {
// Errors the server ends only their statement with.
bool EndsStatementOnly(int number) {
  // A number missing from this list stops the whole script, because RunUnit throws such an error
  // on at once.
  for (int n : {515, 547, 2601, 2627, 8152, 2628, 8115, 220, 544, 545, 8102, 8106, 8107, 1088})
    if (number == n) return true;
  return false;
}
}  // namespace

// Collects the types of the columns in a statement's tables, keyed by lower-case column name, for
// TranslateStatement. The lookup is made only when the statement contains a + symbol; otherwise
// the result is empty. It runs queries through Sql, so it settles writes and releases readers too.
MsColumnTypes MsSession::ColumnTypesFor(const std::vector<MsToken>& sig) {
  MsColumnTypes types;
  bool plus = false;
  for (const auto& t : sig) plus = plus || (t.kind == MsToken::Kind::Symbol && t.Is(u"+"));
  if (!plus || database_.empty()) return types;
  std::vector<std::u16string> clashing;
  auto addTable = [&](const std::vector<std::u16string>& parts) {
    // The table is the last part of the name and the schema the one before it: in Shop.dbo.Orders,
    // parts[1] is dbo.
    const std::u16string schema = ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
    if (!HasSchema(schema)) return;
    // hidden = 0 leaves out generated columns and the hidden columns of virtual tables.
    auto rows = Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?) WHERE hidden = 0",
                    {MsValue::Text(parts.back()), MsValue::Text(schema)});
    for (const auto& row : rows.rows) {
      auto type = ParseMsType(row[1].text);
      const std::u16string key = nr::ToLower(row[0].text);
      if (!type || std::find(clashing.begin(), clashing.end(), key) != clashing.end()) continue;
      auto [at, added] = types.emplace(key, *type);
      // If Orders.Total is int and Lines.total is decimal, the name alone does not tell the type,
      // so the entry is removed. Keeping the key in clashing stops a third table from bringing it
      // back.
      if (!added && at->second.name != type->name) {  // two tables, two kinds: the statement names which
        types.erase(at);
        clashing.push_back(key);
      }
    }
  };
  // The tables after FROM (with those listed after it), JOIN, UPDATE and INTO.
  for (std::size_t k = 0; k < sig.size(); ++k) {
    if (sig[k].kind != MsToken::Kind::Word ||
        !(sig[k].Is(u"FROM") || sig[k].Is(u"JOIN") || sig[k].Is(u"UPDATE") || sig[k].Is(u"INTO")))
      continue;
    // Walks a comma list. In "FROM Orders o, Lines l" the first round takes Orders, steps over o
    // and the comma, and the second round takes Lines. The loop ends at the first token that does
    // not continue the list.
    for (std::size_t n = k + 1; n < sig.size() && sig[n].IsName();) {
      std::vector<std::u16string> parts{sig[n].text};
      while (n + 2 < sig.size() && sig[n + 1].Is(u".") && sig[n + 2].IsName()) {
        parts.push_back(sig[n + 2].text);
        n += 2;
      }
      addTable(parts);
      ++n;
      if (n < sig.size() && sig[n].Is(u"AS")) ++n;
      // A token of kind Ident here is surely an alias. A Word may instead be the keyword that
      // opens the next clause, so those keywords are ruled out before it is skipped.
      if (n < sig.size() && sig[n].IsName() && sig[n].kind == MsToken::Kind::Ident) ++n;
      else if (n < sig.size() && sig[n].kind == MsToken::Kind::Word && !sig[n].Is(u"WHERE") && !sig[n].Is(u"JOIN") &&
               !sig[n].Is(u"ON") && !sig[n].Is(u"SET") && !sig[n].Is(u"INNER") && !sig[n].Is(u"LEFT") &&
               !sig[n].Is(u"RIGHT") && !sig[n].Is(u"GROUP") && !sig[n].Is(u"ORDER") && !sig[n].Is(u"VALUES") &&
               !sig[n].Is(u"SELECT"))
        ++n;  // an alias
      if (n < sig.size() && sig[n].Is(u",")) ++n;
      else break;
    }
  }
  return types;
}

// Runs a single query given as tokens, without the variables, batches and special statements that
// Run handles. A statement that translates to anything but SQL is refused.
MsResult MsSession::Query(const std::vector<MsToken>& tokens) {
  const MsColumnTypes columns = ColumnTypesFor(Significant(tokens));
  MsStatement st = TranslateStatement(tokens, kDefaultSchema, &columns);
  if (st.kind != MsStatement::Kind::Sql) throw MsStoreError(u"Incorrect syntax: one query expected.", 102);
  RefreshSystemViewsFor(st.sql);
  return Sql(st.sql);
}

// Refreshes the system views only when the SQL might read them. This is a plain text search, so a
// user's table named syslog sets off a refresh as well.
void MsSession::RefreshSystemViewsFor(std::u16string_view sql) {
  if (nr::FindNoCase(sql, u"sys") != std::u16string::npos || nr::FindNoCase(sql, u"INFORMATION_SCHEMA") != std::u16string::npos ||
      nr::FindNoCase(sql, u"object") != std::u16string::npos)
    RefreshSystemViews();
}

// Runs a whole script and returns the last result that has columns, if there is one. Errors that
// end only their statement are gathered while the rest goes on, and the first is thrown at the
// end; when Run throws, the other statements may therefore have taken effect.
MsResult MsSession::Run(std::u16string_view tsql) {
  BeforeStatement();
  statementErrors_.clear();
  MsResult last;
  // Variables live for one batch: GO ends them.
  std::vector<MsBatchText> batches;
  // Only a quick test that saves splitting most scripts: "Category" contains these letters too,
  // and SplitBatches then decides what is a separator.
  if (nr::FindNoCase(tsql, u"GO") != std::u16string::npos) batches = SplitBatches(tsql);
  else batches.push_back({std::u16string(tsql), 1});
  for (const auto& batch : batches) {
    variables_.Clear();
    const auto units = SplitStatements(batch.text);
    MsVariables::CheckDeclared(units);
    // Lets a syntax error anywhere in the batch stop it before its first statement has changed
    // anything. A lone statement needs no such check, as its own run reports the error. Earlier
    // batches have already run by then.
    if (units.size() > 1) CheckSyntax(units);
    // RunUnit returns the index after the unit it dealt with, including any branches and blocks,
    // so the loop has no step of its own.
    for (std::size_t i = 0; i < units.size();) i = RunUnit(units, i, true, last);
  }
  variables_.Clear();
  if (!statementErrors_.empty()) throw statementErrors_.front();
  return last;
}

// Compiles the plain SELECT, INSERT, UPDATE and DELETE statements of a batch without running them.
// Only syntax errors count here: a missing table is no reason to stop, because an earlier
// statement of the same batch may create it.
void MsSession::CheckSyntax(const std::vector<MsUnit>& units) {
  for (const auto& unit : units) {
    const auto sig = Significant(unit);
    if (sig.empty() || UnitKindOf(unit) != MsUnitKind::Statement) continue;
    bool plain = false;
    for (auto word : {u"SELECT", u"INSERT", u"UPDATE", u"DELETE"}) plain = plain || sig[0].Is(word);
    if (!plain) continue;
    try {
      // The same rewriting as in RunOne, so that the text checked here has the form that will be
      // run.
      const bool assigns = sig[0].Is(u"INSERT") || sig[0].Is(u"UPDATE");
      const MsStatement st = TranslateStatement(assigns ? RewriteAssignments(*this, unit) : unit, kDefaultSchema);
      if (st.kind == MsStatement::Kind::Sql) SqliteStatement(db_.get(), st.sql);
    } catch (const MsStoreError& e) {
      const std::u16string& m = e.Message();
      const bool syntax = m.find(u"syntax error") != std::u16string::npos || m == u"incomplete input" ||
                          m.rfind(u"unrecognized token", 0) == 0;
      if (syntax) throw ServerError(*this, e, sig);
    }
  }
}

// Deals with the unit at i and all it governs, and returns the index of the next one. With execute
// false it only steps over units, which is how the branch not taken is passed while its structure
// is still checked.
std::size_t MsSession::RunUnit(const std::vector<MsUnit>& units, std::size_t i, bool execute, MsResult& last) {
  // Makes sure that a unit exists where IF, ELSE or BEGIN needs one; a script that ends too early
  // becomes a syntax error instead of a read past the end.
  auto governed = [&](std::size_t at, std::u16string_view word) {
    if (at >= units.size()) throw MsStoreError(nr::Format(u"Incorrect syntax near '%s'.", word), 102);
    return at;
  };
  switch (UnitKindOf(units[i])) {
    case MsUnitKind::If: {
      // The condition is not evaluated inside a skipped branch, where it could fail on a table
      // that does not exist. For the units IF, A, ELSE, B with a false condition, A is stepped
      // over and gives 2, the ELSE is found there, B runs, and 4 is returned.
      const bool holds = execute && Condition(units[i]);
      std::size_t next = RunUnit(units, governed(i + 1, u"IF"), execute && holds, last);
      if (next < units.size() && UnitKindOf(units[next]) == MsUnitKind::Else)
        next = RunUnit(units, governed(next + 1, u"ELSE"), execute && !holds, last);
      return next;
    }
    case MsUnitKind::Begin: {
      // Runs units until the END of this block; nested blocks consume their own END in the
      // recursive call. Without an END, governed throws once the units run out.
      std::size_t next = i + 1;
      while (governed(next, u"BEGIN") < units.size() && UnitKindOf(units[next]) != MsUnitKind::End)
        next = RunUnit(units, next, execute, last);
      return next + 1;
    }
    case MsUnitKind::Else: throw MsStoreError(u"Incorrect syntax near the keyword 'ELSE'.", 156);
    case MsUnitKind::End: throw MsStoreError(u"Incorrect syntax near the keyword 'END'.", 156);
    case MsUnitKind::Statement: break;
  }
  if (!execute) return i + 1;
  try {
    RunOne(units[i], last);
  } catch (const MsStoreError& thrown) {
    // RAISERROR's error, whatever its number, ends only its statement as well; any other is
    // told in the server's words, whichever step of the statement met it in the store.
    const auto sig = Significant(units[i]);
    const bool raised = !sig.empty() && sig[0].Is(u"RAISERROR");
    const MsStoreError e = raised ? thrown : ServerError(*this, thrown, sig);
    // Anything else leaves Run at once, and the remaining units and batches do not run. A recorded
    // error lets the script continue with the next unit.
    if (!EndsStatementOnly(e.Number()) && !raised) throw e;
    statementErrors_.push_back(e);
  }
  return i + 1;
}

bool MsSession::RunSessionOption(const std::vector<MsToken>& t) {
  if (t.size() < 3 || !t[0].Is(u"SET") || !t[1].Is(u"DATEFORMAT")) return false;
  std::u16string order = nr::ToLower(t[2].text);
  for (auto known : {u"mdy", u"dmy", u"ymd", u"ydm", u"myd", u"dym"})
    if (order == known) {
      // The date function was registered with the address of dateFormat_, so the new order applies
      // from the next call on.
      dateFormat_ = order;
      return true;
    }
  throw MsStoreError(nr::Format(u"'%s' is not a valid date format.", t[2].text), 2741);
}

bool MsSession::Condition(const MsUnit& unit) {
  std::size_t k = 0;
  while (k < unit.size() && !unit[k].Is(u"IF")) ++k;
  // If no IF is found, k equals the size, and min keeps the start within the unit; the condition
  // is then empty and is reported as a syntax error.
  MsUnit condition(unit.begin() + static_cast<std::ptrdiff_t>(std::min(k + 1, unit.size())), unit.end());
  if (Significant(condition).empty()) throw MsStoreError(u"Incorrect syntax near 'IF'.", 102);
  // Variables are replaced by their values before the text reaches SQLite, which knows nothing of
  // the batch's variables.
  condition = variables_.Substitute(condition);
  try {
    RefreshSystemViews();
    // CASE turns the condition into 1 or 0. A condition that comes out as NULL falls to ELSE, so
    // IF treats unknown as false.
    auto r = Sql(u"SELECT CASE WHEN " + WriteTokens(RewriteTokens(condition)) + u" THEN 1 ELSE 0 END");
    return !r.rows.empty() && r.rows[0][0].integer == 1;
  } catch (const MsStoreError& e) {
    throw ServerError(*this, e, Significant(condition));
  }
}

// Runs one statement. The handlers are asked in turn, and the first that returns true has dealt
// with it; what none of them takes is translated and sent to SQLite. last changes only when SQL
// was run that way.
void MsSession::RunOne(const MsUnit& written, MsResult& last) {
  auto sig = Significant(written);
  if (sig.empty()) return;
  RefuseOwnCode(sig);
  try {
    // The variables get the statement as written, before Substitute puts values in place of their
    // names.
    if (variables_.Run(*this, written)) return;
  } catch (const MsStoreError& e) {
    throw ServerError(*this, e, sig);
  }
  const MsUnit unit = variables_.Substitute(written);
  if (RunAliasTypeStatement(*this, unit)) return;
  if (RunSessionOption(sig)) return;
  if (RunIdentityInsert(*this, sig, identityInsert_)) return;
  if (RunConstraintSwitch(*this, sig)) return;
  if (RunAlterDatabase(*this, sig)) return;
  MsUnit tokens = unit;
  const bool table = sig.size() > 2 && (sig[0].Is(u"CREATE") || sig[0].Is(u"ALTER")) && sig[1].Is(u"TABLE");
  // The calls work from the inside out: the trailing comma and the check option go first, then
  // alias types are expanded, and unnamed constraints get their names last, on the cleaned
  // definition.
  if (table)
    tokens = NameUnnamedConstraints(
        ExpandAliasTypes(WithoutCheckOption(WithoutTrailingComma(tokens)), ReadAliasTypes(*this)));
  if (sig[0].Is(u"INSERT") || sig[0].Is(u"UPDATE")) tokens = RewriteAssignments(*this, tokens);
  try {
    // When this returns true the statement is finished, and the translation and the identity step
    // further down are skipped.
    if (RunTableRebuild(*this, tokens)) return;
    const MsColumnTypes columns = ColumnTypesFor(Significant(tokens));
    MsStatement st = TranslateStatement(tokens, kDefaultSchema, &columns);
    switch (st.kind) {
      case MsStatement::Kind::Use: UseDatabase(st.names.at(0)); return;
      case MsStatement::Kind::CreateDatabase: CreateDatabase(st.names.at(0)); return;
      case MsStatement::Kind::DropDatabase:
        // Without IF EXISTS there is one name, and DropDatabase reports a missing database. With
        // it, a missing database is passed over in silence.
        if (st.names.size() < 2 || ExistDatabase(st.names[0])) DropDatabase(st.names[0]);  // names[1]: IF EXISTS
        return;
      case MsStatement::Kind::CreateSchema: CreateSchema(st.names.at(0)); return;
      case MsStatement::Kind::Ignore: return;
      case MsStatement::Kind::Rename: RunRename(st.names); return;
      case MsStatement::Kind::Truncate: RunTruncate(st.names); return;
      case MsStatement::Kind::Sql: break;
    }
    RefreshSystemViewsFor(st.sql);
    MsResult r = Sql(st.sql);
    if (sig.size() > 2 && sig[0].Is(u"CREATE") && sig[1].Is(u"VIEW")) CheckNewView(sig);
    // New or changed tables get their identity trigger; a new table counts from its seed.
    if (table) {
      // Reads the table name from the third token on, stepping over the dots: for "dbo.Orders ("
      // it collects dbo and Orders and stops at the parenthesis.
      std::size_t k = 2;
      std::vector<std::u16string> parts;
      while (k < sig.size() && sig[k].IsName()) {
        parts.push_back(sig[k].text);
        if (k + 1 < sig.size() && sig[k + 1].Is(u".")) k += 2; else break;
      }
      if (!parts.empty()) {
        const std::u16string schema = ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
        // A counter may be left from an earlier table of the same name, and the new table would go
        // on from there. ALTER keeps the counter, because the rows stay.
        if (sig[0].Is(u"CREATE")) ResetIdentity(*this, schema, parts.back());
        InstallIdentity(*this, schema, parts.back());
      }
    }
    // A statement without columns does not displace an earlier result that has them: after a
    // SELECT followed by an INSERT, the caller still gets the rows of the SELECT.
    if (!r.columns.empty() || last.columns.empty()) last = std::move(r);
  } catch (const MsStoreError& e) {
    throw ServerError(*this, e, sig);
  }
}

// Checks a view that has just been created, and takes it back if it refers to names that do not
// exist.
void MsSession::CheckNewView(const std::vector<MsToken>& sig) {
  std::size_t k = 2;
  std::vector<std::u16string> parts;
  while (k < sig.size() && sig[k].IsName()) {
    parts.push_back(sig[k].text);
    if (k + 1 < sig.size() && sig[k + 1].Is(u".")) k += 2; else break;
  }
  if (parts.empty()) return;
  // The store takes a view over names it does not have; the server binds every name first.
  const std::u16string view = QuoteName(ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string())) +
                              u"." + QuoteName(parts.back());
  try {
    // Preparing a query on the view makes SQLite look up every name in it; the statement is
    // discarded without reading a row.
    SqliteStatement(db_.get(), u"SELECT * FROM " + view);
  } catch (const MsStoreError&) {
    // The view is already stored at this point, so it has to be dropped for the failed CREATE VIEW
    // to leave nothing behind. The original error is then thrown on, and RunOne words it as the
    // server's.
    Script(u"DROP VIEW " + view);
    throw;
  }
}

// names holds the old name, the new name and, optionally, the kind of object. With COLUMN,
// "dbo.Orders.Total" is read as schema, table and column; otherwise the last part is a table. The
// new name is never split, so a dot in it becomes part of the name.
void MsSession::RunRename(const std::vector<std::u16string>& names) {
  if (names.size() < 2) throw MsStoreError(u"Procedure sp_rename expects parameters '@objname' and '@newname'.", 201);
  auto parts = SplitQualifiedName(names[0]);
  if (parts.empty())
    throw MsStoreError(nr::Format(u"No item by the name of '%s' could be found in the current database '%s'.", names[0], database_),
                       15225);
  bool column = names.size() > 2 && nr::EqualsNoCase(names[2], u"COLUMN");
  CheckObjectName(names[1]);
  if (column) {
    if (parts.size() < 2) throw MsStoreError(u"Either the parameter @objname is ambiguous or the claimed @objtype (COLUMN) is wrong.", 15248);
    std::u16string schema = ResolveSchema(parts.size() > 2 ? parts[parts.size() - 3] : std::u16string());
    Script(u"ALTER TABLE " + QuoteName(schema) + u"." + QuoteName(parts[parts.size() - 2]) + u" RENAME COLUMN " +
           QuoteName(parts.back()) + u" TO " + QuoteName(names[1]));
    // The identity trigger is built to match the table's columns, and the renamed column may be
    // the identity column.
    InstallIdentity(*this, schema, parts[parts.size() - 2]);
  } else {
    std::u16string schema = ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
    Script(u"ALTER TABLE " + QuoteName(schema) + u"." + QuoteName(parts.back()) + u" RENAME TO " + QuoteName(names[1]));
    // Carries the identity over to the new table name, so that numbering continues there.
    RenameIdentity(*this, schema, parts.back(), names[1]);
  }
}

void MsSession::RunTruncate(const std::vector<std::u16string>& parts) {
  if (parts.empty()) throw MsStoreError(u"Incorrect syntax near 'TABLE'.", 102);
  std::u16string schema = ResolveSchema(parts.size() > 1 ? parts[parts.size() - 2] : std::u16string());
  // SQLite has no TRUNCATE, so all rows are deleted instead. A plain DELETE would leave the
  // identity counter where it was, hence the reset after it; if the deletion throws, the counter
  // is kept.
  Script(u"DELETE FROM " + QuoteName(schema) + u"." + QuoteName(parts.back()));
  ResetIdentity(*this, schema, parts.back());
}

}  // namespace nr::mssql
