// The demo database made by the admin tool, read back through the engine.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace {

using nr::mssql::test::RunAdmin;

// A null pointer and a value without wide text both come back as "<null>", so a missing value
// shows up as readable text in a failed comparison and no string is ever built from a null
// pointer.
std::u16string TextOf(CNRVariant* value) { return value && value->GetWideString() ? value->GetWideString() : u"<null>"; }

// Gives two upper-case digits for each byte, so {0x00, 0xFF, 0x10} becomes "00FF10". NULL gives
// "<null>" while a value of length zero gives an empty string, which keeps the two apart.
std::string Hex(CNRVariant* value) {
  if (!value || value->IsNULL()) return "<null>";
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value->GetRawData(length);
  std::string out;
  // Room for two digits and the terminating zero that snprintf writes.
  char two[3];
  for (std::uint32_t i = 0; i < length; ++i) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}

// Each test starts from a demo database the admin tool has just made in a process of its own. The
// engine then opens that database in the test process, so what the tests read has passed through
// the store and not through shared memory.
class AdminDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    int status = 0;
    std::string output = RunAdmin("demo demohost Demo", status);
    // A fatal failure here leaves SetUp and the test body is not run. The tool's output, error
    // stream included, becomes the failure message.
    ASSERT_EQ(status, 0) << output;
    output = RunAdmin("list demohost", status);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("Demo"), std::string::npos) << output;

    // The order matters: the connection is created from the filled-in info, and the table set from
    // the created connection. Both are handed over as pointers to members of the fixture.
    info_.SetHostName(u"demohost");
    info_.SetDatabaseName(u"Demo");
    connection_.Create(&info_);
    tables_.Create(&connection_);
  }

  // The rows of a table in key order, as the copy engine pages them.
  std::vector<std::vector<CNRVariant>> Rows(const char16_t* table, const std::vector<std::u16string>& columns) {
    // Two loops do the reading: the outer one fetches the next page until there is none, the inner
    // one walks the rows of that page. A table without rows gives an empty vector.
    CNRMSSQLTable live;
    live.Create(&tables_, table, tables_.GetTableSchema(), 0);
    CNRMSSQLRecordset rows;
    rows.Create(&live, nullptr, 0);
    std::vector<std::vector<CNRVariant>> out;
    while (rows.GetNextRecordset(&live, nullptr, 0))
      for (rows.MoveFirst(); !rows.GetEOF(); rows.MoveNext()) {
        out.emplace_back();
        // The variant is copied because the recordset is local and gone when the method returns.
        // Values follow the order of `columns`, so tests index a row by its place in that list and
        // not by the table's own column order.
        for (const auto& column : columns) out.back().push_back(*rows.GetFieldValue(column));
      }
    return out;
  }

  // Declared first, so it is constructed before the connection objects and destroyed after them.
  // The members below are likewise in order of dependence: each is destroyed before the one it was
  // created from.
  nr::mssql::test::TempDataRoot root_;
  CNRMSSQLDatabaseConnectionInfo info_;
  CNRMSSQLDatabaseConnection connection_;
  CNRMSSQLTableSet tables_;
};

