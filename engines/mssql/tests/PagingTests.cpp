// Pages and ranges read through one query kept open between reads: every row once and
// in key order, and a write between two reads (the deletion pass deletes while it
// reads; another connection writes) gives what a fresh query for that page gives.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

constexpr int kRows = 2500;  // more than a range holds at once

std::string Text(CNRVariant* value) { return value && value->GetWideString() ? nr::ToUtf8(value->GetWideString()) : "<null>"; }

class Paging : public ::testing::Test {
 protected:
  void SetUp() override {
    info_.SetHostName(u"paging");
    {
      CNRMSSQLDatabaseConnection server;
      server.Create(&info_);
      server.NewDB(u"Rows");
    }
    info_.SetDatabaseName(u"Rows");
    connection_ = Connect();
    connection_->RunSQL(u"CREATE TABLE [dbo].[T] ([id] int NOT NULL PRIMARY KEY, [name] nvarchar(20) NULL)");
    for (int start = 0; start < kRows; start += 500) {
      std::u16string values;
      for (int i = start; i < start + 500; ++i) values += nr::Format(u"%s(%d, N'n%d')", values.empty() ? u"" : u", ", i, i);
      connection_->RunSQL(u"INSERT INTO [dbo].[T] ([id], [name]) VALUES " + values);
    }
    tables_.Create(connection_.get());
    table_.Create(&tables_, u"T", tables_.GetTableSchema(), 0);
  }

  std::unique_ptr<CNRMSSQLDatabaseConnection> Connect() {
    auto connection = std::make_unique<CNRMSSQLDatabaseConnection>();
    connection->Create(&info_);
    return connection;
  }

  // The ids of the rows a fresh query gives for a page.
  std::string FreshPage(int offset, int size) {
    auto fresh = Connect();
    auto r = fresh->Execute(nr::Format(u"SELECT [id] FROM [dbo].[T] ORDER BY [id] LIMIT %d OFFSET %d", size, offset));
    std::string ids;
    for (const auto& row : r.rows) ids += (ids.empty() ? "" : ",") + nr::ToUtf8(row.at(0).AsText());
    return ids;
  }

  static std::string Ids(CNRMSSQLRecordset& rs) {
    std::string ids;
    for (; !rs.GetEOF(); rs.MoveNext()) ids += (ids.empty() ? "" : ",") + Text(rs.GetFieldValue(u"id"));
    return ids;
  }

  nr::mssql::test::TempDataRoot root_;
  CNRMSSQLDatabaseConnectionInfo info_;
  std::unique_ptr<CNRMSSQLDatabaseConnection> connection_;
  CNRMSSQLTableSet tables_;
  CNRMSSQLTable table_;
};

TEST_F(Paging, PagesOfEverySizeGiveEveryRowOnceInKeyOrder) {
  std::string whole;
  for (int i = 0; i < kRows; ++i) whole += (i ? "," : "") + std::to_string(i);
  for (int size : {1, 99, 100, 2500, 10000}) {
    SCOPED_TRACE(size);
    CNRMSSQLRecordset rs;
    rs.Create(&table_, nullptr, 1);
    rs.SetQuantizationParameters(static_cast<unsigned>(size));
    std::string seen;
    int pages = 0;
    while (rs.GetNextRecordset(&table_, nullptr, 1)) {
      std::string page = Ids(rs);
      seen += (seen.empty() ? "" : ",") + page;
      ++pages;
    }
    EXPECT_EQ(seen, whole);
    EXPECT_EQ(pages, (kRows + size - 1) / size);
  }
}

TEST_F(Paging, AWriteBetweenPagesIsSeenAsAFreshQuerySeesIt) {
  auto other = Connect();
  CNRMSSQLRecordset rs;
  rs.Create(&table_, nullptr, 1);
  rs.SetQuantizationParameters(100);
  for (int page = 0, offset = 0; page < 8; ++page, offset += 100) {
    SCOPED_TRACE(page);
    const std::string expected = FreshPage(offset, 100);
    ASSERT_TRUE(rs.GetNextRecordset(&table_, nullptr, 1));
    ASSERT_EQ(Ids(rs), expected);
    if (page % 2 == 0) {  // the deletion pass: the first row of the page, through the recordset
      rs.MoveFirst();
      rs.DeleteRecord();
    } else {  // another connection deletes a row of a later page
      other->RunSQL(nr::Format(u"DELETE FROM [dbo].[T] WHERE [id] = %d", 1000 + page));
    }
  }
}

TEST_F(Paging, ARangeShowsTheRowsItOpenedOnAcrossWindowsAndWrites) {
  CNRMSSQLRecordset range;
  range.Create(&table_, nullptr, 100, 2200, u"[id] ASC");
  EXPECT_EQ(range.GetRecordCount(), 2200);
  std::string seen, expected;
  for (int i = 100; i < 2300; ++i) expected += (i > 100 ? "," : "") + std::to_string(i);
  for (int row = 0; !range.GetEOF(); range.MoveNext(), ++row) {
    seen += (seen.empty() ? "" : ",") + Text(range.GetFieldValue(u"id"));
    if (row == 1500) range.DeleteRecord();  // MoveNext then lands on the row after it
    if (row == 1600) connection_->RunSQL(u"DELETE FROM [dbo].[T] WHERE [id] = 2000");
  }
  EXPECT_EQ(seen, expected);
  range.MoveFirst();
  EXPECT_EQ(Text(range.GetFieldValue(u"id")), "100");
}

