/*
 * Builds the SQL Server type table in three steps, because one row depends on the server's version
 * text, and answers which conversions may be offered. The version is handed to the base before the
 * map is built and is read here only during that build, so setting another version later leaves
 * the rows as they were. Type choices and scale edits go to the base class, the former under its
 * strict rules.
 */
#include "core/typemap/NRCoreFieldTypeMappingMSSQL.h"

#include "platform/text/Text.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRowsBeforeVarbinaryMax[] = {
    {u"UNIQUEIDENTIFIER", 2, 1, 38, 1, 38, 0, 0, 1},
    {u"CHAR", 2, 1, 800, 1, 8000, 0, 0, 1},
    {u"NCHAR", 2, 1, 800, 1, 4000, 0, 0, 1},
    {u"VARCHAR", 2, 1, 800, 1, 8000, 0, 0, 1},
    {u"VARCHAR(MAX)", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"NVARCHAR", 2, 1, 800, 1, 4000, 0, 0, 1},
    {u"NVARCHAR(MAX)", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"NTEXT", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"TEXT", 2, 2, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"TINYINT", 3, 1, -1, -1, -1, 1, 1, 1},
    {u"SMALLINT", 3, 2, -1, -1, -1, 1, 1, 1},
    {u"INT", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"BIGINT", 3, 8, -1, -1, -1, 1, 0, 1},
    {u"BIT", 3, 1, -1, -1, -1, 1, 1, 1},
    {u"SEPARATOR", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"FLOAT", 3, 8, 53, 1, 53, 0, 1, 1},
    {u"REAL", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"SEPARATOR", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"DECIMAL", 3, 9, 18, -1, -1, 1, 0, 1},
    {u"NUMERIC", 3, 17, 18, -1, -1, 1, 1, 1},
    {u"SEPARATOR", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"SMALLMONEY", 3, 4, -1, -1, -1, 0, 0, 1},
    {u"MONEY", 3, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"SMALLDATETIME", 5, 4, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"DATETIME", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"DATE", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIME", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"DATETIME2", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"DATETIME2(3)", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 5, 2, -1, -1, -1, 0, 0, 0},
    {u"BINARY", 1, 9, -1, -1, -1, 0, 0, 1},
    {u"VARBINARY", 1, 9, -1, -1, -1, 0, 0, 1},
};

// Servers of the 2000 generation have no VARBINARY(MAX).
constexpr _FIELDTYPESMAP kVarbinaryMax{u"VARBINARY(MAX)", 1, 11, -1, -1, -1, 0, 0, 0};

constexpr _FIELDTYPESMAP kRowsAfterVarbinaryMax[] = {
    {u"SQL_VARIANT", 1, 10, -1, -1, -1, 0, 0, 1},
    {u"IMAGE", 1, 11, -1, -1, -1, 0, 0, 0},
    {u"VARCHAR(MAX)", 1, 11, -1, -1, -1, 0, 0, 0},
};

}  // namespace

CNRCoreFieldTypeMappingMSSQL::CNRCoreFieldTypeMappingMSSQL(std::u16string version)
    : CNRCoreFieldTypeMapping(std::move(version)) {
  CreateMap();
}

// VARCHAR(MAX) has a row in category 2 and another in category 1. A look-up by name gives the
// first, so the order of these steps decides that it counts as category 2 with rank 2, not
// category 1 with rank 11.
void CNRCoreFieldTypeMappingMSSQL::CreateMap() {
  AppendRows(kRowsBeforeVarbinaryMax);
  // The digits may stand anywhere in the text. An empty version does not contain them, so the row
  // is added and the map has 33 names instead of 32.
  if (m_strDBMSVersion.find(u"2000") == std::u16string::npos) AppendRow(kVarbinaryMax);
  AppendRows(kRowsAfterVarbinaryMax);
}

CNRFieldInfo* CNRCoreFieldTypeMappingMSSQL::CreateType(std::u16string objectID,
                                                       std::u16string typeName) {
  return ApplyType(kRulesStrict, objectID, typeName);
}

void CNRCoreFieldTypeMappingMSSQL::UpdateScale(std::u16string text) { ApplyScale(text); }

int CNRCoreFieldTypeMappingMSSQL::HaveConvert(std::u16string from, std::u16string to) {
  using nr::EqualsNoCase;
  if (EqualsNoCase(from, u"SQL_VARIANT") && EqualsNoCase(to, u"IMAGE")) return 0;
  // A DATETIME column keeps DATETIME, DATE, TIME and both DATETIME2 forms. The ban is one-way:
  // this method still lets a SMALLDATETIME column become DATETIME.
  if (EqualsNoCase(from, u"DATETIME") &&
      (EqualsNoCase(to, u"TIMESTAMP") || EqualsNoCase(to, u"SMALLDATETIME"))) {
    return 0;
  }
  if (EqualsNoCase(from, u"GEOMETRY")) return 0;  // such a column is offered no type
  return 1;
}
