/*
 * Describes databases, tables, views, fields, indexes, foreign keys and filters in the form the MS
 * SQL engine needs. The classes fill in the virtual methods of a common model, so general code can
 * copy, compare and query them without knowing the engine. Clone returns a new object that the
 * caller owns. Tables hold the index and key descriptions from which the table set builds its
 * statements, and filters produce the condition text of a query. Lengths, flags and names are
 * stored as given; interpretation happens mainly in SetSQLType and the BuildQuery methods.
 */
#pragma once
// Description classes of kind 8 (MS SQL Server). The Azure SQL classes derive from these.

#include <cstdint>
#include <string>
#include <vector>

#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRFilterInfo.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRQueryInfo.h"
#include "model/NRTableInfo.h"
#include "model/NRVariant.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

class NRMSSQL_EXPORT CNRMSSQLDatabaseInfo : public CNRDatabaseInfo {
 public:
  CNRMSSQLDatabaseInfo() = default;
  // The base class does the copying and applies onlySelected; this class has no data of its own.
  CNRMSSQLDatabaseInfo(const CNRMSSQLDatabaseInfo& other, int onlySelected) : CNRDatabaseInfo(other, onlySelected) {}
  ~CNRMSSQLDatabaseInfo() override;
  DBTypes GetDBType() override { return dbMSSQL; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLDatabaseInfo(*this, onlySelected); }
  // The answers from here on are constants and do not depend on the server's version.
  bool GetIsEngineThreadSafe() override { return true; }
  int GetHaveBidirectional() override { return 1; }
  int GetHaveTriggers() override { return 1; }
};

// Adds a schema to the common table description. The table set reads it to decide where the table
// is created.
class NRMSSQL_EXPORT CNRMSSQLTableInfo : public CNRTableInfo {
 public:
  CNRMSSQLTableInfo() = default;
  // The schema is copied by hand because this is not the compiler's copy constructor; a member
  // added to this class must be added here as well, or clones will lose it.
  CNRMSSQLTableInfo(const CNRMSSQLTableInfo& other, int onlySelected)
      : CNRTableInfo(other, onlySelected), m_strTableSchema(other.m_strTableSchema) {}
  ~CNRMSSQLTableInfo() override;
  DBTypes GetDBType() override { return dbMSSQL; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLTableInfo(*this, onlySelected); }
  // Adds no comparison of the schema to what the base class compares.
  bool operator==(CNRObjectInfo& other) override { return CNRTableInfo::operator==(other); }
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  // 128 characters is SQL Server's limit for identifiers.
  std::int32_t GetMaxNameLength() override { return 128; }
  std::u16string GetTableSchema() const { return m_strTableSchema; }
  void SetTableSchema(std::u16string schema) { m_strTableSchema = std::move(schema); }

 private:
  // Empty means no schema of its own: the table set then uses the connection's schema.
  std::u16string m_strTableSchema;
};

class NRMSSQL_EXPORT CNRMSSQLQueryInfo : public CNRQueryInfo {
 public:
  CNRMSSQLQueryInfo() = default;
  CNRMSSQLQueryInfo(const CNRMSSQLQueryInfo& other) = default;
  ~CNRMSSQLQueryInfo() override;
  DBTypes GetDBType() override { return dbMSSQL; }
  // onlySelected has no effect here: the query is copied whole.
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLQueryInfo(*this); }
  // The view's SELECT statement as the server keeps it.
  std::u16string BuildQuerySQL() override { return GetSQL(); }
};

// One column, with its type held twice: as the text that was given and as base type, length and
// scale taken from it. SetSQLType fills both; the methods that write or classify the type use only
// the parts.
class NRMSSQL_EXPORT CNRMSSQLFieldInfo : public CNRFieldInfo {
 public:
  CNRMSSQLFieldInfo() = default;
  CNRMSSQLFieldInfo(const CNRMSSQLFieldInfo& other) = default;
  ~CNRMSSQLFieldInfo() override;

