// Whole operations against the embedded servers: the MS SQL Server demo database created in
// DB2, and that DB2 database created in MS SQL Server, with the callbacks' texts in order,
// progress that never goes back, and the destination catalog read back as converted.

#include <gtest/gtest.h>

#include "core/convert/NRCoreConvert.h"
#include "core/copy/tests/CopyTestSupport.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"

using namespace copytest;

namespace {

class DemoCopy : public CopyFixture {
 protected:
  // The demo order-entry database in the MS SQL Server stand-in.
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> MakeDemo(const std::u16string& host, const std::u16string& name,
                                                           const std::u16string& extraScript = u"") {
    nr::mssql::MsSession session(host, u"");
    session.CreateDatabase(name);
    session.UseDatabase(name);
    nr::mssql::CreateDemoSchema(session);
    if (!extraScript.empty()) session.Run(extraScript);
    return MSSQLParams(dbMSSQL, host, name);
  }

  // The source read and converted to the destination's kind, as the runner does.
  static std::unique_ptr<CNRDatabaseInfo> Converted(CNRDatabaseInfo* source, DBTypes kind) {
    std::unique_ptr<CNRDatabaseInfo> destination(g_ClassFactory.CreateDatabaseInfo(kind));
    return std::unique_ptr<CNRDatabaseInfo>(CNRCoreConvertDatabase::Convert(source, destination.get()));
  }

  // Total percent never goes back between the opening and the closing report (both 0).
  static void ExpectProgressOnlyForward() {
    const auto& progress = Recorder::progress;
    ASSERT_GE(progress.size(), 3u);
    EXPECT_EQ(progress.front(), std::make_pair(0, 0));
    EXPECT_EQ(progress.back(), std::make_pair(0, 0));
    for (std::size_t i = 2; i + 1 < progress.size(); ++i)
      EXPECT_GE(progress[i].second, progress[i - 1].second) << "report " << i;
    for (const auto& [operation, total] : progress) {
      EXPECT_GE(operation, 0);
      EXPECT_LE(operation, 100);
      EXPECT_LE(total, 100);
    }
  }

