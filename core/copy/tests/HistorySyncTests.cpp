// One-way synchronization through the change logs against the MS SQL Server and Azure SQL
// stand-ins: the first run creates the stores and triggers and copies the rows, and every
// later run replays the source's changes so that the destination equals the source again.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "core/copy/tests/HistorySyncSupport.h"
#include "standins/mssql/store/MsHistory.h"

using namespace historytest;

namespace {

bool HasTriggers(const Side& side) {
  nr::mssql::MsSession session(side.host, side.database);
  for (const char16_t* name : {u"a_i_Parts List", u"a_u_Parts List", u"a_d_Parts List"})
    if (!nr::mssql::TriggerExists(session, u"dbo", name)) return false;
  return true;
}

class OneWayHistory : public HistoryFixture, public ::testing::WithParamInterface<DBTypes> {};

// Rounds of random inserts, value updates, key changes and deletes on the source, each
// followed by a run: the destination equals the source value for value, and neither change
// log keeps a record, so no change the engine wrote can come back as one. Keys are used again
// after their row was deleted or moved away, and keys are swapped, so that a key often moves
// onto a key that a record not yet replayed still links.
TEST_P(OneWayHistory, RandomRoundsKeepTheDestinationEqualToTheSource) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(GetParam(), u"Dst");
  Sql(source, kCreateTable);
  ChangeMaker maker(20261217);
  std::vector<Key> live, freed;  // freed: keys no row has now
  for (int i = 0; i < 15; ++i) {
    live.push_back(maker.FreshKey());
    Sql(source, maker.Insert(live.back()));
  }

  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_TRUE(HasTriggers(source));
  EXPECT_TRUE(HasTriggers(destination));
  ASSERT_EQ(TableRows(destination), TableRows(source));
  EXPECT_EQ(HistoryRecords(source), std::vector<std::string>());
  EXPECT_EQ(HistoryRecords(destination), std::vector<std::string>());

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    for (int change = 0; change < 12; ++change) {
      const int what = live.size() < 2 ? 0 : maker.Pick(5);
      const auto at = live.empty() ? 0 : static_cast<std::size_t>(maker.Pick(static_cast<int>(live.size())));
      if (what == 0) {
        live.push_back(maker.SomeKey(freed));
        Sql(source, maker.Insert(live.back()));
      } else if (what == 1) {
        Sql(source, maker.UpdateValues(live[at]));
      } else if (what == 2) {
        const Key to = maker.SomeKey(freed);
        Sql(source, maker.ChangeKey(live[at], to));
        // Changed once more, as a user may before the next run.
        if (maker.Pick(2)) Sql(source, maker.UpdateValues(to));
        freed.push_back(live[at]);
        live[at] = to;
      } else if (what == 3) {
        Sql(source, maker.Delete(live[at]));
        freed.push_back(live[at]);
        live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
      } else {
        // Two rows swap their keys over a third.
        const std::size_t other = (at + 1 + static_cast<std::size_t>(maker.Pick(static_cast<int>(live.size()) - 1))) %
                                  live.size();
        const Key between = maker.FreshKey();
        Sql(source, maker.ChangeKey(live[at], between));
        Sql(source, maker.ChangeKey(live[other], live[at]));
        Sql(source, maker.ChangeKey(between, live[other]));
        std::swap(live[at], live[other]);
        freed.push_back(between);
      }
    }
    ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
    EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
    const Rows expected = TableRows(source);
    ASSERT_EQ(expected.size(), live.size());
    ASSERT_EQ(TableRows(destination), expected) << "source:\n" << rowtest::Show(expected);
    EXPECT_EQ(HistoryRecords(source), std::vector<std::string>());
    EXPECT_EQ(HistoryRecords(destination), std::vector<std::string>());
  }

  // A run without changes replays nothing.
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  const auto& texts = rowtest::Record::operations;
  EXPECT_NE(std::find(texts.begin(), texts.end(), u" Inserted: 0 Updated: 0"), texts.end()) << rowtest::Record::Dump();
  EXPECT_NE(std::find(texts.begin(), texts.end(), u" Deleted: 0"), texts.end()) << rowtest::Record::Dump();
}

