// With history cleaning on and triggers off no history store exists: tables with a key are
// synchronized by key comparison, so the first run copies their rows, a run after changes
// converges and the run after it writes nothing, in both directions, whatever the thread count.

#include "core/copy/tests/RowTestSupport.h"
#include "core/copy/tests/WriteWatch.h"

using namespace rowtest;

namespace {

// One direction of the copy with its thread count. The name ends up in the generated test name, so
// it must be unique among the cases and hold only letters, digits or underscores.
struct Case {
  std::string name;
  DBTypes source, destination;
  int threads;
};
// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the struct's raw bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class HistoryWithoutTriggers : public RowFixture, public testing::WithParamInterface<Case> {
 protected:
  // A failed ASSERT here returns from this helper only, so the test body goes on to compare the
  // rows and reports those as well.
  void RunOnce(const Side& source, const Side& destination, bool quiet) {
    // Set up before the run it has to observe; the name must match the destination database the
    // test makes.
    WriteWatch watch(root_, "DSTDB");
    Options options;
    options.threads = GetParam().threads;
    Record::Reset();
    ASSERT_EQ(Run(source, destination, options, nullptr,
                  [](CNRDatabaseInfo& target) {
                    target.SetCleanHistoryAfterUse(1);
                    target.SetWithTriggers(0);
                  }),
              orSuccess)
        << Record::Dump();
    EXPECT_TRUE(Record::Errors().empty()) << Record::Errors();
    // Equal rows alone would not reveal a run that deletes rows and inserts them again unchanged,
    // so the quiet run looks at the writes themselves.
    if (quiet) {
      EXPECT_FALSE(watch.Written()) << "a run without changes wrote to the destination\n" << Record::Dump();
    }
  }
};

TEST_P(HistoryWithoutTriggers, KeyedTablesAreSynchronizedByKey) {
  const Case c = GetParam();
  Side source = MakeSide(c.source, u"SRCDB");
  Side destination = MakeSide(c.destination, u"DSTDB");
  const bool db2 = c.source == dbDB2;
  const std::u16string table = db2 ? u"KEYED" : u"Keyed";
  // The negative decimal has 21 digits before the point and 10 after it, which fills
  // DECIMAL(31,10), so a detour through a double would change it. Rows 2 and 3 put a NULL in each
  // nullable column.
  source.Sql(db2 ? u"CREATE TABLE KEYED (ID INTEGER NOT NULL PRIMARY KEY, T VARGRAPHIC(20), D DECIMAL(31,10));"
                   u"INSERT INTO KEYED VALUES (1, 'one', 1.5);"
                   u"INSERT INTO KEYED VALUES (2, NULL, -123456789012345678901.0123456789);"
                   u"INSERT INTO KEYED VALUES (3, 'three', NULL)"
                 : u"CREATE TABLE [Keyed] ([ID] INT NOT NULL PRIMARY KEY, [T] NVARCHAR(20) NULL, [D] DECIMAL(31,10) NULL);"
                   u"INSERT INTO [Keyed] VALUES (1, N'one', 1.5);"
                   u"INSERT INTO [Keyed] VALUES (2, NULL, '-123456789012345678901.0123456789');"
                   u"INSERT INTO [Keyed] VALUES (3, N'three', NULL)");

  RunOnce(source, destination, false);
  EXPECT_EQ(ReadRows(destination.params.get(), table), ReadRows(source.params.get(), table));

  // One change of each kind, with row 3 left alone: keys 1, 3 and 4 must remain on both sides.
  source.Sql(db2 ? u"UPDATE KEYED SET T = 'changed' WHERE ID = 1; DELETE FROM KEYED WHERE ID = 2;"
                   u"INSERT INTO KEYED VALUES (4, 'four', 4)"
                 : u"UPDATE [Keyed] SET [T] = N'changed' WHERE [ID] = 1; DELETE FROM [Keyed] WHERE [ID] = 2;"
                   u"INSERT INTO [Keyed] VALUES (4, N'four', 4)");
  RunOnce(source, destination, false);
  EXPECT_EQ(ReadRows(destination.params.get(), table), ReadRows(source.params.get(), table));
  // The source has not changed since the last run, so this one must find nothing to write.
  RunOnce(source, destination, true);
  EXPECT_EQ(ReadRows(destination.params.get(), table), ReadRows(source.params.get(), table));
}

INSTANTIATE_TEST_SUITE_P(Ways, HistoryWithoutTriggers,
                         testing::Values(Case{"MSSQLToDB2", dbMSSQL, dbDB2, 1}, Case{"DB2ToMSSQL", dbDB2, dbMSSQL, 1},
                                         Case{"MSSQLToDB2FourThreads", dbMSSQL, dbDB2, 4},
                                         Case{"DB2ToMSSQLFourThreads", dbDB2, dbMSSQL, 4}),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
