/*
 * Supplies concrete classes for the abstract model so that tests can run the shared logic without
 * a real engine. Type facts are stored as given, without checks, and the setters of a part's own
 * facts do nothing further. The factory makes these classes when a table is read from a
 * serializer, and the builders declared at the end assemble them into tables and databases.
 * Objects of another kind can be had only as filters, which tests use to see that a foreign kind
 * is turned away.
 */
#pragma once
// Plain engine classes and a class factory for the model's tests. They report the DB2 kind
// and keep their type facts in plain members.

#include <memory>
#include <string>

#include "model/NRClassFactory.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRFilterInfo.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRMemorySerializer.h"
#include "model/NRQueryInfo.h"
#include "model/NRTableInfo.h"
#include "model/NRVariant.h"

namespace test_model {

// The factory compares against this one value, so the classes and the factory have to agree on it
// for a table to be read back.
constexpr DBTypes kKind = dbDB2;

class TestField : public CNRFieldInfo {
 public:
  TestField() = default;
  TestField(const TestField& other) = default;
  // The argument is ignored: a field has no parts that could be left out, so it is copied whole.
  CNRObjectInfo* Clone(int) override { return new TestField(*this); }
  // Two fields are equal when their names are. Differences in type, length or default go unnoticed
  // here.
  bool operator==(CNRObjectInfo& other) override { return GetName() == other.GetName(); }
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  DBTypes GetDBType() override { return kKind; }

  int HaveLength() override { return 1; }
  int NeedLength() override { return 1; }
  int HaveScale() override { return 0; }
  int HaveDefault() override { return 1; }
  std::u16string GetSQLTypeString() override;
  std::u16string GetSrcTypeString() override { return srcType; }
  void SetSrcTypeString(std::u16string type) override { srcType = std::move(type); }
  DataTypes GetDataType() override { return dtText; }
  std::u16string GetSQLType() override { return sqlType; }
  std::int32_t GetSQLLength() override { return length; }
  std::int32_t GetSQLScale() override { return scale; }
  // Points into the field itself, so the caller must not delete it, and it ends with the field.
  CNRVariant* GetDefault() override { return &defaultValue; }
  int GetNULLable() override { return nullable; }
  int GetUnsigned() override { return isUnsigned; }
  int GetAutoIncrement() override { return autoIncrement; }
  std::u16string GetCollation() override { return collation; }
  void SetSQLType(std::u16string type) override { sqlType = std::move(type); }
  void SetSQLLength(std::int32_t l) override { length = l; }
  void SetSQLScale(std::int32_t s) override { scale = s; }
  // The value is kept as text whatever the SQL type is, and the second argument is ignored.
  void SetDefault(std::u16string value, std::u16string) override { defaultValue.SetWideString(value, dtText); }
  // A null pointer is accepted and resets the default to an empty variant. Otherwise the value is
  // copied and the caller keeps its own.
  void SetDefault(CNRVariant* value, std::u16string) override { defaultValue = value ? *value : CNRVariant(); }
  void SetNULLable(int n) override { nullable = n; }
  void SetUnsigned(int u) override { isUnsigned = u; }
  void SetAutoIncrement(int a) override { autoIncrement = a; }

