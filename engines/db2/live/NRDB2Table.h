#pragma once
// One existing table of the connected schema: its catalog description, its live columns,
// indexes and foreign keys, and the DDL that changes its structure.

#include <memory>
#include <string>

#include "engines/NRTable.h"
#include "engines/db2/NRDB2Module.h"

class CNRDB2TableSet;
class CNRDB2TableInfo;
class CNRDB2Field;
class CNRDB2Index;
class CNRDB2ForeignKey;

class NRDB2_EXPORT CNRDB2Table : public CNRTable {
 public:
  CNRDB2Table();
  CNRDB2Table(CNRDB2Table& other);
  CNRDB2Table& operator=(CNRDB2Table& other);

  ~CNRDB2Table() override;
  int GetFieldIndexByName(std::u16string name) override;
  int GetIndexIndexByName(std::u16string) override { return -1; }
  int GetFieldCount() override;
  int GetIndexCount() override;
  int GetForeignKeyCount() override;
  CNRField* GetField(int position) override;
  CNRIndex* GetIndex(int position) override;
  CNRForeignKey* GetForeignKey(int position) override;
  std::u16string GetFieldName(int position) override;
  std::u16string GetIndexName(int position) override;
  std::u16string GetForeignKeyName(int position) override;
  std::u16string GetTableName() override;
  int SetTableName(std::u16string) override { return 0; }
  int AddFieldEx(CNRFieldInfo* field, int refresh) override;
  int AddIndexEx(CNRIndexInfo* index, int refresh) override;
  int AddForeignKeyEx(CNRForeignKeyInfo* key, int refresh) override;
  int RemoveField(int position, int) override { return RemoveField(GetFieldName(position), 1); }
  int RemoveField(std::u16string name, int refresh) override;
  int RemoveIndex(int position, int) override { return RemoveIndex(GetIndexName(position), 1); }
  int RemoveIndex(std::u16string name, int refresh) override;
  int RemoveForeignKey(int position, int) override { return RemoveForeignKey(GetForeignKeyName(position), 1); }
  int RemoveForeignKey(std::u16string name, int refresh) override;
  int RenameField(int position, std::u16string newName, int flag) override;
  int RenameField(std::u16string oldName, std::u16string newName, int flag) override;
  int ClearAll() override;
  CNRTableInfo* GetTableInfo() override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;

  // Binds the table to the catalog's description of the named table.
  CNRDB2Table* Create(CNRDB2TableSet& tables, const std::u16string& name);
  // "SCHEMA"."TABLE"
  std::u16string GetDB2TableName();
  // The select list the recordset reads the table with.
  std::u16string GetDB2TableFieldEnum();

 private:
  // Runs one DDL statement and, with refresh set, binds the table again.
  int Change(const std::u16string& sql, int refresh);
  void RequireConnection();

  CNRDB2TableSet* m_pTableSet = nullptr;
  std::unique_ptr<CNRDB2TableInfo> m_pTableInfo;
  std::unique_ptr<CNRDB2Field> m_pField;
  std::unique_ptr<CNRDB2Index> m_pIndex;
  std::unique_ptr<CNRDB2ForeignKey> m_pForeignKey;
};
