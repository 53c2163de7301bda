// Column defaults carried to another server: a table is read from its source, converted,
// created on the destination, and a row that names only its key is inserted on both sides.
// Every column the insert leaves out must hold the same on both: NULL where the source gives
// NULL (a DEFAULT NULL is no default, never the text "NULL" or 0), the four letters where the
// source's default is the text 'NULL', and an expression such as getdate() stays an expression.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/CrossEngineSupport.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"

namespace fs = std::filesystem;
using crossengine::Row;
using crossengine::Side;

namespace {

constexpr const char* kNull = "<null>";

struct DefaultColumn {
  const char16_t* name;
  const char16_t* declaration;  // as the source's DDL declares it
  const char* inserted;         // what an insert that leaves the column out gives on the source
};

using DefaultCarry = crossengine::CoreTest;

std::u16string CreateTableSql(const std::u16string& table, const std::vector<DefaultColumn>& columns, bool db2) {
  std::u16string sql = db2 ? u"CREATE TABLE APP." + table + u" (" : u"CREATE TABLE [dbo].[" + table + u"] (";
  for (const DefaultColumn& c : columns) sql += (db2 ? std::u16string(c.name) : u"[" + std::u16string(c.name) + u"]") + u" " + c.declaration + u", ";
  return sql + (db2 ? u"PRIMARY KEY (ID))" : u"PRIMARY KEY ([ID]))");
}

// A statement run on the side's database as an application runs it.
void RunOn(Side& side, const fs::path& root, const std::u16string& database, const std::u16string& sql) {
  if (side.Kind() == dbDB2) db2::Connect(root, database, u"APP")->Execute(sql);
  else side.Connection().RunSQL(sql);
}

// A row that names only the key, as an application adds one.
void InsertKeyOnly(Side& side, const fs::path& root, const std::u16string& database, const std::u16string& table) {
  RunOn(side, root, database, side.Kind() == dbDB2 ? u"INSERT INTO \"" + table + u"\" (\"ID\") VALUES (1)"
                                                 : u"INSERT INTO [dbo].[" + table + u"] ([ID]) VALUES (1)");
}

Row Expected(const std::vector<DefaultColumn>& columns) {
  Row row;
  for (const DefaultColumn& c : columns) row.push_back(c.inserted);
  return row;
}

// The whole database of `from` converted for `to` as a run converts it; the table is created there.
void CarryTable(Side& from, Side& to, const std::u16string& name) {
  std::unique_ptr<CNRDatabaseInfo> destination(g_ClassFactory.CreateDatabaseInfo(to.Kind()));
  destination->SetSchemaName(to.Kind() == dbDB2 ? u"APP" : u"dbo");
  std::unique_ptr<CNRDatabaseInfo> read(static_cast<CNRDatabaseInfo*>(from.Database()->Clone(0)));
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(read.get(), destination.get()));
  ASSERT_NE(converted, nullptr);
  CNRTableInfo* table = converted->GetTableByName(name);
  ASSERT_NE(table, nullptr);
  to.Create(table);
}

// Both sides (databases `from` and `to`) after the same key-only insert.
void ExpectSameInsert(const fs::path& root, Side& source, const std::u16string& from, Side& destination,
                      const std::u16string& to, const std::u16string& table, const std::vector<DefaultColumn>& columns) {
  InsertKeyOnly(source, root, from, table);
  InsertKeyOnly(destination, root, to, table);
  const Row expected = Expected(columns);
  const auto sourceRows = source.Read(table), destinationRows = destination.Read(table);
  ASSERT_EQ(sourceRows.size(), 1u);
  ASSERT_EQ(destinationRows.size(), 1u);
  for (std::size_t k = 0; k < columns.size(); ++k) {
    SCOPED_TRACE(nr::ToUtf8(columns[k].name));
    EXPECT_EQ(sourceRows[0][k], expected[k]);
    EXPECT_EQ(destinationRows[0][k], expected[k]);
  }
}

const std::vector<DefaultColumn> kMsColumns = {
    {u"ID", u"int NOT NULL", "1"},
    {u"NoDefault", u"nvarchar(10) NULL", kNull},
    {u"NullText", u"nvarchar(10) NULL DEFAULT NULL", kNull},
    {u"NullVarchar", u"varchar(10) NULL DEFAULT (NULL)", kNull},
    {u"NullClob", u"nvarchar(max) NULL DEFAULT NULL", kNull},
    {u"NullNumber", u"int NULL DEFAULT NULL", kNull},
    {u"NullDecimal", u"decimal(8,2) NULL DEFAULT ((NULL))", kNull},
    {u"TextNull", u"varchar(10) NULL DEFAULT 'NULL'", "NULL"},
    {u"NTextNull", u"nvarchar(10) NULL DEFAULT (N'NULL')", "NULL"},
    {u"Zero", u"int NULL DEFAULT ((0))", "0"},
    {u"Word", u"nvarchar(10) NULL DEFAULT N'abc'", "abc"},
};

}  // namespace

