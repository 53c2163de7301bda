/*
 * Derives a class from each MS SQL Server class it needs and changes little beyond the kind
 * reported and the type created. The connection's New... factories make the Azure infos, GetDBType
 * reports them as dbMSSQLAzure, and Clone keeps that type when an info is copied through a base
 * pointer. The remaining behaviour is inherited.
 */
#pragma once
// Azure SQL (kind 20): the MS SQL Server classes under their own kind, so a description
// of one kind handled as the other stays safe.

#include "standins/mssql/engine/NRMSSQLEngine.h"

extern "C" NRMSSQL_EXPORT int NRMSSQLAzureInit(const std::u16string& resourceFolder);

class NRMSSQL_EXPORT CNRMSSQLAzureException : public CNRMSSQLException {
 public:
  using CNRMSSQLException::CNRMSSQLException;
};

class NRMSSQL_EXPORT CNRMSSQLAzureDatabaseInfo : public CNRMSSQLDatabaseInfo {
 public:
  CNRMSSQLAzureDatabaseInfo() = default;
  // The base constructor applies onlySelected; this class has no fields of its own to copy.
  CNRMSSQLAzureDatabaseInfo(const CNRMSSQLAzureDatabaseInfo& other, int onlySelected) : CNRMSSQLDatabaseInfo(other, onlySelected) {}
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureDatabaseInfo(*this, onlySelected); }
  bool GetIsEngineThreadSafe() override { return false; }
};

class NRMSSQL_EXPORT CNRMSSQLAzureTableInfo : public CNRMSSQLTableInfo {
 public:
  CNRMSSQLAzureTableInfo() = default;
  CNRMSSQLAzureTableInfo(const CNRMSSQLAzureTableInfo& other, int onlySelected) : CNRMSSQLTableInfo(other, onlySelected) {}
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureTableInfo(*this, onlySelected); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureFieldInfo : public CNRMSSQLFieldInfo {
 public:
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  // onlySelected has no effect here: the implicit copy constructor takes the field info whole.
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureFieldInfo(*this); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureIndexInfo : public CNRMSSQLIndexInfo {
 public:
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureIndexInfo(*this); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureFilterInfo : public CNRMSSQLFilterInfo {
 public:
  DBTypes GetDBType() const override { return dbMSSQLAzure; }
  CNRFilterInfo* Clone() const override { return new CNRMSSQLAzureFilterInfo(*this); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureDatabaseConnection : public CNRMSSQLDatabaseConnection {
 protected:
  // These overrides decide the concrete type of each info the connection makes. Without one of
  // them the inherited factory would run, and its infos would not come from the Azure classes.
  CNRMSSQLDatabaseInfo* NewDatabaseInfo() override { return new CNRMSSQLAzureDatabaseInfo(); }
  CNRMSSQLTableInfo* NewTableInfo() override { return new CNRMSSQLAzureTableInfo(); }
  CNRMSSQLFieldInfo* NewFieldInfo() override { return new CNRMSSQLAzureFieldInfo(); }
  CNRMSSQLIndexInfo* NewIndexInfo() override { return new CNRMSSQLAzureIndexInfo(); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureRecordsetQuery : public CNRMSSQLRecordsetQuery {};