TEST_F(AdminDemo, StructureHasKeysIndexesIdentityAndNulls) {
  CNRDatabaseInfo* db = connection_.GetDatabaseInfo(0, 1);
  ASSERT_NE(db, nullptr);
  ASSERT_EQ(db->GetTableCount(), 4);

  CNRTableInfo* customers = db->GetTableByName(u"Customers");
  ASSERT_NE(customers, nullptr);
  // The pointer form of dynamic_cast gives null both for a missing index and for an object of
  // another class, so the one assertion below covers both.
  auto* pk = dynamic_cast<CNRMSSQLIndexInfo*>(customers->GetPrimaryKeyIndex());
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->GetName(), u"PK_Customers");
  EXPECT_EQ(pk->GetClustered(), 1);
  auto* email = dynamic_cast<CNRMSSQLIndexInfo*>(customers->GetIndexByName(u"IX_Customers_Email"));
  ASSERT_NE(email, nullptr);
  EXPECT_EQ(email->GetUnique(), 1);
  EXPECT_EQ(email->GetPrimaryKey(), 0);
  // The reference form throws std::bad_cast when the field has another class, which the test
  // framework reports as a failure of this test.
  EXPECT_EQ(dynamic_cast<CNRFieldInfo&>(*customers->GetFieldByName(u"Name")).GetNULLable(), 0);
  EXPECT_EQ(dynamic_cast<CNRFieldInfo&>(*customers->GetFieldByName(u"City")).GetNULLable(), 1);
  auto* created = dynamic_cast<CNRMSSQLFieldInfo*>(customers->GetFieldByName(u"Created"));
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetSQLTypeString(), u"datetime");
  // The default reads back in the parentheses the server puts around a stored expression.
  EXPECT_EQ(created->GetDefaultText(), u"(getdate())");

  CNRTableInfo* products = db->GetTableByName(u"Products");
  auto* id = dynamic_cast<CNRMSSQLFieldInfo*>(products->GetFieldByName(u"ProductID"));
  ASSERT_NE(id, nullptr);
  EXPECT_EQ(id->GetAutoIncrement(), 1);
  // Start 100 and step 10 number the products 100, 110 and 120; the row test finds 120 on the
  // third product.
  EXPECT_EQ(id->GetAutoIncrementStartValue(), 100);
  EXPECT_EQ(id->GetAutoIncrementStepValue(), 10);
  EXPECT_EQ(products->GetIndexByName(u"UQ_Products_Code")->GetUnique(), 1);
  EXPECT_EQ(dynamic_cast<CNRMSSQLFieldInfo&>(*products->GetFieldByName(u"Price")).GetSQLTypeString(), u"decimal(10,2)");
  EXPECT_EQ(dynamic_cast<CNRMSSQLFieldInfo&>(*products->GetFieldByName(u"Picture")).GetSQLTypeString(), u"varbinary(max)");

  // The date index keeps its descending first column.
  CNRTableInfo* orders = db->GetTableByName(u"Orders");
  CNRIndexInfo* byDate = orders->GetIndexByName(u"IX_Orders_Date");
  ASSERT_NE(byDate, nullptr);
  ASSERT_EQ(byDate->m_IndexFields.GetSize(), 2);
  auto& first = dynamic_cast<CNRMSSQLIndexFieldInfo&>(*byDate->m_IndexFields[0]);
  auto& second = dynamic_cast<CNRMSSQLIndexFieldInfo&>(*byDate->m_IndexFields[1]);
  // 0 stands for descending and 1 for ascending.
  EXPECT_EQ(first.GetOrder(), 0);
  EXPECT_EQ(second.GetOrder(), 1);
  // An index field refers to its column by ID, so it is matched against the ID of the table's own
  // field.
  EXPECT_EQ(first.GetFieldID(), orders->GetFieldByName(u"OrderDate")->GetID());
  EXPECT_EQ(first.GetNULLable(), 0);  // OrderDate is NOT NULL

  CNRTableInfo* lines = db->GetTableByName(u"OrderLines");
  CNRIndexInfo* linesKey = lines->GetPrimaryKeyIndex();
  ASSERT_NE(linesKey, nullptr);
  EXPECT_EQ(linesKey->m_IndexFields.GetSize(), 2);
  struct Key {
    const char16_t* table;
    const char16_t* name;
    const char16_t* refTable;
    ForeignActions onUpdate, onDelete;
  };
  // FK_Orders_Customers is the one key here whose two actions differ, so it alone would reveal
  // update and delete being swapped. The key's name goes into each message because the loop
  // otherwise would not tell which key failed.
  for (const Key& k : {Key{u"Orders", u"FK_Orders_Customers", u"Customers", faNoAction, faCascade},
                       Key{u"OrderLines", u"FK_OrderLines_Orders", u"Orders", faCascade, faCascade},
                       Key{u"OrderLines", u"FK_OrderLines_Products", u"Products", faNoAction, faNoAction}}) {
    CNRForeignKeyInfo* key = db->GetTableByName(k.table)->GetForeignKeyByName(k.name);
    ASSERT_NE(key, nullptr) << nr::ToUtf8(k.name);
    EXPECT_EQ(key->GetRefTableID(), db->GetTableByName(k.refTable)->GetID()) << nr::ToUtf8(k.name);
    EXPECT_EQ(key->GetActionUpdate(), k.onUpdate) << nr::ToUtf8(k.name);
    EXPECT_EQ(key->GetActionDelete(), k.onDelete) << nr::ToUtf8(k.name);
  }
}

