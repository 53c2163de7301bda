/*
 * Opens SQLite connections, runs statements on them and turns SQLite's failures into MsStoreError
 * with server error numbers. A SqliteStatement is prepared by its constructor, then bound, stepped
 * and read row by row, and Reset readies it for another round. RunStatement takes that whole path
 * and collects the rows, while ExecScript hands a text of several statements to SQLite in one
 * call. Failures are described by the connection's last error, so they must be reported before
 * another call on that connection replaces it.
 */
#include "standins/mssql/store/MsSqlite.h"

#include <sqlite3.h>

#include "platform/text/Text.h"
#include "standins/common/ReadAheadVfs.h"
#include "standins/common/SqliteSetup.h"
#include "standins/common/SqliteText.h"
#include "standins/mssql/store/MsIdentity.h"
#include "standins/mssql/store/MsValueForm.h"

namespace nr::mssql {

// The base class is initialized first, so `message` is still whole when it is converted and is
// moved only afterwards. A number of 0 stands for none given and becomes 50000.
MsStoreError::MsStoreError(std::u16string message, int number)
    : std::runtime_error(nr::ToUtf8(message)), message_(std::move(message)), number_(number == 0 ? 50000 : number) {}

// With sqlite3_close_v2 a connection that still has statements lingers until the last of them is
// finalized, so the two may be destroyed in either order.
void SqliteCloser::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void StmtFinalizer::operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }

namespace {
// Server error numbers for the failures callers tell apart; never 0.
int ServerNumber(int extended) {
  // The constraint kinds differ only in the extended code; their low byte is the same, so they
  // must be told apart before it is masked.
  switch (extended) {
    case SQLITE_CONSTRAINT_NOTNULL: return 515;
    case SQLITE_CONSTRAINT_PRIMARYKEY: return 2627;
    case SQLITE_CONSTRAINT_UNIQUE: return 2601;
    case SQLITE_CONSTRAINT_FOREIGNKEY: return 547;
    case SQLITE_CONSTRAINT_CHECK: return 547;
    default: break;
  }
  // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 & 0xff is 5,
  // SQLITE_BUSY, which gives 1222. A code without a case keeps its value above 50000, so
  // SQLITE_FULL (13) gives 50013.
  switch (extended & 0xff) {
    case SQLITE_ERROR: return 102;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return 1222;
    case SQLITE_CANTOPEN: return 4060;
    case SQLITE_CONSTRAINT: return 547;
    default: return 50000 + (extended & 0xff);
  }
}
}  // namespace

// With a connection, `rc` is ignored and both text and code come from its last error; `rc` counts
// only when `db` is null.
void ThrowSqlite(sqlite3* db, int rc) {
  std::u16string message = db ? nr::FromUtf8(sqlite3_errmsg(db)) : nr::FromUtf8(sqlite3_errstr(rc));
  int extended = db ? sqlite3_extended_errcode(db) : rc;
  // A number recognized from the message text wins over the one derived from the code. It is
  // worked out before the message is moved into the exception.
  const int own = ValueFormErrorNumber(message) ? ValueFormErrorNumber(message) : IdentityErrorNumber(message);
  throw MsStoreError(std::move(message), own ? own : ServerNumber(extended));
}