INSTANTIATE_TEST_SUITE_P(Destinations, OneWayHistory, ::testing::Values(dbMSSQL, dbMSSQLAzure),
                         [](const auto& info) { return std::string(info.param == dbMSSQL ? "ToMSSQL" : "ToAzure"); });

// The first run over a destination that already holds the table: rows the source lacks are
// deleted, different ones written again, and the records the destination's fresh triggers
// wrote for those writes are gone afterwards.
TEST_F(HistoryFixture, FirstRunOverExistingRowsLeavesNoRecordOfItsOwnWrites) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(dbMSSQL, u"Dst");
  ChangeMaker maker(7);
  Sql(source, kCreateTable);
  Sql(destination, kCreateTable);
  std::vector<Key> keys;
  for (int i = 0; i < 6; ++i) {
    keys.push_back(maker.FreshKey());
    Sql(source, maker.Insert(keys.back()));
    if (i % 2) Sql(destination, maker.Insert(keys.back()));  // with other values
  }
  for (int i = 0; i < 3; ++i) Sql(destination, maker.Insert(maker.FreshKey()));

  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
  EXPECT_EQ(TableRows(destination), TableRows(source));
  EXPECT_EQ(HistoryRecords(source), std::vector<std::string>());
  EXPECT_EQ(HistoryRecords(destination), std::vector<std::string>()) << ShowRecords(HistoryRecords(destination));
}

// A trigger made again in a run starts the table afresh: the destination's recorded change of a
// row is dropped and the row written again from the source.
TEST_F(HistoryFixture, TriggersMadeAgainStartTheTableAfreshFromTheSource) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(dbMSSQL, u"Dst");
  ChangeMaker maker(11);
  Sql(source, kCreateTable);
  const Key key = maker.FreshKey();
  Sql(source, maker.Insert(key));
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  {
    nr::mssql::MsSession session(source.host, source.database);
    nr::mssql::DropTrigger(session, u"dbo", u"a_i_Parts List");
  }
  Sql(destination, maker.UpdateValues(key));
  ASSERT_EQ(HistoryRecords(destination).size(), 1u);

  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(TableRows(destination), TableRows(source));
  EXPECT_EQ(HistoryRecords(destination), std::vector<std::string>());
}

// Changes made on the destination itself are undone from the source's rows.
TEST_F(HistoryFixture, DestinationsOwnChangesAreUndone) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(dbMSSQL, u"Dst");
  ChangeMaker maker(5);
  Sql(source, kCreateTable);
  std::vector<Key> keys;
  for (int i = 0; i < 4; ++i) {
    keys.push_back(maker.FreshKey());
    Sql(source, maker.Insert(keys.back()));
  }
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  Sql(destination, maker.UpdateValues(keys[0]));
  Sql(destination, maker.Delete(keys[1]));
  Sql(destination, maker.ChangeKey(keys[2], maker.FreshKey()));
  const Key onlyHere = maker.FreshKey();
  Sql(destination, maker.Insert(onlyHere));

  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
  EXPECT_EQ(TableRows(destination), TableRows(source));

  // The row only the destination inserted is deleted again and its record stays there. It
  // changes nothing in later runs, and goes once the source has a row of that key.
  const std::vector<std::string> kept = HistoryRecords(destination);
  ASSERT_EQ(kept.size(), 1u) << ShowRecords(kept);
  EXPECT_NE(kept[0].find("<Part No>" + std::to_string(onlyHere.number) + "</Part No>"), std::string::npos) << kept[0];
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(TableRows(destination), TableRows(source));
  EXPECT_EQ(HistoryRecords(destination), kept);
  Sql(source, maker.Insert(onlyHere));
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(TableRows(destination), TableRows(source));
  EXPECT_EQ(HistoryRecords(destination), std::vector<std::string>());
  EXPECT_EQ(HistoryRecords(source), std::vector<std::string>());
}

