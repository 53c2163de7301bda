// Install scripts written as public sample databases are written (data/harbor_supply*.sql)
// load through "nr-mssql-admin script" with every row in, and read back through the engine
// with the types, lengths, identities, keys, indexes and dates the script declared.

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <regex>
#include <string>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/store/MsLike.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

// A missing variant and one without text both give "<null>", so a failed read shows up as a
// mismatch in the comparison instead of a null dereference.
std::u16string Text(CNRVariant* v) { return v && v->GetWideString() ? std::u16string(v->GetWideString()) : u"<null>"; }

// Returns what std::system gives, whose encoding of the exit code depends on the platform, so
// callers compare it with 0 only. Standard output is dropped, while error output still reaches the
// test log.
int Admin(const std::string& arguments) {
  return std::system((std::string(NR_MSSQL_ADMIN) + " " + arguments + " > /dev/null").c_str());
}

std::string ScriptPath(const char* name) { return std::string(NR_SOURCE_DIR) + "/standins/mssql/tests/data/" + name; }

// One column as the engine describes it: "name type(length,scale) [NOT NULL] [IDENTITY(seed,step)]".
std::string Describe(CNRFieldInfo* f) {
  std::string out = nr::ToUtf8(f->GetName()) + " " + nr::ToUtf8(f->GetSQLType());
  // Either number being set brings in both, so nvarchar(40,0) and datetime2(0,3) show their zero,
  // while a plain int has no parentheses.
  if (f->GetSQLLength() || f->GetSQLScale()) out += "(" + std::to_string(f->GetSQLLength()) + "," + std::to_string(f->GetSQLScale()) + ")";
  if (!f->GetNULLable()) out += " NOT NULL";
  if (f->GetAutoIncrement()) {
    // A field of another class leaves the bare IDENTITY, which then fails the comparison with the
    // expected "IDENTITY(1,1)".
    auto* ms = dynamic_cast<CNRMSSQLFieldInfo*>(f);
    out += " IDENTITY";
    if (ms) out += "(" + std::to_string(ms->GetAutoIncrementStartValue()) + "," + std::to_string(ms->GetAutoIncrementStepValue()) + ")";
  }
  return out;
}

// Joins the index names with spaces in the order the table holds them, without sorting, and marks
// the primary key with "*", as in "PK_Region*".
std::string Indexes(CNRTableInfo* t) {
  std::string out;
  for (CNRIndexInfo* index : t->m_Indexes) {
    if (!out.empty()) out += " ";
    // A key declared without a name has the one the server made: its number differs each load.
    out += std::regex_replace(nr::ToUtf8(index->GetName()), std::regex("__[0-9A-F]{16}$"), "__<n>");
    if (index->GetPrimaryKey()) out += "*";
  }
  return out;
}

// Bundles the engine's classes with the two steps that fill the database, so that the same tests
// run against either engine through the type parameter.
struct SqlServerKind {
  using Info = CNRMSSQLDatabaseConnectionInfo;
  using Connection = CNRMSSQLDatabaseConnection;
  using TableSet = CNRMSSQLTableSet;
  using Table = CNRMSSQLTable;
  using Recordset = CNRMSSQLRecordset;
  using Query = CNRMSSQLRecordsetQuery;
  // The script makes its database itself.
  static int Prepare() { return 0; }
  static int Load() { return Admin("script harbor - " + ScriptPath("harbor_supply.sql")); }
};
struct AzureKind {
  using Info = CNRMSSQLAzureDatabaseConnectionInfo;
  using Connection = CNRMSSQLAzureDatabaseConnection;
  using TableSet = CNRMSSQLAzureTableSet;
  using Table = CNRMSSQLAzureTable;
  using Recordset = CNRMSSQLAzureRecordset;
  using Query = CNRMSSQLAzureRecordsetQuery;
  // Azure SQL runs a script inside the database its connection names.
  static int Prepare() { return Admin("create harbor HarborSupply"); }
  static int Load() { return Admin("script harbor HarborSupply " + ScriptPath("harbor_supply_azure.sql")); }
};

