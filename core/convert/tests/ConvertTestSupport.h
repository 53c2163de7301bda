#pragma once
// Builders of small MS SQL Server, Azure SQL and DB2 descriptions for the conversion tests,
// and descriptions that report any kind, for the routing.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace convert_test {

// An MS SQL Server field that reports the kind it is given (ODBC, Interbase, ...).
class KindField : public CNRMSSQLFieldInfo {
 public:
  explicit KindField(DBTypes kind) : kind_(kind) {}
  DBTypes GetDBType() override { return kind_; }
  CNRObjectInfo* Clone(int) override { return new KindField(*this); }

 private:
  DBTypes kind_;
};

class KindTable : public CNRMSSQLTableInfo {
 public:
  explicit KindTable(DBTypes kind) : kind_(kind) {}
  KindTable(const KindTable& other, int onlySelected) : CNRMSSQLTableInfo(other, onlySelected), kind_(other.kind_) {}
  DBTypes GetDBType() override { return kind_; }
  CNRObjectInfo* Clone(int onlySelected) override { return new KindTable(*this, onlySelected); }

 private:
  DBTypes kind_;
};

class KindDatabase : public CNRMSSQLDatabaseInfo {
 public:
  explicit KindDatabase(DBTypes kind) : kind_(kind) {}
  KindDatabase(const KindDatabase& other, int onlySelected)
      : CNRMSSQLDatabaseInfo(other, onlySelected), kind_(other.kind_) {}
  DBTypes GetDBType() override { return kind_; }
  CNRObjectInfo* Clone(int onlySelected) override { return new KindDatabase(*this, onlySelected); }

 private:
  DBTypes kind_;
};

// A DB2 field whose type name stays as given (the DB2 setter shortens long forms).
class StoredTypeDB2Field : public CNRDB2FieldInfo {
 public:
  std::u16string GetSQLType() override { return storedType; }
  std::u16string storedType;
};

struct FieldSpec {
  std::u16string name;
  std::u16string type;
  std::int32_t length = 0;
  std::int32_t scale = 0;
  int nullable = 1;
  int identity = 0;
};

// Fills a field of any engine through the model's setters; the ID is "id-" + name.
void Fill(CNRFieldInfo& field, const FieldSpec& shape);

template <class Field>
std::unique_ptr<Field> MakeField(const FieldSpec& shape) {
  auto field = std::make_unique<Field>();
  Fill(*field, shape);
  return field;
}

// Adds a field to the table (owned by it) and returns it.
CNRFieldInfo* AddField(CNRTableInfo& table, std::unique_ptr<CNRFieldInfo> field);

// Adds an index over the named fields of the table; each column is made by makeColumn(fieldID).
template <class Index, class MakeColumn>
Index* AddIndex(CNRTableInfo& table, const std::u16string& name, const std::vector<std::u16string>& fieldNames,
                int primaryKey, int unique, MakeColumn makeColumn) {
  auto index = std::make_unique<Index>();
  index->SetID(u"id-" + name);
  index->SetName(name);
  index->SetSrcName(name);
  index->SetPrimaryKey(primaryKey);
  index->SetUnique(unique);
  for (const std::u16string& fieldName : fieldNames) index->m_IndexFields.Add(makeColumn(u"id-" + fieldName));
  index->SetTable(&table);
  Index* raw = index.get();
  table.m_Indexes.Add(std::move(index));
  return raw;
}

inline std::unique_ptr<CNRIndexFieldInfo> MSSQLColumn(const std::u16string& fieldID) {
  return std::make_unique<CNRMSSQLIndexFieldInfo>(fieldID);
}
inline std::unique_ptr<CNRIndexFieldInfo> DB2Column(const std::u16string& fieldID) {
  return std::make_unique<CNRDB2IndexFieldInfo>(fieldID, 1, 1, 0);
}

// Adds a foreign key of the table referencing refTable, pairing fields by name.
template <class Key, class Pair>
Key* AddForeignKey(CNRTableInfo& table, const std::u16string& name, CNRTableInfo& refTable,
                   const std::vector<std::pair<std::u16string, std::u16string>>& fieldPairs,
                   ForeignActions onUpdate = faNoAction, ForeignActions onDelete = faNoAction) {
  auto key = std::make_unique<Key>();
  key->SetID(u"id-" + name);
  key->SetName(name);
  key->SetSrcName(name);
  key->SetRefTableID(refTable.GetID());
  key->SetRefTableName(refTable.GetName());
  key->SetActionUpdate(onUpdate);
  key->SetActionDelete(onDelete);
  for (const auto& [field, refField] : fieldPairs)
    key->m_ForeignKeyFields.Add(std::make_unique<Pair>(u"id-" + field, u"id-" + refField));
  key->SetTable(&table);
  Key* raw = key.get();
  table.m_ForeignKeys.Add(std::move(key));
  return raw;
}

// Adds an empty table named name (ID "id-" + name) to the database.
template <class Table>
Table* AddTable(CNRDatabaseInfo& database, const std::u16string& name) {
  auto table = std::make_unique<Table>();
  table->SetID(u"id-" + name);
  table->SetName(name);
  table->SetSrcName(name);
  table->SetDatabase(&database);
  Table* raw = table.get();
  database.m_Tables.Add(std::move(table));
  return raw;
}

std::string Utf8(const std::u16string& text);

}  // namespace convert_test
