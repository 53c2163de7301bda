// Values arrive exactly: a table with a column of every type and the extreme values of each
// type, copied and then synchronized through the copy engine, in both directions.

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

// Every MS SQL Server type whose DB2 counterpart holds all its values, at its limits. The
// extremes that the engines once lost have their own test at the end.
const char16_t* const kMSSQLTable =
    u"CREATE TABLE [Extremes] ("
    u" [Id] INT NOT NULL PRIMARY KEY, [Big] BIGINT NULL, [Small] SMALLINT NULL, [Tiny] TINYINT NULL, [Flag] BIT NULL,"
    u" [Dec31] DECIMAL(31,10) NULL, [Num] NUMERIC(31,0) NULL, [Money] MONEY NULL, [Dbl] FLOAT NULL, [Rl] REAL NULL,"
    u" [Stamp] DATETIME2(6) NULL, [Old] DATETIME NULL, [Day] DATE NULL, [Clock] TIME(0) NULL,"
    u" [Uni] NVARCHAR(200) NULL, [Ansi] VARCHAR(200) NULL, [Long] NVARCHAR(MAX) NULL, [Bytes] VARBINARY(MAX) NULL,"
    u" [Guid] UNIQUEIDENTIFIER NULL)";

const std::u16string kMSSQLRows =
    u"INSERT INTO [Extremes] VALUES (1, 9223372036854775807, 32767, 255, 1,"
    u" 999999999999999999999.9999999999, 9999999999999999999999999999999, 1234, 1.5E300,"
    u" 3.4E38, '9999-12-31 23:59:59.999999', '9999-12-31 23:59:59.997', '9999-12-31', '23:59:59',"
    u" N'it''s \"quoted\" \U0001F600 \u4e2d\u00e9 \xD83D|\xDE00|\uFFFE\uFFFF', 'it''s \"q\" caf\u00e9', N'" + [] { std::u16string s; for (int i = 0; i < 3000; ++i) s += u"\u00e9x"; return s; }() + u"', 0x00FF0010FF00,"
    u" '6F9619FF-8B86-D011-B42D-00C04FC964FF');"
    u"INSERT INTO [Extremes] VALUES (2, '-9223372036854775808', -32768, 0, 0,"
    u" '-999999999999999999999.9999999999', '-9999999999999999999999999999999', -1234, -2.5E-300,"
    u" -0.5, '0001-01-01 00:00:00.000001', '1753-01-01 00:00:00.003', '1000-01-01', '00:00:00',"
    u" N'', '', N' ', 0x, '00000000-0000-0000-0000-000000000000');"
    u"INSERT INTO [Extremes] VALUES (3, 0, 0, 1, NULL, 0.0000000001, 1, 0, 0.1, 0.5, '2024-02-29 13:45:10.123456',"
    u" '2024-02-29 13:45:10.123', '2024-02-29', '13:45:10', N'  blanks kept  ', 'tab\there', N'line1\nline2',"
    u" 0x00, NULL);"
    u"INSERT INTO [Extremes] ([Id]) VALUES (4)";

// Every DB2 type whose MS SQL Server counterpart holds all its values, at its limits.
const char16_t* const kDB2Table =
    u"CREATE TABLE EXTREMES (ID INTEGER NOT NULL PRIMARY KEY, BIG BIGINT, SMALL SMALLINT, INTEGRAL INTEGER,"
    u" DEC31 DECIMAL(31,10), NUM NUMERIC(31,0), DBL DOUBLE, STAMP TIMESTAMP, DAY DATE, CLOCK TIME,"
    u" TXT VARCHAR(200), GRAPH VARGRAPHIC(200))";

// DB2 rows go in through parameters, as the copy engine writes them.
void InsertDB2Rows(const Side& side) {
  using db2::Value;
  auto session = db2::Connect(side.root, side.database, u"APP");
  auto insert = session->Prepare(u"INSERT INTO EXTREMES VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  const std::vector<std::vector<Value>> rows = {
      {Value::Integer(1), Value::Integer(INT64_MAX), Value::Integer(32767), Value::Integer(2147483647),
       Value::Decimal(u"999999999999999999999.9999999999"), Value::Decimal(u"9999999999999999999999999999999"),
       Value::Double(1.5E300), Value::Text(u"9999-12-31 23:59:59.999999"), Value::Text(u"9999-12-31"),
       Value::Text(u"23:59:59"), Value::Text(u"it's \"q\" \u00e9"), Value::Text(u"it's \U0001F600 \u4e2d \xD83D|\xDE00|\uFFFE\uFFFF")},
      {Value::Integer(2), Value::Integer(INT64_MIN), Value::Integer(-32768), Value::Integer(-2147483647 - 1),
       Value::Decimal(u"-999999999999999999999.9999999999"), Value::Decimal(u"-9999999999999999999999999999999"),
       Value::Double(-2.5E-300), Value::Text(u"0001-01-01 00:00:00.000001"), Value::Text(u"1000-01-01"),
       Value::Text(u"00:00:00"), Value::Text(u" "), Value::Text(u" x ")},
      {Value::Integer(3), Value::Null(), Value::Null(), Value::Null(), Value::Null(), Value::Null(), Value::Null(),
       Value::Null(), Value::Null(), Value::Null(), Value::Null(), Value::Null()}};
  for (const auto& row : rows) {
    insert->ClearBindings();
    for (std::size_t k = 0; k < row.size(); ++k) insert->Bind(static_cast<int>(k), row[k]);
    insert->Execute();
  }
}

