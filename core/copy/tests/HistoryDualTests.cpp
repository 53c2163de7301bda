// Two-way synchronization through the change logs against the MS SQL Server stand-in: the
// conflict rule case by case (the later change wins, equal seconds go to the master, an
// unreadable time keeps both records), and random rounds of changes on both sides with
// conflicts within and across seconds, after each of which both sides are equal.
//
// Times are never waited for: each record's time mark is set in the change log before the run.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/copy/NRCoreKeyFragment.h"
#include "core/copy/tests/HistorySyncSupport.h"

using namespace historytest;

namespace {

std::u16string Fragment(const Key& key) {
  const std::u16string number = nr::ToText(key.number);
  return nr::keyfragment::WriteElement(u"Part No", &number) + nr::keyfragment::WriteElement(u"Code", &key.code);
}

void SetTime(const Side& side, const std::u16string& time, const Key* key = nullptr) {
  nr::mssql::MsSession session(side.host, side.database);
  session.Run(u"UPDATE history_store SET timemark = N'" + time + u"'" +
              (key ? u" WHERE pk_date_src = " + Quoted(Fragment(*key)) : std::u16string()));
}

const Key kRow{7, u"a b&<c>"};
const Key kMoved{8, u"moved _5_5_5_"};

std::u16string SetName(const Key& key, const std::u16string& name) {
  return u"UPDATE [Parts List] SET [Name] = " + Quoted(name) + Where(key);
}
std::u16string InsertNamed(const Key& key, const std::u16string& name) {
  return u"INSERT INTO [Parts List] ([Part No], [Code], [Name]) VALUES (" + nr::ToText(key.number) + u", " +
         Quoted(key.code) + u", " + Quoted(name) + u")";
}

struct ConflictCase {
  const char* name;
  bool startWithRow;                      // both sides hold kRow before the changes
  std::u16string masterChange, slaveChange;  // T-SQL, or empty
  std::u16string masterTime, slaveTime;
  std::vector<std::string> expectedMaster, expectedSlave;
  bool unreadableTime = false;  // both records stay, with a text saying why
};

void PrintTo(const ConflictCase& c, std::ostream* out) { *out << c.name; }

const std::string kOriginal = "7|a b&<c>|original";
const std::string kMasters = "7|a b&<c>|master";
const std::string kSlaves = "7|a b&<c>|slave";
const std::u16string kT = u"2026-03-01 10:00:";

const ConflictCase kConflictCases[] = {
    {"OnlyTheMasterChanged", true, SetName(kRow, u"master"), u"", kT + u"05.000", kT + u"05.000", {kMasters}, {kMasters}},
    {"OnlyTheSlaveChanged", true, u"", SetName(kRow, u"slave"), kT + u"05.000", kT + u"05.000", {kSlaves}, {kSlaves}},
    {"SlaveTenSecondsLaterWins", true, SetName(kRow, u"master"), SetName(kRow, u"slave"), kT + u"05.000",
     kT + u"15.000", {kSlaves}, {kSlaves}},
    {"MasterLaterWins", true, SetName(kRow, u"master"), SetName(kRow, u"slave"), kT + u"15.000", kT + u"05.000",
     {kMasters}, {kMasters}},
    {"SameSecondGoesToTheMaster", true, SetName(kRow, u"master"), SetName(kRow, u"slave"), kT + u"05.100",
     kT + u"05.900", {kMasters}, {kMasters}},
    {"NextSecondGoesToTheSlave", true, SetName(kRow, u"master"), SetName(kRow, u"slave"), kT + u"05.900",
     kT + u"06.100", {kSlaves}, {kSlaves}},
    {"YearOneKeepsBothRecordsAndSaysSo", true, SetName(kRow, u"master"), SetName(kRow, u"slave"), kT + u"05.000",
     u"0001-01-01 00:00:00.000", {kMasters}, {kSlaves}, true},
    {"MasterDeleteLaterThanSlaveUpdate", true, u"DELETE FROM [Parts List]" + Where(kRow), SetName(kRow, u"slave"),
     kT + u"15.000", kT + u"05.000", {}, {}},
    {"SlaveDeleteLaterThanMasterUpdate", true, SetName(kRow, u"master"), u"DELETE FROM [Parts List]" + Where(kRow),
     kT + u"05.000", kT + u"15.000", {}, {}},
    {"MasterUpdateLaterThanSlaveDelete", true, SetName(kRow, u"master"), u"DELETE FROM [Parts List]" + Where(kRow),
     kT + u"15.000", kT + u"05.000", {kMasters}, {kMasters}},
    {"SlaveUpdateLaterThanMasterDelete", true, u"DELETE FROM [Parts List]" + Where(kRow), SetName(kRow, u"slave"),
     kT + u"05.000", kT + u"15.000", {kSlaves}, {kSlaves}},
    {"BothInsertTheSameKeySlaveLater", false, InsertNamed(kRow, u"master"), InsertNamed(kRow, u"slave"),
     kT + u"05.000", kT + u"07.000", {kSlaves}, {kSlaves}},
    {"BothInsertTheSameKeyMasterSameSecond", false, InsertNamed(kRow, u"master"), InsertNamed(kRow, u"slave"),
     kT + u"07.500", kT + u"07.000", {kMasters}, {kMasters}},
    {"MasterKeyChangeLaterThanSlaveUpdate", true,
     u"UPDATE [Parts List] SET [Part No] = 8, [Code] = N'moved _5_5_5_', [Name] = N'master'" + Where(kRow),
     SetName(kRow, u"slave"), kT + u"15.000", kT + u"05.000", {"8|moved _5_5_5_|master"},
     {"8|moved _5_5_5_|master"}},
    {"SlaveUpdateLaterThanMasterKeyChange", true,
     u"UPDATE [Parts List] SET [Part No] = 8, [Code] = N'moved _5_5_5_', [Name] = N'master'" + Where(kRow),
     SetName(kRow, u"slave"), kT + u"05.000", kT + u"15.000", {kSlaves}, {kSlaves}},
};

class ConflictRule : public HistoryFixture, public ::testing::WithParamInterface<ConflictCase> {};

TEST_P(ConflictRule, TheLaterChangeWinsAndEqualSecondsGoToTheMaster) {
  const ConflictCase& c = GetParam();
  Side master = MakeSide(dbMSSQL, u"Master");
  Side slave = MakeSide(dbMSSQL, u"Slave");
  Sql(master, kCreateTable);
  if (c.startWithRow) Sql(master, InsertNamed(kRow, u"original"));
  ASSERT_EQ(RunHistory(master, slave, true), orSuccess) << rowtest::Record::Dump();
  ASSERT_EQ(Names(slave), Names(master));

  if (!c.masterChange.empty()) Sql(master, c.masterChange);
  if (!c.slaveChange.empty()) Sql(slave, c.slaveChange);
  SetTime(master, c.masterTime);
  SetTime(slave, c.slaveTime);

  ASSERT_EQ(RunHistory(master, slave, true), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(Names(master), c.expectedMaster) << rowtest::Record::Dump();
  EXPECT_EQ(Names(slave), c.expectedSlave) << rowtest::Record::Dump();
  if (c.unreadableTime) {
    EXPECT_EQ(HistoryRecords(master).size(), 1u);
    EXPECT_EQ(HistoryRecords(slave).size(), 1u);
    const std::u16string said =
        u"Unreadable time of a history record in slave: [0001-01-01 00:00:00.000], table [Parts List]";
    EXPECT_NE(std::find(rowtest::Record::errors.begin(), rowtest::Record::errors.end(), said),
              rowtest::Record::errors.end())
        << rowtest::Record::Dump();
    return;
  }
  EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
  EXPECT_EQ(TableRows(slave), TableRows(master));
  EXPECT_EQ(HistoryRecords(master), std::vector<std::string>()) << ShowRecords(HistoryRecords(master));
  EXPECT_EQ(HistoryRecords(slave), std::vector<std::string>()) << ShowRecords(HistoryRecords(slave));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConflictRule, ::testing::ValuesIn(kConflictCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A change the table may not carry out (updates switched off) keeps its record, and so does
// the other side's record of the same row that it would win over: neither change is lost,
// and the next run that may carry it out decides between them. One-way and two-way.
class UpdatesSwitchedOff : public HistoryFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(UpdatesSwitchedOff, BothSidesKeepTheirRecordsUntilARunMayCarryThemOut) {
  const bool bidirectional = GetParam();
  Side master = MakeSide(dbMSSQL, u"Master");
  Side slave = MakeSide(dbMSSQL, u"Slave");
  Sql(master, kCreateTable);
  Sql(master, InsertNamed(kRow, u"original"));
  ASSERT_EQ(RunHistory(master, slave, bidirectional), orSuccess) << rowtest::Record::Dump();
  Sql(master, SetName(kRow, u"master"));
  Sql(slave, SetName(kRow, u"slave"));
  SetTime(master, kT + u"15.000");
  SetTime(slave, kT + u"05.000");

  auto noUpdates = [](CNRDatabaseInfo& target) {
    for (CNRTableInfo* table : target.m_Tables) table->SetSyncUpdate(0);
  };
  ASSERT_EQ(RunHistory(master, slave, bidirectional, nullptr, noUpdates), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(Names(master), std::vector<std::string>{kMasters});
  EXPECT_EQ(Names(slave), std::vector<std::string>{kSlaves});
  EXPECT_EQ(HistoryRecords(master).size(), 1u);
  EXPECT_EQ(HistoryRecords(slave).size(), 1u) << ShowRecords(HistoryRecords(slave));

  // The master's change is the later one, and in one-way runs the source's change wins anyway.
  ASSERT_EQ(RunHistory(master, slave, bidirectional), orSuccess) << rowtest::Record::Dump();
  EXPECT_EQ(Names(master), std::vector<std::string>{kMasters});
  EXPECT_EQ(Names(slave), std::vector<std::string>{kMasters});
  EXPECT_EQ(HistoryRecords(master), std::vector<std::string>());
  EXPECT_EQ(HistoryRecords(slave), std::vector<std::string>());
}

INSTANTIATE_TEST_SUITE_P(Runs, UpdatesSwitchedOff, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "TwoWay" : "OneWay"); });

// Random changes on both sides between runs, each side on rows of its own, and in every round
// a few rows changed on both sides with times within one second or across seconds. Keys are
// used again after their row left them, and swapped.
TEST_F(HistoryFixture, RandomChangesOnBothSidesConvergeAndConflictsFollowTheRule) {
  Side master = MakeSide(dbMSSQL, u"Master");
  Side slave = MakeSide(dbMSSQL, u"Slave");
  Sql(master, kCreateTable);
  ChangeMaker maker(424242);
  struct Row {
    Key key;
    bool masterOwns;  // which side changes it outside conflicts
  };
  std::vector<Row> rows;
  std::vector<Key> freedOnMaster, freedOnSlave;  // keys no row of that side has now
  for (int i = 0; i < 16; ++i) {
    rows.push_back({maker.FreshKey(), i % 2 == 0});
    Sql(master, maker.Insert(rows.back().key));
  }
  ASSERT_EQ(RunHistory(master, slave, true), orSuccess) << rowtest::Record::Dump();
  ASSERT_EQ(TableRows(slave), TableRows(master));

  for (int round = 0; round < 8; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // Conflicts first: rows both sides change, with their planned times.
    std::map<std::size_t, bool> conflicts;  // row -> the master wins
    std::vector<std::pair<Key, std::pair<std::u16string, std::u16string>>> times;
    for (int n = 0; n < 2 && rows.size() > 4; ++n) {
      const auto at = static_cast<std::size_t>(maker.Pick(static_cast<int>(rows.size())));
      if (conflicts.count(at)) continue;
      const std::u16string tag = nr::ToText(static_cast<std::int64_t>(round * 10 + n));
      Sql(master, SetName(rows[at].key, u"master " + tag));
      Sql(slave, SetName(rows[at].key, u"slave " + tag));
      // Within one second (the master wins whatever the fraction) or across seconds.
      const int masterSecond = 10 + maker.Pick(3), slaveSecond = 10 + maker.Pick(3);
      const std::u16string masterTime = kT + nr::ToText(static_cast<std::int64_t>(masterSecond)) + u"." +
                                        nr::ToText(static_cast<std::int64_t>(100 + maker.Pick(899)));
      const std::u16string slaveTime = kT + nr::ToText(static_cast<std::int64_t>(slaveSecond)) + u"." +
                                       nr::ToText(static_cast<std::int64_t>(100 + maker.Pick(899)));
      conflicts[at] = masterSecond >= slaveSecond;
      times.push_back({rows[at].key, {masterTime, slaveTime}});
    }
    // Changes of each side on its own rows, with keys used again after their row left them
    // and keys swapped, on that side only.
    for (int change = 0; change < 10; ++change) {
      const bool onMaster = maker.Pick(2) == 0;
      const Side& side = onMaster ? master : slave;
      std::vector<Key>& freed = onMaster ? freedOnMaster : freedOnSlave;
      std::vector<std::size_t> own;
      for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].masterOwns == onMaster && !conflicts.count(i) && !rows[i].key.code.empty()) own.push_back(i);
      const int what = own.size() < 2 ? 0 : maker.Pick(5);
      const std::size_t at = own.empty() ? 0 : own[static_cast<std::size_t>(maker.Pick(static_cast<int>(own.size())))];
      if (what == 0) {
        rows.push_back({maker.SomeKey(freed), onMaster});
        Sql(side, maker.Insert(rows.back().key));
      } else if (what == 1) {
        Sql(side, maker.UpdateValues(rows[at].key));
      } else if (what == 2) {
        const Key to = maker.SomeKey(freed);
        Sql(side, maker.ChangeKey(rows[at].key, to));
        freed.push_back(rows[at].key);
        rows[at].key = to;
      } else if (what == 3) {
        Sql(side, maker.Delete(rows[at].key));
        freed.push_back(rows[at].key);
        rows[at].key.code.clear();  // gone; dropped after the round
      } else {
        std::size_t other = at;
        while (other == at) other = own[static_cast<std::size_t>(maker.Pick(static_cast<int>(own.size())))];
        const Key between = maker.FreshKey();
        Sql(side, maker.ChangeKey(rows[at].key, between));
        Sql(side, maker.ChangeKey(rows[other].key, rows[at].key));
        Sql(side, maker.ChangeKey(between, rows[other].key));
        std::swap(rows[at].key, rows[other].key);
        freed.push_back(between);
      }
    }
    SetTime(master, kT + u"00.000");
    SetTime(slave, kT + u"00.000");
    for (const auto& [key, pair] : times) {
      SetTime(master, pair.first, &key);
      SetTime(slave, pair.second, &key);
    }

    ASSERT_EQ(RunHistory(master, slave, true), orSuccess) << rowtest::Record::Dump();
    EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
    const Rows expected = TableRows(master);
    ASSERT_EQ(TableRows(slave), expected) << "master:\n" << rowtest::Show(expected);
    EXPECT_EQ(HistoryRecords(master), std::vector<std::string>()) << rowtest::Record::Dump();
    EXPECT_EQ(HistoryRecords(slave), std::vector<std::string>()) << rowtest::Record::Dump();
    const std::vector<std::string> names = Names(master);
    for (const auto& [at, masterWins] : conflicts) {
      const std::string prefix = nr::ToUtf8(nr::ToText(rows[at].key.number) + u"|" + rows[at].key.code + u"|");
      auto found = std::find_if(names.begin(), names.end(), [&](const std::string& row) { return row.starts_with(prefix); });
      ASSERT_NE(found, names.end()) << prefix;
      EXPECT_TRUE(found->substr(prefix.size()).starts_with(masterWins ? "master " : "slave ")) << *found;
    }
    std::erase_if(rows, [](const Row& row) { return row.key.code.empty(); });
    ASSERT_EQ(expected.size(), rows.size());
  }
}

}  // namespace