  std::u16string srcType, sqlType = u"VARCHAR", collation;
  std::int32_t length = 10, scale = 0;
  int nullable = 1, isUnsigned = 0, autoIncrement = 0;
  CNRVariant defaultValue;
};

class TestIndexField : public CNRIndexFieldInfo {
 public:
  // Inside the initializer the outer name is the member and the inner one the parameter. The field
  // name belongs to the base class, so it can only be assigned in the body.
  explicit TestIndexField(std::u16string fieldName, int descending = 0) : descending(descending) {
    m_strFieldName = std::move(fieldName);
  }
  TestIndexField(const TestIndexField& other) = default;
  CNRIndexFieldInfo* Clone() override { return new TestIndexField(*this); }
  // Only the sort flag is compared, not the column name. An object of another class gives a null
  // cast and so is unequal.
  bool operator==(CNRIndexFieldInfo& other) override {
    auto* o = dynamic_cast<TestIndexField*>(&other);
    return o && o->descending == descending;
  }
  bool operator!=(CNRIndexFieldInfo& other) override { return !(*this == other); }
  int descending;
};

class TestIndex : public CNRIndexInfo {
 public:
  TestIndex() = default;
  TestIndex(const TestIndex& other) = default;
  CNRObjectInfo* Clone(int) override { return new TestIndex(*this); }
  DBTypes GetDBType() override { return kKind; }
  int GetPrimaryKey() override { return primaryKey; }
  int GetUnique() override { return unique; }
  void SetPrimaryKey(int v) override { primaryKey = v; }
  void SetUnique(int v) override { unique = v; }
  // The two flags are independent: setting primaryKey does not set unique, so tests that want a
  // usual primary key pass 1 for both.
  int primaryKey = 0, unique = 0;
};

class TestForeignKeyField : public CNRForeignKeyFieldInfo {
 public:
  TestForeignKeyField(std::u16string fieldName, std::u16string refFieldName) {
    m_strFieldName = std::move(fieldName);
    m_strRefFieldName = std::move(refFieldName);
  }
  TestForeignKeyField(const TestForeignKeyField& other) = default;
  CNRForeignKeyFieldInfo* Clone() override { return new TestForeignKeyField(*this); }
};

class TestForeignKey : public CNRForeignKeyInfo {
 public:
  TestForeignKey() = default;
  TestForeignKey(const TestForeignKey& other) = default;
  CNRObjectInfo* Clone(int) override { return new TestForeignKey(*this); }
  DBTypes GetDBType() override { return kKind; }
  ForeignActions GetActionUpdate() override { return onUpdate; }
  ForeignActions GetActionDelete() override { return onDelete; }
  void SetActionUpdate(ForeignActions a) override { onUpdate = a; }
  void SetActionDelete(ForeignActions a) override { onDelete = a; }
  std::u16string GetRefTableName() const { return m_strRefTableName; }
  // Both actions start as faNoAction, and the builder leaves them so. Tests set them directly or
  // through the setters.
  ForeignActions onUpdate = faNoAction, onDelete = faNoAction;
};

class TestFilterItem : public CNRFilterItemInfo {
 public:
  using CNRFilterItemInfo::CNRFilterItemInfo;
  // Returns the bare field ID instead of a condition, so a test can tell which item it is looking
  // at.
  std::u16string BuildQuery() const override { return m_strFieldID; }
  CNRFilterItemInfo* Clone() const override { return new TestFilterItem(*this); }
};

class TestFilter : public CNRFilterInfo {
 public:
  // The kind can be chosen so that a test can build a filter that Configure or the factory has to
  // leave out.
  explicit TestFilter(DBTypes kind = kKind) : kind(kind) {}
  TestFilter(const TestFilter& other) = default;
  DBTypes GetDBType() const override { return kind; }
  std::u16string BuildQuery() const override { return {}; }
  CNRFilterInfo* Clone() const override { return new TestFilter(*this); }
  DBTypes kind;
};

class TestTable : public CNRTableInfo {
 public:
  TestTable() = default;
  // The base class does the copying and applies the flag. With 1 the deselected parts are left
  // out, so this is not a plain copy constructor.
  TestTable(const TestTable& other, int onlySelected) : CNRTableInfo(other, onlySelected) {}
  CNRObjectInfo* Clone(int onlySelected) override { return new TestTable(*this, onlySelected); }
  DBTypes GetDBType() override { return kKind; }
};

class TestQuery : public CNRQueryInfo {
 public:
  TestQuery() = default;
  // The base is built empty and then filled step by step, so a property not listed here or covered
  // by CopyCommonProperties is not carried over. The casts are needed because the getters are not
  // const; the source is only read through them.
  TestQuery(const TestQuery& other) : CNRQueryInfo() {
    CopyCommonProperties(const_cast<TestQuery*>(&other));
    SetID(const_cast<TestQuery&>(other).GetID());
    SetSrcName(const_cast<TestQuery&>(other).GetSrcName());
    m_mapSources = other.m_mapSources;
    // The copy still points at the same database, unlike a cloned table, which starts without one.
    m_pDatabase = other.m_pDatabase;
    // Each subquery is cloned so that the two queries do not share objects. The cast is needed
    // because Clone returns the common base type, and entries must not be null.
    for (CNRQueryInfo* sub : other.m_SubQueries) m_SubQueries.Add(static_cast<CNRQueryInfo*>(sub->Clone(0)));
  }
  CNRObjectInfo* Clone(int) override { return new TestQuery(*this); }
  // Any two queries count as equal, so a test cannot use this to detect a difference between them.
  bool operator==(CNRObjectInfo&) override { return true; }
  bool operator!=(CNRObjectInfo&) override { return false; }
  DBTypes GetDBType() override { return kKind; }
  CNRSourceFildInfo* GetFieldByID(std::u16string) override { return nullptr; }
  CNRSourceFildInfo* GetFieldByName(std::u16string) override { return nullptr; }
  CNRSourceFildInfo* GetFieldBySrcName(std::u16string) override { return nullptr; }
  // The argument is ignored and nothing below the query is examined; just its own stored code is
  // returned.
  NRTypeErrors GetCorrectAll(int) override { return GetCorrect(); }
};

class TestDatabase : public CNRDatabaseInfo {
 public:
  TestDatabase() = default;
  // As with tables, the base class copies and the flag limits the copy to selected parts.
  TestDatabase(const TestDatabase& other, int onlySelected) : CNRDatabaseInfo(other, onlySelected) {}
  CNRObjectInfo* Clone(int onlySelected) override { return new TestDatabase(*this, onlySelected); }
  DBTypes GetDBType() override { return kKind; }
};

class TestConnectionInfo : public CNRDatabaseConnectionInfo {
 public:
  TestConnectionInfo() = default;
  TestConnectionInfo(const TestConnectionInfo& other) = default;
  TestConnectionInfo& operator=(const TestConnectionInfo& other) = default;
  DBTypes GetDBType() override { return kKind; }
  int IsFileWriter() override { return 0; }
  // The short name and the full connection text are both just the database name.
  std::u16string GetDatabaseNameShort() override { return m_strDatabaseName; }
  std::u16string GetDatabaseConnectionInfo() override { return m_strDatabaseName; }
  CNRDatabaseConnectionInfo* Clone() override { return new TestConnectionInfo(*this); }
};

// Makes the classes above for the test kind and nothing for other kinds.
class TestFactory : public CNRClassFactory {
 public:
  virtual ~TestFactory() = default;
  CNRDatabaseConnectionInfo* CreateDatabaseConnectionInfo(DBTypes k) override { return Make<TestConnectionInfo>(k); }
  CNRDatabaseInfo* CreateDatabaseInfo(DBTypes k) override { return Make<TestDatabase>(k); }
  CNRTableInfo* CreateTableInfo(DBTypes k) override { return Make<TestTable>(k); }
  CNRQueryInfo* CreateQueryInfo(DBTypes k) override { return Make<TestQuery>(k); }
  CNRFieldInfo* CreateFieldInfo(DBTypes k) override { return Make<TestField>(k); }
  CNRIndexInfo* CreateIndexInfo(DBTypes k) override { return Make<TestIndex>(k); }
  CNRForeignKeyInfo* CreateForeignKeyInfo(DBTypes k) override { return Make<TestForeignKey>(k); }
  // Passes the kind on to the filter, with the same rule as Make: null for a kind other than the
  // test one.
  CNRFilterInfo* CreateFilterInfo(DBTypes k) override { return k == kKind ? new TestFilter(k) : nullptr; }
  CNRFilterItemInfo* CreateFilterItemInfo(DBTypes k) override { return Make<TestFilterItem>(k); }

