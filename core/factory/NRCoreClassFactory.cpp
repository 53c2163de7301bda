/*
 * Turns a database kind into objects of that kind's classes, returned through base pointers. Model
 * descriptions go through one compile-time table, Describe, which picks the class and
 * default-constructs it. Live objects build on one another: a connection opens first, a table set
 * needs the connection, a table needs the set, and a field or recordset needs the table. Each live
 * object is created and opened in one step, so a caller gets an open object, null or an exception.
 * The kind is passed separately from the owner and has to match it.
 */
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
#include "engines/mssql/azure/NRMSSQLAzure.h"

CNRCoreClassFactory g_ClassFactory;

namespace {

// Marks a class that a kind does not have.
struct None {};

// Lets a kind without a class stand in the same table as the others: None gives null, and a real
// class gives a new object.
template <class Base, class Class>
Base* New() {
  // The test must be made at compile time, because a None pointer does not convert to Base and a
  // plain if would not compile.
  if constexpr (std::is_same_v<Class, None>) {
    return nullptr;
  } else {
    return new Class();
  }
}

// A default-constructed description of the kind's class.
template <class Base, class MSSQL, class DB2, class Azure>
Base* Describe(DBTypes kind) {
  // The template arguments come in the order MSSQL, DB2, Azure. All of them convert to Base, so
  // the compiler does not notice two that are swapped. With None in second place, as for
  // CNRQueryInfo, dbDB2 reaches New with None and gives null.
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
  // The arguments go to the constructor, and the open callback then does the work that can fail.
  // The callback runs before this function returns, so it may capture the caller's locals by
  // reference.
  try {
    auto object = std::make_unique<Object>(arguments...);
    open(*object);
    // Ownership passes to the caller only after open has returned; until then an exception deletes
    // the object.
    return object.release();
  } catch (const std::bad_alloc&) {
    // This covers memory that runs out in the constructor as well as inside open. Other exceptions
    // pass through unchanged.
    throw CNRDB2Exception(LoadEngineText(110), 0);
  }
}

// Opens a new MS SQL Server or Azure SQL object; it is deleted when opening fails and the
// engine's exception passes on.
template <class Object, class Open>
Object* OpenMS(Open open) {
  // Unlike OpenDB2 this translates nothing, so std::bad_alloc reaches the caller as it is.
  auto object = std::make_unique<Object>();
  open(*object);
  return object.release();
}

}  // namespace

CNRCoreClassFactory::~CNRCoreClassFactory() = default;

CNRDatabaseConnectionInfo* CNRCoreClassFactory::CreateDatabaseConnectionInfo(DBTypes kind) {
  // DB2 is handled before the table because its description needs a constructor argument, and
  // Describe can only default-construct. The None in the table is therefore never reached for DB2.
  if (kind == dbDB2) return new CNRDB2DatabaseConnectionInfo(kDB2ProviderSuffix);
  return Describe<CNRDatabaseConnectionInfo, CNRMSSQLDatabaseConnectionInfo, None,
                  CNRMSSQLAzureDatabaseConnectionInfo>(kind);
}

CNRDatabaseInfo* CNRCoreClassFactory::CreateDatabaseInfo(DBTypes kind) {
  return Describe<CNRDatabaseInfo, CNRMSSQLDatabaseInfo, CNRDB2DatabaseInfo, CNRMSSQLAzureDatabaseInfo>(kind);
}

CNRTableInfo* CNRCoreClassFactory::CreateTableInfo(DBTypes kind) {
  return Describe<CNRTableInfo, CNRMSSQLTableInfo, CNRDB2TableInfo, CNRMSSQLAzureTableInfo>(kind);
}

CNRQueryInfo* CNRCoreClassFactory::CreateQueryInfo(DBTypes kind) {
  // DB2 has no view description, so callers must expect null for it.
  return Describe<CNRQueryInfo, CNRMSSQLQueryInfo, None, CNRMSSQLAzureQueryInfo>(kind);
}

CNRFieldInfo* CNRCoreClassFactory::CreateFieldInfo(DBTypes kind) {
  return Describe<CNRFieldInfo, CNRMSSQLFieldInfo, CNRDB2FieldInfo, CNRMSSQLAzureFieldInfo>(kind);
}

CNRIndexInfo* CNRCoreClassFactory::CreateIndexInfo(DBTypes kind) {
  return Describe<CNRIndexInfo, CNRMSSQLIndexInfo, CNRDB2IndexInfo, CNRMSSQLAzureIndexInfo>(kind);
}

CNRForeignKeyInfo* CNRCoreClassFactory::CreateForeignKeyInfo(DBTypes kind) {
  return Describe<CNRForeignKeyInfo, CNRMSSQLForeignKeyInfo, CNRDB2ForeignKeyInfo, CNRMSSQLAzureForeignKeyInfo>(kind);
}

CNRFilterInfo* CNRCoreClassFactory::CreateFilterInfo(DBTypes kind) {
  return Describe<CNRFilterInfo, CNRMSSQLFilterInfo, CNRDB2FilterInfo, CNRMSSQLAzureFilterInfo>(kind);
}

CNRFilterItemInfo* CNRCoreClassFactory::CreateFilterItemInfo(DBTypes kind) {
  return Describe<CNRFilterItemInfo, CNRMSSQLFilterItemInfo, CNRDB2FilterItemInfo, CNRMSSQLAzureFilterItemInfo>(kind);
}