  // The operation texts from the first to the last of the given ones appear in this order.
  static void ExpectInOrder(const std::vector<std::u16string>& expected) {
    std::size_t at = 0;
    for (const auto& text : Recorder::operations)
      if (at < expected.size() && text == expected[at]) ++at;
    EXPECT_EQ(at, expected.size()) << "missing in order: " << (at < expected.size() ? nr::ToUtf8(expected[at]) : "")
                                   << "\n" << Recorder::Dump();
  }
};

// DB2 makes a unique index as a UNIQUE constraint, which takes no nullable column: as the
// demo converts, one index of one table fails. A table is made whole or not at all, so that
// table and the tables whose keys reference it are missing; the others are done.
TEST_F(DemoCopy, EngineErrorInOneTableLeavesTheOtherTablesDone) {
  auto demo = MakeDemo(u"demohost", u"Demo");
  auto source = ReadStructure(demo.get());
  auto db2 = DB2Params(u"SHOPA");
  auto target = Converted(source.get(), dbDB2);
  ASSERT_NE(target, nullptr);

  TestCopy copy;
  ASSERT_EQ(Run(copy, demo.get(), db2.get(), target.get(), source.get()), orCompletedWithErrors) << Recorder::Dump();
  ASSERT_EQ(Recorder::errors.size(), 3u) << Recorder::Dump();
  EXPECT_NE(Recorder::errors[0].find(u"SQL0542N"), std::u16string::npos);
  EXPECT_TRUE(Recorder::HasOperation(u"Process completed, but several errors occurred during operation."));

  auto made = ReadStructure(db2.get());
  for (const char16_t* missing : {u"Customers", u"Orders", u"OrderLines"})
    EXPECT_EQ(made->GetTableByName(missing), nullptr) << nr::ToUtf8(missing);
  ASSERT_NE(made->GetTableByName(u"Products"), nullptr);
}

TEST_F(DemoCopy, MSSQLDemoIsCreatedInDB2AndDB2DatabaseInMSSQL) {
  auto demo = MakeDemo(u"demohost", u"Demo");
  auto source = ReadStructure(demo.get());
  auto db2 = DB2Params(u"SHOP");
  auto target = Converted(source.get(), dbDB2);
  ASSERT_NE(target, nullptr);
  // The one customisation DB2 needs: its unique constraints take no nullable column.
  target->GetTableByName(u"Customers")->GetIndexByName(u"IX_Customers_Email")->SetSelected(0);

  TestCopy copy;
  auto tick = std::chrono::system_clock::time_point{};
  copy.SetClock([&] { return tick += std::chrono::seconds(1); });
  ASSERT_EQ(Run(copy, demo.get(), db2.get(), target.get(), source.get()), orSuccess) << Recorder::Dump();
  EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
  ExpectInOrder({u"Process started.", u"Source database:" + demo->GetDatabaseConnectionInfo() + u"\r\n",
                 u"Destination database:" + db2->GetDatabaseConnectionInfo() + u"\r\n",
                 u"Connecting to the source database.", u"Connecting to the destination database.",
                 u"Creating table 'Customers'.", u"Creating table 'Orders'.", u"Closing connections.",
                 u"Process completed successfully."});
  EXPECT_TRUE(Recorder::HasOperation(u"Creating table 'Products'.")) << Recorder::Dump();
  EXPECT_TRUE(Recorder::HasOperation(u"Creating table 'OrderLines'.")) << Recorder::Dump();
  EXPECT_EQ(Recorder::operations.back().rfind(u"Total time elapsed - 00:00:", 0), 0u);
  ExpectProgressOnlyForward();
  EXPECT_EQ(CatalogLines(*ReadStructure(db2.get())), CatalogLines(*target));

  // The DB2 database just made goes back into a new MS SQL Server database.
  Recorder::Reset();
  auto db2Source = ReadStructure(db2.get());
  auto back = MSSQLParams(dbMSSQL, u"backhost", u"FromDB2");
  auto msTarget = Converted(db2Source.get(), dbMSSQL);
  ASSERT_NE(msTarget, nullptr);
  ASSERT_EQ(Run(copy, db2.get(), back.get(), msTarget.get(), db2Source.get()), orSuccess) << Recorder::Dump();
  ExpectInOrder({u"Process started.", u"Creating database 'FromDB2'.", u"Connecting to the source database.",
                 u"Connecting to the destination database.", u"Closing connections.",
                 u"Process completed successfully."});
  ExpectProgressOnlyForward();
  EXPECT_EQ(CatalogLines(*ReadStructure(back.get())), CatalogLines(*msTarget));
}

// On an MS SQL Server destination the views follow the tables, each after the views it
// reads from, whatever their order in the list.
TEST_F(DemoCopy, ViewsAreWrittenAfterTheViewsTheyRead) {
  auto demo = MakeDemo(u"viewhost", u"Demo",
                       u"CREATE VIEW [dbo].[BigOrders] AS SELECT [OrderID], [Total] FROM [dbo].[CustomerOrders] "
                       u"WHERE [Total] > 100;\n"
                       u"CREATE VIEW [dbo].[CustomerOrders] AS SELECT o.[OrderID], o.[Total], c.[Name] "
                       u"FROM [dbo].[Orders] o JOIN [dbo].[Customers] c ON c.[CustomerID] = o.[CustomerID];\n");
  auto source = ReadStructure(demo.get());
  ASSERT_EQ(source->m_Queries.GetSize(), 2);
  auto copyTo = MSSQLParams(dbMSSQL, u"viewhost", u"Copy");
  auto target = Converted(source.get(), dbMSSQL);
  // Listed with the reading view first.
  if (target->m_Queries[0]->GetName() != u"BigOrders") target->m_Queries.Swap(0, 1);

  TestCopy copy;
  ASSERT_EQ(Run(copy, demo.get(), copyTo.get(), target.get(), source.get()), orSuccess) << Recorder::Dump();
  ExpectInOrder({u"Creating database 'Copy'.", u"Creating table 'Orders'.", u"Create view \"CustomerOrders\"",
                 u"Create view \"BigOrders\"", u"Closing connections.", u"Process completed successfully."});
  ExpectProgressOnlyForward();
  auto written = ReadStructure(copyTo.get());
  EXPECT_EQ(CatalogLines(*written), CatalogLines(*target));
  std::vector<std::u16string> views;
  for (CNRQueryInfo* view : written->m_Queries) views.push_back(view->GetName());
  std::sort(views.begin(), views.end());
  EXPECT_EQ(views, (std::vector<std::u16string>{u"BigOrders", u"CustomerOrders"}));
}

}  // namespace
