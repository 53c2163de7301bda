// An install script in the server's own forms (data/server_forms.sql) loads through
// "nr-mssql-admin script" as the server loads it: the statements the server refuses are
// reported while the script goes on, and rows, views and catalog views read back as the
// server gives them.

#include <gtest/gtest.h>

#include <regex>

#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

using test::RunAdmin;

// Every row of a query, values joined by "|".
std::vector<std::string> Rows(MsSession& s, std::u16string_view query) {
  std::vector<std::string> rows;
  for (const auto& row : s.Run(query).rows) {
    std::string line;
    for (std::size_t i = 0; i < row.size(); ++i) {
      line += i ? "|" : "";
      if (row[i].IsNull()) line += "NULL";
      else if (row[i].kind == MsValue::Kind::Blob)
        for (auto b : row[i].blob) line += "0123456789ABCDEF"[b >> 4], line += "0123456789ABCDEF"[b & 15];
      else line += nr::ToUtf8(row[i].AsText());
    }
    rows.push_back(line);
  }
  return rows;
}

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST(ServerFormsScript, LoadsAsTheServerLoadsItAndReadsBack) {
  test::TempDataRoot root;
  int status = 0;
  const std::string output =
      RunAdmin("script formshost - '" + std::string(NR_SOURCE_DIR) + "/standins/mssql/tests/data/server_forms.sql'", status);
  // The server reports these and goes on: a duplicate key and a value too long in one batch,
  // a check of rows that fails, and the procedure the store does not keep.
  EXPECT_NE(status, 0) << output;
  EXPECT_EQ(Count(output, "Msg 2627,"), 1) << output;
  EXPECT_EQ(Count(output, "Msg 8152,"), 1) << output;
  EXPECT_EQ(Count(output, "Msg 547,"), 1) << output;
  EXPECT_EQ(Count(output, "Msg 50045,"), 1) << output;
  EXPECT_EQ(Count(output, "Msg 137,"), 1) << output;
  EXPECT_EQ(Count(output, "Msg "), 5) << output;
  EXPECT_NE(output.find("14 of 18 batches ran, 4 failed."), std::string::npos) << output;

  MsSession s(u"formshost", u"FormsShop");
  EXPECT_EQ(Rows(s, u"SELECT CustomerID, Code + '|', FirstName, LastName, Country + '|' FROM Customers ORDER BY LastName"),
            (std::vector<std::string>{"6F9619FF-8B86-D011-B42D-00C04FC964FF|ALF  ||Maria|Anders|DE |",
                                      "A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11|BON  ||NULL|Lebihan|FR |",
                                      "12345678-9ABC-DEF0-1234-56789ABCDEF0|CHO  ||Yang|Wang|CN |"}));
  EXPECT_EQ(Rows(s, u"SELECT OrderID, CustomerID, Quantity, Flags FROM Orders ORDER BY OrderID"),
            (std::vector<std::string>{"1|6F9619FF-8B86-D011-B42D-00C04FC964FF|3|0F",
                                      "2|A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11|1|0102",
                                      "3|A0EEBC99-9C0B-4EF8-BB6D-6BB9BD380A11|2|NULL"}));
  EXPECT_EQ(Rows(s, u"SELECT FullName, Market FROM CustomerNames ORDER BY FullName"),
            (std::vector<std::string>{"Anders, Maria|home", "Lebihan, (none)|abroad", "Wang, Yang|abroad"}));
  // Rows found by any spelling of their key.
  EXPECT_EQ(Rows(s, u"SELECT COUNT(*) FROM Orders o JOIN Customers c ON c.CustomerID = o.CustomerID "
                    u"WHERE c.CustomerID = '{a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11}'"),
            std::vector<std::string>{"2"});
  // Constraints declared without a name have the names the server makes; their numbers differ from load to load.
  auto made = [&](std::u16string_view query) {
    std::vector<std::string> rows;
    for (const auto& row : Rows(s, query))
      rows.push_back(std::regex_replace(row, std::regex("__([0-9A-F]{16}|[0-9A-F]{8})\\|"), "__<n>|"));
    return rows;
  };
  EXPECT_EQ(made(u"SELECT name, is_disabled FROM sys.foreign_keys ORDER BY name"),
            (std::vector<std::string>{"FK__Shipments__Order__<n>|0", "FK_Orders_Customers|0"}));
  EXPECT_EQ(made(u"SELECT name, is_disabled FROM sys.check_constraints ORDER BY name"),
            (std::vector<std::string>{"CK_Orders_Quantity|0", "CK__Shipments__Quant__<n>|0"}));
  EXPECT_EQ(made(u"SELECT name, parent_object_id FROM sys.default_constraints WHERE parent_object_id = OBJECT_ID('dbo.Shipments')"),
            std::vector<std::string>{"DF__Shipments__Shipp__<n>|" + Rows(s, u"SELECT OBJECT_ID('dbo.Shipments')").at(0)});
  EXPECT_EQ(made(u"SELECT name, is_primary_key, is_unique_constraint FROM sys.indexes ORDER BY name"),
            (std::vector<std::string>{"PK__Shipment__<n>|1|0", "PK_Customers|1|0", "PK_Orders|1|0", "UQ_Customers_Code|0|1"}));
  // Variables carried their values, in their types, to the statements of their batch.
  EXPECT_EQ(Rows(s, u"SELECT ShipmentID, OrderID, Shipped, Quantity, Note FROM Shipments ORDER BY ShipmentID"),
            (std::vector<std::string>{"1|1|2024-01-31 08:00:00|2|Maria -", "2|2|2024-02-01 00:00:00|12|NULL"}));
  // '+' between text columns joined them in the view, and the catalog lists the view's columns.
  EXPECT_EQ(Rows(s, u"SELECT Joined, CodeCountry + '|' FROM CustomerCodes ORDER BY CustomerID"),
            (std::vector<std::string>{"YangWang|CHO  CN |", "MariaAnders|ALF  DE |", "NULL|BON  FR |"}));
  EXPECT_EQ(Rows(s, u"SELECT COLUMN_NAME, DATA_TYPE, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = "
                    u"'Shipments' ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"ShipmentID|int|NO", "OrderID|int|NO", "Shipped|datetime|NO", "Quantity|smallint|NO",
                                      "Note|nvarchar|YES"}));
  EXPECT_EQ(Rows(s, u"SELECT COLUMN_NAME, DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'CustomerCodes' "
                    u"ORDER BY ORDINAL_POSITION"),
            (std::vector<std::string>{"CustomerID|uniqueidentifier", "Joined|nvarchar", "CodeCountry|nvarchar"}));
  EXPECT_EQ(Rows(s, u"SELECT name FROM sys.procedures"), std::vector<std::string>{});
  // The constraints hold again for new rows.
  EXPECT_THROW(s.Run(u"INSERT INTO Orders VALUES (4, '{00000000-0000-0000-0000-000000000000}', 1, NULL)"), MsStoreError);
  EXPECT_THROW(s.Run(u"INSERT INTO Orders VALUES (4, '6F9619FF-8B86-D011-B42D-00C04FC964FF', 0, NULL)"), MsStoreError);
}

