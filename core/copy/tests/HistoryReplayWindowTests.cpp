// Trigger synchronization loses no change at the two points where a replay can be overtaken:
// a change of a row recorded while the row's earlier record is carried out (after the record
// was read, before it is removed) survives to the next run, and a record whose change was
// carried out but which survived (the run ended before removing it, as a kill leaves it) is
// recognised as done by the next run, key moves included; a change the other side makes right
// after the replay wrote there is not taken for the replay's own. Both directions, one-way and
// two-way.
//
// The window is opened by the engine's own seam between carrying a record out and removing
// it: the test writes there, or ends the run there with an engine error.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/copy/tests/HistorySyncSupport.h"
#include "core/factory/NRCoreException.h"
#include "engines/NRTableSet.h"

using namespace historytest;

namespace {

const Key kRow{7, u"a b&<c>"};
const Key kOther{-2147483647 - 1, u"it's _5_5_5_"};
const Key kMoved{2147483647, u"\u00fc\u20ac <moved> &amp;"};

std::u16string SetName(const Key& key, const std::u16string& name) {
  return u"UPDATE [Parts List] SET [Name] = " + Quoted(name) + Where(key);
}
std::u16string InsertNamed(const Key& key, const std::u16string& name) {
  return u"INSERT INTO [Parts List] ([Part No], [Code], [Name], [Price], [Big], [Stamp], [Data], [Ratio]) VALUES (" +
         nr::ToText(key.number) + u", " + Quoted(key.code) + u", " + Quoted(name) +
         u", -9999999999999999999999999999.9999999999, -9223372036854775808, '9999-12-31 23:59:59.9999999', "
         u"0x00FF7F80, -2.5E-300)";
}
std::u16string MoveKey(const Key& from, const Key& to) {
  return u"UPDATE [Parts List] SET [Part No] = " + nr::ToText(to.number) + u", [Code] = " + Quoted(to.code) +
         Where(from);
}

// Calls `atWindow` once, the first time a record of `side` was carried out and is about to go.
class WindowCopy : public CNRCoreCopy {
 public:
  WindowCopy(DBRoles side, std::function<void()> atWindow) : side_(side), atWindow_(std::move(atWindow)) {}
  bool Opened() const { return opened_; }

 protected:
  void HistoryRecordCarried(DBRoles side) override {
    if (side != side_ || opened_) return;
    opened_ = true;
    atWindow_();
  }

 private:
  DBRoles side_;
  std::function<void()> atWindow_;
  bool opened_ = false;
};

struct Direction {
  const char* name;
  bool bidirectional;
  DBRoles changed;  // the database whose change is replayed
};

void PrintTo(const Direction& d, std::ostream* out) { *out << d.name; }

const Direction kDirections[] = {
    {"OneWaySourceChange", false, drSource},
    {"OneWayDestinationChangeUndone", false, drDestination},
    {"TwoWayMasterChange", true, drSource},
    {"TwoWaySlaveChange", true, drDestination},
};

class ReplayWindow : public HistoryFixture, public ::testing::WithParamInterface<Direction> {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    source_ = MakeSide(dbMSSQL, u"Source");
    destination_ = MakeSide(dbMSSQL, u"Destination");
    Sql(source_, kCreateTable);
    Sql(source_, InsertNamed(kRow, u"original"));
    Sql(source_, InsertNamed(kOther, u"other"));
    ASSERT_EQ(RunHistory(source_, destination_, GetParam().bidirectional), orSuccess) << rowtest::Record::Dump();
    ASSERT_EQ(TableRows(destination_), TableRows(source_));
  }
  const Side& Changed() const { return GetParam().changed == drSource ? source_ : destination_; }

  // A second run makes both sides equal and leaves both change logs empty.
  void ExpectConvergedAfterOneMoreRun() {
    EXPECT_EQ(RunHistory(source_, destination_, GetParam().bidirectional), orSuccess) << rowtest::Record::Dump();
    EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Dump();
    EXPECT_EQ(TableRows(destination_), TableRows(source_));
    EXPECT_EQ(HistoryRecords(source_), std::vector<std::string>()) << ShowRecords(HistoryRecords(source_));
    EXPECT_EQ(HistoryRecords(destination_), std::vector<std::string>()) << ShowRecords(HistoryRecords(destination_));
  }

  Side source_, destination_;
};

TEST_P(ReplayWindow, AChangeRecordedWhileTheRowsRecordIsCarriedOutSurvives) {
  const Direction& d = GetParam();
  Sql(Changed(), SetName(kRow, u"first"));
  WindowCopy copy(d.changed, [&] { Sql(Changed(), SetName(kRow, u"second")); });
  ASSERT_EQ(RunHistory(source_, destination_, d.bidirectional, &copy), orSuccess) << rowtest::Record::Dump();
  ASSERT_TRUE(copy.Opened());
  EXPECT_EQ(HistoryRecords(Changed()).size(), 1u) << "the later change's record is gone";

  ExpectConvergedAfterOneMoreRun();
  // A destination change of the one-way form is undone from the source; else the later change
  // reaches both sides.
  const std::string expected = d.bidirectional || d.changed == drSource ? "second" : "original";
  EXPECT_EQ(Names(source_), (std::vector<std::string>{"-2147483648|it's _5_5_5_|other", "7|a b&<c>|" + expected}));
}

