// REAL values converge: a REAL column holding values the server computed (3 * 0.05, 1.0 / 3,
// 16777217) and the extremes of REAL and DOUBLE arrive as their servers hold them, and a second
// synchronization of the unchanged table writes nothing, on one thread and on four, keyed and
// keyless, between MS SQL Server, Azure SQL and DB2 in each direction. A source number more
// exact than its REAL destination is no change either.

#include <cfloat>
#include <limits>

#include "core/copy/tests/RowTestSupport.h"
#include "core/copy/tests/WriteWatch.h"

using namespace rowtest;

namespace {

// The source rows: REAL and FLOAT (DOUBLE) values, each pair written as the source's server
// computes or takes them.
struct Values {
  const char16_t* real;  // T-SQL expression for the REAL column
  const char16_t* wide;  // T-SQL expression for the FLOAT column
  double db2Real, db2Wide;  // the same as DB2 parameters
};
const Values kRows[] = {
    {u"3 * 0.05", u"3 * 0.05", 3 * 0.05, 3 * 0.05},
    {u"1.0 / 3", u"1.0 / 3", 1.0 / 3, 1.0 / 3},
    {u"16777217", u"16777217", 16777217.0, 16777217.0},
    {u"3.4028235e38", u"1.7976931348623157e308", static_cast<double>(FLT_MAX), DBL_MAX},
    {u"-3.4028235e38", u"-1.7976931348623157e308", -static_cast<double>(FLT_MAX), -DBL_MAX},
    {u"1.1754943508222875e-38", u"2.2250738585072014e-308", static_cast<double>(FLT_MIN), DBL_MIN},
    {u"1.4e-45", u"4.9406564584124654e-324", static_cast<double>(std::numeric_limits<float>::denorm_min()),
     std::numeric_limits<double>::denorm_min()},
    {u"-0.0", u"-0.0", -0.0, -0.0},
    {u"0.1", u"0.1", 0.1, 0.1},
    {u"NULL", u"NULL", std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()},
};

struct Case {
  const char* name;
  DBTypes source, destination;
  int threads;
  bool keyed;
};
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class RealSync : public RowFixture, public testing::WithParamInterface<Case> {
 protected:
  void SetUp() override {
    RowFixture::SetUp();
    source = MakeSide(GetParam().source, u"SRCDB");
    destination = MakeSide(GetParam().destination, u"DSTDB");
    table = GetParam().source == dbDB2 ? u"REALS" : u"Reals";
    Fill(source, GetParam().keyed);
  }
  void TearDown() override {
    source = Side();
    destination = Side();
    RowFixture::TearDown();
  }

  static void Fill(const Side& side, bool keyed) {
    if (side.kind == dbDB2) {
      side.Sql(std::u16string(u"CREATE TABLE REALS (ID INTEGER NOT NULL") + (keyed ? u" PRIMARY KEY" : u"") +
               u", R REAL, F DOUBLE)");
      auto session = db2::Connect(side.root, side.database, u"APP");
      auto insert = session->Prepare(u"INSERT INTO REALS VALUES (?, ?, ?)");
      int id = 0;
      for (const Values& row : kRows) {
        insert->ClearBindings();
        insert->Bind(0, db2::Value::Integer(++id));
        insert->Bind(1, row.db2Real == row.db2Real ? db2::Value::Double(row.db2Real) : db2::Value::Null());
        insert->Bind(2, row.db2Wide == row.db2Wide ? db2::Value::Double(row.db2Wide) : db2::Value::Null());
        insert->Execute();
      }
      return;
    }
    std::u16string script = std::u16string(u"CREATE TABLE [Reals] ([Id] INT NOT NULL") + (keyed ? u" PRIMARY KEY" : u"") +
                            u", [R] REAL NULL, [F] FLOAT NULL)";
    int id = 0;
    for (const Values& row : kRows)
      script += u"\nINSERT INTO [Reals] VALUES (" + nr::ToText(std::int64_t{++id}) + u", " + row.real + u", " + row.wide + u")";
    side.Sql(script);
  }

  Options RunOptions() const {
    Options options;
    options.threads = GetParam().threads;
    options.chunk = GetParam().threads > 1;
    options.chunkSize = 3;  // several chunks of the ten rows
    return options;
  }

  // REAL values an MS SQL Server or Azure SQL destination keeps in more than single precision
  // (none on DB2, whose REAL is checked by its own tests).
  std::int64_t DoublesInRealColumns(const std::u16string& columns) const {
    if (destination.kind == dbDB2) return 0;
    nr::mssql::MsSession session(destination.host, destination.database);
    std::int64_t count = 0;
    for (const std::u16string& column : nr::Split(columns, u','))
      count += session.Run(u"SELECT COUNT(*) FROM [" + table + u"] WHERE CAST([" + column + u"] AS float) <> CAST([" +
                           column + u"] AS real)")
                   .rows.at(0)
                   .at(0)
                   .integer;
    return count;
  }

  // Whether the run's statistics count an updated row (a keyless table reports none).
  static bool ReportedUpdates() {
    for (const auto& text : Record::operations)
      if (text.find(u"Updated:") != std::u16string::npos && text.find(u"Updated: 0") == std::u16string::npos) return true;
    return false;
  }

  // Column `column` of the row whose key reads `id`.
  static std::string Value(const Rows& rows, const std::string& id, std::size_t column) {
    for (const auto& row : rows)
      if (row.at(0) == id) return row.at(column);
    return "<no row " + id + ">";
  }

  Side source, destination;
  std::u16string table;
};

TEST_P(RealSync, ValuesArriveAsHeldAndASecondRunWritesNothing) {
  ASSERT_EQ(Run(source, destination, RunOptions()), orSuccess) << Record::Dump();
  // The rows read back give a REAL as the shortest text of its single, a DOUBLE as that of its double.
  const Rows expected = ReadRows(source.params.get(), table);
  ASSERT_EQ(expected.size(), std::size(kRows));
  EXPECT_EQ(Value(expected, "1", 1), "0.15") << Show(expected);
  EXPECT_EQ(std::stod(Value(expected, "3", 1)), 16777216.0) << Show(expected);
  EXPECT_EQ(ReadRows(destination.params.get(), table), expected) << "source:\n" << Show(expected);
  EXPECT_EQ(DoublesInRealColumns(u"R"), 0);

  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("unchanged run " + std::to_string(run + 1));
    Record::Reset();
    WriteWatch watch(root_, "DSTDB");
    ASSERT_GT(watch.Files(), 0u);
    ASSERT_EQ(Run(source, destination, RunOptions()), orSuccess) << Record::Dump();
    EXPECT_FALSE(watch.Written()) << Record::Dump();
    EXPECT_FALSE(ReportedUpdates()) << Record::Dump();
    EXPECT_EQ(ReadRows(destination.params.get(), table), expected);
  }
}