TEST(ServerFormsScript, AnUnreadableOrUnclosedScriptIsAnError) {
  test::TempDataRoot root;
  int status = 0;
  std::string output = RunAdmin("script formshost - '" + root.Path().string() + "'", status);
  EXPECT_NE(status, 0) << output;
  EXPECT_NE(output.find("it is a folder"), std::string::npos) << output;
  output = RunAdmin("script formshost - '" + (root.Path() / "missing.sql").string() + "'", status);
  EXPECT_NE(status, 0) << output;
  EXPECT_NE(output.find("cannot read"), std::string::npos) << output;

  MsSession s(u"formshost", u"");
  s.CreateDatabase(u"D");
  s.UseDatabase(u"D");
  s.Run(u"CREATE TABLE t (a nvarchar(20))");
  for (const char16_t* script : {u"INSERT INTO t VALUES ('open", u"INSERT INTO t VALUES ('x') /* open /* nested */",
                                 u"SELECT [open FROM t"}) {
    try {
      s.Run(script);
      ADD_FAILURE() << nr::ToUtf8(script);
    } catch (const MsStoreError& e) {
      EXPECT_TRUE(e.Number() == 105 || e.Number() == 113) << e.Number() << " " << nr::ToUtf8(e.Message());
    }
  }
  EXPECT_TRUE(s.Run(u"SELECT a FROM t").rows.empty());
  EXPECT_TRUE(s.Run(u"SELECT 1 /* closed /* nested */ */").rows.size() == 1);
}

}  // namespace
}  // namespace nr::mssql
