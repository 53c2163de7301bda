/*
 * Builds the MySQL type table around one row whose length limit depends on the server version,
 * then answers which conversions may be offered. The constructor gives the version to the base
 * first, since the map is built once from it and is not rebuilt when the version changes. Type
 * choices use the base's lenient rules, which accept names that have no row and leave the
 * auto-increment flag alone.
 */
#include "core/typemap/NRCoreFieldTypeMappingMySQL.h"

#include "platform/text/Text.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRowsBeforeVarchar[] = {
    {u"BOOL", 4, 1, -1, -1, -1, 0, 0, 1},
    {u"BIT", 4, 2, 1, 1, 64, 1, 1, 1},
    {u"CHAR", 2, 1, 255, 1, 255, 0, 0, 1},
};

// Servers after 5.0.3 take a VARCHAR of up to 15000; the version is compared as plain text.
constexpr _FIELDTYPESMAP kVarcharLong{u"VARCHAR", 2, 1, 255, 1, 15000, 0, 0, 1};
constexpr _FIELDTYPESMAP kVarcharShort{u"VARCHAR", 2, 1, 255, 1, 255, 0, 0, 1};

// BIT, BLOB, MEDIUMBLOB, LONGBLOB and VARCHAR each get a second row under another category. A
// look-up by name gives the earlier one, so BIT is found in category 4 and BLOB in category 2;
// moving rows changes that answer.
constexpr _FIELDTYPESMAP kRowsAfterVarchar[] = {
    {u"TINYBLOB", 2, 1, -1, -1, -1, 0, 0, 0},
    {u"TINYTEXT", 2, 1, -1, -1, -1, 0, 0, 0},
    {u"BLOB", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"TEXT", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"MEDIUMBLOB", 2, 3, -1, -1, -1, 0, 0, 0},
    {u"MEDIUMTEXT", 2, 3, -1, -1, -1, 0, 0, 0},
    {u"LONGBLOB", 2, 4, -1, -1, -1, 0, 0, 0},
    {u"LONGTEXT", 2, 4, -1, -1, -1, 0, 0, 0},
    {u"SEPARATOR", 2, 1, 255, 1, 255, 0, 0, 1},
    {u"TINYINT", 3, 1, -1, -1, -1, 1, 1, 1},
    {u"BIT", 3, 2, 1, 1, 64, 1, 1, 1},
    {u"SMALLINT", 3, 2, -1, -1, -1, 1, 1, 1},
    {u"MEDIUMINT", 3, 3, -1, -1, -1, 1, 1, 1},
    {u"INT", 3, 4, -1, -1, -1, 1, 1, 1},
    {u"BIGINT", 3, 8, -1, -1, -1, 1, 1, 1},
    {u"FLOAT", 3, 4, 10, -1, -1, 0, 0, 1},
    {u"DOUBLE", 3, 8, 10, -1, -1, 0, 0, 1},
    {u"DECIMAL", 3, 8, 10, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 4, 10, -1, -1, 0, 0, 1},
    {u"YEAR", 5, 1, -1, -1, -1, 0, 0, 1},
    {u"DATE", 5, 3, -1, -1, -1, 0, 0, 1},
    {u"TIME", 5, 3, -1, -1, -1, 0, 0, 1},
    {u"DATETIME", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 5, -1, -1, -1, 0, 0, 1},
    {u"TIME(3)", 5, 3, -1, -1, -1, 0, 0, 1},
    {u"DATETIME(3)", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP(3)", 5, 5, -1, -1, -1, 0, 0, 1},
    {u"TIME(6)", 5, 3, -1, -1, -1, 0, 0, 1},
    {u"DATETIME(6)", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP(6)", 5, 5, -1, -1, -1, 0, 0, 1},
    {u"MEDIUMBLOB", 1, 3, -1, -1, -1, 0, 0, 0},
    {u"LONGBLOB", 1, 4, -1, -1, -1, 0, 0, 0},
    {u"BLOB", 1, 3, -1, -1, -1, 0, 0, 0},
    {u"VARCHAR", 1, 1, 255, 1, 15000, 0, 0, 1},
};

}  // namespace

CNRCoreFieldTypeMappingMySQL::CNRCoreFieldTypeMappingMySQL(std::u16string version)
    : CNRCoreFieldTypeMapping(std::move(version)) {
  CreateMap();
}

void CNRCoreFieldTypeMappingMySQL::CreateMap() {
  AppendRows(kRowsBeforeVarchar);
  // The text 5.0.30 sorts after 5.0.3 because it is longer, and so allows 15000; 5.0.3 itself and
  // an empty version give 255.
  AppendRow(m_strDBMSVersion.compare(u"5.0.3") > 0 ? kVarcharLong : kVarcharShort);
  AppendRows(kRowsAfterVarchar);
}

CNRFieldInfo* CNRCoreFieldTypeMappingMySQL::CreateType(std::u16string objectID,
                                                       std::u16string typeName) {
  return ApplyType(kRulesLenient, objectID, typeName);
}

void CNRCoreFieldTypeMappingMySQL::UpdateScale(std::u16string text) { ApplyScale(text); }

int CNRCoreFieldTypeMappingMySQL::HaveConvert(std::u16string from, std::u16string to) {
  using nr::EqualsNoCase;
  // BOOL is refused even to a BOOL column, which is therefore left with just BIT from its own
  // category.
  if (EqualsNoCase(to, u"BOOL")) return 0;
  // TIME may still become DATETIME or TIMESTAMP.
  if (EqualsNoCase(from, u"TIME") && (EqualsNoCase(to, u"DATE") || EqualsNoCase(to, u"YEAR"))) {
    return 0;
  }
  if (EqualsNoCase(to, u"VARBINARY")) return 0;
  return 1;
}
