#pragma once
// One open connection of an engine. The virtual operations and their order are shared
// with separately built engine libraries: never reorder them.

#include <cstdint>
#include <string>

#include "engines/NREngineTypes.h"

class CNRDatabaseConnection {
 public:
  virtual ~CNRDatabaseConnection() {}
  virtual std::int32_t GetRecordsCountTable(CNRTableInfo* table, DBRoles role, CNRFilterInfo* filter) { return 0; }
  virtual std::u16string GetSpecialSymbols() = 0;
  virtual void SelectDB(std::u16string name) = 0;
  virtual void NewDB(std::u16string name) = 0;
  virtual void DeleteDB(std::u16string name, int closeExisting) = 0;
  virtual int ExistDB(std::u16string name) = 0;
  // The structure stays owned by the connection; callers keep a Clone.
  virtual CNRDatabaseInfo* GetDatabaseInfo(int reserved, int onlyTables) = 0;
  virtual CNRDatabaseConnectionInfo* GetDatabaseConnectionInfo() = 0;
  virtual std::u16string GetConnectionString() = 0;
  virtual std::u16string GetDBMSVersion() { return std::u16string(); }
  virtual int RunSQL(std::u16string sql) { return 1; }
  // History store of the trigger synchronization; null: the engine keeps none.
  virtual CNRTableInfo* CreateHistoryStoreTableInfo() { return nullptr; }
  virtual CNRFieldInfo* CreateRecordStateFieldInfo() { return nullptr; }
  virtual CNRFieldInfo* CreateTimeMarkFieldInfo() { return nullptr; }
  virtual CNRFieldInfo* CreateTableNameFieldInfo() { return nullptr; }
  virtual CNRFieldInfo* CreatePrimaryKeySrcDataFieldInfo() { return nullptr; }
  virtual CNRFieldInfo* CreatePrimaryKeyDestDataFieldInfo() { return nullptr; }
  virtual CNRIndexInfo* CreatePrimaryKeyIndexInfo() { return nullptr; }
  virtual CNRIndexFieldInfo* CreateIndexFieldInfo() { return nullptr; }
};