  DBTypes GetDBType() override { return dbMSSQL; }
  // The copy constructor takes every member, including the default and the identity settings; the
  // flag changes nothing.
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLFieldInfo(*this); }
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  std::int32_t GetMaxNameLength() override { return 128; }

  int HaveLength() override;
  // A type that can have a length is also treated as needing one.
  int NeedLength() override { return HaveLength(); }
  int HaveScale() override;
  // Either form is enough. A default such as (getdate()) may have server text and no typed value,
  // and it still counts.
  int HaveDefault() override { return !m_Default.IsNULL() || !m_strDefaultText.empty(); }
  // The declared type: nvarchar(max), decimal(10,2), int.
  std::u16string GetSQLTypeString() override;
  std::u16string GetSrcTypeString() override { return m_strSrcType; }
  void SetSrcTypeString(std::u16string type) override { m_strSrcType = std::move(type); }
  DataTypes GetDataType() override;
  std::u16string GetSQLType() override { return m_strSQLType; }
  std::int32_t GetSQLLength() override { return m_nSQLLength; }
  std::int32_t GetSQLScale() override { return m_nSQLScale; }
  CNRVariant* GetDefault() override { return &m_Default; }
  int GetNULLable() override { return m_nNullable; }
  // This engine reports no column as unsigned, and SetUnsigned accordingly ignores its argument.
  int GetUnsigned() override { return 0; }
  int GetAutoIncrement() override { return m_nIdentity; }
  void SetSQLType(std::u16string type) override;
  // Changes the number only. After SetSQLType with varchar(20) and a length of 50, GetSQLType
  // still returns varchar(20), while GetSQLTypeString is built from 50.
  void SetSQLLength(std::int32_t length) override { m_nSQLLength = length; }
  void SetSQLScale(std::int32_t scale) override { m_nSQLScale = scale; }
  void SetDefault(std::u16string value, std::u16string text) override;
  void SetDefault(CNRVariant* value, std::u16string text) override;
  void SetNULLable(int nullable) override { m_nNullable = nullable; }
  void SetUnsigned(int) override {}
  // Only switches the identity on or off; start and step have setters of their own.
  void SetAutoIncrement(int identity) override { m_nIdentity = identity; }

  std::int64_t GetAutoIncrementStartValue() const { return m_nIdentityStart; }
  void SetAutoIncrementStartValue(std::int64_t v) { m_nIdentityStart = v; }
  std::int64_t GetAutoIncrementStepValue() const { return m_nIdentityStep; }
  void SetAutoIncrementStepValue(std::int64_t v) { m_nIdentityStep = v; }
  std::u16string GetSQLTypeExtra() const { return m_strTypeExtra; }
  void SetSQLTypeExtra(std::u16string v) { m_strTypeExtra = std::move(v); }
  std::u16string GetSQLTypeModifiers() const { return m_strTypeModifiers; }
  void SetSQLTypeModifiers(std::u16string v) { m_strTypeModifiers = std::move(v); }
  std::u16string GetSQLTypeValues() const { return m_strTypeValues; }
  void SetSQLTypeValues(std::u16string v) { m_strTypeValues = std::move(v); }
  // The default as the server writes it, e.g. (getdate()) or ((0)); empty without one.
  std::u16string GetDefaultText() const { return m_strDefaultText; }

 private:
  std::u16string m_strSQLType;   // as given
  // Must stay in lower case: GetSQLTypeString compares it with names such as time, and operator==
  // compares it exactly.
  std::u16string m_strBaseType;  // the declaration's base type, lower case: int, varchar
  std::u16string m_strSrcType;
  // The precision for types such as decimal, otherwise the length; 0 until one is set.
  std::int32_t m_nSQLLength = 0;
  // Digits after the point, or the fractional second digits of time, datetime2 and datetimeoffset,
  // which become 7 when the type is given bare.
  std::int32_t m_nSQLScale = 0;
  // A new field accepts NULL until told otherwise.
  int m_nNullable = 1;
  int m_nIdentity = 0;
  // Start and step of 1 are also what the server uses for IDENTITY without arguments.
  std::int64_t m_nIdentityStart = 1;
  std::int64_t m_nIdentityStep = 1;
  std::u16string m_strTypeExtra, m_strTypeModifiers, m_strTypeValues;
  // The default as a typed value; m_strDefaultText holds the same default in the server's
  // notation. Both SetDefault overloads replace the two together, so an old text never stays
  // beside a new value.
  CNRVariant m_Default;
  std::u16string m_strDefaultText;
};

