// Faults of the row steps, each shown by the case that would have lost or hidden something:
// bulk rows left buffered when the source ends early or the run stops, a failed key lookup
// reported as success, a failed row that ended its table, and a deletion pass that filtered
// by source column names and skipped rows while deleting.

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

class RowFaults : public RowFixture {
 protected:
  static void CreateNumbers(const Side& side, int count, const std::u16string& extraColumn = u"") {
    side.Sql(u"CREATE TABLE [Numbers] ([Id] INT NOT NULL" + extraColumn + u", [Grp] INT NULL, [Txt] NVARCHAR(20) NULL)");
    std::u16string sql;
    for (int id = 1; id <= count; ++id)
      sql += u"INSERT INTO [Numbers] VALUES (" + nr::ToText(std::int64_t{id}) + u", " +
             nr::ToText(std::int64_t{id % 2}) + u", N'n" + nr::ToText(std::int64_t{id}) + u"');";
    side.Sql(sql);
  }
  // Re-created tables that take their rows in bulk batches.
  static Options BulkIntoNewTables() {
    Options options;
    options.overwrite = 1;
    options.bulk = 1;
    return options;
  }
  static std::string Statistics() {
    std::string all;
    for (const auto& text : Record::operations)
      if (text.find(u"Inserted:") != std::u16string::npos) all += nr::ToUtf8(text) + "\n";
    return all;
  }
};

// The source shrinks while it is read: the last page comes back short, and the rows buffered
// since the last send are sent all the same.
TEST_F(RowFaults, BulkRowsBufferedWhenTheSourceEndsEarlyAreSent) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  CreateNumbers(source, 250);
  bool shrunk = false;
  Record::onProgress = [&](int percent) {
    if (percent < 1 || shrunk || !Record::Saw(u"Copying data")) return;
    shrunk = true;
    source.Sql(u"DELETE FROM [Numbers] WHERE [Id] > 150");
  };
  ASSERT_EQ(Run(source, destination, BulkIntoNewTables()), orSuccess) << Record::Dump();
  ASSERT_TRUE(shrunk);
  EXPECT_EQ(ReadRows(destination.params.get(), u"Numbers").size(), 150u);
  EXPECT_NE(Statistics().find(" Inserted: 150\n"), std::string::npos) << Statistics();
}

// A stop between two sends: the rows buffered since the last send are not written and not counted.
TEST_F(RowFaults, StoppedBulkCountsOnlyTheRowsWritten) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  CreateNumbers(source, 250);
  CNRCoreCopy copy;
  Record::onProgress = [&](int percent) {
    if (percent >= 50 && Record::Saw(u"Copying data")) copy.OperationStop();
  };
  ASSERT_EQ(Run(source, destination, BulkIntoNewTables(), &copy), orAbortedByUser) << Record::Dump();
  const std::size_t written = ReadRows(destination.params.get(), u"Numbers").size();
  EXPECT_EQ(written, 100u);  // the first batch; the second was still filling
  EXPECT_NE(Statistics().find(" Inserted: " + std::to_string(written) + "\n"), std::string::npos) << Statistics();
}

// A batch the destination refuses (a row with one of its keys arrived there meanwhile) is
// reported once with the key of the row that sent it, its rows are not counted, and the
// batches before and after it arrive.
TEST_F(RowFaults, RefusedBulkBatchIsReportedAndTheOthersArrive) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  CreateNumbers(source, 550, u" PRIMARY KEY");
  bool taken = false;
  Record::onProgress = [&](int percent) {
    if (percent < 50 || taken || !Record::Saw(u"Copying data")) return;
    taken = true;  // rows up to 275 are read; the batch of 401 to 500 is not
    destination.Sql(u"INSERT INTO \"Numbers\" VALUES (420, 0, 'taken')");
  };
  ASSERT_EQ(Run(source, destination, BulkIntoNewTables()), orCompletedWithErrors) << Record::Dump();
  ASSERT_TRUE(taken);
  ASSERT_EQ(Record::errors.size(), 1u) << Record::Dump();
  EXPECT_NE(Record::errors[0].find(u" | Source key field with an error - [Id = 500]"), std::u16string::npos)
      << nr::ToUtf8(Record::errors[0]);
  const Rows rows = ReadRows(destination.params.get(), u"Numbers");
  EXPECT_EQ(rows.size(), 451u);  // every batch but one, and the row that took its key
  EXPECT_NE(Statistics().find(" Inserted: 450\n"), std::string::npos) << Statistics();
}

