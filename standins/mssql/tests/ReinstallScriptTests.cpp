// An install script in the forms of the older published ones (data/reinstall_forms.sql: the
// re-install batch with ALTER DATABASE ... SET OFFLINE, the database options, the sysobjects
// guards with sysstat, trailing commas in CREATE TABLE) runs every batch through
// "nr-mssql-admin script", and run again leaves the same database.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsBatch.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

const std::string kScript = std::string(NR_SOURCE_DIR) + "/standins/mssql/tests/data/reinstall_forms.sql";

std::vector<std::string> Rows(MsSession& s, std::u16string_view query) {
  std::vector<std::string> rows;
  for (const auto& row : s.Run(query).rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i)
      line += (i ? "|" : "") + (row[i].IsNull() ? std::string("NULL") : nr::ToUtf8(row[i].AsText()));
    // The names the server makes for unnamed constraints differ from load to load.
    rows.push_back(std::regex_replace(line, std::regex("__[0-9A-F]{16}|__[0-9A-F]{8}"), "__<n>"));
  }
  return rows;
}

// What a user can see of the database: its objects as the catalog lists them, their columns,
// keys and indexes, and every row.
std::vector<std::string> Contents(const char16_t* host) {
  MsSession s(host, u"OrderDesk");
  std::vector<std::string> out;
  for (const auto* query :
       {u"SELECT id, name, xtype, type, uid, OBJECT_NAME(parent_obj), sysstat FROM sysobjects ORDER BY id",
        u"SELECT * FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_NAME, ORDINAL_POSITION",
        u"SELECT * FROM sys.indexes ORDER BY object_id, index_id", u"SELECT * FROM sys.foreign_keys ORDER BY name",
        u"SELECT * FROM Customers ORDER BY CustomerID", u"SELECT * FROM Orders ORDER BY OrderID",
        u"SELECT * FROM [Order Details] ORDER BY OrderID, ProductName",
        u"SELECT * FROM [Order Subtotals] ORDER BY OrderID"}) {
    out.push_back(nr::ToUtf8(query));
    for (auto& row : Rows(s, query)) out.push_back(std::move(row));
  }
  return out;
}

TEST(ReinstallScript, RunsEveryBatchAndRunAgainLeavesTheSameDatabase) {
  test::TempDataRoot root;
  std::vector<std::string> contents[2];
  for (auto& run : contents) {
    int status = 0;
    const std::string output = test::RunAdmin("script deskhost - '" + kScript + "'", status);
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("26 of 26 batches ran."), std::string::npos) << output;
    EXPECT_EQ(output.find("Msg "), std::string::npos) << output;
    run = Contents(u"deskhost");
  }
  EXPECT_EQ(contents[1], contents[0]);

  MsSession s(u"deskhost", u"OrderDesk");
  EXPECT_EQ(Rows(s, u"SELECT name, sysstat & 0xf, xtype FROM sysobjects WHERE OBJECTPROPERTY(id, 'IsConstraint') = 0 "
                    u"ORDER BY name"),
            (std::vector<std::string>{"Customers|3|U ", "Order Details|3|U ", "Order Subtotals|2|V ", "Orders|3|U "}));
  EXPECT_EQ(Rows(s, u"SELECT COUNT(*) FROM Customers"), std::vector<std::string>{"3"});
  EXPECT_EQ(Rows(s, u"SELECT CompanyName FROM Customers WHERE CustomerID = 'CHOPS'"),
            std::vector<std::string>{"Chop-suey Chinese 中华"});
  EXPECT_EQ(Rows(s, u"SELECT OrderID, Freight, OrderDate FROM Orders ORDER BY OrderID"),
            (std::vector<std::string>{"10248|32.38|1996-07-04 00:00:00", "10249|11.61|1996-07-05 00:00:00",
                                      "10250|0|1999-12-31 23:59:59"}));
  EXPECT_EQ(Rows(s, u"SELECT name FROM sys.key_constraints ORDER BY name"),
            (std::vector<std::string>{"PK_Customers", "PK_Order_Details", "PK_Orders"}));
  EXPECT_EQ(Rows(s, u"SELECT name FROM sys.databases"), std::vector<std::string>{"OrderDesk"});

  // The script's guards, run on the loaded database, drop each object of the kind they name:
  // the view, then the tables, and no procedure.
  std::ifstream in(kScript);
  std::stringstream text;
  text << in.rdbuf();
  std::u16string guards;
  for (const auto& batch : SplitBatches(nr::FromUtf8(text.str())))
    if (batch.text.find(u"sysstat") != std::u16string::npos && batch.text.find(u"drop ") != std::u16string::npos)
      guards += batch.text + u"\nGO\n";
  s.Run(guards);
  EXPECT_EQ(Rows(s, u"SELECT COUNT(*) FROM sysobjects"), std::vector<std::string>{"0"});
}

}  // namespace
}  // namespace nr::mssql
