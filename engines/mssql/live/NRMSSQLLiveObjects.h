/*
 * Declares handles that store just a table pointer and a name. Their getters look the name up in
 * the table's description at each call, so a value read after a change is the current one, and
 * they throw once the name is gone. Setters apply the change to the server and return or throw
 * when it is done. A field starts unbound and needs Create, while an index or foreign key gets its
 * table and name in the constructor.
 */
#pragma once
// Live columns, indexes and foreign keys of an existing table. They belong to their table
// and describe themselves through the table's current description.

#include <string>

#include "engines/NRTable.h"
#include "engines/mssql/model/NRMSSQLModel.h"

// A forward declaration is enough, since only pointers to the table are held here; code that calls
// into it belongs in the .cpp file.
class CNRMSSQLTable;

// Call Create before anything else. Until then the getters that go through Info() throw, and the
// setters have no table to work on.
class NRMSSQL_EXPORT CNRMSSQLField : public CNRField {
 public:
  CNRMSSQLField() = default;
  ~CNRMSSQLField() override;
  std::u16string GetFieldName() override { return m_strName; }
  std::u16string GetSQLType() override { return Info()->GetSQLType(); }
  std::int32_t GetSQLLength() override { return Info()->GetSQLLength(); }
  std::int32_t GetSQLScale() override { return Info()->GetSQLScale(); }
  CNRVariant* GetDefault() override { return Info()->GetDefault(); }
  int GetNullable() override { return Info()->GetNULLable(); }
  int GetAutoIncrement() override { return Info()->GetAutoIncrement(); }
  // SQL Server has no unsigned modifier for column types, so this is constant.
  int GetUnsigned() override { return 0; }
  // The pointer leads into the table's description; the caller must not delete it or keep it
  // across a change to the table.
  CNRFieldInfo* GetFieldInfo() override { return Info(); }
  int SetFieldName(std::u16string name, int flag) override;
  int SetDefault(CNRVariant* value, int flag) override;
  int SetSQLType(std::u16string type, std::int32_t length, std::int32_t scale, int flag) override;
  int SetSQLLength(std::int32_t length, std::int32_t scale, int flag) override;
  int SetNullable(int nullable, int flag) override;
  // Alters the column to the description: name, type, identity, nullability, default.
  int SetFieldInfo(CNRFieldInfo* field, int flag) override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;

  // Binds the field to the named column of the table.
  virtual void Create(CNRTable* table, std::u16string name);
  CNRMSSQLFieldInfo* Info();
  // Changes only the name held here and sends nothing, so it suits a column that already has the
  // new name on the server.
  void Rename(std::u16string name) { m_strName = std::move(name); }

 private:
  // Takes the complete new description, not just the parts that differ.
  int Alter(CNRMSSQLFieldInfo& changed);
  // Not owned; null until Create.
  CNRMSSQLTable* m_pTable = nullptr;
  std::u16string m_strName;
};

// The table passed in must not be null, because several members use it without a test, and it must
// outlive this object.
class NRMSSQL_EXPORT CNRMSSQLIndex : public CNRIndex {
 public:
  CNRMSSQLIndex(CNRMSSQLTable* table, std::u16string name) : m_pTable(table), m_strName(std::move(name)) {}
  ~CNRMSSQLIndex() override;
  std::u16string GetIndexName() override { return m_strName; }
  int GetPrimaryKey() override { return Info()->GetPrimaryKey(); }
  int GetUnique() override { return Info()->GetUnique(); }
  int GetFieldCount() override { return Info()->m_IndexFields.GetSize(); }
  CNRIndexFieldInfo* GetIndexFieldInfo(int position) override { return Info()->GetIndexField(position); }
  CNRIndexInfo* GetIndexInfo() override { return Info(); }
  int SetIndexName(std::u16string name, int flag) override;
  int SetPrimaryKey(int primaryKey, int flag) override;
  int SetUnique(int unique, int flag) override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;
  // Throws 50028 when the name is not found, so the getters above never work on a null
  // description.
  CNRIndexInfo* Info();

 private:
  // Returns 1 when done; failures come as exceptions.
  int Replace(CNRIndexInfo& changed);
  CNRMSSQLTable* m_pTable;
  // The key for finding the description, so it has to follow each rename.
  std::u16string m_strName;
};

// Works like the index class, but its setters return nothing, so an exception is the only sign of
// failure.
class NRMSSQL_EXPORT CNRMSSQLForeignKey : public CNRForeignKey {
 public:
  CNRMSSQLForeignKey(CNRMSSQLTable* table, std::u16string name) : m_pTable(table), m_strName(std::move(name)) {}
  ~CNRMSSQLForeignKey() override;
  std::u16string GetForeignKeyName() override { return m_strName; }
  void SetForeignKeyName(std::u16string name, int flag) override;
  ForeignActions GetActionUpdate() override { return Info()->GetActionUpdate(); }
  ForeignActions GetActionDelete() override { return Info()->GetActionDelete(); }
  void SetActionUpdate(ForeignActions action, int flag) override;
  void SetActionDelete(ForeignActions action, int flag) override;
  int GetFieldCount() override { return Info()->m_ForeignKeyFields.GetSize(); }
  CNRForeignKeyFieldInfo* GetForeignKeyFieldInfo(int position) override { return Info()->GetForeignKeyField(position); }
  CNRForeignKeyInfo* GetForeignKeyInfo() override { return Info(); }
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;
  // The result stays with the table. Setters clone it before changing anything.
  CNRForeignKeyInfo* Info();

 private:
  void Replace(CNRForeignKeyInfo& changed);
  CNRMSSQLTable* m_pTable;
  std::u16string m_strName;
};
