/*
 * Supplies the Access rows and the few choices that differ from the shared mapping, which does the
 * actual work on the column. The constructor loads the rows, so lookups work from then on. Binary
 * rows can still be found by name, but HaveConvert keeps them out of the offered lists.
 */
#include "core/typemap/NRCoreFieldTypeMappingAccessDAO.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"CHAR", 2, 1, 255, 1, 255, 0, 0, 1},
    {u"TEXT", 2, 1, -1, 1, -1, 0, 0, 1},
    {u"MEMO", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"GUID", 2, 16, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 2, 1, -1, 1, -1, 0, 0, 1},
    {u"BIT", 4, 1, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"COUNTER", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"BYTE", 3, 1, -1, -1, -1, 0, 0, 1},
    {u"SHORT", 3, 2, -1, -1, -1, 0, 1, 1},
    {u"LONG", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"INTEGER", 3, 4, -1, -1, -1, 0, 1, 1},
    {u"SINGLE", 3, 4, -1, -1, -1, 0, 0, 1},
    {u"DOUBLE", 3, 8, 20, 1, 30, 0, 0, 1},
    {u"CURRENCY", 3, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"TIME", 5, 1, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 1, -1, -1, -1, 0, 0, 1},
    {u"DATETIME", 5, 1, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"BINARY", 1, 1, -1, -1, -1, 0, 0, 0},
    {u"VARBINARY", 1, 1, -1, -1, -1, 0, 0, 0},
    {u"BLOB", 1, 1, -1, -1, -1, 0, 0, 0},
    {u"LONGBLOB", 1, 2, -1, -1, -1, 0, 0, 0},
    {u"LONGBINARY", 1, 3, -1, -1, -1, 0, 0, 0},
};

}  // namespace

// Inside a constructor the call resolves to this class's CreateMap. It appends without emptying
// the map first, so it is meant to run once per object.
CNRCoreFieldTypeMappingAccessDAO::CNRCoreFieldTypeMappingAccessDAO() { CreateMap(); }

void CNRCoreFieldTypeMappingAccessDAO::CreateMap() { AppendRows(kRows); }

CNRFieldInfo* CNRCoreFieldTypeMappingAccessDAO::CreateType(std::u16string objectID,
                                                           std::u16string typeName) {
  // Under these rules MEMO, which has no default length, sets the SQL length to 0, while CHAR with
  // its 255 leaves the column's length as it was.
  return ApplyType(kRulesAccess, objectID, typeName);
}

void CNRCoreFieldTypeMappingAccessDAO::UpdateScale(std::u16string /*text*/) {}  // Access has no scale

// The source type plays no part. Separators are accepted, which lets group boundaries through to
// the lists built for a column; asking for the types of BLOB gives an empty list.
int CNRCoreFieldTypeMappingAccessDAO::HaveConvert(std::u16string from, std::u16string to) {
  (void)from;
  // No binary type is ever offered.
  return IsAnyOf(to, {u"BINARY", u"VARBINARY", u"BLOB", u"LONGBLOB", u"LONGBINARY"}) ? 0 : 1;
}
