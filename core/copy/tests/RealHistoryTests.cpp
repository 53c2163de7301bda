// REAL values through the change logs: rows keyed by a REAL, with REAL values the server
// computed, are replayed from the history store as the source holds them, and a run without
// changes replays nothing.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/copy/tests/HistorySyncSupport.h"

using namespace historytest;

namespace {

const std::u16string kReals = u"Reals";

class RealHistory : public HistoryFixture, public ::testing::WithParamInterface<DBTypes> {
 protected:
  Rows RowsOf(const Side& side) { return rowtest::ReadRows(side.params.get(), kReals); }
};

TEST_P(RealHistory, ChangesOfRealsReplayAsTheSourceHoldsThem) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(GetParam(), u"Dst");
  Sql(source,
      u"CREATE TABLE [Reals] ([K] REAL NOT NULL PRIMARY KEY, [R] REAL NULL, [F] FLOAT NULL)\n"
      u"INSERT INTO [Reals] VALUES (3 * 0.05, 1.0 / 3, 3 * 0.05), (16777217, 16777217, 16777217),"
      u" (-3.4028235e38, 1.4e-45, 4.9406564584124654e-324), (0.1, NULL, 1.7976931348623157e308)");
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  ASSERT_EQ(RowsOf(destination), RowsOf(source));

  // Keys and values of every kind of change, written by SQL the server computes.
  Sql(source, u"UPDATE [Reals] SET [R] = 3 * 0.05, [F] = 1.0 / 3 WHERE [K] = CAST(0.15 AS real)\n"
              u"UPDATE [Reals] SET [K] = 0.7 * 3 WHERE [K] = 16777216\n"
              u"DELETE FROM [Reals] WHERE [K] = CAST(0.1 AS real)\n"
              u"INSERT INTO [Reals] ([K], [R]) VALUES (1.0 / 7, 3.4028235e38)");
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
  const Rows expected = RowsOf(source);
  ASSERT_EQ(expected.size(), 4u) << rowtest::Show(expected);
  EXPECT_EQ(RowsOf(destination), expected) << "source:\n" << rowtest::Show(expected);
  EXPECT_EQ(HistoryRecords(source), std::vector<std::string>());

  // A run without changes replays nothing.
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  const auto& texts = rowtest::Record::operations;
  EXPECT_NE(std::find(texts.begin(), texts.end(), u" Inserted: 0 Updated: 0"), texts.end()) << rowtest::Record::Dump();
  EXPECT_EQ(RowsOf(destination), expected);
}

INSTANTIATE_TEST_SUITE_P(Destinations, RealHistory, ::testing::Values(dbMSSQL, dbMSSQLAzure),
                         [](const auto& info) { return std::string(info.param == dbMSSQL ? "ToMSSQL" : "ToAzure"); });

}  // namespace
