#include "standins/db2/Sqlite.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <thread>

#include "platform/text/Text.h"
#include "standins/common/SqliteText.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/SqlTokenizer.h"

namespace db2 {
namespace {

std::u16string After(std::u16string_view text, std::u16string_view prefix) {
  return std::u16string(text.substr(prefix.size()));
}

// A message that a server function raised in DB2 form travels back unchanged.
bool ParseDb2Message(const std::u16string& message, Db2Error& out) {
  if (message.size() < 9 || message.compare(0, 3, u"SQL") != 0) return false;
  std::size_t digits = 3;
  int code = 0;
  while (digits < message.size() && message[digits] >= u'0' && message[digits] <= u'9') {
    code = code * 10 + (message[digits] - u'0');
    ++digits;
  }
  std::size_t state = message.rfind(u"SQLSTATE=");
  if (digits < 7 || state == std::u16string::npos) return false;
  out = Db2Error(-code, nr::ToUtf8(message.substr(state + 9, 5)), message);
  return true;
}

}  // namespace

void ThrowSqliteError(sqlite3* db, int rc, StatementVerb verb, std::u16string_view preceding) {
  std::u16string message = db ? nr::FromUtf8(sqlite3_errmsg(db)) : nr::FromAscii(sqlite3_errstr(rc));
  Db2Error parsed(0, "", u"");
  if (ParseDb2Message(message, parsed)) throw parsed;
  int primary = rc & 0xff;
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
    throw MakeError(-911, "40001", u"The current transaction has been rolled back because of a deadlock or timeout.  Reason code \"68\".");
  }
  if (message.starts_with(u"no such table: ")) throw MakeError(-204, "42704", Quoted(After(message, u"no such table: ")) + u" is an undefined name.");
  if (message.starts_with(u"no such column: ")) {
    throw MakeError(-206, "42703", Quoted(After(message, u"no such column: ")) + u" is not valid in the context where it is used.");
  }
  if (message.starts_with(u"no such function: ")) {
    throw MakeError(-440, "42884", u"No authorized routine named " + Quoted(After(message, u"no such function: ")) +
                                       u" of type \"FUNCTION\" having compatible arguments was found.");
  }
  if (message.starts_with(u"UNIQUE constraint failed: ")) {
    throw MakeError(-803, "23505",
                    u"One or more values in the INSERT statement, UPDATE statement, or foreign key update caused by a "
                    u"DELETE statement are not valid because the primary key, unique constraint or unique index "
                    u"identified by " + Quoted(After(message, u"UNIQUE constraint failed: ")) +
                        u" constrains the table from having duplicate values for the index key.");
  }
  if (message.starts_with(u"NOT NULL constraint failed: ")) {
    throw MakeError(-407, "23502", u"Assignment of a NULL value to a NOT NULL column " +
                                       Quoted(After(message, u"NOT NULL constraint failed: ")) + u" is not allowed.");
  }
  if (message.starts_with(u"FOREIGN KEY constraint failed")) {
    if (verb == StatementVerb::Delete) {
      throw MakeError(-532, "23504", u"A parent row cannot be deleted because a relationship restricts the deletion.");
    }
    throw MakeError(-530, "23503", u"The INSERT or UPDATE value of the FOREIGN KEY is not equal to any value of the parent key of the parent table.");
  }
  if ((message.find(u" values for ") != std::u16string::npos && message.ends_with(u" columns")) ||
      message.ends_with(u" values were supplied")) {
    throw MakeError(-117, "42802", u"The number of values assigned is not the same as the number of specified or implied "
                                   u"columns or variables.");
  }
  std::size_t near = message.find(u"near \"");
  if (near != std::u16string::npos && message.ends_with(u": syntax error")) {
    std::u16string token = message.substr(near + 6, message.size() - near - 6 - 15);
    throw MakeError(-104, "42601", u"An unexpected token " + Quoted(token) + u" was found following " + Quoted(preceding) +
                                       u".  Expected tokens may include:  \"\".");
  }
  if (message.find(u"syntax error") != std::u16string::npos || message.starts_with(u"incomplete input")) {
    throw MakeError(-104, "42601", u"An unexpected token \"END-OF-STATEMENT\" was found following " + Quoted(preceding) +
                                       u".  Expected tokens may include:  \"\".");
  }
  if (message.starts_with(u"too many attached databases")) {
    throw MakeError(-101, "54001", u"The statement was not processed because a limit such as a memory limit, an SQL limit, or a database limit was reached.");
  }
  throw MakeError(-901, "58004", u"The SQL statement or command failed because of a database system error. (Reason \"" + message + u"\".)");
}

SqliteStatement PrepareSqlite(sqlite3* db, std::u16string_view sql) {
  sqlite3_stmt* raw = nullptr;
  // Encoded here, so that a text literal keeps a surrogate without its partner as a bound
  // value keeps it (SQLite's own conversion would pair it with the next unit).
  std::string utf8;
  const std::ptrdiff_t bytes = nr::standin::EncodeUtf8(sql, utf8);
  int rc = sqlite3_prepare_v2(db, utf8.data(), static_cast<int>(bytes), &raw, nullptr);
  SqliteStatement stmt(raw);
  if (rc != SQLITE_OK) {
    // Where SQLite stopped, for the text DB2 names before it; the whole text for an incomplete one.
    const int offset = sqlite3_error_offset(db);
    const std::size_t end = offset >= 0 && offset <= bytes ? static_cast<std::size_t>(offset) : static_cast<std::size_t>(bytes);
    std::u16string preceding;
    try {
      const std::vector<Token> before = SignificantTokens(nr::FromUtf8(std::string_view(utf8).substr(0, end)));
      preceding = PrecedingText(before, before.size() - 1);
    } catch (const Db2Error&) {
      // A place inside a quote: nothing to name.
    }
    ThrowSqliteError(db, rc, StatementVerb::Other, preceding);
  }
  return stmt;
}

