// Identity columns copied as the servers take them: MS SQL Server only with IDENTITY_INSERT on
// for the table written, DB2 with its identity restarted after the largest value copied, so
// that MS SQL Server -> DB2 -> MS SQL Server keeps the identity property and every value, and a
// row inserted later without a key gets a number of its own on every copy. Extreme values
// (the ends of bigint, a negative seed and step) on every copy path, and on a later run that
// synchronizes inserts and updates.

#include <fstream>
#include <ostream>
#include <sstream>

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

// UP counts up from 1 and holds the lowest bigint and one near the top, with room left above
// it for the rows numbered later; DOWN counts down from -1; TOP holds both ends of bigint, so
// that its identity has no number left above (on DB2 it goes on from its own start).
const char16_t* const kSource =
    u"CREATE TABLE [UP] ([ID] BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY, [NAME] NVARCHAR(20) NULL);"
    u"CREATE TABLE [DOWN] ([ID] INT IDENTITY(-1,-1) NOT NULL PRIMARY KEY, [NAME] NVARCHAR(20) NULL);"
    u"CREATE TABLE [TOP] ([ID] BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY, [NAME] NVARCHAR(20) NULL);"
    u"INSERT INTO [UP] ([NAME]) VALUES (N'one'), (N'two'), (N'three'), (N'four');"
    u"SET IDENTITY_INSERT [UP] ON;"
    u"INSERT INTO [UP] ([ID], [NAME]) VALUES (-9223372036854775808, N'min'), (9223372036854775797, N'high');"
    u"SET IDENTITY_INSERT [UP] OFF;"
    u"INSERT INTO [DOWN] ([NAME]) VALUES (N'a'), (N'b'), (N'c'), (N'd'), (N'e');"
    u"SET IDENTITY_INSERT [TOP] ON;"
    u"INSERT INTO [TOP] ([ID], [NAME]) VALUES (-9223372036854775808, N'min'), (9223372036854775807, N'max');"
    u"SET IDENTITY_INSERT [TOP] OFF";

