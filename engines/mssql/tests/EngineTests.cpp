/*
 * Runs one scenario over the SQL Server classes and again over the Azure ones, so both must behave
 * alike behind the same calls. A first connection without a database name creates the database; a
 * second one opens it, reads its structure, queries it and provokes an error. A separate test
 * checks the text a filter turns into, with no connection at all.
 */
#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

template <typename Connection, typename Info, typename Query>
void RunThroughTheInterface() {
  // The data root is declared first, so it is destroyed last, after both connections. The function
  // returns void because the ASSERT_ macros leave by a plain return.
  nr::mssql::test::TempDataRoot root;
  Info info;
  info.SetHostName(u"server1");
  info.SetUserPass(u"secret-pass");
  Connection server;
  server.Create(&info);
  EXPECT_EQ(server.ExistDB(u"Shop"), 0);
  server.NewDB(u"Shop");
  EXPECT_EQ(server.ExistDB(u"shop"), 1);
  EXPECT_EQ(server.GetConnectionString().find(u"secret"), std::u16string::npos);

  // The same info now names the database, which NewDB had to create first through the connection
  // without a name.
  info.SetDatabaseName(u"Shop");
  Connection conn;
  conn.Create(&info);
  nr::mssql::CreateDemoSchema(conn.Session());
  CNRDatabaseInfo* db = conn.GetDatabaseInfo(0, 0);
  ASSERT_NE(db, nullptr);
  EXPECT_EQ(db->GetTableCount(), 4);
  auto* products = db->GetTableByName(u"Products");
  ASSERT_NE(products, nullptr);
  auto* title = dynamic_cast<CNRMSSQLFieldInfo*>(products->GetFieldByName(u"Title"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->GetSQLTypeString(), u"nvarchar(max)");
  auto* id = dynamic_cast<CNRMSSQLFieldInfo*>(products->GetFieldByName(u"ProductID"));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->GetAutoIncrement(), 1);
  EXPECT_EQ(id->GetAutoIncrementStartValue(), 100);
  EXPECT_EQ(id->GetAutoIncrementStepValue(), 10);
  EXPECT_EQ(id->GetNULLable(), 0);
  auto* price = dynamic_cast<CNRMSSQLFieldInfo*>(products->GetFieldByName(u"Price"));
  EXPECT_EQ(price->GetSQLTypeString(), u"decimal(10,2)");
  EXPECT_EQ(price->GetDefaultText(), u"((0))");
  EXPECT_NE(products->GetPrimaryKeyIndex(), nullptr);

  Query q;
  q.Create(&conn, u"SELECT [Price] FROM [dbo].[Products] ORDER BY [ProductID]", 0);
  ASSERT_EQ(q.GetRecordCount(), 3);
  q.MoveFirst();
  EXPECT_EQ(std::u16string(q.GetFieldValue(0)->GetWideString()), u"7.5");
  q.Create(&conn, u"USE [Shop]", 0);
  EXPECT_EQ(q.GetRecordCount(), 0);

  try {
    conn.RunSQL(u"SELECT * FROM [dbo].[Missing]");
    // FAIL returns instead of throwing, so the handler below cannot swallow it.
    FAIL();
  } catch (CNRException& e) {
    EXPECT_NE(e.GetErrNumber(), 0);
    EXPECT_EQ(e.GetErrString().find(u"secret"), std::u16string::npos);
  }
  EXPECT_EQ(db->GetHaveTriggers(), 1);
  std::unique_ptr<CNRTableInfo> history(conn.CreateHistoryStoreTableInfo());
  EXPECT_EQ(history->GetName(), u"history_store");
}

TEST(MsEngine, SqlServerThroughTheInterface) {
  RunThroughTheInterface<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo, CNRMSSQLRecordsetQuery>();
}

TEST(MsEngine, AzureThroughTheInterface) {
  RunThroughTheInterface<CNRMSSQLAzureDatabaseConnection, CNRMSSQLAzureDatabaseConnectionInfo, CNRMSSQLAzureRecordsetQuery>();
}

TEST(MsEngine, FilterWritesServerSyntax) {
  CNRMSSQLFilterInfo filter;
  CNRVariant text(std::u16string(u"O'Hara"), dtText), number(std::u16string(u"5"), dtNumber), none;
  filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"name", fcEqual, &text, fjAnd));
  filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"n]x", fcGreater, &number, fjOr));
  filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"c", fcNotEqual, &none, fjAnd));
  // An item's own join word stands before it and the first one's is dropped: fjOr of the second
  // item gives the OR. A quote in text is doubled, as is a closing bracket in a name, and an empty
  // variant with fcNotEqual becomes IS NOT NULL.
  EXPECT_EQ(filter.BuildQuery(), u"[name] = N'O''Hara' OR [n]]x] > 5 AND [c] IS NOT NULL");
}

}  // namespace