// The destination table goes away during the synchronization: every key lookup fails, and the
// run says so.
TEST_F(RowFaults, FailedKeyLookupMakesTheTableCompleteWithErrors) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  CreateNumbers(source, 20, u" PRIMARY KEY");
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Dump();
  Record::Reset();
  bool dropped = false;
  // Lookups fail once the table is renamed away under the running synchronization.
  Record::onProgress = [&](int percent) {
    if (percent < 1 || dropped || !Record::Saw(u"Synchronizing data")) return;
    dropped = true;
    destination.Sql(u"RENAME TABLE \"Numbers\" TO \"Elsewhere\"");
  };
  auto onlyUpdates = [](CNRDatabaseInfo& target) {
    for (CNRTableInfo* table : target.m_Tables) table->SetSyncInsert(0), table->SetSyncDrop(0);
  };
  EXPECT_EQ(Run(source, destination, Options(), nullptr, onlyUpdates), orCompletedWithErrors) << Record::Dump();
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(Record::errors.empty());
}

// A row the destination refuses is reported with its source key, read by position (a DB2 source
// cannot look values up by name), and the rows after it are still copied.
TEST_F(RowFaults, RefusedRowIsReportedWithItsKeyAndTheTableGoesOn) {
  Side source = MakeSide(dbDB2, u"SRCDB");
  Side destination = MakeSide(dbMSSQL, u"DSTDB");
  source.Sql(u"CREATE TABLE CODES (ID INTEGER NOT NULL PRIMARY KEY, CODE VARCHAR(10));"
             u"INSERT INTO CODES VALUES (1, 'a'); INSERT INTO CODES VALUES (2, 'a'); INSERT INTO CODES VALUES (3, 'b')");
  destination.Sql(u"CREATE TABLE [CODES] ([ID] BIGINT NOT NULL PRIMARY KEY, [CODE] VARCHAR(10) NULL UNIQUE)");
  auto keepTable = [](CNRDatabaseInfo& target) { target.m_Tables[0]->SetCopyStructure(0); };
  EXPECT_EQ(Run(source, destination, Options(), nullptr, keepTable), orCompletedWithErrors) << Record::Dump();
  ASSERT_EQ(Record::errors.size(), 1u) << Record::Dump();
  EXPECT_NE(Record::errors[0].find(u" | Source key field with an error - [ID = 2]"), std::u16string::npos)
      << nr::ToUtf8(Record::errors[0]);
  EXPECT_EQ(ReadRows(destination.params.get(), u"CODES"), (Rows{{"1", "a"}, {"3", "b"}}));
}

// The row filter names a column by its source name; the destination column is renamed. The
// deletion pass filters the destination by the destination's name and deletes more rows than
// a page holds without stepping over any.
TEST_F(RowFaults, DeletionPassFiltersByDestinationNamesAndMissesNoRow) {
  Side source = MakeSide(dbMSSQL, u"SRCDB");
  Side destination = MakeSide(dbDB2, u"DSTDB");
  CreateNumbers(source, 500, u" PRIMARY KEY");
  auto filtered = [](CNRDatabaseInfo& target) {
    CNRTableInfo* table = target.m_Tables[0];
    table->GetFieldBySrcName(u"Grp")->SetName(u"GROUP_NO");
    std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(target.GetDBType()));
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(target.GetDBType()));
    const CNRVariant one(1, dtNumber);
    item->Set(u"Grp", fcEqual, &one, fjAnd);
    filter->m_Items.Add(std::move(item));
    table->SetFilter(filter.get());
  };
  ASSERT_EQ(Run(source, destination, Options(), nullptr, filtered), orSuccess) << Record::Dump();
  EXPECT_EQ(ReadRows(destination.params.get(), u"Numbers").size(), 250u);

  source.Sql(u"DELETE FROM [Numbers] WHERE [Id] > 40");
  Record::Reset();
  ASSERT_EQ(Run(source, destination, Options(), nullptr, filtered), orSuccess) << Record::Dump();
  const Rows rows = ReadRows(destination.params.get(), u"Numbers");
  EXPECT_EQ(rows.size(), 20u);
  bool deleted = false;
  for (const auto& text : Record::operations) deleted |= text == u" Deleted: 230";
  EXPECT_TRUE(deleted) << Record::Dump();
}

}  // namespace
