/*
 * Gives the structure service's workers open connections and lists of database and schema names.
 * Callers copy the installed source under a lock and then call its functions. The default list
 * functions go through ListNames, which picks a routine by database kind; that routine opens its
 * own connection, runs a catalog query and appends the names to the caller's list.
 */
#include "core/factory/NRCoreInfoSource.h"

#include <mutex>
#include <utility>

#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreEngines.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRVariant.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace nrcore {
namespace {

std::mutex& SourceLock() {
  static std::mutex lock;
  return lock;
}

// Callers hold SourceLock, because the reference gives direct access to the shared source.
InfoSource& Installed() {
  static InfoSource source = DefaultInfoSource();
  return source;
}

using Names = std::list<std::u16string>;

// The catalog texts break their lines with one blank, nine tabs and three blanks.
const std::u16string kBreak = u" \t\t\t\t\t\t\t\t\t   ";

// Takes the first column of each row, so every query must select the name first. A null value
// becomes an empty entry, and an empty result returns before the cursor is moved.
void ReadNames(CNRRecordsetQuery& query, Names& names) {
  if (query.GetRecordCount() == 0) return;
  query.MoveFirst();
  while (!query.GetEOF()) {
    const CNRVariant* value = query.GetFieldValue(0);
    const char16_t* text = value ? value->GetWideString() : nullptr;
    names.push_back(text ? std::u16string(text) : std::u16string());
    query.MoveNext();
  }
}

// Doubling the closing bracket keeps it inside the identifier: a]b becomes [a]]b].
std::u16string BracketName(std::u16string name) {
  nr::ReplaceAll(name, u"]", u"]]");
  return u"[" + name + u"]";
}

// Doubling the quote keeps it inside the literal: it's becomes 'it''s'.
std::u16string QuoteLiteral(std::u16string text) {
  nr::ReplaceAll(text, u"'", u"''");
  return u"'" + text + u"'";
}

void ListMSSQLDatabases(CNRDatabaseConnectionInfo* params, Names& names) {
  CNRMSSQLDatabaseConnection connection;
  CNRMSSQLRecordsetQuery query;
  connection.Create(params);
  // The version comes from the connection, so Create must run first. SQL Server 2000 has no
  // sys.databases, hence the older table; both texts put the name in the first column.
  const std::u16string text =
      connection.GetDBMSVersion().find(u"2000") != std::u16string::npos
          ? u"SELECT name, dbid, mode FROM sysdatabases"
          : u"SELECT d.name db_name, d.database_id, d.state, d.user_access, d.is_read_only FROM sys.databases d" +
                kBreak + u"WHERE d.name NOT IN ('master', 'tempdb', 'model', 'msdb')";
  query.Create(&connection, text, 0);
  ReadNames(query, names);
}

void ListAzureDatabases(CNRDatabaseConnectionInfo* params, Names& names) {
  CNRMSSQLAzureDatabaseConnection connection;
  CNRMSSQLAzureRecordsetQuery query;
  connection.Create(params);
  query.Create(&connection, u"select name from sysdatabases", 0);
  ReadNames(query, names);
}

void ListMSSQLSchemas(CNRDatabaseConnectionInfo* params, Names& names) {
  CNRMSSQLDatabaseConnection connection;
  CNRMSSQLRecordsetQuery query;
  connection.Create(params);
  // USE switches the session's database and sys.schemas answers for the current one, so this runs
  // first and on the same connection.
  query.Create(&connection, u"USE " + BracketName(params->GetDatabaseName()), 0);
  // The join gives a row per matching object and GROUP BY folds them: a schema with three tables
  // appears once, a schema without any is left out.
  query.Create(&connection,
               u"SELECT s.name FROM sys.schemas s" + kBreak + u"INNER JOIN sys.all_objects ao ON ao.schema_id = s.schema_id" +
                   kBreak + u"WHERE ao.type='u'" + kBreak + u"AND ao.object_id > 0" + kBreak + u"GROUP BY s.name" +
                   kBreak + u"ORDER BY s.name;",
               0);
  ReadNames(query, names);
}

void ListAzureSchemas(CNRDatabaseConnectionInfo* params, Names& names) {
  auto* settings = dynamic_cast<CNRMSSQLAzureDatabaseConnectionInfo*>(params);
  if (!settings) return;
  CNRMSSQLAzureDatabaseConnection connection;
  CNRMSSQLAzureRecordsetQuery query;
  // Azure SQL Database does not switch databases with USE, so the name is set before connecting.
  // The change is made in the caller's own description and remains there after the call.
  settings->SetDBName(settings->GetDatabaseName());
  connection.Create(params);
  query.Create(&connection,
               u"SELECT DISTINCT SCHEMA_NAME FROM INFORMATION_SCHEMA.SCHEMATA WHERE CATALOG_NAME = " +
                   QuoteLiteral(settings->GetDatabaseName()) + u" ORDER BY SCHEMA_NAME",
               0);
  ReadNames(query, names);
}

using DB2List = void (CNRDB2DatabaseConnection::*)(Names&);
using MSList = void (*)(CNRDatabaseConnectionInfo*, Names&);

// Each engine lists over a connection of its own, not one from the factory.
void ListNames(CNRDatabaseConnectionInfo* params, Names& names, DB2List db2List, MSList msList, MSList azureList) {
  // Comes before any connection is made. The kind is read straight from params, so it must not be
  // null.
  RequireEngineStarted(params->GetDBType());
  switch (params->GetDBType()) {
    case dbDB2: {
      auto* settings = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(params);
      if (!settings) return;
      CNRDB2DatabaseConnection connection;
      connection.Create(*settings);
      (connection.*db2List)(names);
      break;
    }
    case dbMSSQL: msList(params, names); break;
    case dbMSSQLAzure: azureList(params, names); break;
    default:
      break;
  }
}

}  // namespace

InfoSource DefaultInfoSource() {
  InfoSource source;
  source.open = [](CNRDatabaseConnectionInfo* params) {
    return std::unique_ptr<CNRDatabaseConnection>(g_ClassFactory.CreateDatabaseConnection(params));
  };
  source.listDatabases = [](CNRDatabaseConnectionInfo* params, Names& names) {
    ListNames(params, names, &CNRDB2DatabaseConnection::GetDatabasesList, ListMSSQLDatabases, ListAzureDatabases);
  };
  source.listSchemas = [](CNRDatabaseConnectionInfo* params, Names& names) {
    ListNames(params, names, &CNRDB2DatabaseConnection::GetSchemasList, ListMSSQLSchemas, ListAzureSchemas);
  };
  return source;
}

// Fills empty members first, so an installed source always has all three functions: passing
// InfoSource{} restores the defaults. The swap leaves the previous source in the parameter, which
// is then returned.
InfoSource SetInfoSource(InfoSource source) {
  const auto defaults = DefaultInfoSource();
  if (!source.open) source.open = defaults.open;
  if (!source.listDatabases) source.listDatabases = defaults.listDatabases;
  if (!source.listSchemas) source.listSchemas = defaults.listSchemas;
  std::lock_guard<std::mutex> guard(SourceLock());
  std::swap(Installed(), source);
  return source;
}

// Returns a copy, so a worker keeps the functions it began with when another source is installed
// meanwhile.
InfoSource CurrentInfoSource() {
  std::lock_guard<std::mutex> guard(SourceLock());
  return Installed();
}

}  // namespace nrcore