// The FLOAT column goes into a REAL column of the destination: the destination holds each
// value in single precision, and what it cannot hold more exactly is no change.
TEST_P(RealSync, ANumberMoreExactThanItsRealDestinationIsNoChange) {
  if (GetParam().source != dbDB2) source.Sql(u"DELETE FROM [Reals] WHERE [Id] BETWEEN 4 AND 7");
  else source.Sql(u"DELETE FROM REALS WHERE ID BETWEEN 4 AND 7");  // beyond a REAL: refused, as the server does
  const auto narrowed = [](CNRDatabaseInfo& target) {
    for (CNRTableInfo* t : target.m_Tables) {
      auto* real = dynamic_cast<CNRFieldInfo*>(t->GetFieldByName(u"R"));
      auto* wide = dynamic_cast<CNRFieldInfo*>(t->GetFieldByName(u"F"));
      ASSERT_TRUE(real && wide);
      wide->SetSQLType(real->GetSQLType());
      wide->SetSQLLength(real->GetSQLLength());
      wide->SetSQLScale(real->GetSQLScale());
    }
  };
  ASSERT_EQ(Run(source, destination, RunOptions(), nullptr, narrowed), orSuccess) << Record::Dump();
  const Rows sourceRows = ReadRows(source.params.get(), table);
  const Rows got = ReadRows(destination.params.get(), table);
  ASSERT_EQ(got.size(), sourceRows.size());
  // The destination's F is the single of the source's double.
  for (std::size_t r = 0; r < got.size(); ++r) {
    ASSERT_EQ(got[r][0], sourceRows[r][0]);
    if (sourceRows[r][2] == "NULL") {
      EXPECT_EQ(got[r][2], "NULL");
      continue;
    }
    const float single = static_cast<float>(std::stod(sourceRows[r][2]));
    EXPECT_EQ(std::stof(got[r][2]), single) << Show({sourceRows[r]}) << Show({got[r]});
  }
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("unchanged run " + std::to_string(run + 1));
    Record::Reset();
    WriteWatch watch(root_, "DSTDB");
    ASSERT_EQ(Run(source, destination, RunOptions(), nullptr, narrowed), orSuccess) << Record::Dump();
    EXPECT_FALSE(watch.Written()) << Record::Dump();
    EXPECT_FALSE(ReportedUpdates()) << Record::Dump();
  }
  // A change the REAL can hold is still written.
  if (GetParam().source != dbDB2) source.Sql(u"UPDATE [Reals] SET [F] = 0.25 WHERE [Id] = 1");
  else source.Sql(u"UPDATE REALS SET F = 0.25 WHERE ID = 1");
  Record::Reset();
  ASSERT_EQ(Run(source, destination, RunOptions(), nullptr, narrowed), orSuccess) << Record::Dump();
  const Rows after = ReadRows(destination.params.get(), table);
  EXPECT_EQ(Value(after, "1", 2), "0.25") << Show(after);
  EXPECT_EQ(DoublesInRealColumns(u"R,F"), 0);
}