CNRDatabaseConnection* CNRCoreClassFactory::CreateDatabaseConnection(CNRDatabaseConnectionInfo* params) {
  if (!params) return nullptr;
  // This comes before any object is made, so an engine that is not running ends in an exception
  // and not in null. A kind without an engine passes here and gets null from the switch.
  nrcore::RequireEngineStarted(params->GetDBType());
  switch (params->GetDBType()) {
    case dbDB2: {
      // The reported kind alone does not prove the class, so the cast checks it, and a mismatch
      // gives null.
      auto* settings = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(params);
      if (!settings) return nullptr;
      return OpenDB2<CNRDB2DatabaseConnection>([&](CNRDB2DatabaseConnection& c) { c.Create(*settings); });
    }
    case dbMSSQL:
      return OpenMS<CNRMSSQLDatabaseConnection>([&](CNRMSSQLDatabaseConnection& c) { c.Create(params); });
    case dbMSSQLAzure: {
      auto* settings = dynamic_cast<CNRMSSQLAzureDatabaseConnectionInfo*>(params);
      if (!settings) return nullptr;
      // The connection name has to be set before Create reads the parameters. This changes the
      // caller's own object.
      settings->SetDBName(settings->GetDatabaseName());
      return OpenMS<CNRMSSQLAzureDatabaseConnection>([&](CNRMSSQLAzureDatabaseConnection& c) { c.Create(params); });
    }
    default:
      return nullptr;
  }
}

CNRTableSet* CNRCoreClassFactory::CreateTableSet(CNRDatabaseConnection* connection, DBTypes kind) {
  // The engine check is not repeated here, since a connection from CreateDatabaseConnection has
  // already passed it.
  if (!connection) return nullptr;
  switch (kind) {
    case dbDB2: {
      auto* db2 = dynamic_cast<CNRDB2DatabaseConnection*>(connection);
      if (!db2) return nullptr;
      return OpenDB2<CNRDB2TableSet>([&](CNRDB2TableSet& set) { set.Create(*db2); });
    }
    case dbMSSQL: return OpenMS<CNRMSSQLTableSet>([&](CNRMSSQLTableSet& set) { set.Create(connection); });
    case dbMSSQLAzure:
      return OpenMS<CNRMSSQLAzureTableSet>([&](CNRMSSQLAzureTableSet& set) { set.Create(connection); });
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
    case dbMSSQL:
    case dbMSSQLAzure: {
      // One cast serves both kinds, because the Azure classes build on the MS SQL Server ones. A
      // set of another engine gives null.
      auto* ms = dynamic_cast<CNRMSSQLTableSet*>(tableSet);
      if (!ms) return nullptr;
      // The table is opened in the schema of its table set, so that schema must be set before this
      // call.
      const std::u16string schema = ms->GetTableSchema();
      auto open = [&](CNRMSSQLTable& table) { table.Create(tableSet, name, schema, 0); };
      return kind == dbMSSQL ? OpenMS<CNRMSSQLTable>(open) : OpenMS<CNRMSSQLAzureTable>(open);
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
    case dbMSSQL: return OpenMS<CNRMSSQLField>([&](CNRMSSQLField& field) { field.Create(table, name); });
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
      // A null filter also casts to null, so the test below compares both pointers: no filter at
      // all is accepted, while a filter of the wrong class is refused.
      auto* db2Filter = dynamic_cast<CNRDB2FilterInfo*>(filter);
      // A filter of another kind cannot be written as DB2 conditions: no rows rather than all of them.
      if (!db2 || (filter && !db2Filter)) return nullptr;
      // Only quant reaches the DB2 recordset, through its constructor; offset, count and orderBy
      // have no effect for this kind.
      return OpenDB2<CNRDB2Recordset>([&](CNRDB2Recordset& rows) { rows.Create(*db2, db2Filter, 1); }, quant);
    }
    case dbMSSQL:
    case dbMSSQLAzure: {
      // A range (offset, count, order-by) only when a count is given.
      auto open = [&](CNRMSSQLRecordset& recordset) {
        // With count 0 the offset and order are dropped too: offset 100 with count 0 opens without
        // a range, while offset 100 with count 50 opens on that range.
        if (count != 0) recordset.Create(table, filter, offset, count, orderBy);
        else recordset.Create(table, filter, 1);
      };
      return kind == dbMSSQL ? OpenMS<CNRMSSQLRecordset>(open) : OpenMS<CNRMSSQLAzureRecordset>(open);
    }
    default:
      return nullptr;
  }
}

CNRTableSet* CNRCoreClassFactory::CreateQuerySet(CNRDatabaseConnection*, DBTypes) { return nullptr; }

CNRFunction* CNRCoreClassFactory::CreateFunction(std::u16string name, DBTypes kind) {
  std::unique_ptr<CNRMSSQLFunction> function;
  // The kind is decided before anything is named, and any kind but these two gives null. No engine
  // check is made here.
  if (kind == dbMSSQL) function = std::make_unique<CNRMSSQLFunction>();
  else if (kind == dbMSSQLAzure) function = std::make_unique<CNRMSSQLAzureFunction>();
  else return nullptr;
  function->m_strName = std::move(name);
  return function.release();
}

CNRQuery* CNRCoreClassFactory::CreateQuery(CNRQueryInfo* query, DBTypes kind) {
  // Each writer takes its own kind's view description; a description of another class gives none.
  if (kind == dbMSSQLAzure) {
    // A null query casts to null as well, so it gives null and no writer is built without a
    // description.
    auto* azure = dynamic_cast<CNRMSSQLAzureQueryInfo*>(query);
    return azure ? new CNRMSSQLAzureQuery(azure) : nullptr;
  }
  if (kind == dbMSSQL) {
    auto* ms = dynamic_cast<CNRMSSQLQueryInfo*>(query);
    return ms ? new CNRMSSQLQuery(ms) : nullptr;
  }
  // DB2 ends here, in line with CreateQueryInfo, which makes no view description for it.
  return nullptr;
}
