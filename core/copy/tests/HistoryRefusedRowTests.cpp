// Synchronization through the change logs never ends well while a row that its first copy
// could not write is missing: every run reports it, the source's changes still arrive, and the
// row arrives once the destination takes it; from then on the change logs carry the changes.

#include <ostream>

#include "core/copy/tests/HistorySyncSupport.h"

using namespace historytest;
using rowtest::Record;

namespace {

struct Case {
  const char* name;
  bool bidirectional;
  bool deletes;  // the table's "delete missing rows" option
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class HistoryRefusedRow : public HistoryFixture, public ::testing::WithParamInterface<Case> {
 protected:
  OperationResult RunCase(const Side& source, const Side& destination) {
    return RunHistory(source, destination, GetParam().bidirectional, nullptr, [](CNRDatabaseInfo& target) {
      for (CNRTableInfo* table : target.m_Tables) table->SetSyncDrop(GetParam().deletes ? 1 : 0);
    });
  }
  static std::vector<std::string> Codes(const Side& side) {
    nr::mssql::MsSession session(side.host, side.database);
    std::vector<std::string> rows;
    for (const auto& row : session.Run(u"SELECT [Id], [Code] FROM [Item]").rows)
      rows.push_back(nr::ToUtf8(row[0].AsText() + u"|" + row[1].AsText()));
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  static bool Carried(const std::u16string& suffix) {
    for (const auto& text : Record::operations)
      if (text.find(suffix) != std::u16string::npos) return true;
    return false;
  }
};

TEST_P(HistoryRefusedRow, RunsReportTheMissingRowUntilItArrives) {
  Side source = MakeSide(dbMSSQL, u"SRC");
  Side destination = MakeSide(dbMSSQL, u"DST");
  source.Sql(u"CREATE TABLE [Item] ([Id] INT NOT NULL PRIMARY KEY, [Code] NVARCHAR(20) NULL);"
             u"INSERT INTO [Item] VALUES (1, N'one'); INSERT INTO [Item] VALUES (2, N'two');"
             u"INSERT INTO [Item] VALUES (3, N'taken'); INSERT INTO [Item] VALUES (4, N'four')");
  // The destination's own unique code refuses row 3 for as long as its row 100 holds the code.
  destination.Sql(u"CREATE TABLE [Item] ([Id] INT NOT NULL PRIMARY KEY, [Code] NVARCHAR(20) NULL);"
                  u"CREATE UNIQUE INDEX [UX_Item_Code] ON [Item] ([Code]);"
                  u"INSERT INTO [Item] VALUES (100, N'taken')");
  const std::string refused = "3|taken";
  auto holdsRefused = [&] {
    const auto rows = Codes(destination);
    return std::find(rows.begin(), rows.end(), refused) != rows.end();
  };

  EXPECT_EQ(RunCase(source, destination), orCompletedWithErrors) << Record::Dump();
  EXPECT_FALSE(Record::errors.empty());
  EXPECT_FALSE(holdsRefused());

  // The row is still refused: the run says so again, and the source's change arrives.
  source.Sql(u"INSERT INTO [Item] VALUES (5, N'five'); UPDATE [Item] SET [Code] = N'TWO' WHERE [Id] = 2");
  if (GetParam().deletes) destination.Sql(u"INSERT INTO [Item] VALUES (100, N'taken')");  // the last run removed it
  EXPECT_EQ(RunCase(source, destination), orCompletedWithErrors) << Record::Dump();
  EXPECT_FALSE(Record::errors.empty());
  EXPECT_FALSE(holdsRefused());
  const auto carried = Codes(destination);
  for (const std::string row : {"2|TWO", "5|five"})
    EXPECT_NE(std::find(carried.begin(), carried.end(), row), carried.end()) << row;

  // The destination lets the code go: the row arrives and the run ends well.
  destination.Sql(u"DELETE FROM [Item] WHERE [Id] = 100");
  EXPECT_EQ(RunCase(source, destination), orSuccess) << Record::Dump();
  EXPECT_EQ(Codes(destination), Codes(source));

  // From now on the change logs carry the changes.
  source.Sql(u"UPDATE [Item] SET [Code] = N'FOUR' WHERE [Id] = 4; INSERT INTO [Item] VALUES (6, N'six')");
  EXPECT_EQ(RunCase(source, destination), orSuccess) << Record::Dump();
  EXPECT_TRUE(Carried(GetParam().bidirectional ? u" With bidirectional triggers." : u" With triggers."))
      << Record::Dump();
  EXPECT_EQ(Codes(destination), Codes(source));
}

// Two new employees, the first reporting to the second, and an old one moved under the second:
// the replay refuses the first as it comes before the one it reports to, tries it again once
// every table has its rows, and the run ends well with everything carried and no record left.
TEST_P(HistoryRefusedRow, RowReferencingALaterNewRowArrivesInTheSameRun) {
  Side source = MakeSide(dbMSSQL, u"SRC");
  Side destination = MakeSide(dbMSSQL, u"DST");
  source.Sql(u"CREATE TABLE [Staff] ([Id] INT NOT NULL PRIMARY KEY, [Boss] INT NULL,"
             u" CONSTRAINT [FK_Staff_Boss] FOREIGN KEY ([Boss]) REFERENCES [Staff] ([Id]));"
             u"INSERT INTO [Staff] VALUES (1, NULL), (2, 1)");
  ASSERT_EQ(RunCase(source, destination), orSuccess) << Record::Dump();
  EXPECT_ANY_THROW(destination.Sql(u"INSERT INTO [Staff] VALUES (9, 8)"));  // the key holds there

  source.Sql(u"INSERT INTO [Staff] VALUES (3, 4), (4, 1); UPDATE [Staff] SET [Boss] = 4 WHERE [Id] = 2");
  EXPECT_EQ(RunCase(source, destination), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  EXPECT_EQ(rowtest::ReadRows(destination.params.get(), u"Staff"), rowtest::ReadRows(source.params.get(), u"Staff"));
  EXPECT_TRUE(HistoryRecords(source).empty());
  EXPECT_TRUE(HistoryRecords(destination).empty());
}

// A chain of new employees recorded before the ones they report to, and an old one moved under
// the first: each pass of the refused changes carries one more link, and the run ends well.
TEST_P(HistoryRefusedRow, ChainOfRowsReferencingLaterNewRowsArrivesInTheSameRun) {
  Side source = MakeSide(dbMSSQL, u"SRC");
  Side destination = MakeSide(dbMSSQL, u"DST");
  source.Sql(u"CREATE TABLE [Staff] ([Id] INT NOT NULL PRIMARY KEY, [Boss] INT NULL,"
             u" CONSTRAINT [FK_Staff_Boss] FOREIGN KEY ([Boss]) REFERENCES [Staff] ([Id]));"
             u"INSERT INTO [Staff] VALUES (1, NULL), (2, 1)");
  ASSERT_EQ(RunCase(source, destination), orSuccess) << Record::Dump();

  source.Sql(u"INSERT INTO [Staff] VALUES (3, 4), (4, 5), (5, 6), (6, NULL);"
             u"UPDATE [Staff] SET [Boss] = 3 WHERE [Id] = 2");
  EXPECT_EQ(RunCase(source, destination), orSuccess) << Record::Dump();
  EXPECT_TRUE(Record::errors.empty()) << Record::Errors();
  EXPECT_EQ(rowtest::ReadRows(destination.params.get(), u"Staff"), rowtest::ReadRows(source.params.get(), u"Staff"));
  EXPECT_TRUE(HistoryRecords(source).empty());
  EXPECT_TRUE(HistoryRecords(destination).empty());
}

// A stop before the first copy of a table wrote anything: the next run copies the table whole.
TEST_P(HistoryRefusedRow, FirstCopyStoppedIsMadeWholeByTheNextRun) {
  Side source = MakeSide(dbMSSQL, u"SRC");
  Side destination = MakeSide(dbMSSQL, u"DST");
  std::u16string rows = u"CREATE TABLE [Item] ([Id] INT NOT NULL PRIMARY KEY, [Code] NVARCHAR(20) NULL);";
  for (int id = 1; id <= 50; ++id) rows += u"INSERT INTO [Item] VALUES (" + nr::ToText(std::int64_t{id}) + u", N'x');";
  source.Sql(rows);

  auto customize = [](CNRDatabaseInfo& target) {
    for (CNRTableInfo* table : target.m_Tables) table->SetSyncDrop(GetParam().deletes ? 1 : 0);
  };
  // The first run as RunHistory makes it, stopped while the copy of the table reports its
  // start, before its first row.
  auto structure = ReadStructure(source.params.get());
  auto target = Target(structure.get(), dbMSSQL);
  Configure(*target, rowtest::Options());
  customize(*target);
  target->SetWithTriggers(1);
  target->SetCleanHistoryAfterUse(1);
  target->SetBidirectionalSync(GetParam().bidirectional ? 1 : 0);
  CNRCoreCopy engine;
  Record::Reset();
  Record::onProgress = [&](int) {
    if (Record::Saw(u"Synchronizing data in table 'Item'.")) engine.OperationStop();
  };
  EXPECT_EQ(engine.OperationStart(source.params.get(), destination.params.get(), target.get(), structure.get(),
                                  &Record::Progress, &Record::Error, &Record::Operation, &Record::Log),
            orAbortedByUser)
      << Record::Dump();
  Record::onProgress = nullptr;
  EXPECT_LT(Codes(destination).size(), Codes(source).size());

  EXPECT_EQ(RunHistory(source, destination, GetParam().bidirectional, nullptr, customize), orSuccess) << Record::Dump();
  EXPECT_EQ(Codes(destination), Codes(source));
}

INSTANTIATE_TEST_SUITE_P(Modes, HistoryRefusedRow,
                         ::testing::Values(Case{"OneWay", false, false}, Case{"OneWayDeleting", false, true},
                                           Case{"TwoWay", true, false}, Case{"TwoWayDeleting", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