// A re-created table that keeps the insert flag takes its rows in bulk batches: each REAL as
// its column holds it, each DOUBLE exactly.
TEST_P(RealSync, ReCreatedTableTakesItsRealsInBulk) {
  Options options = RunOptions();
  options.overwrite = 1;
  options.bulk = 1;
  const auto insertFlag = [](CNRDatabaseInfo& target) {
    for (CNRTableInfo* t : target.m_Tables) t->SetSyncInsert(1);
  };
  const Rows expected = ReadRows(source.params.get(), table);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    ASSERT_EQ(Run(source, destination, options, nullptr, insertFlag), orSuccess) << Record::Dump();
    EXPECT_EQ(ReadRows(destination.params.get(), table), expected) << "source:\n" << Show(expected);
    EXPECT_EQ(DoublesInRealColumns(u"R"), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Directions, RealSync,
    testing::Values(Case{"MSSQLToDB2", dbMSSQL, dbDB2, 1, true}, Case{"MSSQLToDB2FourThreads", dbMSSQL, dbDB2, 4, true},
                    Case{"DB2ToMSSQL", dbDB2, dbMSSQL, 1, true}, Case{"DB2ToMSSQLFourThreads", dbDB2, dbMSSQL, 4, true},
                    Case{"MSSQLToAzure", dbMSSQL, dbMSSQLAzure, 1, true},
                    Case{"AzureToMSSQLFourThreads", dbMSSQLAzure, dbMSSQL, 4, true},
                    Case{"AzureToDB2", dbMSSQLAzure, dbDB2, 1, true},
                    Case{"MSSQLToDB2Keyless", dbMSSQL, dbDB2, 1, false}, Case{"DB2ToMSSQLKeyless", dbDB2, dbMSSQL, 1, false},
                    Case{"MSSQLToAzureKeyless", dbMSSQL, dbMSSQLAzure, 1, false}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