// A row filter whose conditions are joined by OR is one condition: a record is carried out when
// its row passes either condition, and the record of a row outside the filter stays.
TEST_F(HistoryFixture, RowFilterWithOrIsOneCondition) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(dbMSSQL, u"Dst");
  Sql(source, kCreateTable);
  Sql(source, u"INSERT INTO [Parts List] ([Part No], [Code], [Name], [Flag], [Big]) VALUES (1, N'a', N'flag', 1, 0), "
              u"(2, N'b', N'big', 0, 42), (3, N'c', N'big too', 0, 42), (4, N'd', N'outside', 0, 0)");
  auto flagOrBig = [](CNRDatabaseInfo& target) {
    const DBTypes kind = target.GetDBType();
    std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
    const CNRVariant one(1, dtNumber), big(42, dtNumber);
    for (auto [column, value, join] : {std::tuple{u"Flag", &one, fjAnd}, std::tuple{u"Big", &big, fjOr}}) {
      std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
      item->Set(column, fcEqual, value, join);
      filter->m_Items.Add(std::move(item));
    }
    target.GetTableBySrcName(kTable)->SetFilter(filter.get());
  };
  ASSERT_EQ(RunHistory(source, destination, false, nullptr, flagOrBig), orSuccess) << rowtest::Record::Dump();
  ASSERT_EQ(Names(destination), (std::vector<std::string>{"1|a|flag", "2|b|big", "3|c|big too"}));

  for (int row = 1; row <= 4; ++row)
    Sql(source, u"UPDATE [Parts List] SET [Name] = N'changed' WHERE [Part No] = " + nr::ToText(std::int64_t{row}));
  ASSERT_EQ(RunHistory(source, destination, false, nullptr, flagOrBig), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(Names(destination), (std::vector<std::string>{"1|a|changed", "2|b|changed", "3|c|changed"}));
  const std::vector<std::string> left = HistoryRecords(source);
  ASSERT_EQ(left.size(), 1u) << ShowRecords(left);
  EXPECT_NE(left[0].find("<Part No>4</Part No>"), std::string::npos) << left[0];
}

// A record whose row the source no longer has is not carried out, says why, and stays; a
// record whose link is no fragment is reported as bad and stays too.
TEST_F(HistoryFixture, RecordsThatCannotBeCarriedOutAreReportedAndKept) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(dbMSSQL, u"Dst");
  Sql(source, kCreateTable);
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  Sql(source,
      u"INSERT INTO history_store VALUES ('2026-01-01 10:00:00.000', 'Parts List', "
      u"'<Part No>5</Part No><Code>gone</Code>', '<Part No>5</Part No><Code>gone</Code>', 2)");
  Sql(source,
      u"INSERT INTO history_store VALUES ('2026-01-01 10:00:00.000', 'Parts List', "
      u"'<Part No>6</Part No><Code>a&b</Code>', '<Part No>6</Part No><Code>a&b</Code>', 1)");

  EXPECT_EQ(RunHistory(source, destination), orCompletedWithErrors) << rowtest::Record::Dump();
  const auto& errors = rowtest::Record::errors;
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      u"The source row of a recorded change of table 'Parts List' no longer exists."),
            errors.end())
      << rowtest::Record::Dump();
  EXPECT_NE(std::find(errors.begin(), errors.end(),
                      u"Bad history record in master: [2026-01-01 10:00:00.000], [Parts List], "
                      u"[<Part No>6</Part No><Code>a&b</Code>], [<Part No>6</Part No><Code>a&b</Code>], [1]"),
            errors.end())
      << rowtest::Record::Dump();
  EXPECT_EQ(HistoryRecords(source).size(), 2u);
  EXPECT_EQ(TableRows(destination), Rows());
}

}  // namespace
