/*
 * Creates, lists, drops and opens databases, each a folder below the data root that counts as a
 * database once it holds SYSCAT.sqlite. Creating, dropping and connecting turn a name into its
 * folder through one name check, so an ill-formed name fails before the disk is touched. Connect
 * hands the folder to a new Session, which tests for the catalog file itself.
 */
#include "standins/db2/Server.h"

#include <algorithm>

#include "platform/files/PrivateFolder.h"
#include "platform/text/Text.h"
#include "standins/common/SqliteSetup.h"
#include "standins/db2/Catalog.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Sqlite.h"

namespace db2 {
namespace {

// Trims and upper-cases the name, then accepts 1 to 8 characters of A-Z, 0-9, @, #, $ and _, the
// first no digit: " sample " becomes SAMPLE, "1DB" throws. No dot or slash passes, so the folder
// lies directly below db2.
std::u16string CheckedName(const std::u16string& name) {
  std::u16string upper = nr::ToUpper(nr::Trim(name));
  bool valid = !upper.empty() && upper.size() <= 8 && !(upper[0] >= u'0' && upper[0] <= u'9');
  for (char16_t c : upper) {
    valid = valid && ((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'@' || c == u'#' || c == u'$' || c == u'_');
  }
  if (!valid) throw MakeError(-1001, "2E000", Quoted(name) + u" is not a valid database name.");
  return upper;
}

}  // namespace

std::filesystem::path DatabaseFolder(const std::filesystem::path& dataRoot, const std::u16string& name) {
  return dataRoot / "db2" / nr::ToUtf8(CheckedName(name));
}

bool DatabaseExists(const std::filesystem::path& dataRoot, const std::u16string& name) {
  // A name that fails the check cannot belong to a database, so the answer is false, not an error.
  try {
    return std::filesystem::exists(DatabaseFolder(dataRoot, name) / "SYSCAT.sqlite");
  } catch (const Db2Error&) {
    return false;
  }
}

void CreateDatabase(const std::filesystem::path& dataRoot, const std::u16string& name) {
  std::filesystem::path folder = DatabaseFolder(dataRoot, name);
  if (std::filesystem::exists(folder / "SYSCAT.sqlite")) {
    throw MakeError(-1005, "", u"The database alias " + Quoted(CheckedName(name)) + u" already exists in either the local database directory or system database directory.");
  }
  if (!nr::MakePrivateFolder(folder)) std::filesystem::create_directories(folder);  // throws why
  nr::standin::ConfigureSqlite();
  sqlite3* raw = nullptr;
  int rc = sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  SqliteDb db(raw);
  if (rc != SQLITE_OK) ThrowSqliteError(raw, rc);
  for (const char* alias : {"SYSIBM", "SYSCAT"}) {
    std::u16string file = nr::FromUtf8((folder / (std::string(alias) + ".sqlite")).string());
    SqliteStatement attach = PrepareSqlite(db.get(), u"ATTACH DATABASE ? AS " + nr::FromAscii(alias));
    BindSqlite(db.get(), attach.get(), 1, Value::Text(file));
    if (int step = StepSqlite(attach.get()); step != SQLITE_DONE) ThrowSqliteError(db.get(), step);
    // SQLite refuses to change the journal mode inside a transaction, so this precedes the BEGIN
    // below. WAL mode is stored in the file, and later connections find it set.
    ExecSqlite(db.get(), u"PRAGMA " + nr::FromAscii(alias) + u".journal_mode = WAL");
  }
  ExecSqlite(db.get(), u"BEGIN");
  catalog::CreateTables(db.get());
  ExecSqlite(db.get(), u"CREATE TABLE SYSIBM.SYSDUMMY1(IBMREQD TEXT)");
  ExecSqlite(db.get(), u"INSERT INTO SYSIBM.SYSDUMMY1 VALUES ('Y')");
  ExecSqlite(db.get(), u"COMMIT");
}

void DropDatabase(const std::filesystem::path& dataRoot, const std::u16string& name) {
  // An ill-formed name throws SQL1001N here. A folder without the catalog file is reported as not
  // found and left on disk.
  std::filesystem::path folder = DatabaseFolder(dataRoot, name);
  if (!std::filesystem::exists(folder / "SYSCAT.sqlite")) {
    throw MakeError(-1013, "42705", u"The database alias name or database name " + Quoted(CheckedName(name)) + u" could not be found.");
  }
  std::filesystem::remove_all(folder);
}

std::vector<std::u16string> ListDatabases(const std::filesystem::path& dataRoot) {
  std::vector<std::u16string> names;
  // With an error code the iterator does not throw: a missing db2 folder gives an empty list.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dataRoot / "db2", ec)) {
    if (entry.is_directory() && std::filesystem::exists(entry.path() / "SYSCAT.sqlite")) names.push_back(nr::FromUtf8(entry.path().filename().string()));
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::unique_ptr<Session> Connect(const std::filesystem::path& dataRoot, const std::u16string& database, const std::u16string& schema) {
  std::filesystem::path folder;
  try {
    folder = DatabaseFolder(dataRoot, database);
  } catch (const Db2Error&) {
    // Replaces the name check's error with the one Session gives for a missing catalog, so callers
    // handle a single case.
    throw MakeError(-1013, "42705", u"The database alias name or database name " + Quoted(database) + u" could not be found.");
  }
  return std::make_unique<Session>(folder, nr::ToUpper(database), schema);
}

}  // namespace db2