int StepSqlite(sqlite3_stmt* stmt) {
  // The busy handler waits inside SQLite; a statement that could not even start its
  // transaction is retried here once the other writer is done.
  std::optional<std::chrono::steady_clock::time_point> deadline;  // read from the clock only when busy
  while (true) {
    int rc = sqlite3_step(stmt);
    if ((rc & 0xff) != SQLITE_BUSY) return rc;
    if (!deadline) deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    if (sqlite3_get_autocommit(sqlite3_db_handle(stmt)) && std::chrono::steady_clock::now() < *deadline) {
      sqlite3_reset(stmt);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      continue;
    }
    return rc;
  }
}

void ExecSqlite(sqlite3* db, std::u16string_view sql) {
  SqliteStatement stmt = PrepareSqlite(db, sql);
  int rc;
  while ((rc = StepSqlite(stmt.get())) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) ThrowSqliteError(db, rc);
}

namespace {

// A text bound in the databases' encoding, UTF-8, so that SQLite need not convert it;
// SQLite copies it unless it may read `kept` in place.
int BindText(sqlite3_stmt* stmt, int index1, std::u16string_view text, std::string* kept) {
  if (kept) return nr::standin::BindTextUtf8(stmt, index1, text, *kept);
  thread_local std::string scratch;
  const std::ptrdiff_t bytes = nr::standin::EncodeUtf8(text, scratch);
  return sqlite3_bind_text64(stmt, index1, scratch.data(), static_cast<sqlite3_uint64>(bytes), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Bind(sqlite3* db, sqlite3_stmt* stmt, int index1, const Value& value, std::string* kept) {
  int rc = SQLITE_OK;
  switch (value.kind()) {
    case Value::Kind::Null: rc = sqlite3_bind_null(stmt, index1); break;
    case Value::Kind::Integer: rc = sqlite3_bind_int64(stmt, index1, value.AsInteger()); break;
    case Value::Kind::Double: rc = sqlite3_bind_double(stmt, index1, value.AsDouble()); break;
    case Value::Kind::Text: rc = BindText(stmt, index1, value.AsText(), kept); break;
    case Value::Kind::Decimal: rc = BindText(stmt, index1, value.AsDecimal(), kept); break;
    case Value::Kind::Blob:
      // A null data pointer would bind NULL; an empty value stays an empty BLOB.
      rc = value.AsBlob().empty() ? sqlite3_bind_zeroblob(stmt, index1, 0)
                                  : sqlite3_bind_blob64(stmt, index1, value.AsBlob().data(), value.AsBlob().size(), SQLITE_TRANSIENT);
      break;
  }
  if (rc != SQLITE_OK) ThrowSqliteError(db, rc);
}

}  // namespace

void BindSqlite(sqlite3* db, sqlite3_stmt* stmt, int index1, const Value& value) { Bind(db, stmt, index1, value, nullptr); }

void BindSqlite(sqlite3* db, sqlite3_stmt* stmt, int index1, const Value& value, std::string& kept) {
  Bind(db, stmt, index1, value, &kept);
}


void ReadSqlite(sqlite3_stmt* stmt, int column, Value& out) {
  // The cell is read through its own value object: one look-up of the column instead of one
  // per call. (SQLite calls such a value unprotected; a connection here is used by one
  // thread only, so there is nothing for the protection to guard against.)
  sqlite3_value* cell = sqlite3_column_value(stmt, column);
  switch (sqlite3_value_type(cell)) {
    case SQLITE_INTEGER: out.SetInteger(sqlite3_value_int64(cell)); return;
    case SQLITE_FLOAT: out.SetDouble(sqlite3_value_double(cell)); return;
    case SQLITE_TEXT: {
      // Stored as UTF-8: decoded once, into the value's own text.
      nr::standin::ReadText(cell, out.RefillText());
      return;
    }
    case SQLITE_BLOB: {
      auto data = static_cast<const std::uint8_t*>(sqlite3_value_blob(cell));
      int bytes = sqlite3_value_bytes(cell);
      out = Value::Blob(Bytes(data, data + bytes));
      return;
    }
    default: out.SetNull(); return;
  }
}

void ReadSqliteDecimal(sqlite3_stmt* stmt, int column, Value& out) {
  sqlite3_value* cell = sqlite3_column_value(stmt, column);
  if (sqlite3_value_type(cell) == SQLITE_TEXT) nr::standin::ReadText(cell, out.RefillDecimal());
  else ReadSqlite(stmt, column, out);
}

Value ReadSqlite(sqlite3_stmt* stmt, int column) {
  Value value;
  ReadSqlite(stmt, column, value);
  return value;
}

}  // namespace db2