TEST_F(Paging, APageLargerThanAWindowShowsTheRowsItOpenedOn) {
  auto other = Connect();
  CNRMSSQLRecordset rs;
  rs.Create(&table_, nullptr, 1);
  rs.SetQuantizationParameters(1000);
  ASSERT_TRUE(rs.GetNextRecordset(&table_, nullptr, 1));
  std::string seen, expected;
  for (int i = 0; i < 1000; ++i) expected += (i ? "," : "") + std::to_string(i);
  for (int row = 0; !rs.GetEOF(); rs.MoveNext(), ++row) {
    seen += (seen.empty() ? "" : ",") + Text(rs.GetFieldValue(u"id"));
    if (row == 300) other->RunSQL(u"DELETE FROM [dbo].[T] WHERE [id] = 900");  // another connection, later in the page
  }
  EXPECT_EQ(seen, expected);
  rs.MoveFirst();
  EXPECT_EQ(Text(rs.GetFieldValue(u"id")), "0");
  // The next page is what a fresh query gives for it.
  const std::string next = FreshPage(1000, 1000);
  ASSERT_TRUE(rs.GetNextRecordset(&table_, nullptr, 1));
  EXPECT_EQ(Ids(rs), next);
}

// A range's row count is the number of rows it opened on, whenever it is asked for: at once,
// after another connection deleted rows, after the range's own deletion (which reads the
// rest of the range first), or after the last row was read.
enum class AskedWhen { AtOnce, AfterOthersDelete, AfterOwnDelete, AfterTheLastRow };
struct RangeCountCase {
  const char* name;
  int offset, count;
  AskedWhen when;
  int expected;
};

class RangeCount : public Paging, public ::testing::WithParamInterface<RangeCountCase> {};

TEST_P(RangeCount, IsTheNumberOfRowsTheRangeOpenedOn) {
  const RangeCountCase& c = GetParam();
  CNRMSSQLRecordset range;
  range.Create(&table_, nullptr, c.offset, c.count, u"[id] ASC");
  int read = 0;
  switch (c.when) {
    case AskedWhen::AtOnce: break;
    case AskedWhen::AfterOthersDelete: {
      auto other = Connect();
      other->RunSQL(u"DELETE FROM [dbo].[T] WHERE [id] >= 1000 OR [id] < 50");
      FreshPage(0, 1);  // committed, whatever the other connection groups
      break;
    }
    case AskedWhen::AfterOwnDelete:
      for (; read < 10 && !range.GetEOF(); ++read) range.MoveNext();
      ASSERT_FALSE(range.GetEOF());
      range.DeleteRecord();
      break;
    case AskedWhen::AfterTheLastRow:
      for (; !range.GetEOF(); range.MoveNext()) ++read;
      EXPECT_EQ(read, c.expected);
      break;
  }
  EXPECT_EQ(range.GetRecordCount(), c.expected);
  EXPECT_EQ(range.GetRecordCount(), c.expected);  // asked again
}

INSTANTIATE_TEST_SUITE_P(
    Ranges, RangeCount,
    ::testing::Values(RangeCountCase{"InsideAtOnce", 100, 2200, AskedWhen::AtOnce, 2200},
                      RangeCountCase{"InsideAfterOthersDelete", 100, 2200, AskedWhen::AfterOthersDelete, 2200},
                      RangeCountCase{"InsideAfterOwnDelete", 100, 2200, AskedWhen::AfterOwnDelete, 2200},
                      RangeCountCase{"InsideAfterTheLastRow", 100, 2200, AskedWhen::AfterTheLastRow, 2200},
                      RangeCountCase{"OneWindowAfterOthersDelete", 900, 200, AskedWhen::AfterOthersDelete, 200},
                      RangeCountCase{"PastTheEndAtOnce", 2000, 1000, AskedWhen::AtOnce, 500},
                      RangeCountCase{"PastTheEndAfterOthersDelete", 2000, 1000, AskedWhen::AfterOthersDelete, 500},
                      RangeCountCase{"PastTheEndAfterOwnDelete", 2000, 1000, AskedWhen::AfterOwnDelete, 500},
                      RangeCountCase{"PastTheEndAfterTheLastRow", 2000, 1000, AskedWhen::AfterTheLastRow, 500},
                      RangeCountCase{"BeyondTheRowsAtOnce", 3000, 10, AskedWhen::AtOnce, 0},
                      RangeCountCase{"BeyondTheRowsAfterOthersDelete", 3000, 10, AskedWhen::AfterOthersDelete, 0}),
    [](const ::testing::TestParamInfo<RangeCountCase>& info) { return std::string(info.param.name); });

}  // namespace