SqliteHandle OpenSqlite(const std::string& path_utf8) {
  nr::standin::ConfigureSqlite();
  sqlite3* raw = nullptr;
  // The files it attaches are read a block at a time when a statement walks them.
  int rc = sqlite3_open_v2(path_utf8.c_str(), &raw,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX,
                           nr::standin::ReadAheadVfsName());
  // SQLite can return a handle even when opening fails, and it must still be closed. The handle
  // owns it before the check, and the message is copied before unwinding closes it.
  SqliteHandle db(raw);
  if (rc != SQLITE_OK) ThrowSqlite(raw, rc);
  // Result codes then carry the detail that ServerNumber needs even where ThrowSqlite is given a
  // code without a connection.
  sqlite3_extended_result_codes(raw, 1);
  // A name in double quotes that names nothing must fail as it does on the server, not
  // turn into a string value.
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
  sqlite3_db_config(raw, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
  // Unless another busy handler replaces this one, SQLite retries a lock for up to 10 seconds
  // before SQLITE_BUSY comes back and is reported as 1222.
  sqlite3_busy_timeout(raw, 10000);
  return db;
}

SqliteStatement::SqliteStatement(sqlite3* db, std::u16string_view sql) : db_(db) {
  sqlite3_stmt* raw = nullptr;
  // Encoded here, so that a text literal keeps a surrogate without its partner as a bound
  // value keeps it (SQLite's own conversion would pair it with the next unit).
  std::string utf8;
  const std::ptrdiff_t bytes = nr::standin::EncodeUtf8(sql, utf8);
  int rc = sqlite3_prepare_v2(db, utf8.data(), static_cast<int>(bytes), &raw, nullptr);
  stmt_.reset(raw);
  if (rc != SQLITE_OK) ThrowSqlite(db, rc);
  // Text holding only blanks or comments prepares without error but yields no statement.
  if (!raw) throw MsStoreError(u"Empty statement.", 102);
  // Sized once and not grown later: SQLite reads the bound texts in place, and a growing vector
  // could move the strings from under it.
  texts_.resize(static_cast<std::size_t>(sqlite3_bind_parameter_count(raw)));
}

void SqliteStatement::Bind(int position, const MsValue& value) {
  sqlite3_stmt* s = stmt_.get();
  int rc = SQLITE_OK;
  switch (value.kind) {
    case MsValue::Kind::Null: rc = sqlite3_bind_null(s, position); break;
    case MsValue::Kind::Int: rc = sqlite3_bind_int64(s, position, value.integer); break;
    case MsValue::Kind::Real: rc = sqlite3_bind_double(s, position, value.real); break;
    case MsValue::Kind::Text: return BindText(position, value.text);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's blob need not outlive the
    // call.
    case MsValue::Kind::Blob:
      // An empty blob is a value, not a null: SQLite binds a null pointer as NULL.
      rc = value.blob.empty() ? sqlite3_bind_zeroblob(s, position, 0)
                              : sqlite3_bind_blob(s, position, value.blob.data(), static_cast<int>(value.blob.size()),
                                                  SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

void SqliteStatement::BindText(int position, std::u16string_view text) {
  // Position 1 uses texts_[0]. The test for less than 1 is needed because 0 would pass the size
  // test and then wrap around as an index.
  int rc = position < 1 || static_cast<std::size_t>(position) > texts_.size()
               ? sqlite3_bind_null(stmt_.get(), position)  // out of range: SQLite's own error
               : nr::standin::BindTextUtf8(stmt_.get(), position, text, texts_[static_cast<std::size_t>(position) - 1]);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

void SqliteStatement::BindInt(int position, std::int64_t value) {
  int rc = sqlite3_bind_int64(stmt_.get(), position, value);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

void SqliteStatement::BindReal(int position, double value) {
  int rc = sqlite3_bind_double(stmt_.get(), position, value);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

void SqliteStatement::BindNull(int position) {
  int rc = sqlite3_bind_null(stmt_.get(), position);
  if (rc != SQLITE_OK) ThrowSqlite(db_, rc);
}

// A failure throws instead of returning false, so a loop over the rows cannot take an error for
// their end.
bool SqliteStatement::Step() {
  int rc = sqlite3_step(stmt_.get());
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  ThrowSqlite(db_, rc);
}

MsValue SqliteStatement::Column(int index) const {
  sqlite3_stmt* s = stmt_.get();
  // The type is asked before any value is read, because SQLite leaves it undefined after a
  // conversion. The returned value is a copy and outlives the row.
  switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER: return MsValue::Int(sqlite3_column_int64(s, index));
    case SQLITE_FLOAT: return MsValue::Real(sqlite3_column_double(s, index));
    case SQLITE_TEXT: {
      // As the store wrote it: SQLite's own decoding would turn U+FFFE, U+FFFF and a lone
      // surrogate into U+FFFD.
      std::u16string text;
      nr::standin::ReadText(sqlite3_column_value(s, index), text);
      return MsValue::Text(std::move(text));
    }
    case SQLITE_BLOB: {
      auto p = static_cast<const std::uint8_t*>(sqlite3_column_blob(s, index));
      int bytes = sqlite3_column_bytes(s, index);
      // For an empty blob SQLite gives a null pointer and a length of 0, which makes an empty
      // range.
      return MsValue::Blob(std::vector<std::uint8_t>(p, p + bytes));
    }
    default: return MsValue::Null();
  }
}

MsCell SqliteStatement::Cell(int index) const {
  // One call into the statement per cell; the value's own accessors cost next to nothing.
  sqlite3_value* value = sqlite3_column_value(stmt_.get(), index);
  MsCell cell;
  // The handle and the bytes are borrowed from the statement and hold only until the next Step or
  // Reset, unlike the copy Column returns.
  cell.handle = value;
  switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
      cell.kind = MsValue::Kind::Int;
      cell.integer = sqlite3_value_int64(value);
      break;
    case SQLITE_FLOAT:
      cell.kind = MsValue::Kind::Real;
      cell.real = sqlite3_value_double(value);
      break;
    case SQLITE_TEXT: {
      cell.kind = MsValue::Kind::Text;
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
      cell.bytes = {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
      break;
    }
    case SQLITE_BLOB: {
      cell.kind = MsValue::Kind::Blob;
      const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
      cell.bytes = {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
      break;
    }
    default: break;
  }
  return cell;
}

std::string_view SqliteStatement::CellUtf8(const MsCell& cell) const {
  if (cell.kind == MsValue::Kind::Text) return cell.bytes;
  auto* value = static_cast<sqlite3_value*>(cell.handle);
  // SQLite converts the value to text here, so an integer 42 reads as "42" and a NULL as an empty
  // view. The length is taken after the conversion, since it is that of the converted form.
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

void SqliteStatement::CellText(const MsCell& cell, std::u16string& out) const {
  // Text is decoded straight from the cell's bytes; other kinds, and text that DecodeUtf8
  // declines, go through ReadText.
  if (cell.kind == MsValue::Kind::Text && nr::standin::DecodeUtf8(cell.bytes, out)) return;
  nr::standin::ReadText(static_cast<sqlite3_value*>(cell.handle), out);
}

int SqliteStatement::ColumnCount() const { return sqlite3_column_count(stmt_.get()); }

std::u16string SqliteStatement::ColumnName(int index) const {
  // SQLite returns null for the name when memory runs out or the index is out of range.
  auto p = static_cast<const char16_t*>(sqlite3_column_name16(stmt_.get(), index));
  return p ? std::u16string(p) : std::u16string();
}

void SqliteStatement::Reset() {
  // The returned code only repeats a failure that Step has already thrown. Resetting keeps the
  // bindings, so they are cleared apart; a parameter left unbound in the next round is then NULL,
  // not the previous value.
  sqlite3_reset(stmt_.get());
  sqlite3_clear_bindings(stmt_.get());
}

MsResult RunStatement(sqlite3* db, std::u16string_view sql, const std::vector<MsValue>& params) {
  SqliteStatement stmt(db, sql);
  for (std::size_t i = 0; i < params.size(); ++i) stmt.Bind(static_cast<int>(i + 1), params[i]);
  MsResult result;
  int n = stmt.ColumnCount();
  // Names are collected before stepping, so a query without rows still reports its columns.
  for (int i = 0; i < n; ++i) result.columns.push_back(stmt.ColumnName(i));
  while (stmt.Step()) {
    std::vector<MsValue> row;
    row.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) row.push_back(stmt.Column(i));
    result.rows.push_back(std::move(row));
  }
  // Read once the statement has finished. SQLite keeps the count of the last INSERT, UPDATE or
  // DELETE on the connection, so a SELECT leaves an earlier count here.
  result.changes = sqlite3_changes64(db);
  return result;
}

void ExecScript(sqlite3* db, std::u16string_view sql) {
  std::string utf8;
  nr::standin::EncodeUtf8(sql, utf8);  // ends with a zero byte; literals keep every unit
  char* error = nullptr;
  // Execution stops at the first statement that fails; those before it have already run.
  int rc = sqlite3_exec(db, utf8.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // The error text is allocated by SQLite, so it is copied first and then released with
    // sqlite3_free.
    std::u16string message = nr::FromUtf8(error ? error : sqlite3_errstr(rc));
    sqlite3_free(error);
    const int own = ValueFormErrorNumber(message) ? ValueFormErrorNumber(message) : IdentityErrorNumber(message);
    throw MsStoreError(std::move(message), own ? own : ServerNumber(sqlite3_extended_errcode(db)));
  }
}

std::u16string MsValue::AsText() const {
  switch (kind) {
    case Kind::Int: return nr::ToText(integer);
    case Kind::Real: {
      // The same digits SQLite gives when it turns a REAL into text.
      char buffer[64];
      // The "!" keeps a decimal point in the result, so 2.0 becomes "2.0" and not "2".
      sqlite3_snprintf(sizeof buffer, buffer, "%!.15g", real);
      return nr::FromAscii(buffer);
    }
    case Kind::Text: return text;
    // Null and blob both give an empty text, so a caller that must tell them apart has to look at
    // `kind`.
    default: return {};
  }
}

// When several columns share a name, the first one is found; -1 means there is none.
int MsResult::ColumnIndex(std::u16string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (nr::EqualsNoCase(columns[i], name)) return static_cast<int>(i);
  return -1;
}

}  // namespace nr::mssql
