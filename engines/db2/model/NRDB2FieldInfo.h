#pragma once
// A DB2 column: type name, length, scale, nullability, identity and default, with the DB2
// rules for type texts, value classes, default literals and correctness.

#include <cstdint>
#include <string>

#include "engines/db2/NRDB2Module.h"
#include "model/NRFieldInfo.h"
#include "model/NRVariant.h"

// Bytes in a character column: the type names a field carries for them.
inline constexpr char16_t kCharForBitData[] = u"CHAR FOR BIT DATA";
inline constexpr char16_t kVarcharForBitData[] = u"VARCHAR FOR BIT DATA";

class NRDB2_EXPORT CNRDB2FieldInfo : public CNRFieldInfo {
 public:
  CNRDB2FieldInfo() = default;
  CNRDB2FieldInfo(const CNRDB2FieldInfo& other);
  CNRDB2FieldInfo& operator=(const CNRDB2FieldInfo& other);
  ~CNRDB2FieldInfo() override;

  std::u16string GetName() override;
  DBTypes GetDBType() override { return dbDB2; }
  NRTypeErrors GetCorrect() override;
  CNRObjectInfo* Clone(int onlySelected) override { return new CNRDB2FieldInfo(*this); }
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }

  int HaveLength() override;
  int NeedLength() override { return HaveLength() && m_nSQLLength > 0; }
  int HaveScale() override;
  int HaveDefault() override;
  std::u16string GetSQLTypeString() override;
  std::u16string GetSrcTypeString() override { return m_strSrcType; }
  void SetSrcTypeString(std::u16string type) override { m_strSrcType = std::move(type); }
  DataTypes GetDataType() override { return GetDataType(m_strSQLType); }
  std::u16string GetSQLType() override { return m_strSQLType; }
  std::int32_t GetSQLLength() override { return m_nSQLLength; }
  std::int32_t GetSQLScale() override { return m_nSQLScale; }
  CNRVariant* GetDefault() override { return &m_Default; }
  int GetNULLable() override { return m_nNullable; }
  int GetUnsigned() override { return 0; }
  int GetAutoIncrement() override { return m_nIdentity; }
  std::u16string GetCollation() override { return std::u16string(); }
  void SetSQLType(std::u16string type) override { m_strSQLType = CorrectSQLSynonymous(type); }
  void SetSQLLength(std::int32_t length) override { m_nSQLLength = length; }
  void SetSQLScale(std::int32_t scale) override { m_nSQLScale = scale; }
  void SetDefault(std::u16string value, std::u16string unused) override;
  void SetDefault(CNRVariant* value, std::u16string unused) override;
  void SetNULLable(int nullable) override { m_nNullable = nullable; }
  void SetUnsigned(int) override {}
  void SetAutoIncrement(int identity) override { m_nIdentity = identity; }
  void SetReservedText(std::u16string) override {}
  virtual int HaveValue() { return 0; }

  // The type as DDL writes it: VARCHAR(50), DECIMAL(10,2), INTEGER.
  std::u16string GetDB2TypeString();
  // The DB2 literal of the default; false (text unchanged) when there is none to write.
  bool GetDB2Default(std::u16string& literal);
  // What follows the column name in CREATE TABLE and ALTER TABLE ADD.
  std::u16string GetDB2FieldFullDefenition();
  std::u16string GetDB2FieldFullDefenitionSecond();

  // Value class of a DB2 type name.
  static DataTypes GetDataType(std::u16string typeName);

 private:
  static std::u16string CorrectSQLSynonymous(const std::u16string& type);
  std::u16string Definition(bool alwaysNotNull);
  std::u16string DateLiteral();

  std::u16string m_strSQLType;
  std::u16string m_strSrcType;
  std::int32_t m_nSQLLength = 0;
  std::int32_t m_nSQLScale = 0;
  int m_nNullable = 1;
  int m_nIdentity = 0;
  CNRVariant m_Default;
};
