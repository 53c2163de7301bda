/*
 * Supplies the mapping tests with columns and mappings that need no database. TraitsOf is the one
 * source of a type's class, length and scale: the TestField constructor takes the stored class
 * from it, and the column's own getters ask it again on each call, so they follow a type that a
 * mapping sets later. MakeMapping picks the mapping to test by engine name, and Texts and Joined
 * turn the name lists it offers into values that a test can compare.
 */
#include "TypeMapTestSupport.h"

#include <stdexcept>

#include "core/typemap/NRCoreFieldTypeMappingAccessDAO.h"
#include "core/typemap/NRCoreFieldTypeMappingDB2.h"
#include "core/typemap/NRCoreFieldTypeMappingFirebird.h"
#include "core/typemap/NRCoreFieldTypeMappingFoxPro.h"
#include "core/typemap/NRCoreFieldTypeMappingMSSQL.h"
#include "core/typemap/NRCoreFieldTypeMappingMySQL.h"
#include "core/typemap/NRCoreFieldTypeMappingOracle.h"
#include "core/typemap/NRCoreFieldTypeMappingPostgreSQL.h"
#include "core/typemap/NRCoreFieldTypeMappingSQLite.h"
#include "platform/text/Text.h"

namespace typemap_test {

// Returns the first entry whose name matches. A type not listed, such as GEOMETRY, counts as text
// without length or scale, so a test that needs other traits for a new type must add a row here.
TypeTraits TraitsOf(const std::u16string& sqlType) {
  struct Entry {
    const char16_t* name;
    TypeTraits traits;
  };
  // Each row gives the class, then whether the type has a length, then whether it has a scale:
  // DECIMAL has both, FLOAT only a length, INT neither.
  static const Entry kEntries[] = {
      {u"CHAR", {dtText, true, false}},         {u"VARCHAR", {dtText, true, false}},
      {u"NCHAR", {dtText, true, false}},        {u"NVARCHAR", {dtText, true, false}},
      {u"GRAPHIC", {dtText, true, false}},      {u"VARGRAPHIC", {dtText, true, false}},
      {u"TINYINT", {dtNumber, false, false}},   {u"SMALLINT", {dtNumber, false, false}},
      {u"INT", {dtNumber, false, false}},       {u"INTEGER", {dtNumber, false, false}},
      {u"BIGINT", {dtNumber, false, false}},    {u"REAL", {dtNumber, false, false}},
      {u"MONEY", {dtNumber, false, false}},     {u"FLOAT", {dtNumber, true, false}},
      {u"DOUBLE", {dtNumber, true, false}},     {u"DECFLOAT", {dtNumber, true, false}},
      {u"DECIMAL", {dtNumber, true, true}},     {u"NUMERIC", {dtNumber, true, true}},
      {u"DATE", {dtDateTime, false, false}},    {u"TIME", {dtDateTime, false, false}},
      {u"DATETIME", {dtDateTime, false, false}}, {u"TIMESTAMP", {dtDateTime, true, false}},
      {u"BLOB", {dtBinary, true, false}},       {u"CLOB", {dtBinary, true, false}},
      {u"IMAGE", {dtBinary, false, false}},     {u"VARBINARY", {dtBinary, true, false}},
      {u"BOOL", {dtBoolean, false, false}},     {u"BOOLEAN", {dtBoolean, false, false}},
  };
  for (const auto& entry : kEntries) {
    if (nr::EqualsNoCase(sqlType, entry.name)) return entry.traits;
  }
  return {dtText, false, false};
}

// The type is copied, not moved, into m_sqlType because the body still reads it.
TestField::TestField(std::u16string type, std::int32_t length, int autoIncrement, int nullable)
    : m_sqlType(type), m_length(length), m_nullable(nullable), m_autoIncrement(autoIncrement) {
  SetType(type);
  SetLength(length);
  // Stored once from the first type. A later SetSQLType changes m_sqlType alone, so GetDataType
  // can then differ from this stored class.
  SetStoredDataType(TraitsOf(type).dataType);
}

// Names are compared exactly, case included. The version reaches only the MSSQL, MySQL and
// PostgreSQL mappings; for the others it is ignored.
std::unique_ptr<CNRCoreFieldTypeMapping> MakeMapping(const std::string& engine,
                                                     const std::u16string& version) {
  if (engine == "MSSQL") return std::make_unique<CNRCoreFieldTypeMappingMSSQL>(version);
  if (engine == "DB2") return std::make_unique<CNRCoreFieldTypeMappingDB2>();
  if (engine == "MySQL") return std::make_unique<CNRCoreFieldTypeMappingMySQL>(version);
  if (engine == "AccessDAO") return std::make_unique<CNRCoreFieldTypeMappingAccessDAO>();
  if (engine == "PostgreSQL") return std::make_unique<CNRCoreFieldTypeMappingPostgreSQL>(version);
  if (engine == "FoxPro") return std::make_unique<CNRCoreFieldTypeMappingFoxPro>();
  if (engine == "SQLite") return std::make_unique<CNRCoreFieldTypeMappingSQLite>();
  if (engine == "Firebird") return std::make_unique<CNRCoreFieldTypeMappingFirebird>();
  if (engine == "Oracle") return std::make_unique<CNRCoreFieldTypeMappingOracle>();
  // A misspelt engine fails its test with this message, where a null mapping would crash at the
  // first call.
  throw std::invalid_argument("unknown engine " + engine);
}

std::vector<std::u16string> Texts(const CNRCoreFieldTypeMapping::NameList& names) {
  return {names.begin(), names.end()};
}

std::u16string Joined(const std::vector<std::u16string>& names) {
  std::u16string text;
  for (const auto& name : names) {
    // The comma goes in front of a name once there is text, so A and B give "A,B" and an empty
    // list gives empty text.
    if (!text.empty()) text += u",";
    text += name;
  }
  return text;
}

std::u16string Joined(const CNRCoreFieldTypeMapping::NameList& names) {
  return Joined(Texts(names));
}

}  // namespace typemap_test
