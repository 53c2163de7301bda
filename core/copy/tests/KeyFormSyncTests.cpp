// Tables keyed by uniqueidentifier values written in lower case and with braces, and by texts
// that differ only in trailing blanks, synchronize as they would between the servers: one run
// makes the destination equal the source value for value, and the next run writes nothing.

#include <sqlite3.h>

#include <gtest/gtest.h>

#include "core/copy/tests/HistorySyncSupport.h"

using rowtest::Rows;
using rowtest::Side;

namespace {

// The test runs this on the source only, so the first run has to bring both tables to the
// destination before their rows can be compared there. Each table has a primary key whose values
// can be written in more than one way, and Ref, Fixed and Wide put the same question to columns
// outside the key.
const char16_t* const kCreate =
    u"CREATE TABLE [Guids] ([Id] uniqueidentifier NOT NULL PRIMARY KEY, [Ref] uniqueidentifier NULL,"
    u" [Name] nvarchar(20) NULL);"
    u"CREATE TABLE [Padded] ([Code] varchar(10) NOT NULL PRIMARY KEY, [Fixed] char(5) NULL, [Wide] nchar(4) NULL,"
    u" [Name] nvarchar(20) NULL);";

// The first two rows hold one value in Id and Ref, written in opposite forms: braced lower case
// against plain upper case. If either form were kept as text, the two columns would read back
// differently. The Ref ending in fffe differs from its key only in the last digit. In Padded the
// keys carry two blanks after b, one on either side of c and four after d.
const char16_t* const kFill =
    u"INSERT INTO [Guids] VALUES ('{6f9619ff-8b86-d011-b42d-00c04fc964ff}', '6F9619FF-8B86-D011-B42D-00C04FC964FF',"
    u" N'braced lower');"
    u"INSERT INTO [Guids] VALUES ('a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11', '{A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11}',"
    u" N'lower');"
    u"INSERT INTO [Guids] VALUES ('{00000000-0000-0000-0000-000000000000}', NULL, N'zero');"
    u"INSERT INTO [Guids] VALUES ('FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF', '{ffffffff-ffff-ffff-ffff-fffffffffffe}',"
    u" N'upper');"
    u"INSERT INTO [Padded] VALUES ('a', 'x', N'y', N'plain');"
    u"INSERT INTO [Padded] VALUES ('b  ', 'xy   ', N'z ', N'blanks after');"
    u"INSERT INTO [Padded] VALUES (' c ', '', N'', N'blank before');"
    u"INSERT INTO [Padded] VALUES ('d    ', '  x', N' w', N'more blanks');";

// The rows as the server gives them back: one form of every uniqueidentifier, char(n) and
// nchar(n) padded to n, the blanks after a varchar kept.
const Rows kGuidRows = {
    {"00000000-0000-0000-0000-000000000000", "NULL", "zero"},
    {"6F9619FF-8B86-D011-B42D-00C04FC964FF", "6F9619FF-8B86-D011-B42D-00C04FC964FF", "braced lower"},
    {"A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11", "lower"},
    {"FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFE", "upper"},
};
// Rows are compared in this order, so the key that starts with a blank stands before a. An empty
// text in char(5) reads as five blanks and in nchar(4) as four, while two blanks and an x in Fixed
// become two blanks, x and two blanks.
const Rows kPaddedRows = {
    {" c ", "     ", "    ", "blank before"},
    {"a", "x    ", "y   ", "plain"},
    {"b  ", "xy   ", "z   ", "blanks after"},
    {"d    ", "  x  ", " w  ", "more blanks"},
};

// Counts the writes into the tables of a stand-in's file, through triggers of the file itself.
class WriteCounter {
 public:
  // The tables must already exist in the file, because SQLite refuses a trigger on a table it does
  // not know; Converge therefore makes its counter only after the first run.
  WriteCounter(const std::filesystem::path& file, const std::vector<std::u16string>& tables) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK) << file;
    Exec("CREATE TABLE IF NOT EXISTS nr_test_writes (what TEXT)");
    // Log table and triggers stay in the file when a counter is gone. On the second Converge into
    // the same destination they also log the run that carries the changes, and those entries must
    // go before the quiet run is counted.
    Exec("DELETE FROM nr_test_writes");
    for (const auto& table : tables) {
      const std::string name = nr::ToUtf8(table);
      // SQLite triggers fire once for each row, so an update that stores the values a row already
      // has is counted too. A new row in Guids logs the text INSERT Guids.
      for (const char* what : {"INSERT", "UPDATE", "DELETE"})
        Exec(std::string("CREATE TRIGGER IF NOT EXISTS \"nr_test_") + what + name + "\" AFTER " + what + " ON \"" + name +
             "\" BEGIN INSERT INTO nr_test_writes VALUES ('" + what + " " + name + "'); END");
    }
  }
  ~WriteCounter() { sqlite3_close(db_); }
  // Returns one entry per written row, so an empty list means that no insert, update or delete
  // reached the watched tables since the constructor cleared the log.
  std::vector<std::string> Writes() {
    std::vector<std::string> out;
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(db_, "SELECT what FROM nr_test_writes", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
      out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
    // The statement must be finalized before the destructor runs, as sqlite3_close refuses to
    // close a connection that still has one open.
    sqlite3_finalize(statement);
    return out;
  }

 private:
  // A failing statement marks the test as failed and shows its SQL, but the statements after it
  // still run. SQLite allocates the error text, so it is released with sqlite3_free, which accepts
  // null.
  void Exec(const std::string& sql) {
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << (error ? error : "");
    sqlite3_free(error);
  }
  sqlite3* db_ = nullptr;
};

