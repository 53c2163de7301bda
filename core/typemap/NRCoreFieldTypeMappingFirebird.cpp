/*
 * Fills the shared mapping with the Firebird type table and states which conversions may be
 * offered. The constructor loads the constant rows, and from then on type choices run through the
 * base class under its strict rules, while scale text is handed on as it is. The conversion test
 * looks only at the column's current type.
 */
#include "core/typemap/NRCoreFieldTypeMappingFirebird.h"

#include "platform/text/Text.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"CHAR", 2, 1, 800, 1, 8000, 0, 0, 1},
    {u"VARCHAR", 2, 1, 800, 1, 8000, 0, 0, 1},
    {u"SEPARATOR", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"SMALLINT", 3, 2, -1, -1, -1, 1, 0, 1},
    {u"INT", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"BIGINT", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"DECIMAL", 3, 4, 5, 1, 18, 1, 0, 1},
    {u"FLOAT", 3, 8, 10, 1, 10, 0, 1, 0},
    {u"NUMERIC", 3, 17, 1, 1, 4000, 0, 0, 1},
    {u"SEPARATOR", 3, 8, -1, -1, -1, 0, 0, 1},
    {u"DATE", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIME", 5, 4, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"BLOB", 1, 9, -1, -1, -1, 0, 0, 1},
};

}  // namespace

CNRCoreFieldTypeMappingFirebird::CNRCoreFieldTypeMappingFirebird() { CreateMap(); }

void CNRCoreFieldTypeMappingFirebird::CreateMap() { AppendRows(kRows); }

CNRFieldInfo* CNRCoreFieldTypeMappingFirebird::CreateType(std::u16string objectID,
                                                          std::u16string typeName) {
  return ApplyType(kRulesStrict, objectID, typeName);
}

void CNRCoreFieldTypeMappingFirebird::UpdateScale(std::u16string text) { ApplyScale(text); }

// The refusal includes BLOB to BLOB, so a BLOB column gets an empty list, not a list of one.
int CNRCoreFieldTypeMappingFirebird::HaveConvert(std::u16string from, std::u16string to) {
  (void)to;
  return nr::EqualsNoCase(from, u"BLOB") ? 0 : 1;  // a BLOB column keeps its type
}
