/*
 * Fills the shared mapping with the PostgreSQL type table and answers which conversions may be
 * offered. The version goes to the base, but no row here is chosen by it. Type choices run under a
 * rule set of their own in the base: a name without a row is accepted, the auto-increment flag is
 * left alone, and an empty column ID is not refused.
 */
#include "core/typemap/NRCoreFieldTypeMappingPostgreSQL.h"

#include "platform/text/Text.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"CHAR", 2, 1, 50, 1, 255, 0, 0, 1},
    {u"VARCHAR", 2, 1, 50, 1, 255, 0, 0, 1},
    {u"BPCHAR", 2, 1, 50, 1, 255, 0, 0, 1},
    {u"TEXT", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"CITEXT", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"JSON", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"JSONB", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"RELTIME", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"TINTERVAL", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"INTERVAL", 2, 12, -1, -1, -1, 0, 0, 1},
    {u"BIT", 2, 50, 10, 1, 100, 0, 0, 1},
    {u"VARBIT", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"CIRCLE", 2, 24, -1, -1, -1, 0, 0, 0},
    {u"CIDR", 2, 24, -1, -1, -1, 0, 0, 1},
    {u"PATH", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"POLYGON", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"INET", 2, 24, -1, -1, -1, 0, 0, 1},
    {u"MACADDR", 2, 6, -1, -1, -1, 0, 0, 1},
    {u"REGPROC", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"REGTYPE", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"REGCLASS", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"REFCURSOR", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"REGPROCEDURE", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"REGOPER", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"REGOPERATOR", 2, 50, -1, -1, -1, 0, 0, 1},
    {u"ACLITEM", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"SMGR", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"\"UNKNOWN\"", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"ARRAY", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"USER-DEFINED", 2, 50, -1, -1, -1, 0, 0, 0},
    {u"SEPARATOR", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"BIGINT", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"INTEGER", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"SMALLINT", 3, 2, -1, -1, -1, 0, 0, 1},
    {u"TINYINT", 3, 1, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 50, -1, -1, -1, 0, 1, 1},
    {u"NUMERIC", 3, 50, 10, 1, 1000, 0, 1, 1},
    {u"REAL", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"DOUBLE PRECISION", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"MONEY", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"SEPARATOR", 3, 50, -1, -1, -1, 0, 1, 1},
    {u"SERIAL", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"BIGSERIAL", 3, 8, -1, -1, -1, 1, 0, 1},
    {u"OID", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"TID", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"XID", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"CID", 3, 4, -1, -1, -1, 0, 1, 0},
    {u"BIT", 3, 2, -1, -1, -1, 0, 0, 1},
    {u"BOOLEAN", 3, 1, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"ABSTIME", 5, 50, -1, -1, -1, 0, 0, 1},
    {u"DATE", 5, 4, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIME", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIMETZ", 5, 12, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"BYTEA", 1, 4, -1, -1, -1, 0, 0, 1},
    {u"TEXT", 1, 11, -1, -1, -1, 0, 0, 0},
    {u"SEPARATOR", 2, 4, -1, -1, -1, 0, 0, 1},
    {u"BOOLEAN", 4, 1, -1, -1, -1, 0, 0, 1},
};

}  // namespace

CNRCoreFieldTypeMappingPostgreSQL::CNRCoreFieldTypeMappingPostgreSQL(std::u16string version)
    : CNRCoreFieldTypeMapping(std::move(version)) {
  CreateMap();
}

// TEXT, BIT and BOOLEAN each stand in two categories, and a look-up by name gives the earlier row:
// TEXT is found in category 2 with rank 4, BOOLEAN in category 3 rather than 4. The last three
// separators carry category 2, so a numeric column's own category shows only the two separators
// filed under 3.
void CNRCoreFieldTypeMappingPostgreSQL::CreateMap() { AppendRows(kRows); }

CNRFieldInfo* CNRCoreFieldTypeMappingPostgreSQL::CreateType(std::u16string objectID,
                                                            std::u16string typeName) {
  return ApplyType(kRulesPostgreSQL, objectID, typeName);
}

void CNRCoreFieldTypeMappingPostgreSQL::UpdateScale(std::u16string text) { ApplyScale(text); }

// The target is checked first, whatever the column is now, so a listed type is refused even to a
// column that already has it. BIT is matched by name, which removes both its category 2 row and
// its category 3 row; a BIT column is left with types such as CHAR, JSON and INET.
int CNRCoreFieldTypeMappingPostgreSQL::HaveConvert(std::u16string from, std::u16string to) {
  // System, geometric, bit-string and interval types are never offered.
  if (IsAnyOf(to, {u"CID", u"OID", u"TID", u"XID", u"ACLITEM", u"\"UNKNOWN\"", u"ARRAY", u"BIT",
                   u"CIRCLE", u"REGCLASS", u"REGOPER", u"REGOPERATOR", u"REGPROC",
                   u"REGPROCEDURE", u"REGTYPE", u"RELTIME", u"SMGR", u"TINTERVAL",
                   u"USER-DEFINED", u"VARBIT", u"TIMETZ", u"INTERVAL", u"PATH", u"POLYGON"})) {
    return 0;
  }
  // A GEOMETRY column is offered nothing, yet CreateType still accepts GEOMETRY as a chosen name.
  return nr::EqualsNoCase(from, u"GEOMETRY") ? 0 : 1;
}
