/*
 * Declares the wrappers through which engine-neutral code reads the parts of a DB2 table. Each
 * pairs a borrowed table pointer with a description it owns, so the table must outlive the
 * wrapper. A column can also start empty and be filled by Create, which looks it up by name.
 */
#pragma once
// The live column, index and foreign key of a DB2 table, each over its own copy of the
// description. Only the column changes the database: it alters itself to a new description.

#include <memory>
#include <string>

#include "engines/NRTable.h"
#include "engines/db2/NRDB2Module.h"

// Forward declarations are enough for the pointers below, but destroying a unique_ptr needs the
// full type. Constructors and destructors are therefore defined in the .cpp, and defaulting them
// here would not compile for users of this header.
class CNRDB2Table;
class CNRDB2FieldInfo;
class CNRDB2IndexInfo;
class CNRDB2ForeignKeyInfo;

class NRDB2_EXPORT CNRDB2Field : public CNRField {
 public:
  CNRDB2Field();
  CNRDB2Field(CNRDB2Table* table, CNRDB2FieldInfo* field);
  // The source is not const because copying empties it. A const object or a temporary cannot be
  // copied from.
  CNRDB2Field(CNRDB2Field& other);
  CNRDB2Field& operator=(CNRDB2Field& other);

  ~CNRDB2Field() override;
  std::u16string GetFieldName() override;
  std::u16string GetSQLType() override;
  std::int32_t GetSQLLength() override;
  std::int32_t GetSQLScale() override;
  CNRVariant* GetDefault() override;
  int GetNullable() override;
  int GetAutoIncrement() override;
  // DB2 has no unsigned integer types.
  int GetUnsigned() override { return 0; }
  CNRFieldInfo* GetFieldInfo() override;
  // The setters for single properties answer 1 but change neither the database nor the
  // description. A real change goes through SetFieldInfo with a complete description.
  int SetFieldName(std::u16string, int) override { return 1; }
  int SetDefault(CNRVariant*, int) override { return 1; }
  int SetSQLType(std::u16string, std::int32_t, std::int32_t, int) override { return 1; }
  int SetSQLLength(std::int32_t, std::int32_t, int) override { return 1; }
  int SetNullable(int, int) override { return 1; }
  // Alters the column's type, nullability and default to the description's.
  int SetFieldInfo(CNRFieldInfo* field, int flag) override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;
  virtual std::u16string GetSQLTypeString();

  // Returns this object, and throws when the table has no description or no such column.
  CNRDB2Field* Create(CNRDB2Table* table, const std::u16string& name);

 private:
  CNRDB2Table* m_pTable = nullptr;
  std::unique_ptr<CNRDB2FieldInfo> m_pFieldInfo;
};

class NRDB2_EXPORT CNRDB2Index : public CNRIndex {
 public:
  CNRDB2Index(CNRDB2Table* table, CNRDB2IndexInfo* index);
  // An index cannot be copied or hand its description over, unlike the column and the foreign key.
  CNRDB2Index(const CNRDB2Index&) = delete;
  CNRDB2Index& operator=(const CNRDB2Index&) = delete;

  ~CNRDB2Index() override;
  std::u16string GetIndexName() override;
  int GetPrimaryKey() override;
  int GetUnique() override;
  int GetFieldCount() override;
  CNRIndexFieldInfo* GetIndexFieldInfo(int position) override;
  CNRIndexInfo* GetIndexInfo() override;
  // As with the column, these report 1 and change nothing.
  int SetIndexName(std::u16string, int) override { return 1; }
  int SetPrimaryKey(int, int) override { return 1; }
  int SetUnique(int, int) override { return 1; }
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;

 private:
  CNRDB2Table* m_pTable = nullptr;
  std::unique_ptr<CNRDB2IndexInfo> m_pIndexInfo;
};

class NRDB2_EXPORT CNRDB2ForeignKey : public CNRForeignKey {
 public:
  CNRDB2ForeignKey();
  CNRDB2ForeignKey(CNRDB2Table* table, CNRDB2ForeignKeyInfo* key);
  // Takes the description out of the source, so just one of the two keys has it afterwards.
  CNRDB2ForeignKey(CNRDB2ForeignKey& other);
  CNRDB2ForeignKey& operator=(CNRDB2ForeignKey& other);

  ~CNRDB2ForeignKey() override;
  std::u16string GetForeignKeyName() override;
  // The setters of a foreign key have no effect and, returning nothing, give the caller no sign of
  // it.
  void SetForeignKeyName(std::u16string, int) override {}
  ForeignActions GetActionUpdate() override;
  ForeignActions GetActionDelete() override;
  void SetActionUpdate(ForeignActions, int) override {}
  void SetActionDelete(ForeignActions, int) override {}
  int GetFieldCount() override;
  CNRForeignKeyFieldInfo* GetForeignKeyFieldInfo(int position) override;
  CNRForeignKeyInfo* GetForeignKeyInfo() override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;

  void Create(CNRDB2Table*, const std::u16string&) {}

 private:
  CNRDB2Table* m_pTable = nullptr;
  // Null for a key made by the default constructor, until another key is assigned to it.
  std::unique_ptr<CNRDB2ForeignKeyInfo> m_pKeyInfo;
};
