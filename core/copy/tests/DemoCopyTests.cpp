// Whole operations against the embedded servers: the MS SQL Server demo database created in
// DB2, and that DB2 database created in MS SQL Server, with the callbacks' texts in order,
// progress that never goes back, and the destination catalog read back as converted.

#include <gtest/gtest.h>

#include "core/copy/tests/CopyTestSupport.h"

using namespace copytest;

namespace {

class DemoCopy : public CopyFixture {
 protected:
};

// Every table of the description holds as many rows on the destination as on the source.
void ExpectSameRowCounts(CNRDatabaseConnectionInfo* source, CNRDatabaseConnectionInfo* destination,
                         CNRDatabaseInfo& description) {
  std::unique_ptr<CNRDatabaseConnection> from(g_ClassFactory.CreateDatabaseConnection(source));
  std::unique_ptr<CNRDatabaseConnection> to(g_ClassFactory.CreateDatabaseConnection(destination));
  for (CNRTableInfo* table : description.m_Tables) {
    const int rows = from->GetRecordsCountTable(table, drSource, nullptr);
    EXPECT_GT(rows, 0) << nr::ToUtf8(table->GetName());
    EXPECT_EQ(to->GetRecordsCountTable(table, drDestination, nullptr), rows) << nr::ToUtf8(table->GetName());
  }
}

// DB2 makes a unique index as a UNIQUE constraint, which takes no nullable column: as the
// demo converts, one index of one table fails. That failure is reported and costs nothing
// else: the table stays, as do the tables whose keys reference it, and every row arrives.
TEST_F(DemoCopy, EngineErrorInOneIndexLeavesEveryTableAndRowDone) {
  auto demo = MakeDemo(u"demohost", u"Demo");
  auto source = ReadStructure(demo.get());
  auto db2 = DB2Params(u"SHOPA");
  auto target = Converted(source.get(), dbDB2);
  ASSERT_NE(target, nullptr);

  TestCopy copy;
  ASSERT_EQ(Run(copy, demo.get(), db2.get(), target.get(), source.get()), orCompletedWithErrors) << Recorder::Dump();
  ASSERT_EQ(Recorder::errors.size(), 1u) << Recorder::Dump();
  EXPECT_NE(Recorder::errors[0].find(u"SQL0542N"), std::u16string::npos);
  EXPECT_NE(Recorder::errors[0].find(u"IX_Customers_Email"), std::u16string::npos);
  EXPECT_TRUE(Recorder::HasOperation(u"Process completed, but several errors occurred during operation."));

  auto made = ReadStructure(db2.get());
  for (CNRTableInfo* table : target->m_Tables)
    EXPECT_NE(made->GetTableByName(table->GetName()), nullptr) << nr::ToUtf8(table->GetName());
  CNRTableInfo* customers = made->GetTableByName(u"Customers");
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->GetIndexByName(u"IX_Customers_Email"), nullptr);
  EXPECT_NE(customers->GetPrimaryKeyIndex(), nullptr);
  ExpectSameRowCounts(demo.get(), db2.get(), *target);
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
  ExpectSameRowCounts(demo.get(), db2.get(), *target);

  // The DB2 database just made goes back into a new MS SQL Server database.
  Recorder::Reset();
  auto db2Source = ReadStructure(db2.get());
  auto back = MSSQLParams(dbMSSQL, u"backhost", u"FromDB2");
  auto msTarget = Converted(db2Source.get(), dbMSSQL);
  ASSERT_NE(msTarget, nullptr);
  // The structure only on the way back: the rows and their values have tests of their own.
  for (CNRTableInfo* table : msTarget->m_Tables) table->SetCopyData(0);
  ASSERT_EQ(Run(copy, db2.get(), back.get(), msTarget.get(), db2Source.get()), orSuccess) << Recorder::Dump();
  ExpectInOrder({u"Process started.", u"Creating database 'FromDB2'.", u"Connecting to the source database.",
                 u"Connecting to the destination database.", u"Closing connections.",
                 u"Process completed successfully."});
  ExpectProgressOnlyForward();
  EXPECT_EQ(CatalogLines(*ReadStructure(back.get())), CatalogLines(*msTarget));

  // And into Azure SQL, whose converted tables the schema reaches whatever their class.
  Recorder::Reset();
  auto azure = MSSQLParams(dbMSSQLAzure, u"azurehost", u"FromDB2");
  azure->SetSchema(u"dbo");
  auto azureTarget = Converted(db2Source.get(), dbMSSQLAzure);
  ASSERT_NE(azureTarget, nullptr);
  for (CNRTableInfo* table : azureTarget->m_Tables) table->SetCopyData(0);
  ASSERT_EQ(Run(copy, db2.get(), azure.get(), azureTarget.get(), db2Source.get()), orSuccess) << Recorder::Dump();
  EXPECT_EQ(CatalogLines(*ReadStructure(azure.get())), CatalogLines(*azureTarget));
}

// On an MS SQL Server destination the views follow the tables, each after the views it
// reads from, whatever their order in the list.
TEST_F(DemoCopy, ViewsAreWrittenAfterTheViewsTheyRead) {
  // The server makes a view only over what is there: the view read from comes first.
  auto demo = MakeDemo(u"viewhost", u"Demo",
                       u"CREATE VIEW [dbo].[CustomerOrders] AS SELECT o.[OrderID], o.[Total], c.[Name] "
                       u"FROM [dbo].[Orders] o JOIN [dbo].[Customers] c ON c.[CustomerID] = o.[CustomerID];\n"
                       u"CREATE VIEW [dbo].[BigOrders] AS SELECT [OrderID], [Total] FROM [dbo].[CustomerOrders] "
                       u"WHERE [Total] > 100;\n");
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