struct Case {
  const char* name;
  Options options;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

Options Path(int threads, int chunk, int overwrite, int bulk) {
  Options options;
  options.threads = threads;
  options.chunk = chunk;
  options.chunkSize = 2;  // several chunks per table
  options.overwrite = overwrite;
  options.bulk = bulk;
  return options;
}

class IdentityCopy : public RowFixture, public ::testing::WithParamInterface<Case> {
 protected:
  static bool IsIdentity(const Side& side, const char16_t* table) {
    auto structure = ReadStructure(side.params.get());
    CNRTableInfo* info = structure->GetTableByName(table);
    auto* field = info ? dynamic_cast<CNRFieldInfo*>(info->GetFieldByName(u"ID")) : nullptr;
    return field && field->GetAutoIncrement();
  }
  // A row inserted without a key is numbered by the destination and leaves every other row.
  static void InsertWithoutKey(const Side& side, const char16_t* table) {
    const Rows before = ReadRows(side.params.get(), table);
    EXPECT_NO_THROW(side.Sql(side.kind == dbDB2 ? u"INSERT INTO " + std::u16string(table) + u" (NAME) VALUES ('later')"
                                                : u"INSERT INTO [" + std::u16string(table) + u"] ([NAME]) VALUES (N'later')"))
        << nr::ToUtf8(table);
    EXPECT_EQ(ReadRows(side.params.get(), table).size(), before.size() + 1) << nr::ToUtf8(table);
  }
  static void RemoveLater(const Side& side) {
    for (const char16_t* table : {u"UP", u"DOWN"})
      side.Sql(side.kind == dbDB2 ? u"DELETE FROM " + std::u16string(table) + u" WHERE NAME = 'later'"
                                  : u"DELETE FROM [" + std::u16string(table) + u"] WHERE [NAME] = N'later'");
  }
  void ExpectSameRows(const Side& from, const Side& to) {
    for (const char16_t* table : {u"UP", u"DOWN", u"TOP"}) {
      EXPECT_EQ(ReadRows(to.params.get(), table), ReadRows(from.params.get(), table)) << nr::ToUtf8(table);
      EXPECT_TRUE(IsIdentity(to, table)) << nr::ToUtf8(table);
    }
  }
};

TEST_P(IdentityCopy, RoundTripKeepsIdentityAndValuesAndLaterInsertsWork) {
  const Options& options = GetParam().options;
  Side source = MakeSide(dbMSSQL, u"SRC");
  Side db2 = MakeSide(dbDB2, u"MID");
  Side back = MakeSide(dbMSSQL, u"BACK");
  source.Sql(kSource);

  ASSERT_EQ(Run(source, db2, options), orSuccess) << Record::Dump();
  ExpectSameRows(source, db2);
  for (const char16_t* table : {u"UP", u"DOWN"}) InsertWithoutKey(db2, table);
  RemoveLater(db2);

  // A later run carries new rows, numbered and given, and changed ones.
  source.Sql(u"INSERT INTO [UP] ([NAME]) VALUES (N'five');"
             u"UPDATE [TOP] SET [NAME] = N'MIN' WHERE [ID] = -9223372036854775808;"
             u"SET IDENTITY_INSERT [DOWN] ON; INSERT INTO [DOWN] ([ID], [NAME]) VALUES (2147483646, N'high'),"
             u" (-2147483648, N'low'); SET IDENTITY_INSERT [DOWN] OFF;"
             u"UPDATE [UP] SET [NAME] = N'MAX' WHERE [NAME] = N'max'; UPDATE [DOWN] SET [NAME] = N'A' WHERE [ID] = -1");
  Record::Reset();
  ASSERT_EQ(Run(source, db2, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  ExpectSameRows(source, db2);
  for (const char16_t* table : {u"UP", u"DOWN"}) InsertWithoutKey(db2, table);
  RemoveLater(db2);

  // And back into MS SQL Server: every value, the identity, and a later row of its own.
  Record::Reset();
  ASSERT_EQ(Run(db2, back, options), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  ExpectSameRows(source, back);
  for (const char16_t* table : {u"UP", u"DOWN"}) InsertWithoutKey(back, table);

  // A run over unchanged rows ends well and leaves them.
  const Rows before = ReadRows(back.params.get(), u"UP");
  RemoveLater(back);
  Record::Reset();
  EXPECT_EQ(Run(db2, back, options), orSuccess) << Record::Dump();
  EXPECT_EQ(ReadRows(back.params.get(), u"DOWN"), ReadRows(db2.params.get(), u"DOWN"));
}

INSTANTIATE_TEST_SUITE_P(Paths, IdentityCopy,
                         ::testing::Values(Case{"Sequential", Path(1, 0, 0, 0)}, Case{"TablePool", Path(4, 0, 0, 0)},
                                           Case{"Chunks", Path(4, 1, 0, 0)}, Case{"Bulk", Path(1, 0, 1, 1)},
                                           Case{"BulkChunks", Path(4, 1, 1, 1)}),
                         [](const auto& info) { return std::string(info.param.name); });

// The diff script of a copy into MS SQL Server carries the setting around each row it gives an
// identity value, so that it runs on a connection of its own.
class IdentityDiff : public RowFixture {};

TEST_F(IdentityDiff, ScriptTurnsIdentityInsertOnAroundExplicitValues) {
  Side source = MakeSide(dbMSSQL, u"SRC");
  Side destination = MakeSide(dbMSSQL, u"DST");
  Side replay = MakeSide(dbMSSQL, u"REPLAY");
  source.Sql(kSource);
  const auto folder = root_ / "diff";
  std::filesystem::create_directories(folder);
  Options options;
  options.diff = 1;
  options.diffFolder = nr::FromUtf8(folder.string() + "/");
  ASSERT_EQ(Run(source, destination, options), orSuccess) << Record::Dump();

  std::string script;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    if (entry.path().filename().string().rfind("diff[", 0) == 0) {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream all;
      all << in.rdbuf();
      script = all.str();
    }
  EXPECT_NE(script.find("SET IDENTITY_INSERT [dbo].[UP] ON; INSERT INTO [dbo].[UP]"), std::string::npos) << script;
  replay.Sql(u"CREATE TABLE [UP] ([ID] BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY, [NAME] NVARCHAR(20) NULL);"
             u"CREATE TABLE [DOWN] ([ID] INT IDENTITY(-1,-1) NOT NULL PRIMARY KEY, [NAME] NVARCHAR(20) NULL);"
             u"CREATE TABLE [TOP] ([ID] BIGINT IDENTITY(1,1) NOT NULL PRIMARY KEY, [NAME] NVARCHAR(20) NULL)");
  replay.Sql(nr::FromUtf8(script));
  for (const char16_t* table : {u"UP", u"DOWN", u"TOP"})
    EXPECT_EQ(ReadRows(replay.params.get(), table), ReadRows(source.params.get(), table)) << nr::ToUtf8(table);
}

}  // namespace
