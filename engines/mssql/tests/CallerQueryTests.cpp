// The fixed catalog and preview texts that the core and the program send, run as they send
// them: through the engine's query object on an engine connection.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

// Nine tabs between blanks, as the callers join the pieces of their catalog queries.
const std::u16string kJoin = u" \t\t\t\t\t\t\t\t\t   ";

std::vector<std::u16string> FirstColumn(CNRRecordsetQuery& query) {
  std::vector<std::u16string> names;
  if (query.GetRecordCount() == 0) return names;
  for (query.MoveFirst(); !query.GetEOF(); query.MoveNext()) {
    CNRVariant* value = query.GetFieldValue(0);
    names.push_back(value && value->GetWideString() ? value->GetWideString() : u"");
  }
  return names;
}

// Pretends an older server for the life of the object.
class ServerVersion {
 public:
  explicit ServerVersion(const char* version) { setenv("NR_MSSQL_VERSION", version, 1); }
  ~ServerVersion() { unsetenv("NR_MSSQL_VERSION"); }
};

template <class Connection, class Info>
std::unique_ptr<Connection> Open(const std::u16string& host, const std::u16string& database) {
  Info info;
  info.SetHostName(host);
  info.SetDatabaseName(database);
  auto connection = std::make_unique<Connection>();
  connection->Create(&info);
  return connection;
}

class CallerQueries : public ::testing::Test {
 protected:
  void SetUp() override {
    auto server = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"");
    // Databases that carry the server's own names are left out of the newer list only.
    for (const char16_t* name : {u"Sales", u"Q]uarter", u"master", u"tempdb", u"model", u"msdb"}) server->NewDB(name);
    auto quarter = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"Q]uarter");
    quarter->RunSQL(u"CREATE SCHEMA [o'brien]");
    quarter->RunSQL(u"CREATE SCHEMA [empty]");
    quarter->RunSQL(u"CREATE TABLE [o'brien].[Odd]]Name] ([id] int NOT NULL, [note] nvarchar(20) NULL)");
    quarter->RunSQL(u"INSERT INTO [o'brien].[Odd]]Name] ([id], [note]) VALUES (1, N'eins'), (2, N'zwei'), (3, NULL)");
    quarter->RunSQL(u"CREATE TABLE [dbo].[Plain] ([id] int)");
  }
  nr::mssql::test::TempDataRoot root_;
};

TEST_F(CallerQueries, DatabaseListsOfOldAndNewServers) {
  auto server = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"");
  EXPECT_EQ(server->GetDBMSVersion().find(u"2000"), std::u16string::npos);
  CNRMSSQLRecordsetQuery query;
  query.Create(server.get(),
               u"SELECT d.name db_name, d.database_id, d.state, d.user_access, d.is_read_only FROM sys.databases d" +
                   kJoin + u"WHERE d.name NOT IN ('master', 'tempdb', 'model', 'msdb')",
               0);
  EXPECT_EQ(query.GetFieldCount(), 5);
  EXPECT_EQ(FirstColumn(query), (std::vector<std::u16string>{u"Q]uarter", u"Sales"}));

  ServerVersion old("Microsoft SQL Server  2000 - 8.00.2039");
  auto oldServer = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"");
  EXPECT_NE(oldServer->GetDBMSVersion().find(u"2000"), std::u16string::npos);
  query.Create(oldServer.get(), u"SELECT name, dbid, mode FROM sysdatabases", 0);
  EXPECT_EQ(query.GetFieldCount(), 3);
  EXPECT_EQ(query.GetRecordCount(), 6);  // the old form leaves nothing out

  auto azure = Open<CNRMSSQLAzureDatabaseConnection, CNRMSSQLAzureDatabaseConnectionInfo>(u"catalog", u"");
  CNRMSSQLAzureRecordsetQuery azureQuery;
  azureQuery.Create(azure.get(), u"select name from sysdatabases", 0);
  EXPECT_EQ(azureQuery.GetRecordCount(), 6);
}

