/*
 * Gives the Azure kind its own set of types on top of the MS SQL Server ones. The description
 * classes mostly override just the kind they report and Clone, so that a copy keeps the Azure type
 * instead of falling back to the base class. The connection's New methods create these
 * descriptions, which lets shared reading code work through the base types and still produce Azure
 * objects. The classes for recordsets, tables and functions at the end inherit their behaviour
 * unchanged.
 */
#pragma once
// Azure SQL (kind 20): the MS SQL Server classes under their own kind, so a description
// of one kind handled as the other stays safe.

#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLLiveObjects.h"
#include "engines/mssql/live/NRMSSQLQuery.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"

// Adds two values to the base description: the encryption type, which is saved, and the name of
// the database to open, which is not. The default copy constructor carries both, so Clone keeps
// them.
class NRMSSQL_EXPORT CNRMSSQLAzureDatabaseConnectionInfo : public CNRMSSQLDatabaseConnectionInfo {
 public:
  CNRMSSQLAzureDatabaseConnectionInfo() = default;
  CNRMSSQLAzureDatabaseConnectionInfo(const CNRMSSQLAzureDatabaseConnectionInfo& other) = default;
  ~CNRMSSQLAzureDatabaseConnectionInfo() override;

  DBTypes GetDBType() override { return dbMSSQLAzure; }
  // The caller owns the copy.
  CNRDatabaseConnectionInfo* Clone() override { return new CNRMSSQLAzureDatabaseConnectionInfo(*this); }
  void Serialize(CNRSerializer* serializer) override;
  void UnSerialize(CNRSerializer* serializer) override;

  std::int32_t GetEncryptType() const { return m_nEncryptType; }
  void SetEncryptType(std::int32_t v) { m_nEncryptType = v; }
  // The database the connection opens, set just before opening.
  void SetDBName(std::u16string name) { m_strDBName = std::move(name); }
  std::u16string GetDBName() const { return m_strDBName; }
  // A name given to SetDBName wins; without one the described database is opened. With a described
  // database Shop the result is Shop, and after SetDBName(u"master") it is master.
  std::u16string GetOpenDatabaseName() override { return m_strDBName.empty() ? GetDatabaseName() : m_strDBName; }

 private:
  std::int32_t m_nEncryptType = 1;
  // Left out of Serialize, so a newly loaded description starts with it empty and opens
  // GetDatabaseName().
  std::u16string m_strDBName;
};

// C linkage keeps the exported name plain, so it can be looked up by that name, and rules out
// overloads with C linkage. It passes on the result of NRMSSQLInit.
extern "C" NRMSSQL_EXPORT int NRMSSQLAzureInit(const std::u16string& resourceFolder);

// A type of its own lets a handler pick out Azure errors, while handlers for CNRMSSQLException
// still catch them.
class NRMSSQL_EXPORT CNRMSSQLAzureException : public CNRMSSQLException {
 public:
  using CNRMSSQLException::CNRMSSQLException;
};

class NRMSSQL_EXPORT CNRMSSQLAzureDatabaseInfo : public CNRMSSQLDatabaseInfo {
 public:
  CNRMSSQLAzureDatabaseInfo() = default;
  // Leaves the copying, and the meaning of onlySelected, to the base class, as this class has no
  // data of its own.
  CNRMSSQLAzureDatabaseInfo(const CNRMSSQLAzureDatabaseInfo& other, int onlySelected) : CNRMSSQLDatabaseInfo(other, onlySelected) {}
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureDatabaseInfo(*this, onlySelected); }
  // Fixed answer for this kind, whatever the base class reports.
  bool GetIsEngineThreadSafe() override { return false; }
};

