#pragma once
// The DB2 database and table descriptions; a table description reads its columns,
// indexes and foreign keys from the DB2 catalog.

#include <string>
#include <vector>

#include "engines/db2/NRDB2Module.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

class CNRDB2DatabaseConnection;
class CNRDB2TableSet;

class NRDB2_EXPORT CNRDB2DatabaseInfo : public CNRDatabaseInfo {
 public:
  CNRDB2DatabaseInfo() = default;
  CNRDB2DatabaseInfo(const CNRDB2DatabaseInfo& other, int onlySelected) : CNRDatabaseInfo(other, onlySelected) {}
  ~CNRDB2DatabaseInfo() override;

  DBTypes GetDBType() override { return dbDB2; }
  NRTypeErrors GetCorrect() override;
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRDB2DatabaseInfo(*this, onlySelected); }
  bool GetIsEngineThreadSafe() override { return false; }
  // Also drops the foreign keys whose referenced table is not part of this description.
  void RetrieveIDs() override;
};

class NRDB2_EXPORT CNRDB2TableInfo : public CNRTableInfo {
 public:
  CNRDB2TableInfo() = default;
  CNRDB2TableInfo(const CNRDB2TableInfo& other, int onlySelected) : CNRTableInfo(other, onlySelected) {}
  ~CNRDB2TableInfo() override;

  std::u16string GetName() override;
  DBTypes GetDBType() override { return dbDB2; }
  NRTypeErrors GetCorrect() override;
  void Serialize(CNRSerializer* serializer) override;
  void UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory) override;
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRDB2TableInfo(*this, onlySelected); }
  // Two DB2 table descriptions never compare equal.
  bool operator==(CNRObjectInfo&) override { return false; }
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  virtual void RetrieveIDs() {}

  // Reads the table of that name from the catalog; with onlyTables set only the name is kept.
  CNRDB2TableInfo* Create(CNRDB2TableSet& tables, const std::u16string& name, int onlyTables);

 protected:
  void CreateFields();
  void CreateIndexes();
  void CreateForeignKeys();
  std::vector<std::u16string> FieldNames();
  std::vector<std::u16string> ColumnNamesOf(const std::u16string& table);

 private:
  CNRDB2DatabaseConnection& Connection();
  std::u16string CatalogQuery(const char16_t* format);

  CNRDB2DatabaseConnection* m_pConnection = nullptr;
};