TEST_F(CallerQueries, SchemaListAfterTheDatabaseSwitch) {
  auto server = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"");
  CNRMSSQLRecordsetQuery query;
  const std::u16string database = u"Q]uarter";
  std::u16string name = database;
  nr::ReplaceAll(name, u"]", u"]]");
  query.Create(server.get(), u"USE [" + name + u"]", 0);
  EXPECT_EQ(query.GetRecordCount(), 0);
  // The same object runs the next text on the same connection, now in that database.
  query.Create(server.get(),
               u"SELECT s.name FROM sys.schemas s" + kJoin + u"INNER JOIN sys.all_objects ao ON ao.schema_id = s.schema_id" +
                   kJoin + u"WHERE ao.type='u'" + kJoin + u"AND ao.object_id > 0" + kJoin + u"GROUP BY s.name" + kJoin +
                   u"ORDER BY s.name;",
               0);
  // Only schemas that own a user table.
  EXPECT_EQ(FirstColumn(query), (std::vector<std::u16string>{u"dbo", u"o'brien"}));

  // A switch to a database that does not exist fails and leaves the current one.
  EXPECT_THROW(query.Create(server.get(), u"USE [Q]", 0), CNRException);

  CNRMSSQLAzureDatabaseConnectionInfo azureInfo;
  azureInfo.SetHostName(u"catalog");
  azureInfo.SetDatabaseName(database);
  azureInfo.SetDBName(azureInfo.GetDatabaseName());
  CNRMSSQLAzureDatabaseConnection azure;
  azure.Create(&azureInfo);
  CNRMSSQLAzureRecordsetQuery azureQuery;
  azureQuery.Create(&azure,
                    u"SELECT DISTINCT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE CATALOG_NAME = " +
                        nr::mssql::QuoteString(database) + u" ORDER BY SCHEMA_NAME",
                    0);
  const std::vector<std::u16string> schemas = FirstColumn(azureQuery);
  for (const char16_t* expected : {u"dbo", u"empty", u"o'brien"})
    EXPECT_NE(std::find(schemas.begin(), schemas.end(), expected), schemas.end()) << nr::ToUtf8(expected);
}

// The source page's schema check: rows of INFORMATION_SCHEMA.TABLES for the schema, the name
// as a literal with its quotes doubled.
TEST_F(CallerQueries, SchemaCheckFindsTablesLiterally) {
  auto quarter = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"Q]uarter");
  struct Case {
    const char16_t* schema;
    int tables;
  };
  for (const Case& c : {Case{u"o'brien", 1}, Case{u"dbo", 1}, Case{u"empty", 0}, Case{u"x' OR '1'='1", 0}}) {
    std::u16string literal = c.schema;
    nr::ReplaceAll(literal, u"'", u"''");
    CNRMSSQLRecordsetQuery query;
    query.Create(quarter.get(), u"SELECT * FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_SCHEMA = '" + literal + u"'", 0);
    EXPECT_EQ(query.GetRecordCount(), c.tables) << nr::ToUtf8(c.schema);
  }
}

// The filter editor's preview statement, with "]" doubled inside the brackets; the where part
// is the one the engine's filter writes.
TEST_F(CallerQueries, FilterPreviewStatement) {
  auto quarter = Open<CNRMSSQLDatabaseConnection, CNRMSSQLDatabaseConnectionInfo>(u"catalog", u"Q]uarter");
  auto bracketInner = [](std::u16string name) {
    nr::ReplaceAll(name, u"]", u"]]");
    return name;
  };
  CNRMSSQLFilterInfo filter;
  CNRVariant two(std::u16string(u"2"), dtNumber);
  filter.m_Items.Add(std::make_unique<CNRMSSQLFilterItemInfo>(u"id", fcGreaterOrEqual, &two, fjAnd));
  CNRVariant none;
  filter.m_Items.Add(std::make_unique<CNRMSSQLFilterItemInfo>(u"note", fcEqual, &none, fjOr));
  const std::u16string where = filter.BuildQuery();
  const std::u16string statement =
      nr::Format(u"SELECT * FROM [%s].[%s] WHERE %s", bracketInner(u"o'brien"), bracketInner(u"Odd]Name"), where);
  CNRMSSQLRecordsetQuery query;
  query.Create(quarter.get(), statement, 0);
  EXPECT_EQ(query.GetFieldCount(), 2);
  EXPECT_EQ(FirstColumn(query), (std::vector<std::u16string>{u"2", u"3"}));
  query.Create(quarter.get(), nr::Format(u"SELECT * FROM [%s].[%s]", bracketInner(u"o'brien"), bracketInner(u"Odd]Name")), 0);
  EXPECT_EQ(query.GetRecordCount(), 3);
}

}  // namespace