// The file of a side that holds its tables, and their names there.
std::filesystem::path TableFile(const Side& side) {
  // DB2 keeps the tables in a file of the schema APP inside the database's folder. Both other
  // kinds used here, dbMSSQL and dbMSSQLAzure, take the second path, one file per database in the
  // folder of the host.
  if (side.kind == dbDB2) return db2::DatabaseFolder(side.root, side.database) / "APP.schema.sqlite";
  return nr::mssql::MsSession::ServerFolder(side.host) / (nr::ToUtf8(side.database) + ".sqlite");
}

const std::vector<std::u16string> kTables = {u"Guids", u"Padded"};

// An empty back ends the case after the second Converge.
struct Case {
  const char* name;
  DBTypes source, destination;
  std::optional<DBTypes> back;  // a third side copied from the destination
  bool history;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class KeyFormSync : public historytest::HistoryFixture, public ::testing::WithParamInterface<Case> {
 protected:
  // All runs of a case go through here, so the converging run and the quiet run after it use the
  // same way of synchronizing.
  OperationResult RunOnce(const Side& from, const Side& to) {
    return GetParam().history ? RunHistory(from, to) : Run(from, to);
  }

  // A run makes `to` equal `from`; the run after it writes nothing into `to`.
  void Converge(const Side& from, const Side& to) {
    // This ASSERT leaves only Converge, not the test that called it, and it needs the function to
    // return void.
    ASSERT_EQ(RunOnce(from, to), orSuccess) << rowtest::Record::Dump();
    EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
    for (const auto* table : {u"Guids", u"Padded"})
      ASSERT_EQ(rowtest::ReadRows(to.params.get(), table), rowtest::ReadRows(from.params.get(), table))
          << nr::ToUtf8(std::u16string(table));
    // From here on every row written into the destination is logged, so nothing but the second run
    // may touch it before Writes is read.
    WriteCounter counter(TableFile(to), kTables);
    ASSERT_EQ(RunOnce(from, to), orSuccess) << rowtest::Record::Dump();
    EXPECT_EQ(counter.Writes(), std::vector<std::string>()) << rowtest::Record::Dump();
  }

  // Converge only compares two sides with each other and would accept the same wrong form on both.
  // This check holds a side against fixed rows, and it fits only the state before the changes.
  void ExpectRows(const Side& side) {
    EXPECT_EQ(rowtest::ReadRows(side.params.get(), u"Guids"), kGuidRows);
    EXPECT_EQ(rowtest::ReadRows(side.params.get(), u"Padded"), kPaddedRows);
  }
};

TEST_P(KeyFormSync, OneRunConvergesAndTheNextWritesNothing) {
  const Case c = GetParam();
  Side source = MakeSide(c.source, u"Src");
  Side destination = MakeSide(c.destination, u"Dst");
  Sql(source, kCreate);
  Sql(source, kFill);
  // Checking the source first keeps a wrong fill apart from a wrong copy.
  ExpectRows(source);

  Converge(source, destination);
  ExpectRows(destination);

  // Changes written in the other forms find their rows.
  Sql(source,
      u"UPDATE [Guids] SET [Name] = N'changed' WHERE [Id] = '{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}';"
      u"DELETE FROM [Guids] WHERE [Id] = '{00000000-0000-0000-0000-000000000000}';"
      u"INSERT INTO [Guids] VALUES ('{12345678-9abc-def0-1234-56789abcdef0}', NULL, N'new');"
      u"UPDATE [Padded] SET [Name] = N'changed' WHERE [Code] = 'b';"
      u"DELETE FROM [Padded] WHERE [Code] = 'd';"
      u"INSERT INTO [Padded] VALUES ('e ', 'e', N'e', N'new');");
  // The run has to carry one update, one delete and one insert per table, each matched to its row
  // by key value and not by spelling.
  Converge(source, destination);

  // Converge compares the third side with the destination; the loop after it compares that side
  // with the source itself, so a value changed on the way through DB2 and back shows up.
  if (c.back) {
    Side back = MakeSide(*c.back, u"Back");
    Converge(destination, back);
    for (const auto* table : {u"Guids", u"Padded"})
      EXPECT_EQ(rowtest::ReadRows(back.params.get(), table),
                rowtest::ReadRows(source.params.get(), table));
  }
}

// A third side is used where DB2 stands in the middle, and it has the kind of the source. The
// history cases start from dbMSSQL. The names become test names, so they must be unique and free
// of blanks.
INSTANTIATE_TEST_SUITE_P(
    Cases, KeyFormSync,
    ::testing::Values(Case{"KeysMSSQLToMSSQL", dbMSSQL, dbMSSQL, std::nullopt, false},
                      Case{"KeysMSSQLToDB2AndBack", dbMSSQL, dbDB2, dbMSSQL, false},
                      Case{"KeysAzureToAzure", dbMSSQLAzure, dbMSSQLAzure, std::nullopt, false},
                      Case{"KeysAzureToDB2AndBack", dbMSSQLAzure, dbDB2, dbMSSQLAzure, false},
                      Case{"TriggersMSSQLToMSSQL", dbMSSQL, dbMSSQL, std::nullopt, true},
                      Case{"TriggersMSSQLToAzure", dbMSSQL, dbMSSQLAzure, std::nullopt, true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