TEST_P(ReplayWindow, AChangeTheOtherSideMadeRightAfterTheReplayWroteThereSurvives) {
  const Direction& d = GetParam();
  const Side& other = d.changed == drSource ? destination_ : source_;
  Sql(Changed(), SetName(kRow, u"first"));
  WindowCopy copy(d.changed, [&] { Sql(other, SetName(kRow, u"later")); });
  RunHistory(source_, destination_, d.bidirectional, &copy);
  ASSERT_TRUE(copy.Opened());

  ExpectConvergedAfterOneMoreRun();
  // The one-way form undoes a destination change from the source.
  const std::string expected = !d.bidirectional && d.changed == drSource ? "first" : "later";
  EXPECT_EQ(Names(source_), (std::vector<std::string>{"-2147483648|it's _5_5_5_|other", "7|a b&<c>|" + expected}));
}

TEST_P(ReplayWindow, AKeyMoveCarriedOutWhoseRecordSurvivedIsDoneOnTheNextRun) {
  const Direction& d = GetParam();
  Sql(Changed(), MoveKey(kRow, kMoved));
  // The run ends where a kill between the two databases' writes ends it.
  WindowCopy copy(d.changed, [] { throw CNRCoreException(u"killed", nrceUnexpected); });
  RunHistory(source_, destination_, d.bidirectional, &copy);
  ASSERT_TRUE(copy.Opened());
  EXPECT_FALSE(HistoryRecords(Changed()).empty()) << "the record was expected to survive";

  ExpectConvergedAfterOneMoreRun();
  // Changes of that row after the move reach the other side again.
  Sql(Changed(), SetName(d.bidirectional || d.changed == drSource ? kMoved : kRow, u"later"));
  ExpectConvergedAfterOneMoreRun();
}

TEST_P(ReplayWindow, EveryRecordKindCarriedOutWhoseRecordSurvivedIsDoneOnTheNextRun) {
  const Direction& d = GetParam();
  std::vector<std::u16string> changes = {SetName(kRow, u"changed"), u"DELETE FROM [Parts List]" + Where(kOther)};
  // A row that only the destination inserted keeps its record in the one-way form.
  if (d.bidirectional || d.changed == drSource) changes.push_back(InsertNamed(kMoved, u"new"));
  for (const std::u16string& change : changes) {
    SCOPED_TRACE(nr::ToUtf8(change));
    Sql(Changed(), change);
    WindowCopy copy(d.changed, [] { throw CNRCoreException(u"killed", nrceUnexpected); });
    RunHistory(source_, destination_, d.bidirectional, &copy);
    ExpectConvergedAfterOneMoreRun();
  }
}

class RewrittenRecord : public HistoryFixture {};

// The record of a row written again within the same tick of the clock still changes: its time
// moves on past the time it had.
TEST_F(RewrittenRecord, TakesATimeLaterThanItHad) {
  Side source = MakeSide(dbMSSQL, u"Source"), destination = MakeSide(dbMSSQL, u"Destination");
  Sql(source, kCreateTable);
  Sql(source, InsertNamed(kRow, u"original"));
  ASSERT_EQ(RunHistory(source, destination), orSuccess) << rowtest::Record::Dump();
  nr::mssql::MsSession session(source.host, source.database);
  const std::u16string kTimes[][2] = {{u"2999-01-01 00:00:00.999", u"2999-01-01 00:00:01.000"},
                                      {u"2999-12-31 23:59:59.999", u"3000-01-01 00:00:00.000"},
                                      {u"2999-01-01 00:00:00.000", u"2999-01-01 00:00:00.001"}};
  for (const auto& [before, after] : kTimes) {
    Sql(source, SetName(kRow, u"changed " + before));
    session.Run(u"UPDATE history_store SET timemark = N'" + before + u"'");
    Sql(source, SetName(kRow, u"again " + before));
    auto result = session.Run(u"SELECT timemark FROM history_store");
    ASSERT_EQ(result.rows.size(), 1u);
    EXPECT_EQ(result.rows[0][0].AsText(), after);
  }
}

// The engine deletes a change-log record only as it was read; a row of a table by its key.
TEST_F(RewrittenRecord, IsNotDeletedThroughARecordsetThatReadItBefore) {
  Side side = MakeSide(dbMSSQL, u"Source"), destination = MakeSide(dbMSSQL, u"Destination");
  Sql(side, kCreateTable);
  Sql(side, InsertNamed(kRow, u"original"));
  ASSERT_EQ(RunHistory(side, destination), orSuccess) << rowtest::Record::Dump();
  Sql(side, SetName(kRow, u"first"));
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(side.params.get()));
  std::unique_ptr<CNRTableSet> tables(g_ClassFactory.CreateTableSet(connection.get(), side.kind));
  std::unique_ptr<CNRTable> log(g_ClassFactory.CreateTable(u"history_store", tables.get(), side.kind));
  auto read = [&] {
    std::unique_ptr<CNRRecordset> records(
        g_ClassFactory.CreateRecordset(log.get(), side.kind, nullptr, 0, 0, 0, std::u16string()));
    records->GetNextRecordset(log.get(), nullptr, 0);
    return records;
  };
  std::unique_ptr<CNRRecordset> before = read();
  ASSERT_FALSE(before->GetEOF());
  Sql(side, SetName(kRow, u"second"));
  before->DeleteRecord();
  EXPECT_EQ(HistoryRecords(side).size(), 1u) << "the record of the later change was deleted";
  std::unique_ptr<CNRRecordset> now = read();
  ASSERT_FALSE(now->GetEOF());
  now->DeleteRecord();
  EXPECT_EQ(HistoryRecords(side), std::vector<std::string>());
  log.reset();
  tables.reset();
}

INSTANTIATE_TEST_SUITE_P(Directions, ReplayWindow, ::testing::ValuesIn(kDirections),
                         [](const ::testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
