/*
 * Declares a table object that owns its description and its live parts and hands out plain
 * pointers to them. Create must run first, because the lists are empty and the description is null
 * until it has called Refresh. Overloads that take a position turn it into a name and pass it to
 * the overload that takes a name, where the work is done. Objects replaced by a refresh move to
 * the retired lists, so pointers given out earlier last as long as the table.
 */
#pragma once
// One existing table: its stored description, its live columns, indexes and foreign
// keys, the DDL that changes it, and its history triggers.

#include <memory>
#include <string>
#include <vector>

#include "engines/NRTable.h"
#include "engines/mssql/model/NRMSSQLModel.h"

// Forward declarations are enough for the owning pointers below only while the constructor and
// destructor are defined in the source file.
class CNRMSSQLTableSet;
class CNRMSSQLDatabaseConnection;
class CNRMSSQLField;
class CNRMSSQLIndex;
class CNRMSSQLForeignKey;

class NRMSSQL_EXPORT CNRMSSQLTable : public CNRTable {
 public:
  CNRMSSQLTable();
  ~CNRMSSQLTable() override;

  int GetFieldIndexByName(std::u16string name) override;
  int GetIndexIndexByName(std::u16string name) override;
  // Counts come from the live lists as of the last refresh, so a change made to the database
  // elsewhere does not show until the next one.
  int GetFieldCount() override { return static_cast<int>(m_Fields.size()); }
  int GetIndexCount() override { return static_cast<int>(m_Indexes.size()); }
  int GetForeignKeyCount() override { return static_cast<int>(m_ForeignKeys.size()); }
  CNRField* GetField(int position) override;
  CNRIndex* GetIndex(int position) override;
  CNRForeignKey* GetForeignKey(int position) override;
  std::u16string GetFieldName(int position) override;
  std::u16string GetIndexName(int position) override;
  std::u16string GetForeignKeyName(int position) override;
  std::u16string GetTableName() override { return m_strName; }
  int SetTableName(std::u16string name) override;
  int AddFieldEx(CNRFieldInfo* field, int refresh) override;
  int AddIndexEx(CNRIndexInfo* index, int refresh) override;
  int AddForeignKeyEx(CNRForeignKeyInfo* key, int refresh) override;
  // A position out of range throws in GetFieldName before any SQL is built. Positions can shift
  // after each removal: once field 1 is gone, the former field 2 answers to 1.
  int RemoveField(int position, int flag) override { return RemoveField(GetFieldName(position), flag); }
  int RemoveField(std::u16string name, int refresh) override;
  int RemoveIndex(int position, int flag) override { return RemoveIndex(GetIndexName(position), flag); }
  int RemoveIndex(std::u16string name, int refresh) override;
  int RemoveForeignKey(int position, int flag) override { return RemoveForeignKey(GetForeignKeyName(position), flag); }
  int RemoveForeignKey(std::u16string name, int refresh) override;
  int RenameField(int position, std::u16string newName, int flag) override {
    return RenameField(GetFieldName(position), newName, flag);
  }
  int RenameField(std::u16string oldName, std::u16string newName, int flag) override;
  int ClearAll() override;
  // Null before Create. After a refresh this returns a new object, while an earlier pointer still
  // shows the older description.
  CNRTableInfo* GetTableInfo() override { return m_pTableInfo.get(); }
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  int IsExistTrigger(std::u16string& name) override;
  void CreateInsertTrigger(std::u16string& name, int modify) override;
  void CreateUpdateTrigger(std::u16string& name, int modify) override;
  void CreateDeleteTrigger(std::u16string& name, int modify) override;
  void DropTrigger(std::u16string& name) override;

  // Binds the table to the stored table `name` of `schema` (the table set's when empty).
  virtual void Create(CNRTableSet* tableSet, std::u16string name, std::u16string schema, int reserved);
  std::u16string GetSchema() const { return m_strSchema; }
  // [schema].[table]
  std::u16string GetQualifiedName() const;
  CNRMSSQLDatabaseConnection& Connection();
  CNRMSSQLTableInfo* Info() { return m_pTableInfo.get(); }
  // Runs a change and reads the table again.
  void Change(std::u16string_view tsql);
  // Reads the stored description again; live objects keep their identity by name.
  void Refresh();

 private:
  // Not owned: the table set must outlive the calls that reach the connection through it.
  CNRMSSQLTableSet* m_pTableSet = nullptr;
  std::u16string m_strName;
  std::u16string m_strSchema;
  std::unique_ptr<CNRMSSQLTableInfo> m_pTableInfo;
  // Held in the order of the description's fields, which gives the positions used by the public
  // methods. Each entry is a separate allocation, so its address survives the list being rebuilt.
  std::vector<std::unique_ptr<CNRMSSQLField>> m_Fields;
  std::vector<std::unique_ptr<CNRMSSQLIndex>> m_Indexes;
  std::vector<std::unique_ptr<CNRMSSQLForeignKey>> m_ForeignKeys;
  // Live objects whose database object went away stay valid until the table goes.
  std::vector<std::unique_ptr<CNRField>> m_RetiredFields;
  std::vector<std::unique_ptr<CNRIndex>> m_RetiredIndexes;
  std::vector<std::unique_ptr<CNRForeignKey>> m_RetiredForeignKeys;
  // Grows by one description with each refresh after the first and is not emptied before the table
  // is destroyed.
  std::vector<std::unique_ptr<CNRMSSQLTableInfo>> m_RetiredInfos;
};