// Loads the script anew for each test and each kind, then connects to the result through the
// engine. The command-line tool and the connection meet only through the host name "harbor" and
// the database name "HarborSupply".
template <typename Kind>
class SampleScript : public ::testing::Test {
 protected:
  void SetUp() override {
    // Prepare must come before Load, since the Azure script needs its database to exist. A failed
    // assertion here also keeps the test body from running.
    ASSERT_EQ(Kind::Prepare(), 0);
    ASSERT_EQ(Kind::Load(), 0);
    info.SetHostName(u"harbor");
    info.SetDatabaseName(u"HarborSupply");
    conn.Create(&info);
    tables.Create(&conn);
  }

  // Runs a query that must give exactly one record and returns its first field as text, which is
  // why counts are compared with strings such as "260".
  std::u16string One(const std::u16string& query) {
    typename Kind::Query q;
    q.Create(&conn, query, 0);
    EXPECT_EQ(q.GetRecordCount(), 1) << nr::ToUtf8(query);
    return Text(q.GetFieldValue(0));
  }

  // The objects below are each created on the one before, so this order of declaration tears them
  // down from the table set back to the data root, which goes last.
  nr::mssql::test::TempDataRoot root;
  typename Kind::Info info;
  typename Kind::Connection conn;
  typename Kind::TableSet tables;
};

using Kinds = ::testing::Types<SqlServerKind, AzureKind>;
TYPED_TEST_SUITE(SampleScript, Kinds);

// The members are reached through this-> because the fixture is a template whose base depends on
// the type parameter.
TYPED_TEST(SampleScript, EveryRowIsIn) {
  // Once more: the script's own guards drop what the first run made.
  ASSERT_EQ(TypeParam::Load(), 0);
  const std::map<std::u16string, int> rows = {{u"Region", 4},    {u"Suppliers", 12},   {u"Customers", 40},
                                              {u"Products", 48}, {u"Orders", 260},     {u"Order Lines", 650},
                                              {u"Shipping Notes", 30}};
  // These are the counts of a single load: if the second run added to the first, Customers would
  // have 80 rows instead of 40.
  for (const auto& [table, count] : rows) {
    typename TypeParam::Table live;
    live.Create(&this->tables, table, this->tables.GetTableSchema(), 0);
    typename TypeParam::Recordset all;
    all.Create(&live, nullptr, 1);
    EXPECT_EQ(all.GetRecordCount(), count) << nr::ToUtf8(table);
  }
  // The views read the rows through CONVERT and CAST.
  EXPECT_EQ(this->One(u"SELECT COUNT(*) FROM [Product Prices]"), u"44");
  // One row for each of the 260 orders counted above.
  EXPECT_EQ(this->One(u"SELECT COUNT(*) FROM [Order Totals]"), u"260");
  // Compares the view with the same arithmetic done directly on the table, so no price is written
  // into the test. It also ties product 1 to its name.
  EXPECT_EQ(this->One(u"SELECT [PriceWithTax] FROM [Product Prices] WHERE [ProductName] = N'Brass Oar No. 1'"),
            this->One(u"SELECT CONVERT(money, [UnitPrice] * 1.1) FROM [Products] WHERE [ProductID] = 1"));
}

