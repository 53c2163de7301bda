#pragma once
// Makes the model descriptions and the live engine objects of a database kind: MS SQL
// Server (8), DB2 (18) and Azure SQL (20). Every other kind, every class a kind lacks and
// every missing owner give null. What it returns is new and belongs to the caller.
// Live objects are made only for an engine that started (else CNRCoreException).

#include <cstdint>
#include <string>

#include "core/factory/NRCoreModule.h"
#include "engines/NREngine.h"
#include "model/NRClassFactory.h"

class NRCORE_EXPORT CNRCoreClassFactory : public CNRClassFactory {
 public:
  CNRCoreClassFactory() = default;
  CNRCoreClassFactory(const CNRCoreClassFactory&) = default;
  CNRCoreClassFactory& operator=(const CNRCoreClassFactory&) = default;
  virtual ~CNRCoreClassFactory();

  CNRDatabaseConnectionInfo* CreateDatabaseConnectionInfo(DBTypes kind) override;
  CNRDatabaseInfo* CreateDatabaseInfo(DBTypes kind) override;
  CNRTableInfo* CreateTableInfo(DBTypes kind) override;
  CNRQueryInfo* CreateQueryInfo(DBTypes kind) override;
  CNRFieldInfo* CreateFieldInfo(DBTypes kind) override;
  CNRIndexInfo* CreateIndexInfo(DBTypes kind) override;
  CNRForeignKeyInfo* CreateForeignKeyInfo(DBTypes kind) override;
  CNRFilterInfo* CreateFilterInfo(DBTypes kind) override;
  CNRFilterItemInfo* CreateFilterItemInfo(DBTypes kind) override;

  // An open connection for the parameters' kind.
  CNRDatabaseConnection* CreateDatabaseConnection(CNRDatabaseConnectionInfo* params);
  CNRTableSet* CreateTableSet(CNRDatabaseConnection* connection, DBTypes kind);
  CNRTable* CreateTable(std::u16string name, CNRTableSet* tableSet, DBTypes kind);
  CNRField* CreateField(std::u16string name, CNRTable* table, DBTypes kind);
  // quant: DB2's page size. offset, count, orderBy: with a non-zero count the MS SQL Server
  // and Azure SQL recordsets open on that range of rows in that order.
  CNRRecordset* CreateRecordset(CNRTable* table, DBTypes kind, CNRFilterInfo* filter, int quant,
                                std::int32_t offset, int count, std::u16string orderBy);
  CNRTableSet* CreateQuerySet(CNRDatabaseConnection* connection, DBTypes kind);
  static CNRFunction* CreateFunction(std::u16string name, DBTypes kind);
  static CNRQuery* CreateQuery(CNRQueryInfo* query, DBTypes kind);
};

NRCORE_EXPORT extern CNRCoreClassFactory g_ClassFactory;