// One key column of an index. Its position in the index's list gives its place in the key.
class NRMSSQL_EXPORT CNRMSSQLIndexFieldInfo : public CNRIndexFieldInfo {
 public:
  CNRMSSQLIndexFieldInfo() = default;
  // Leaves the order ascending, the field nullable and the whole value indexed, as the member
  // initialisers say.
  explicit CNRMSSQLIndexFieldInfo(std::u16string fieldID) : CNRIndexFieldInfo(std::move(fieldID)) {}
  // order: 1 ascending, 0 descending; subPart: the length of a prefix column, 0 for the whole value.
  CNRMSSQLIndexFieldInfo(std::u16string fieldID, int order, int nullable, std::int32_t subPart)
      : CNRIndexFieldInfo(std::move(fieldID)), m_nOrder(order), m_nNullable(nullable), m_nSubPart(subPart) {}
  CNRMSSQLIndexFieldInfo(const CNRMSSQLIndexFieldInfo& other) = default;
  CNRIndexFieldInfo* Clone() override { return new CNRMSSQLIndexFieldInfo(*this); }
  DBTypes GetDBType() override { return dbMSSQL; }
  // Same field (by name) in the same direction.
  bool operator==(CNRIndexFieldInfo& other) override;
  bool operator!=(CNRIndexFieldInfo& other) override { return !(*this == other); }
  void SetFieldName(std::u16string name) { m_strFieldName = std::move(name); }
  int GetOrder() const { return m_nOrder; }
  void SetOrder(int order) { m_nOrder = order; }
  int GetNULLable() const { return m_nNullable; }
  void SetNULLable(int nullable) { m_nNullable = nullable; }
  std::int32_t GetSubPart() const { return m_nSubPart; }
  void SetSubPart(std::int32_t subPart) { m_nSubPart = subPart; }
  // Only 0 is descending; any other number counts as ascending here, although operator== compares
  // the numbers themselves.
  bool IsDescending() const { return m_nOrder == 0; }

 private:
  int m_nOrder = 1;
  int m_nNullable = 1;
  // Like m_nNullable, not looked at by operator==.
  std::int32_t m_nSubPart = 0;
};

// Covers primary keys as well as ordinary indexes; m_nPrimaryKey tells them apart, and both are
// kept in the same list of the table.
class NRMSSQL_EXPORT CNRMSSQLIndexInfo : public CNRIndexInfo {
 public:
  CNRMSSQLIndexInfo() = default;
  CNRMSSQLIndexInfo(const CNRMSSQLIndexInfo& other) = default;
  ~CNRMSSQLIndexInfo() override;
  DBTypes GetDBType() override { return dbMSSQL; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLIndexInfo(*this); }
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  std::int32_t GetMaxNameLength() override { return 128; }
  int GetPrimaryKey() override { return m_nPrimaryKey; }
  // A primary key is unique by nature. Since comparison goes through this getter, a key with the
  // unique flag set equals one without it.
  int GetUnique() override { return m_nUnique || m_nPrimaryKey; }
  void SetPrimaryKey(int v) override { m_nPrimaryKey = v; }
  void SetUnique(int v) override { m_nUnique = v; }
  int GetClustered() const { return m_nClustered; }
  // Stored independently of the primary key flag; setting one does not change the other.
  void SetClustered(int v) { m_nClustered = v; }

 private:
  int m_nPrimaryKey = 0;
  int m_nUnique = 0;
  int m_nClustered = 0;
};

