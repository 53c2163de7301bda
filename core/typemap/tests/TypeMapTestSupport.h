#pragma once
// A concrete column description for the mapping tests, and the mappings by engine name.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/typemap/NRCoreFieldTypeMapping.h"
#include "model/NRFieldInfo.h"
#include "platform/text/Text.h"

namespace typemap_test {

// Class, length and scale of a SQL type as a simple engine column would report them.
struct TypeTraits {
  DataTypes dataType;
  bool haveLength;
  bool haveScale;
};
TypeTraits TraitsOf(const std::u16string& sqlType);

// A column whose class, length and scale follow its SQL type.
class TestField : public CNRFieldInfo {
 public:
  // The first state: Type text, stored class and Length as a freshly read column has them.
  TestField(std::u16string type, std::int32_t length = -1, int autoIncrement = 0,
            int nullable = 1);
  TestField(const TestField& other) = default;

  CNRObjectInfo* Clone(int) override { return new TestField(*this); }
  bool operator==(CNRObjectInfo& other) override { return GetID() == other.GetID(); }
  bool operator!=(CNRObjectInfo& other) override { return !(*this == other); }

  int HaveLength() override { return TraitsOf(m_sqlType).haveLength ? 1 : 0; }
  int NeedLength() override { return HaveLength(); }
  int HaveScale() override { return TraitsOf(m_sqlType).haveScale ? 1 : 0; }
  int HaveDefault() override { return 1; }
  std::u16string GetSQLTypeString() override { return m_sqlType; }
  std::u16string GetSrcTypeString() override { return m_srcType; }
  void SetSrcTypeString(std::u16string type) override { m_srcType = std::move(type); }
  DataTypes GetDataType() override { return TraitsOf(m_sqlType).dataType; }
  std::u16string GetSQLType() override { return m_sqlType; }
  std::int32_t GetSQLLength() override { return m_length; }
  std::int32_t GetSQLScale() override { return m_scale; }
  CNRVariant* GetDefault() override { return nullptr; }
  int GetNULLable() override { return m_nullable; }
  int GetUnsigned() override { return 0; }
  int GetAutoIncrement() override { return m_autoIncrement; }
  void SetSQLType(std::u16string type) override { m_sqlType = std::move(type); }
  void SetSQLLength(std::int32_t length) override { m_length = length; }
  void SetSQLScale(std::int32_t scale) override { m_scale = scale; }
  void SetDefault(std::u16string, std::u16string) override {}
  void SetDefault(CNRVariant*, std::u16string) override {}
  void SetNULLable(int nullable) override { m_nullable = nullable; }
  void SetUnsigned(int) override {}
  void SetAutoIncrement(int autoIncrement) override { m_autoIncrement = autoIncrement; }

 private:
  std::u16string m_sqlType;
  std::u16string m_srcType;
  std::int32_t m_length = -1;
  std::int32_t m_scale = 0;
  int m_nullable = 1;
  int m_autoIncrement = 0;
};

// "MSSQL", "DB2", "MySQL", "AccessDAO", "PostgreSQL", "FoxPro", "SQLite", "Firebird", "Oracle".
std::unique_ptr<CNRCoreFieldTypeMapping> MakeMapping(const std::string& engine,
                                                     const std::u16string& version = u"");

std::vector<std::u16string> Texts(const CNRCoreFieldTypeMapping::NameList& names);
// Joins names with "," for readable expectations.
std::u16string Joined(const std::vector<std::u16string>& names);
std::u16string Joined(const CNRCoreFieldTypeMapping::NameList& names);

}  // namespace typemap_test
