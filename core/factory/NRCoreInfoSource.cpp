#include "core/factory/NRCoreInfoSource.h"

#include <mutex>
#include <utility>

#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreEngines.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"

namespace nrcore {
namespace {

std::mutex& SourceLock() {
  static std::mutex lock;
  return lock;
}

InfoSource& Installed() {
  static InfoSource source = DefaultInfoSource();
  return source;
}

using Names = std::list<std::u16string>;

using DB2List = void (CNRDB2DatabaseConnection::*)(Names&);

// Each engine lists over a connection of its own, not one from the factory.
void ListNames(CNRDatabaseConnectionInfo* params, Names& names, DB2List db2List) {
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
    ListNames(params, names, &CNRDB2DatabaseConnection::GetDatabasesList);
  };
  source.listSchemas = [](CNRDatabaseConnectionInfo* params, Names& names) {
    ListNames(params, names, &CNRDB2DatabaseConnection::GetSchemasList);
  };
  return source;
}

InfoSource SetInfoSource(InfoSource source) {
  const auto defaults = DefaultInfoSource();
  if (!source.open) source.open = defaults.open;
  if (!source.listDatabases) source.listDatabases = defaults.listDatabases;
  if (!source.listSchemas) source.listSchemas = defaults.listSchemas;
  std::lock_guard<std::mutex> guard(SourceLock());
  std::swap(Installed(), source);
  return source;
}

InfoSource CurrentInfoSource() {
  std::lock_guard<std::mutex> guard(SourceLock());
  return Installed();
}

}  // namespace nrcore
