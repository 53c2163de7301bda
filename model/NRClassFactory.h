#pragma once
// Creates the model object of the right engine class for a database kind. Results are
// default-constructed, owned by the caller, or null when the kind has no such class.
// Never deleted through this type.

#include "model/NRModelTypes.h"

class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;
class CNRTableInfo;
class CNRQueryInfo;
class CNRFieldInfo;
class CNRIndexInfo;
class CNRForeignKeyInfo;
class CNRFilterInfo;
class CNRFilterItemInfo;

class CNRClassFactory {
 public:
  virtual CNRDatabaseConnectionInfo* CreateDatabaseConnectionInfo(DBTypes kind) = 0;
  virtual CNRDatabaseInfo* CreateDatabaseInfo(DBTypes kind) = 0;
  virtual CNRTableInfo* CreateTableInfo(DBTypes kind) = 0;
  virtual CNRQueryInfo* CreateQueryInfo(DBTypes kind) = 0;
  virtual CNRFieldInfo* CreateFieldInfo(DBTypes kind) = 0;
  virtual CNRIndexInfo* CreateIndexInfo(DBTypes kind) = 0;
  virtual CNRForeignKeyInfo* CreateForeignKeyInfo(DBTypes kind) = 0;
  virtual CNRFilterInfo* CreateFilterInfo(DBTypes kind) = 0;
  virtual CNRFilterItemInfo* CreateFilterItemInfo(DBTypes kind) = 0;

 protected:
  ~CNRClassFactory() = default;
};