TYPED_TEST(SampleScript, StructureReadsBackAsDeclared) {
  CNRDatabaseInfo* database = this->conn.GetDatabaseInfo(0, 0);  // the connection's own
  ASSERT_NE(database, nullptr);
  // Tables only: the script's views, such as [Order Totals], are not among the seven.
  EXPECT_EQ(database->m_Tables.GetSize(), 7);
  struct Expected {
    const char16_t* table;
    std::vector<std::string> columns;
    std::string indexes;
    int foreignKeys;
  };
  // Columns stand in table order as Describe writes them. Indexes start with the primary key and
  // go on alphabetically without regard to case: ShippedDate comes before ShipPostalCode because
  // "e" precedes "o", though a comparison by character code would put the capital P first.
  const Expected expected[] = {
      {u"Region", {"RegionID int NOT NULL", "RegionDescription nchar(50,0) NOT NULL"}, "PK_Region*", 0},
      {u"Suppliers",
       {"SupplierID int NOT NULL IDENTITY(1,1)", "CompanyName nvarchar(40,0) NOT NULL", "ContactName nvarchar(30,0)",
        "City nvarchar(15,0)", "Region nvarchar(15,0)", "PostalCode nvarchar(10,0)", "Phone varchar(24,0)", "HomePage ntext"},
       "PK_Suppliers* CompanyName PostalCode", 0},
      {u"Customers",
       {"CustomerID nchar(5,0) NOT NULL", "CompanyName nvarchar(40,0) NOT NULL", "ContactName nvarchar(30,0)",
        "Address nvarchar(60,0)", "City nvarchar(15,0)", "Region nvarchar(15,0)", "PostalCode nvarchar(10,0)",
        "Phone varchar(24,0)", "CustomerSince datetime"},
       "PK_Customers* City CompanyName PostalCode Region", 0},
      {u"Products",
       {"ProductID int NOT NULL IDENTITY(1,1)", "ProductName nvarchar(40,0) NOT NULL", "SupplierID int",
        "QuantityPerUnit nvarchar(20,0)", "UnitPrice money(19,4)", "UnitsInStock smallint", "Weight real",
        "Rating decimal(4,2)", "Discontinued bit NOT NULL", "Picture image"},
       "PK_Products* ProductName SuppliersProducts", 1},
      {u"Orders",
       {"OrderID int NOT NULL IDENTITY(10248,1)", "CustomerID nchar(5,0) NOT NULL", "OrderDate datetime",
        "RequiredDate datetime", "ShippedDate smalldatetime", "Freight money(19,4)", "ShipName nvarchar(40,0)",
        "ShipPostalCode nvarchar(10,0)"},
       "PK_Orders* CustomersOrders OrderDate ShippedDate ShipPostalCode", 1},
      {u"Order Lines",
       {"OrderID int NOT NULL", "ProductID int NOT NULL", "UnitPrice money(19,4) NOT NULL", "Quantity smallint NOT NULL",
        "Discount real NOT NULL"},
       "PK_Order_Lines* OrderID ProductID", 2},
      {u"Shipping Notes",
       {"NoteID bigint NOT NULL IDENTITY(1,1)", "OrderID int NOT NULL", "Written date NOT NULL", "Arrives datetime2(0,3)",
        "Urgent bit NOT NULL", "Note ntext"},
       "PK__Shipping__<n>*", 1},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(nr::ToUtf8(e.table));
    CNRTableInfo* table = database->GetTableByName(e.table);
    ASSERT_NE(table, nullptr);
    std::vector<std::string> columns;
    for (CNRFieldInfo* f : table->m_Fields) columns.push_back(Describe(f));
    // Comparing whole vectors also catches a missing, extra or misplaced column.
    EXPECT_EQ(columns, e.columns);
    EXPECT_EQ(Indexes(table), e.indexes);
    EXPECT_EQ(table->m_ForeignKeys.GetSize(), e.foreignKeys);
  }
  // Named defaults keep their values.
  auto* discontinued = dynamic_cast<CNRFieldInfo*>(database->GetTableByName(u"Products")->GetFieldByName(u"Discontinued"));
  // Null when the field is missing or of another class, so it is checked before the default is
  // read.
  ASSERT_NE(discontinued, nullptr);
  EXPECT_EQ(Text(discontinued->GetDefault()), u"0");
}