struct Direction {
  const char* name;
  DBTypes source, destination;
};
void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class ValueCopy : public RowFixture, public testing::WithParamInterface<Direction> {
 protected:
  // The direction's two sides, the source holding the table of extreme values.
  void SetUp() override {
    RowFixture::SetUp();
    source = MakeSide(GetParam().source, u"SRCDB");
    destination = MakeSide(GetParam().destination, u"DSTDB");
    fromDB2 = GetParam().source == dbDB2;
    source.Sql(fromDB2 ? kDB2Table : kMSSQLTable);
    if (fromDB2) InsertDB2Rows(source);
    else source.Sql(kMSSQLRows);
    table = fromDB2 ? u"EXTREMES" : u"Extremes";
  }
  void TearDown() override {  // the sides' connection data goes before the core does
    source = Side();
    destination = Side();
    RowFixture::TearDown();
  }

  // A run that re-creates the table and keeps the insert flag: every row in bulk batches.
  OperationResult RunIntoNewTable() {
    Options options;
    options.overwrite = 1;
    options.bulk = 1;
    return Run(source, destination, options, nullptr, [](CNRDatabaseInfo& target) {
      for (CNRTableInfo* t : target.m_Tables) t->SetSyncInsert(1);
    });
  }

  Side source, destination;
  bool fromDB2 = false;
  std::u16string table;
};

TEST_P(ValueCopy, EveryValueArrivesAndStaysInSync) {

  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  const Rows expected = ReadRows(source.params.get(), table);
  ASSERT_EQ(expected.size(), fromDB2 ? 3u : 4u);
  // Surrogates without their partner and the two noncharacters are read as they were written
  // (so that the rows compared below could not both have lost them).
  bool odd = false;
  for (const auto& row : expected)
    for (const auto& value : row) odd |= value.find(ComparableText(u"\xD83D|\xDE00|\uFFFE\uFFFF")) != std::string::npos;
  EXPECT_TRUE(odd) << Show(expected);
  EXPECT_EQ(ReadRows(destination.params.get(), table), expected) << "source:\n" << Show(expected);

  // The second run compares every row and finds nothing to change.
  Record::Reset();
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), table), expected);
  bool unchanged = false;
  for (const auto& text : Record::operations) unchanged |= text == u" Inserted: 0 Updated: 0";
  EXPECT_TRUE(unchanged) << Record::Dump();
}

// A re-created table that keeps the insert flag takes its rows in bulk batches, every value as
// the row-by-row path gives it, and every row once.
TEST_P(ValueCopy, ReCreatedTableWithTheInsertFlagTakesEveryValueInBulk) {
  const Rows expected = ReadRows(source.params.get(), table);
  for (int run = 0; run < 2; ++run) {
    ASSERT_EQ(RunIntoNewTable(), orSuccess) << Record::Errors();
    EXPECT_EQ(ReadRows(destination.params.get(), table), expected) << "source:\n" << Show(expected);
  }
}