 private:
  // T needs a default constructor. A new object goes to the caller, who has to own it; null means
  // there is no class for the kind, and the reader then leaves the part out.
  template <typename T>
  static T* Make(DBTypes k) { return k == kKind ? new T() : nullptr; }
};

// Builders for the tests; each returns the new part, owned by its parent.
TestField* AddField(CNRTableInfo& table, const std::u16string& name, int nullable = 1);
// Columns are given by field name, in index order, and their fields should already be in the
// table. Both flags default to a plain index.
TestIndex* AddIndex(CNRTableInfo& table, const std::u16string& name, std::initializer_list<std::u16string> columns,
                    int unique = 0, int primaryKey = 0);
// Each pair is the field in this table followed by the field it references. With no pairs the key
// has no columns, which is enough for tests about table order.
TestForeignKey* AddForeignKey(CNRTableInfo& table, const std::u16string& name, const std::u16string& refTable,
                              std::initializer_list<std::pair<std::u16string, std::u16string>> pairs = {});
// The new table has no fields, so tests about selection add at least one first.
TestTable* AddTable(CNRDatabaseInfo& database, const std::u16string& name);

// Whether two serializer trees hold the same sections and values in the same order; on a
// difference, `where` names its place.
bool SameTree(const CNRMemorySerializer::Section& a, const CNRMemorySerializer::Section& b, std::string* where);

}  // namespace test_model