TYPED_TEST(SampleScript, IdentitiesDatesAndMoneyReadBack) {
  typename TypeParam::Table orders;
  orders.Create(&this->tables, u"Orders", this->tables.GetTableSchema(), 0);
  typename TypeParam::Recordset first;
  // The 4 limits the recordset to the first four of the 260 orders, in the order of the sort text.
  first.Create(&orders, nullptr, 0, 4, u"[OrderID] ASC");
  ASSERT_EQ(first.GetRecordCount(), 4);
  // Each order's date was written in another of the server's forms.
  const char16_t* dates[] = {u"1996-01-01 00:00:00", u"1996-01-02 00:00:00", u"1996-01-03 10:00:00",
                             u"1996-01-04 00:00:00"};
  // The seed 10248 and step 1 give the ids 10248 to 10251, so k serves as index into both the ids
  // and the dates.
  for (int k = 0; k < 4; ++k, first.MoveNext()) {
    EXPECT_EQ(Text(first.GetFieldValue(u"OrderID")), nr::ToText(std::int64_t{10248 + k}));
    EXPECT_EQ(Text(first.GetFieldValue(u"OrderDate")), dates[k]);
    // The value must also convert to a valid date, not merely read as the right text.
    EXPECT_EQ(first.GetFieldValue(u"OrderDate")->GetDateTime().GetStatus(), CNRDateTime::valid);
  }
  EXPECT_EQ(this->One(u"SELECT [RequiredDate] FROM [Orders] WHERE [OrderID] = 10248"), u"1996-02-01 00:00:00");
  EXPECT_EQ(this->One(u"SELECT [ShippedDate] FROM [Orders] WHERE [OrderID] = 10249"), u"1996-01-05 14:30:00");
  // 260 orders counted from 10248 end at 10248 + 259 = 10507, so the load left no gap.
  EXPECT_EQ(this->One(u"SELECT MAX([OrderID]) FROM [Orders]"), u"10507");
  EXPECT_EQ(this->One(u"SELECT [CustomerSince] FROM [Customers] WHERE [CompanyName] = N'O''Abara Marine'"),
            u"1996-07-04 00:00:00");
  // Day first under SET DATEFORMAT dmy; ISO text whatever the format.
  EXPECT_EQ(this->One(u"SELECT [Written] FROM [Shipping Notes] WHERE [NoteID] = 13"), u"1997-01-13");
  // The scale of 3 keeps the milliseconds.
  EXPECT_EQ(this->One(u"SELECT [Arrives] FROM [Shipping Notes] WHERE [NoteID] = 13"), u"1997-01-13 08:15:30.125");
  // Products took their identity in order although the script gave no column list.
  EXPECT_EQ(this->One(u"SELECT COUNT(*) FROM [Products] WHERE [ProductID] BETWEEN 1 AND 48"), u"48");
  EXPECT_EQ(this->One(u"SELECT [ProductName] FROM [Products] WHERE [ProductID] = 48"), u"Tarred Rope No. 48");
  // Money with and without the currency sign, exact.
  EXPECT_EQ(this->One(u"SELECT COUNT(*) FROM [Products] WHERE [UnitPrice] IS NULL"), u"0");
  EXPECT_EQ(this->One(u"SELECT COUNT(*) FROM [Orders] WHERE [Freight] IS NULL"), u"0");
  // The loop has moved past the last record, so the recordset must go back before a field is read
  // again.
  first.MoveFirst();
  const std::u16string freight = Text(first.GetFieldValue(u"Freight"));
  // Money reads back with four decimals: 32.3800 would match the pattern and 32.38 would not.
  EXPECT_TRUE(nr::mssql::LikeMatches(u"%[0-9].[0-9][0-9][0-9][0-9]", freight)) << nr::ToUtf8(freight);
  // Pictures keep every byte, a trailing zero byte included.
  EXPECT_EQ(this->One(u"SELECT DATALENGTH([Picture]) FROM [Products] WHERE [ProductID] = 1"), u"10");
}

}  // namespace
