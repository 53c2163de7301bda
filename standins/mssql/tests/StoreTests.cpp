/*
 * Drives the store mostly through MsSession: a test points the data root at a fresh temporary
 * folder, creates and selects a database, runs scripts with Run or parameterised statements with
 * Sql, and reads values back from the rows of an MsResult. Two tests need no session and hand text
 * straight to FitsDecimal, or to ParseMsType followed by CheckMsType. TempDataRoot has to be
 * declared before the session: it sets the environment variable for the data root first and, being
 * destroyed last, removes the folder after the session has gone. Refusals arrive as MsStoreError,
 * and later queries in the same test show what state they left behind.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsDecimal.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/tests/TestServer.h"

namespace nr::mssql {
namespace {

// Database names are matched without regard to case: "shop" finds "Shop" and "SHOP" counts as a
// duplicate. An empty second constructor argument opens a session with no database, while a name
// that does not exist throws.
TEST(MsStore, DatabasesLiveInTheServerFolder) {
  test::TempDataRoot root;
  MsSession s(u"Srv1", u"");
  EXPECT_FALSE(s.ExistDatabase(u"Shop"));
  s.CreateDatabase(u"Shop");
  EXPECT_TRUE(s.ExistDatabase(u"shop"));
  // The server folder is lower-cased (Srv1 becomes srv1), but the file keeps the spelling given to
  // CreateDatabase.
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "mssql" / "srv1" / "Shop.sqlite"));
  EXPECT_THROW(s.CreateDatabase(u"SHOP"), MsStoreError);
  // The name becomes part of a file path, so one that would climb out of the server folder is
  // refused.
  EXPECT_THROW(s.CreateDatabase(u"../evil"), MsStoreError);
  s.DropDatabase(u"Shop");
  EXPECT_FALSE(s.ExistDatabase(u"Shop"));
  EXPECT_THROW(s.DropDatabase(u"Shop"), MsStoreError);
  EXPECT_THROW(MsSession(u"Srv1", u"Missing"), MsStoreError);
}

// Whether a decimal text fits decimal(p,s) once rounded to s digits, for the plain form read
// where it lies and for the forms that are parsed.
TEST(MsStore, DecimalsFitByTheirDigitsAfterRounding) {
  struct Case {
    const char* text;
    int precision, scale;
    bool fits;
  };
  // At scale 2, 999.995 rounds up to 1000.00, six digits against a precision of 5, while 999.994
  // rounds down to 999.99 and fits. A scale can exceed the precision: 0.15 as (1,2) needs two
  // digits and fails. Zero needs no digits, so it fits even (0,0). Thirty-eight nines followed by
  // .5 carry into a 39th digit.
  const Case cases[] = {
      {"999.99", 5, 2, true},      {"-999.99", 5, 2, true},    {"1000.00", 5, 2, false},  {"1000", 5, 2, false},
      {"999.995", 5, 2, false},    {"999.994", 5, 2, true},    {"12.345", 5, 2, true},    {"00012.5", 5, 2, true},
      {"0.001", 5, 2, true},       {"0.00", 1, 1, true},       {"0.5", 1, 1, true},       {"0.05", 2, 2, true},
      {"0.15", 1, 2, false},       {"+7.", 1, 0, true},        {"7.", 1, 1, false},       {"0", 0, 0, true},
      {" 999.99 ", 5, 2, true},    {"9.9e2", 5, 2, true},      {"1e3", 5, 2, false},      {".5", 1, 1, true},
      {"-", 5, 2, false},          {"", 5, 2, false},          {"1,5", 5, 2, false},      {"abc", 5, 2, false},
      {"99999999999999999999999999999999999999", 38, 0, true}, {"-9999999999999999999999999999.9999999999", 38, 10, true},
      {"99999999999999999999999999999999999999.5", 38, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.precision) + "," + std::to_string(c.scale));
    EXPECT_EQ(FitsDecimal(c.text, c.precision, c.scale), c.fits);
  }
}

TEST(MsStore, DecimalColumnsRefuseWhatOverflowsAndKeepTheRest) {
  test::TempDataRoot root;
  MsSession s(u"Srv1", u"");
  s.CreateDatabase(u"Shop");
  s.UseDatabase(u"Shop");
  s.Run(u"CREATE TABLE [T] ([Id] INT NOT NULL PRIMARY KEY, [Amount] DECIMAL(5,2) NULL)");
  // The amounts are bound as text, so the column receives decimal text rather than a number.
  s.Sql(u"INSERT INTO \"dbo\".\"T\" VALUES (?, ?), (?, ?)",
        {MsValue::Int(1), MsValue::Text(u"999.99"), MsValue::Int(2), MsValue::Text(u"-0.5")});
  // The first value has too many digits as written; the second overflows only once it is rounded
  // to two places.
  for (const char16_t* overflow : {u"1000.00", u"999.995"}) {
    try {
      s.Sql(u"INSERT INTO \"dbo\".\"T\" VALUES (?, ?)", {MsValue::Int(3), MsValue::Text(overflow)});
      ADD_FAILURE() << "no error";
    } catch (const MsStoreError& e) {
      EXPECT_EQ(e.Message(), u"Arithmetic overflow error converting numeric to data type numeric.");
    }
  }
  // Neither refused insert left a row, so only ids 1 and 2 remain.
  const MsResult rows = s.Run(u"SELECT COUNT(*) FROM [T]");
  EXPECT_EQ(rows.rows.at(0).at(0).integer, 2);
}

TEST(MsStore, TypesParseAndKeepTheirDeclaration) {
  struct Case { std::u16string_view in, declared; int length, scale; bool identity; };
  // The length field also carries a decimal's precision, and -1 stands for max. The digits of
  // datetime2 go into scale, not length. A varchar without a length gets 1, and Declared() leaves
  // the identity clause out.
  const Case cases[] = {
      {u"nvarchar(max)", u"nvarchar(max)", -1, 0, false}, {u"nvarchar(-1)", u"nvarchar(max)", -1, 0, false},
      {u"decimal(10, 2)", u"decimal(10,2)", 10, 2, false}, {u"int identity(100,10)", u"int", 0, 0, true},
      {u"datetime2(3)", u"datetime2(3)", 0, 3, false}, {u"varchar", u"varchar(1)", 1, 0, false},
      {u"uniqueidentifier", u"uniqueidentifier", 0, 0, false}};
  for (const auto& c : cases) {
    auto t = ParseMsType(c.in);
    ASSERT_TRUE(t) << nr::ToUtf8(c.in);
    EXPECT_EQ(t->Declared(), c.declared);
    EXPECT_EQ(t->length, c.length);
    EXPECT_EQ(t->scale, c.scale);
    EXPECT_EQ(t->identity, c.identity);
    EXPECT_EQ(CheckMsType(*t), u"") << nr::ToUtf8(c.in);
  }
  // CheckMsType returns an empty text for an acceptable type and a message otherwise. ParseMsType
  // still has to yield a value for the bad ones, even the unknown name blob, because each result
  // is dereferenced here without a test. The pairs sit on the limits: 8000 passes and 8001 fails.
  EXPECT_NE(CheckMsType(*ParseMsType(u"varchar(8001)")), u"");
  EXPECT_EQ(CheckMsType(*ParseMsType(u"varchar(8000)")), u"");
  EXPECT_NE(CheckMsType(*ParseMsType(u"nvarchar(4001)")), u"");
  EXPECT_NE(CheckMsType(*ParseMsType(u"char(max)")), u"");
  EXPECT_NE(CheckMsType(*ParseMsType(u"decimal(39,2)")), u"");
  EXPECT_EQ(CheckMsType(*ParseMsType(u"decimal(38,38)")), u"");
  EXPECT_NE(CheckMsType(*ParseMsType(u"float identity(1,1)")), u"");
  EXPECT_NE(CheckMsType(*ParseMsType(u"blob")), u"");
}

TEST(MsStore, DemoScriptRunsWithIdentityAndBrackets) {
  test::TempDataRoot root;
  MsSession s(u"localhost", u"");
  // USE takes effect on the session itself, so CreateDemoSchema, called next, builds its tables in
  // Demo.
  s.Run(u"CREATE DATABASE [Demo]; USE [Demo]");
  CreateDemoSchema(s);
  auto r = s.Run(u"SELECT [CustomerID], [Name] FROM [dbo].[Customers] ORDER BY [CustomerID]");
  ASSERT_EQ(r.rows.size(), 5u);
  EXPECT_EQ(r.rows[0][0].integer, 1);
  EXPECT_EQ(r.rows[4][0].integer, 5);
  EXPECT_EQ(r.rows[3][1].text, u"山田 太郎");
  auto p = s.Run(u"SELECT TOP 2 ProductID FROM Products ORDER BY ProductID DESC");
  ASSERT_EQ(p.rows.size(), 2u);
  EXPECT_EQ(p.rows[0][0].integer, 120);  // seed 100, step 10
  // An explicit value, taken while IDENTITY_INSERT is on, moves the counter on.
  s.Run(u"SET IDENTITY_INSERT [dbo].[Products] ON;"
        u"INSERT INTO [dbo].[Products] ([ProductID], [Code], [Title]) VALUES (500, 'X', N'x');"
        u"SET IDENTITY_INSERT [dbo].[Products] OFF");
  // The explicit 500 became the counter's last value, so this row gets 500 + 10 = 510.
  s.Run(u"INSERT INTO [dbo].[Products] ([Code], [Title]) VALUES ('Y', N'y')");
  EXPECT_EQ(s.Run(u"SELECT max(ProductID) FROM Products").rows[0][0].integer, 510);
  // Truncation reseeds.
  s.Run(u"DELETE FROM OrderLines; TRUNCATE TABLE [dbo].[OrderLines]");
  EXPECT_THROW(s.Run(u"INSERT INTO Customers (City) VALUES ('x')"), MsStoreError);
}

TEST(MsStore, CatalogQueriesOfTheCallersAnswer) {
  test::TempDataRoot root;
  MsSession s(u"host", u"");
  s.CreateDatabase(u"A");
  s.CreateDatabase(u"B");
  s.UseDatabase(u"B");
  s.Run(u"CREATE SCHEMA [sales]; CREATE TABLE [sales].[t] (id int); CREATE TABLE t2 (id int)");
  // A second session on the same host name, with no database selected, sees the databases the
  // first one created.
  MsSession server(u"host", u"");
  auto old = server.Run(u"SELECT name, dbid, mode FROM sysdatabases");
  EXPECT_EQ(old.rows.size(), 2u);
  std::u16string modern = u"SELECT d.name db_name, d.database_id, d.state, d.user_access, d.is_read_only FROM sys.databases d";
  modern += u" \t\t\t\t\t\t\t\t\t   WHERE d.name NOT IN ('master', 'tempdb', 'model', 'msdb')";
  auto list = server.Run(modern);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[0][0].text, u"A");
  EXPECT_EQ(server.Run(u"select name from sysdatabases").rows.size(), 2u);
  std::u16string sep = u" \t\t\t\t\t\t\t\t\t   ";
  // Schemas belong to a database, so B must be selected before sys.schemas can list its own.
  server.Run(u"USE [B]");
  // The inner join keeps schemas that own a user table, and GROUP BY folds several tables into one
  // row. Here t2, created without a schema, accounts for dbo, and t for sales.
  auto schemas = server.Run(u"SELECT s.name FROM sys.schemas s" + sep + u"INNER JOIN sys.all_objects ao ON ao.schema_id = s.schema_id" +
                            sep + u"WHERE ao.type='u'" + sep + u"AND ao.object_id > 0" + sep + u"GROUP BY s.name" + sep +
                            u"ORDER BY s.name;");
  ASSERT_EQ(schemas.rows.size(), 2u);
  EXPECT_EQ(schemas.rows[0][0].text, u"dbo");
  EXPECT_EQ(schemas.rows[1][0].text, u"sales");
  auto check = server.Run(u"SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = 'sales'");
  EXPECT_EQ(check.rows.size(), 1u);
  EXPECT_EQ(server.Run(u"SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = 'none'").rows.size(), 0u);
  auto az = server.Run(u"SELECT DISTINCT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE CATALOG_NAME = 'B' ORDER BY SCHEMA_NAME");
  EXPECT_EQ(az.rows.size(), 2u);
  server.Run(u"INSERT INTO [sales].[t] VALUES (1), (2)");
  // The integer column is compared with a text literal; N'2' must still match the row holding 2.
  auto preview = server.Run(u"SELECT * FROM [sales].[t] WHERE [id] = N'2'");
  ASSERT_EQ(preview.rows.size(), 1u);
}

// Defaults added as constraints after the table: named or not, with any expression, dropped
// again by name; a second default or a missing column is refused.
TEST(MsStore, DefaultConstraintsForColumns) {
  test::TempDataRoot root;
  MsSession s(u"host", u"");
  s.CreateDatabase(u"D");
  s.UseDatabase(u"D");
  s.Run(u"CREATE TABLE [dbo].[t] ([id] int NOT NULL PRIMARY KEY, [qty] int NOT NULL, [made] datetime NULL,"
        u" [flag] bit NULL, [note] nvarchar(20) NULL)");
  // Inserted before any default exists, so this row can show that adding one later does not
  // rewrite stored values.
  s.Run(u"INSERT INTO [dbo].[t] ([id], [qty]) VALUES (1, 7)");
  s.Run(u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_t_qty] DEFAULT ((5)) FOR [qty]");
  s.Run(u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_t_made] DEFAULT getdate() FOR [made]");
  // One ALTER adds two defaults, the first unnamed and the second named, and the doubled quote is
  // stored as a single one.
  s.Run(u"ALTER TABLE t ADD DEFAULT CAST(1 AS bit) FOR flag, CONSTRAINT DF_t_note DEFAULT N'it''s' FOR note");
  s.Run(u"INSERT INTO [dbo].[t] ([id]) VALUES (2)");
  auto row = s.Run(u"SELECT [qty], [made], [flag], [note] FROM [dbo].[t] WHERE [id] = 2");
  ASSERT_EQ(row.rows.size(), 1u);
  EXPECT_EQ(row.rows[0][0].integer, 5);
  // A date and time down to the second, such as 2024-01-31 10:20:30, takes 19 characters.
  EXPECT_GE(row.rows[0][1].AsText().size(), 19u) << nr::ToUtf8(row.rows[0][1].AsText());
  EXPECT_EQ(row.rows[0][2].integer, 1);
  EXPECT_EQ(row.rows[0][3].AsText(), u"it's");
  EXPECT_EQ(s.Run(u"SELECT [qty] FROM [dbo].[t] WHERE [id] = 1").rows[0][0].integer, 7);  // old rows keep their values

  EXPECT_THROW(s.Run(u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_again] DEFAULT 1 FOR [qty]"), MsStoreError);
  // Column id has no default yet; the refusal comes from the constraint name, which is already
  // taken.
  EXPECT_THROW(s.Run(u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_t_qty] DEFAULT 1 FOR [id]"), MsStoreError);
  EXPECT_THROW(s.Run(u"ALTER TABLE [dbo].[t] ADD DEFAULT 1 FOR [missing]"), MsStoreError);

  s.Run(u"ALTER TABLE [dbo].[t] DROP CONSTRAINT [DF_t_qty]");
  EXPECT_THROW(s.Run(u"INSERT INTO [dbo].[t] ([id]) VALUES (3)"), MsStoreError);  // qty is NOT NULL again without a default
  // Dropping the constraint freed its name for use again.
  s.Run(u"ALTER TABLE [dbo].[t] ADD CONSTRAINT [DF_t_qty] DEFAULT (9) FOR [qty]");
  s.Run(u"INSERT INTO [dbo].[t] ([id]) VALUES (3)");
  auto three = s.Run(u"SELECT [qty], [note] FROM [dbo].[t] WHERE [id] = 3");
  EXPECT_EQ(three.rows[0][0].integer, 9);
  // Dropping and replacing the default of qty left the one on note in force.
  EXPECT_EQ(three.rows[0][1].AsText(), u"it's");
  // Rows 1, 2 and 3: the insert refused for its missing qty added nothing.
  EXPECT_EQ(s.Run(u"SELECT COUNT(*) FROM [dbo].[t]").rows[0][0].integer, 3);
}

}  // namespace
}  // namespace nr::mssql