// Pairs a column of this table with the column it refers to in the other table.
class NRMSSQL_EXPORT CNRMSSQLForeignKeyFieldInfo : public CNRForeignKeyFieldInfo {
 public:
  CNRMSSQLForeignKeyFieldInfo() = default;
  CNRMSSQLForeignKeyFieldInfo(std::u16string fieldID, std::u16string refFieldID)
      : CNRForeignKeyFieldInfo(std::move(fieldID), std::move(refFieldID)) {}
  CNRMSSQLForeignKeyFieldInfo(const CNRMSSQLForeignKeyFieldInfo& other) = default;
  CNRForeignKeyFieldInfo* Clone() override { return new CNRMSSQLForeignKeyFieldInfo(*this); }
  DBTypes GetDBType() override { return dbMSSQL; }
  void SetFieldName(std::u16string name) { m_strFieldName = std::move(name); }
  void SetRefFieldName(std::u16string name) { m_strRefFieldName = std::move(name); }
};

// The columns and the referenced table's name are kept by the base class; this class adds what
// happens on update and delete.
class NRMSSQL_EXPORT CNRMSSQLForeignKeyInfo : public CNRForeignKeyInfo {
 public:
  CNRMSSQLForeignKeyInfo() = default;
  CNRMSSQLForeignKeyInfo(const CNRMSSQLForeignKeyInfo& other) = default;
  ~CNRMSSQLForeignKeyInfo() override;
  DBTypes GetDBType() override { return dbMSSQL; }
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRMSSQLForeignKeyInfo(*this); }
  bool operator==(CNRObjectInfo&) override { return false; }
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }
  std::int32_t GetMaxNameLength() override { return 128; }
  ForeignActions GetActionUpdate() override { return m_nActionUpdate; }
  ForeignActions GetActionDelete() override { return m_nActionDelete; }
  void SetActionUpdate(ForeignActions action) override { m_nActionUpdate = action; }
  void SetActionDelete(ForeignActions action) override { m_nActionDelete = action; }
  std::u16string GetRefTableName() const { return m_strRefTableName; }

 private:
  // No action means the server refuses to change or delete a referenced row, which is also its own
  // default.
  ForeignActions m_nActionUpdate = faNoAction;
  ForeignActions m_nActionDelete = faNoAction;
};

// One comparison of a column with a value. It has no data of its own, only the way this engine
// writes the condition.
class NRMSSQL_EXPORT CNRMSSQLFilterItemInfo : public CNRFilterItemInfo {
 public:
  CNRMSSQLFilterItemInfo() = default;
  CNRMSSQLFilterItemInfo(std::u16string fieldID, FilterConditions condition, const CNRVariant* value, FilterJoins join)
      : CNRFilterItemInfo(std::move(fieldID), condition, value, join) {}
  CNRMSSQLFilterItemInfo(const CNRMSSQLFilterItemInfo& other) = default;
  // One condition: [col] = N'text', [n] > 10, [c] IS NULL. Throws CNRMSSQLException for an
  // unknown comparison and for a number or boolean that is not a plain number.
  std::u16string BuildQuery() const override;
  CNRFilterItemInfo* Clone() const override { return new CNRMSSQLFilterItemInfo(*this); }
};

// A list of conditions that become one text without the word WHERE, which the caller has to put in
// front. An empty list gives empty text, so the caller must then leave WHERE out.
class NRMSSQL_EXPORT CNRMSSQLFilterInfo : public CNRFilterInfo {
 public:
  CNRMSSQLFilterInfo() = default;
  CNRMSSQLFilterInfo(const CNRMSSQLFilterInfo& other) = default;
  DBTypes GetDBType() const override { return dbMSSQL; }
  std::u16string BuildQuery() const override;
  CNRFilterInfo* Clone() const override { return new CNRMSSQLFilterInfo(*this); }
};

// The MS SQL literal of a value: N'text' with ' doubled, numbers as they are, 0x.. for binary, NULL.
std::u16string MsSqlLiteral(const CNRVariant* value);
// The bytes a value stores in a binary column: a binary value's own bytes, a text's UTF-16LE bytes.
NRMSSQL_EXPORT std::vector<std::uint8_t> MsBinaryBytes(const CNRVariant& value);
