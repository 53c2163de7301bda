// A session with views runs again and again: a view the destination already holds is
// reported and left as it is, or written anew when a table it reads from is re-created, and
// a run in which nothing failed ends with success every time, on every destination kind.

#include <gtest/gtest.h>

#include <algorithm>

#include "core/copy/tests/CopyTestSupport.h"
#include "platform/text/Format.h"

using namespace copytest;

namespace {

// The server makes a view only over what is there: the view read from comes first.
const std::u16string kViews =
    u"CREATE VIEW [dbo].[CustomerOrders] AS SELECT o.[OrderID], o.[Total], c.[Name] "
    u"FROM [dbo].[Orders] o JOIN [dbo].[Customers] c ON c.[CustomerID] = o.[CustomerID];\n"
    u"CREATE VIEW [dbo].[BigOrders] AS SELECT [OrderID], [Total] FROM [dbo].[CustomerOrders] WHERE [Total] > 100;\n";

struct Destination {
  const char* name;
  DBTypes kind;
};
void PrintTo(const Destination& destination, std::ostream* out) { *out << destination.name; }

class ViewRerun : public CopyFixture, public testing::WithParamInterface<Destination> {
 protected:
  // The demo with its views; read as Azure SQL for an Azure destination, whose views come from Azure only.
  std::unique_ptr<CNRDatabaseConnectionInfo> SourceParams(const std::u16string& extra = u"") {
    auto demo = MakeDemo(u"viewhost", u"Demo", kViews + extra);
    if (GetParam().kind == dbMSSQLAzure) return MSSQLParams(dbMSSQLAzure, u"viewhost", u"Demo");
    return demo;
  }

  std::unique_ptr<CNRDatabaseConnectionInfo> DestinationParams() {
    if (GetParam().kind == dbDB2) return DB2Params(u"VIEWS");
    return MSSQLParams(GetParam().kind, GetParam().kind == dbMSSQLAzure ? u"azurehost" : u"viewhost", u"Copy");
  }

  // The session as stored: every table synchronized, so that a run after the first writes nothing.
  std::unique_ptr<CNRDatabaseInfo> Session(CNRDatabaseInfo* source) {
    auto target = Converted(source, GetParam().kind);
    for (CNRTableInfo* table : target->m_Tables) {
      table->SetSyncInsert(1);
      table->SetSyncUpdate(1);
      table->SetSyncDrop(1);
    }
    // DB2's unique constraints take no nullable column.
    if (GetParam().kind == dbDB2) target->GetTableByName(u"Customers")->GetIndexByName(u"IX_Customers_Email")->SetSelected(0);
    return target;
  }

  static std::vector<std::u16string> ViewNames(CNRDatabaseConnectionInfo* params) {
    std::vector<std::u16string> views;
    const auto structure = ReadStructure(params);
    for (CNRQueryInfo* view : structure->m_Queries) views.push_back(view->GetName());
    std::sort(views.begin(), views.end());
    return views;
  }

  static bool Reported(const std::u16string& text) {
    return std::find(Recorder::operations.begin(), Recorder::operations.end(), text) != Recorder::operations.end();
  }
};

TEST_P(ViewRerun, EveryRunEndsWithSuccess) {
  auto demo = SourceParams();
  auto source = ReadStructure(demo.get());
  ASSERT_EQ(source->m_Queries.GetSize(), 2);
  auto destination = DestinationParams();
  const bool writesViews = GetParam().kind != dbDB2;
  const std::vector<std::u16string> expectedViews =
      writesViews ? std::vector<std::u16string>{u"BigOrders", u"CustomerOrders"} : std::vector<std::u16string>{};

  for (int run = 0; run < 3; ++run) {
    SCOPED_TRACE("run " + std::to_string(run + 1));
    Recorder::Reset();
    auto target = Session(source.get());
    TestCopy copy;
    ASSERT_EQ(Run(copy, demo.get(), destination.get(), target.get(), source.get()), orSuccess) << Recorder::Dump();
    EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
    EXPECT_EQ(ViewNames(destination.get()), expectedViews);
    if (!writesViews) continue;
    for (const char16_t* view : {u"BigOrders", u"CustomerOrders"}) {
      EXPECT_EQ(Reported(nr::Format(u"View '%s' exists. Skipping creation.", view)), run > 0) << Recorder::Dump();
      EXPECT_EQ(Reported(nr::Format(u"Create view \"%s\"", view)), run == 0) << Recorder::Dump();
    }
  }
}

// A view over a table that the session re-creates is written anew with it, after the views it
// reads from; the view over the untouched tables only is left as it is.
TEST_P(ViewRerun, ViewOverAReCreatedTableIsWrittenAnew) {
  if (GetParam().kind == dbDB2) GTEST_SKIP() << "DB2 destinations take no views";
  auto demo = SourceParams(u"CREATE VIEW [dbo].[ProductNames] AS SELECT [Title] FROM [dbo].[Products];\n");
  auto source = ReadStructure(demo.get());
  auto destination = DestinationParams();
  {
    auto target = Session(source.get());
    TestCopy copy;
    ASSERT_EQ(Run(copy, demo.get(), destination.get(), target.get(), source.get()), orSuccess) << Recorder::Dump();
  }
  Recorder::Reset();
  auto target = Session(source.get());
  target->GetTableByName(u"Orders")->SetOverwriteTable(1);
  TestCopy copy;
  ASSERT_EQ(Run(copy, demo.get(), destination.get(), target.get(), source.get()), orSuccess) << Recorder::Dump();
  EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
  ExpectInOrder({u"Removing view 'CustomerOrders'.", u"Create view \"CustomerOrders\""});
  EXPECT_TRUE(Reported(u"View 'ProductNames' exists. Skipping creation.")) << Recorder::Dump();
  // BigOrders reads CustomerOrders, not a re-created table: it stays, and reads the new view.
  EXPECT_TRUE(Reported(u"View 'BigOrders' exists. Skipping creation.")) << Recorder::Dump();
  EXPECT_EQ(ViewNames(destination.get()), (std::vector<std::u16string>{u"BigOrders", u"CustomerOrders", u"ProductNames"}));
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(destination.get()));
  EXPECT_EQ(connection->RunSQL(u"SELECT COUNT(*) FROM [dbo].[BigOrders]"), 1);
}

INSTANTIATE_TEST_SUITE_P(Destinations, ViewRerun,
                         testing::Values(Destination{"MSSQL", dbMSSQL}, Destination{"Azure", dbMSSQLAzure},
                                         Destination{"DB2", dbDB2}),
                         [](const testing::TestParamInfo<Destination>& info) { return std::string(info.param.name); });

}  // namespace