TEST_F(DefaultCarry, MsSqlToDb2AndBack) {
  Side ms(dbMSSQL, root_, u"Source");
  ms.Connection().RunSQL(CreateTableSql(u"Defs", kMsColumns, false));
  Side db2(dbDB2, root_, u"DEST");
  CarryTable(ms, db2, u"Defs");
  {
    SCOPED_TRACE("MS SQL Server to DB2");
    ExpectSameInsert(root_, ms, u"Source", db2, u"DEST", u"Defs", kMsColumns);
  }
  // Back from what DB2 made of it.
  RunOn(db2, root_, u"DEST", u"DELETE FROM \"Defs\"");
  Side back(dbMSSQL, root_, u"Back");
  CarryTable(db2, back, u"Defs");
  SCOPED_TRACE("DB2 to MS SQL Server");
  ExpectSameInsert(root_, db2, u"DEST", back, u"Back", u"Defs", kMsColumns);
}

// DB2's catalog shows DEFAULT NULL as the keyword NULL, and the text 'NULL' in quotes.
TEST_F(DefaultCarry, Db2ToMsSql) {
  const std::vector<DefaultColumn> columns = {
      {u"ID", u"INTEGER NOT NULL", "1"},
      {u"NODEFAULT", u"VARCHAR(10)", kNull},
      {u"NULLTEXT", u"VARCHAR(10) DEFAULT NULL", kNull},
      {u"NULLGRAPHIC", u"VARGRAPHIC(10) DEFAULT NULL", kNull},
      {u"NULLNUMBER", u"INTEGER DEFAULT NULL", kNull},
      {u"NULLDECIMAL", u"DECIMAL(8,2) DEFAULT NULL", kNull},
      {u"TEXTNULL", u"VARCHAR(10) DEFAULT 'NULL'", "NULL"},
      {u"ZERO", u"INTEGER DEFAULT 0", "0"},
  };
  Side db2(dbDB2, root_, u"SOURCE");
  db2::Connect(root_, u"SOURCE", u"APP")->Execute(CreateTableSql(u"DEFS", columns, true));
  Side ms(dbMSSQL, root_, u"Dest");
  CarryTable(db2, ms, u"DEFS");
  ExpectSameInsert(root_, db2, u"SOURCE", ms, u"Dest", u"DEFS", columns);
}

// The table and field conversion calls between MS SQL Server and Azure SQL keep a default as
// the server wrote it: a function stays a function call, not the quoted text of its name.
class DefaultBetweenMsKinds : public DefaultCarry, public testing::WithParamInterface<std::pair<DBTypes, DBTypes>> {};

TEST_P(DefaultBetweenMsKinds, FunctionsStayExpressions) {
  const auto [sourceKind, targetKind] = GetParam();
  Side source(sourceKind, root_, u"Source");
  source.Connection().RunSQL(
      u"CREATE TABLE [dbo].[Stamps] ([ID] int NOT NULL PRIMARY KEY, [Made] datetime NULL DEFAULT getdate(),"
      u" [Uid] uniqueidentifier NULL DEFAULT (newid()), [NullText] nvarchar(10) NULL DEFAULT NULL,"
      u" [TextNull] varchar(10) NULL DEFAULT 'NULL', [Zero] int NULL DEFAULT ((0)))");
  CNRTableInfo* read = source.Describe(u"Stamps");
  ASSERT_NE(read, nullptr);
  std::unique_ptr<CNRTableInfo> converted(CNRCoreConvertTable::Convert(read, targetKind));
  ASSERT_NE(converted, nullptr);
  Side target(targetKind, root_, u"Target");
  target.Create(converted.get());
  CNRTableInfo* made = target.Describe(u"Stamps");
  ASSERT_NE(made, nullptr);
  for (const char16_t* name : {u"Made", u"Uid", u"NullText", u"TextNull", u"Zero"}) {
    SCOPED_TRACE(nr::ToUtf8(name));
    auto* from = dynamic_cast<CNRMSSQLFieldInfo*>(read->GetFieldByName(name));
    auto* to = dynamic_cast<CNRMSSQLFieldInfo*>(made->GetFieldByName(name));
    ASSERT_NE(from, nullptr);
    ASSERT_NE(to, nullptr);
    EXPECT_EQ(nr::ToUtf8(to->GetDefaultText()), nr::ToUtf8(from->GetDefaultText()));
  }

  InsertKeyOnly(target, root_, u"Target", u"Stamps");
  const auto rows = target.Read(u"Stamps");
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0][1], kNull);
  EXPECT_NE(rows[0][1], "getdate()");
  EXPECT_EQ(rows[0][2].size(), 36u) << rows[0][2];  // a new GUID, not the text newid()
  EXPECT_EQ(rows[0][3], kNull);
  EXPECT_EQ(rows[0][4], "NULL");
  EXPECT_EQ(rows[0][5], "0");
}

INSTANTIATE_TEST_SUITE_P(Pairs, DefaultBetweenMsKinds,
                         testing::Values(std::pair{dbMSSQL, dbMSSQLAzure}, std::pair{dbMSSQLAzure, dbMSSQL}),
                         [](const auto& info) {
                           return std::string(info.param.first == dbMSSQL ? "MsSqlToAzure" : "AzureToMsSql");
                         });