TEST_F(AdminDemo, RowsKeepDatesDecimalsScriptsAndBytes) {
  auto customers = Rows(u"Customers", {u"CustomerID", u"Name", u"City", u"Email", u"Created"});
  ASSERT_EQ(customers.size(), 5u);
  const std::u16string names[] = {u"Anna Schmidt", u"Jean Dupont", u"Иван Петров", u"山田 太郎", u"O'Brien & <Sons>"};
  // Rows arrive in key order, so index i holds customer i + 1: index 2 is customer 3, whose city
  // and missing e-mail are checked below.
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(TextOf(&customers[i][0]), nr::ToText(static_cast<std::int64_t>(i + 1)));
    EXPECT_EQ(TextOf(&customers[i][1]), names[i]);
  }
  EXPECT_EQ(TextOf(&customers[2][2]), u"Москва");
  EXPECT_TRUE(customers[2][3].IsNULL());
  EXPECT_TRUE(customers[4][2].IsNULL());
  // A time on a whole second reads without a fraction, whereas the Shipped value further down
  // keeps its milliseconds.
  EXPECT_EQ(TextOf(&customers[3][4]), u"2023-04-22 17:45:30");

  auto products = Rows(u"Products", {u"ProductID", u"Title", u"Price", u"InStock", u"Picture", u"Guid"});
  ASSERT_EQ(products.size(), 3u);
  EXPECT_EQ(TextOf(&products[2][0]), u"120");
  EXPECT_EQ(TextOf(&products[0][1]), u"Kaffeebecher „Grüße“");
  EXPECT_EQ(TextOf(&products[1][1]), u"Ελληνικό τσάι");
  EXPECT_EQ(TextOf(&products[2][1]), u"مصباح");
  // Decimals are compared as text so that the scale counts too: decimal(10,2) must give "7.50" and
  // not "7.5".
  EXPECT_EQ(TextOf(&products[0][2]), u"7.50");
  EXPECT_EQ(TextOf(&products[2][2]), u"149.00");
  EXPECT_EQ(TextOf(&products[2][3]), u"0");
  EXPECT_EQ(products[0][4].GetType(), dtBinary);
  EXPECT_EQ(Hex(&products[0][4]), "89504E470D0A1A0A");
  // The leading zero byte shows that the length comes from the value and that reading does not
  // stop at the first zero.
  EXPECT_EQ(Hex(&products[2][4]), "00FF10");
  EXPECT_TRUE(products[1][4].IsNULL());
  EXPECT_EQ(TextOf(&products[0][5]), u"6F9619FF-8B86-D011-B42D-00C04FC964FF");

  auto orders = Rows(u"Orders", {u"OrderDate", u"Shipped", u"Total", u"Note"});
  ASSERT_EQ(orders.size(), 3u);
  EXPECT_EQ(TextOf(&orders[0][0]), u"2023-06-01");
  EXPECT_EQ(TextOf(&orders[0][1]), u"2023-06-03 10:11:12.123");
  EXPECT_TRUE(orders[1][1].IsNULL());
  EXPECT_EQ(TextOf(&orders[2][2]), u"298.0000");
  EXPECT_EQ(TextOf(&orders[2][3]), u"配送は午前中");

  auto lines = Rows(u"OrderLines", {u"UnitPrice", u"Discount"});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(TextOf(&lines[1][0]), u"12.99");
  EXPECT_EQ(TextOf(&lines[1][1]), u"0.0500");
  // A missing discount must stay NULL and not turn into a zero amount.
  EXPECT_TRUE(lines[0][1].IsNULL());
}

// Uses no fixture, so it starts from a data root without the demo database. Each RunAdmin call is
// a separate process, and the table work below depends on finding the database that the earlier
// "create" call left behind.
TEST(AdminTool, RefusesUnknownCommandsAndReportsFailures) {
  nr::mssql::test::TempDataRoot root;
  int status = 0;
  RunAdmin("frobnicate host", status);
  EXPECT_NE(status, 0);
  // RunAdmin passes its text through a shell, so the escaped quotes keep the SQL together as one
  // argument. In the longer script below they also keep the semicolons from ending the shell
  // command.
  std::string output = RunAdmin("sql host Missing \"SELECT 1\"", status);
  EXPECT_NE(status, 0) << output;
  output = RunAdmin("create host Fresh", status);
  EXPECT_EQ(status, 0) << output;
  output = RunAdmin("sql host Fresh \"CREATE TABLE t (id int); INSERT INTO t VALUES (4); SELECT id FROM t\"", status);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("4"), std::string::npos) << output;
}

}  // namespace