// Enough rows for the reading to run far ahead of the sending and for every kept row to be
// refilled many times, with values of other lengths, types and nulls (the pattern of the rows
// is broken up so that a kept row never sees the same row twice in a row).
TEST_P(ValueCopy, ManyBatchesOfMixedValuesArriveExactly) {
  const std::u16string columns =
      fromDB2 ? u"BIG, SMALL, INTEGRAL, DEC31, NUM, DBL, STAMP, DAY, CLOCK, TXT, GRAPH"
              : u"[Big], [Small], [Tiny], [Flag], [Dec31], [Num], [Money], [Dbl], [Rl], [Stamp], [Old], [Day], [Clock],"
                u" [Uni], [Ansi], [Long], [Bytes], [Guid]";
  const std::u16string id = fromDB2 ? u"ID" : u"[Id]";
  for (int offset = 10; offset < 10000; offset *= 2)
    source.Sql(u"INSERT INTO " + table + u" SELECT " + id + u" + " + nr::ToText(std::int64_t{offset}) + u", " + columns +
               u" FROM " + table);
  source.Sql(u"DELETE FROM " + table + (fromDB2 ? u" WHERE MOD(ID, 7) = 0" : u" WHERE [Id] % 7 = 0"));
  const Rows expected = ReadRows(source.params.get(), table);
  ASSERT_GT(expected.size(), 2000u);
  ASSERT_EQ(RunIntoNewTable(), orSuccess) << Record::Errors();
  EXPECT_EQ(ReadRows(destination.params.get(), table), expected);
  bool counted = false;
  for (const auto& text : Record::operations) counted |= text == u" Inserted: " + nr::ToText(std::int64_t(expected.size()));
  EXPECT_TRUE(counted) << Record::Dump();
}

INSTANTIATE_TEST_SUITE_P(Directions, ValueCopy,
                         testing::Values(Direction{"MSSQLToDB2", dbMSSQL, dbDB2}, Direction{"DB2ToMSSQL", dbDB2, dbMSSQL},
                                         Direction{"AzureToDB2", dbMSSQLAzure, dbDB2},
                                         Direction{"DB2ToAzure", dbDB2, dbMSSQLAzure}),
                         [](const testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

// Extreme values that an engine or a conversion once changed: the largest double, MONEY's four
// decimals, a DATE of the year 1, and CLOB and BLOB values written into IMAGE columns.
class ValueCopyExtremes : public RowFixture {};

TEST_F(ValueCopyExtremes, ExtremesOnceChangedArriveWhole) {
  Side mssql = MakeSide(dbMSSQL, u"SRCDB");
  Side db2 = MakeSide(dbDB2, u"DSTDB");
  mssql.Sql(u"CREATE TABLE [W] ([Id] INT NOT NULL PRIMARY KEY, [Money] MONEY NULL, [Dbl] FLOAT NULL, [Day] DATE NULL);"
            u"INSERT INTO [W] VALUES (1, 922337203685477.5807, 1.7976931348623157E308, '0001-01-01');"
            u"INSERT INTO [W] VALUES (2, -922337203685477.5808, -2.2250738585072014E-308, '9999-12-31')");
  ASSERT_EQ(Run(mssql, db2), orSuccess) << Record::Errors();
  EXPECT_EQ(ReadRows(db2.params.get(), u"W"), ReadRows(mssql.params.get(), u"W"));
  // A row update keeps a timestamp's every digit, late years included.
  mssql.Sql(u"CREATE TABLE [S] ([Id] INT NOT NULL PRIMARY KEY, [Stamp] DATETIME2(6) NULL);"
            u"INSERT INTO [S] VALUES (1, '2024-01-01 00:00:00.000000');"
            u"INSERT INTO [S] VALUES (2, '2024-01-01 00:00:00.000000')");
  ASSERT_EQ(Run(mssql, db2), orSuccess) << Record::Errors();
  mssql.Sql(u"UPDATE [S] SET [Stamp] = '3793-12-10 11:49:03.025143' WHERE [Id] = 1;"
            u"UPDATE [S] SET [Stamp] = '9999-12-31 23:59:59.999999' WHERE [Id] = 2");
  ASSERT_EQ(Run(mssql, db2), orSuccess) << Record::Errors();
  EXPECT_EQ(ReadRows(db2.params.get(), u"S"), ReadRows(mssql.params.get(), u"S"));

  Side back = MakeSide(dbMSSQL, u"BACK");
  db2.Sql(u"CREATE TABLE LOBS (ID INTEGER NOT NULL PRIMARY KEY, LONGTEXT CLOB(1M), BYTES BLOB(1M))");
  auto session = db2::Connect(db2.root, db2.database, u"APP");
  auto insert = session->Prepare(u"INSERT INTO LOBS VALUES (?, ?, ?)");
  insert->Bind(0, db2::Value::Integer(1));
  insert->Bind(1, db2::Value::Text(u"long"));
  insert->Bind(2, db2::Value::Blob({0x00, 0xFF, 0x00}));
  insert->Execute();
  ASSERT_EQ(Run(db2, back), orSuccess) << Record::Errors();
  // CLOB becomes IMAGE: the text arrives as its UTF-16LE units.
  EXPECT_EQ(ReadRows(back.params.get(), u"LOBS"), (Rows{{"1", "0x6C006F006E006700", "0x00FF00"}}));
}

}  // namespace