class NRMSSQL_EXPORT CNRMSSQLAzureTableInfo : public CNRMSSQLTableInfo {
 public:
  CNRMSSQLAzureTableInfo() = default;
  // As for the database, the base constructor does the copying and applies onlySelected.
  CNRMSSQLAzureTableInfo(const CNRMSSQLAzureTableInfo& other, int onlySelected) : CNRMSSQLTableInfo(other, onlySelected) {}
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureTableInfo(*this, onlySelected); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureFieldInfo : public CNRMSSQLFieldInfo {
 public:
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  // onlySelected has no effect here: the implicit copy constructor copies the field whole. The
  // index, query and foreign key classes below do the same.
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureFieldInfo(*this); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureIndexInfo : public CNRMSSQLIndexInfo {
 public:
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureIndexInfo(*this); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureFilterInfo : public CNRMSSQLFilterInfo {
 public:
  // Const here, unlike in the table and field classes, because an override must repeat the base
  // signature exactly. Clone below is const for the same reason.
  DBTypes GetDBType() const override { return dbMSSQLAzure; }
  CNRFilterInfo* Clone() const override { return new CNRMSSQLAzureFilterInfo(*this); }
};

class NRMSSQL_EXPORT CNRMSSQLAzureQueryInfo : public CNRMSSQLQueryInfo {
 public:
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureQueryInfo(*this); }
};

// The inherited constructors let this class be built with the same arguments as its base. Its
// Clone takes no onlySelected flag.
class NRMSSQL_EXPORT CNRMSSQLAzureIndexFieldInfo : public CNRMSSQLIndexFieldInfo {
 public:
  using CNRMSSQLIndexFieldInfo::CNRMSSQLIndexFieldInfo;
  CNRIndexFieldInfo* Clone() override { return new CNRMSSQLAzureIndexFieldInfo(*this); }
  DBTypes GetDBType() override { return dbMSSQLAzure; }
};

class NRMSSQL_EXPORT CNRMSSQLAzureForeignKeyFieldInfo : public CNRMSSQLForeignKeyFieldInfo {
 public:
  using CNRMSSQLForeignKeyFieldInfo::CNRMSSQLForeignKeyFieldInfo;
  CNRForeignKeyFieldInfo* Clone() override { return new CNRMSSQLAzureForeignKeyFieldInfo(*this); }
  DBTypes GetDBType() override { return dbMSSQLAzure; }
};

class NRMSSQL_EXPORT CNRMSSQLAzureForeignKeyInfo : public CNRMSSQLForeignKeyInfo {
 public:
  DBTypes GetDBType() override { return dbMSSQLAzure; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLAzureForeignKeyInfo(*this); }
};

// Overrides Clone alone and declares no GetDBType, unlike the filter that has its own kind.
class NRMSSQL_EXPORT CNRMSSQLAzureFilterItemInfo : public CNRMSSQLFilterItemInfo {
 public:
  using CNRMSSQLFilterItemInfo::CNRMSSQLFilterItemInfo;
  CNRFilterItemInfo* Clone() const override { return new CNRMSSQLAzureFilterItemInfo(*this); }
};

// The place where the kind is chosen: ReadTableInfo and ReadViews ask the connection for new
// descriptions and so get Azure ones. Return types stay those of the base class, so callers need
// not know the difference. Each call makes a new object that the caller must take over.
class NRMSSQL_EXPORT CNRMSSQLAzureDatabaseConnection : public CNRMSSQLDatabaseConnection {
 public:
  CNRMSSQLDatabaseInfo* NewDatabaseInfo() override { return new CNRMSSQLAzureDatabaseInfo(); }
  CNRMSSQLTableInfo* NewTableInfo() override { return new CNRMSSQLAzureTableInfo(); }
  CNRMSSQLFieldInfo* NewFieldInfo() override { return new CNRMSSQLAzureFieldInfo(); }
  CNRMSSQLIndexInfo* NewIndexInfo() override { return new CNRMSSQLAzureIndexInfo(); }
  CNRMSSQLIndexFieldInfo* NewIndexFieldInfo() override { return new CNRMSSQLAzureIndexFieldInfo(); }
  CNRMSSQLForeignKeyInfo* NewForeignKeyInfo() override { return new CNRMSSQLAzureForeignKeyInfo(); }
  CNRMSSQLQueryInfo* NewQueryInfo() override { return new CNRMSSQLAzureQueryInfo(); }
  CNRMSSQLFilterInfo* NewFilterInfo() override { return new CNRMSSQLAzureFilterInfo(); }
};

// These four add no members; they only give the Azure kind distinct types.
class NRMSSQL_EXPORT CNRMSSQLAzureRecordsetQuery : public CNRMSSQLRecordsetQuery {};
class NRMSSQL_EXPORT CNRMSSQLAzureTableSet : public CNRMSSQLTableSet {};
class NRMSSQL_EXPORT CNRMSSQLAzureTable : public CNRMSSQLTable {};
class NRMSSQL_EXPORT CNRMSSQLAzureRecordset : public CNRMSSQLRecordset {};

class NRMSSQL_EXPORT CNRMSSQLAzureQuery : public CNRMSSQLQuery {
 public:
  // Takes the Azure query description, so a plain MS SQL Server one is refused at compile time.
  explicit CNRMSSQLAzureQuery(CNRMSSQLAzureQueryInfo* query) : CNRMSSQLQuery(query) {}
};

class NRMSSQL_EXPORT CNRMSSQLAzureFunction : public CNRMSSQLFunction {};
