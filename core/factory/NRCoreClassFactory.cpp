#include "core/factory/NRCoreClassFactory.h"

#include <memory>
#include <type_traits>
#include <utility>

#include "core/factory/NRCoreEngines.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2LiveObjects.h"
#include "engines/db2/live/NRDB2Recordset.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/NRDB2Exception.h"

CNRCoreClassFactory g_ClassFactory;

namespace {

// Marks a class that a kind does not have.
struct None {};

template <class Base, class Class>
Base* New() {
  if constexpr (std::is_same_v<Class, None>) {
    return nullptr;
  } else {
    return new Class();
  }
}

// A default-constructed description of the kind's class.
template <class Base, class MSSQL, class DB2, class Azure>
Base* Describe(DBTypes kind) {
  switch (kind) {
    case dbMSSQL: return New<Base, MSSQL>();
    case dbDB2: return New<Base, DB2>();
    case dbMSSQLAzure: return New<Base, Azure>();
    default: return nullptr;
  }
}

// DB2 connections name their OLE DB provider with this suffix.
constexpr char16_t kDB2ProviderSuffix[] = u"tarnwick";

// Opens a new DB2 object; it is deleted when opening fails, and running out of memory
// reaches the caller as a DB2 engine error.
template <class Object, class Open, class... Arguments>
Object* OpenDB2(Open open, Arguments... arguments) {
  try {
    auto object = std::make_unique<Object>(arguments...);
    open(*object);
    return object.release();
  } catch (const std::bad_alloc&) {
    throw CNRDB2Exception(LoadEngineText(110), 0);
  }
}

}  // namespace

CNRCoreClassFactory::~CNRCoreClassFactory() = default;

CNRDatabaseConnectionInfo* CNRCoreClassFactory::CreateDatabaseConnectionInfo(DBTypes kind) {
  if (kind == dbDB2) return new CNRDB2DatabaseConnectionInfo(kDB2ProviderSuffix);
  return Describe<CNRDatabaseConnectionInfo, None, None, None>(kind);
}

CNRDatabaseInfo* CNRCoreClassFactory::CreateDatabaseInfo(DBTypes kind) {
  return Describe<CNRDatabaseInfo, None, CNRDB2DatabaseInfo, None>(kind);
}

CNRTableInfo* CNRCoreClassFactory::CreateTableInfo(DBTypes kind) {
  return Describe<CNRTableInfo, None, CNRDB2TableInfo, None>(kind);
}

CNRQueryInfo* CNRCoreClassFactory::CreateQueryInfo(DBTypes kind) {
  return Describe<CNRQueryInfo, None, None, None>(kind);
}

CNRFieldInfo* CNRCoreClassFactory::CreateFieldInfo(DBTypes kind) {
  return Describe<CNRFieldInfo, None, CNRDB2FieldInfo, None>(kind);
}

CNRIndexInfo* CNRCoreClassFactory::CreateIndexInfo(DBTypes kind) {
  return Describe<CNRIndexInfo, None, CNRDB2IndexInfo, None>(kind);
}

CNRForeignKeyInfo* CNRCoreClassFactory::CreateForeignKeyInfo(DBTypes kind) {
  return Describe<CNRForeignKeyInfo, None, CNRDB2ForeignKeyInfo, None>(kind);
}

CNRFilterInfo* CNRCoreClassFactory::CreateFilterInfo(DBTypes kind) {
  return Describe<CNRFilterInfo, None, CNRDB2FilterInfo, None>(kind);
}

CNRFilterItemInfo* CNRCoreClassFactory::CreateFilterItemInfo(DBTypes kind) {
  return Describe<CNRFilterItemInfo, None, CNRDB2FilterItemInfo, None>(kind);
}

CNRDatabaseConnection* CNRCoreClassFactory::CreateDatabaseConnection(CNRDatabaseConnectionInfo* params) {
  if (!params) return nullptr;
  nrcore::RequireEngineStarted(params->GetDBType());
  switch (params->GetDBType()) {
    case dbDB2: {
      auto* settings = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(params);
      if (!settings) return nullptr;
      return OpenDB2<CNRDB2DatabaseConnection>([&](CNRDB2DatabaseConnection& c) { c.Create(*settings); });
    }
    default:
      return nullptr;
  }
}

CNRTableSet* CNRCoreClassFactory::CreateTableSet(CNRDatabaseConnection* connection, DBTypes kind) {
  if (!connection) return nullptr;
  switch (kind) {
    case dbDB2: {
      auto* db2 = dynamic_cast<CNRDB2DatabaseConnection*>(connection);
      if (!db2) return nullptr;
      return OpenDB2<CNRDB2TableSet>([&](CNRDB2TableSet& set) { set.Create(*db2); });
    }
    default:
      return nullptr;
  }
}

CNRTable* CNRCoreClassFactory::CreateTable(std::u16string name, CNRTableSet* tableSet, DBTypes kind) {
  if (!tableSet) return nullptr;
  switch (kind) {
    case dbDB2: {
      auto* db2 = dynamic_cast<CNRDB2TableSet*>(tableSet);
      if (!db2) return nullptr;
      return OpenDB2<CNRDB2Table>([&](CNRDB2Table& table) { table.Create(*db2, name); });
    }
    default:
      return nullptr;
  }
}

CNRField* CNRCoreClassFactory::CreateField(std::u16string name, CNRTable* table, DBTypes kind) {
  if (!table) return nullptr;
  switch (kind) {
    case dbDB2: {
      auto* db2 = dynamic_cast<CNRDB2Table*>(table);
      if (!db2) return nullptr;
      return OpenDB2<CNRDB2Field>([&](CNRDB2Field& field) { field.Create(db2, name); });
    }
    default:
      return nullptr;
  }
}

CNRRecordset* CNRCoreClassFactory::CreateRecordset(CNRTable* table, DBTypes kind, CNRFilterInfo* filter, int quant,
                                                   std::int32_t offset, int count, std::u16string orderBy) {
  if (!table) return nullptr;
  switch (kind) {
    case dbDB2: {
      auto* db2 = dynamic_cast<CNRDB2Table*>(table);
      auto* db2Filter = dynamic_cast<CNRDB2FilterInfo*>(filter);
      // A filter of another kind cannot be written as DB2 conditions: no rows rather than all of them.
      if (!db2 || (filter && !db2Filter)) return nullptr;
      return OpenDB2<CNRDB2Recordset>([&](CNRDB2Recordset& rows) { rows.Create(*db2, db2Filter, 1); }, quant);
    }
    default:
      return nullptr;
  }
}

CNRTableSet* CNRCoreClassFactory::CreateQuerySet(CNRDatabaseConnection*, DBTypes) { return nullptr; }

CNRFunction* CNRCoreClassFactory::CreateFunction(std::u16string name, DBTypes kind) { return nullptr; }

CNRQuery* CNRCoreClassFactory::CreateQuery(CNRQueryInfo* query, DBTypes kind) { return nullptr; }
