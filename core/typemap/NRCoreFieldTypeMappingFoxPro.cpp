/*
 * Fills the shared mapping with the FoxPro type table when constructed and hands type choices to
 * the base class under its lenient rules, which take a name even if the table lacks it.
 * Conversions are judged by the target type alone.
 */
#include "core/typemap/NRCoreFieldTypeMappingFoxPro.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"C", 2, 1, 254, 1, 254, 0, 0, 1},
    {u"V", 2, 1, 255, 1, 255, 0, 0, 1},
    {u"SEPARATOR", 3, 8, 5, 1, 20, 0, 1, 1},
    {u"B", 3, 8, -1, -1, -1, 0, 1, 1},
    {u"F", 3, 8, 5, 1, 20, 0, 1, 1},
    {u"N", 3, 8, 5, 1, 20, 0, 1, 1},
    {u"I", 3, 4, -1, -1, -1, 1, 1, 1},
    {u"Y", 3, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 8, 5, 1, 20, 0, 1, 1},
    {u"D", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"T", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 3, 8, 5, 1, 20, 0, 1, 1},
    {u"G", 1, 4, -1, -1, -1, 0, 0, 0},
    {u"M", 1, 4, -1, -1, -1, 0, 0, 0},
    {u"W", 1, 4, -1, -1, -1, 0, 0, 0},
    {u"Q", 1, 1, -1, -1, -1, 0, 0, 0},
    {u"SEPARATOR", 3, 8, 5, 1, 20, 0, 1, 1},
    {u"L", 4, 1, -1, -1, -1, 0, 0, 0},
};

}  // namespace

CNRCoreFieldTypeMappingFoxPro::CNRCoreFieldTypeMappingFoxPro() { CreateMap(); }

// Every separator row carries category 3, so a numeric column's list shows all four of them and a
// date column's list shows none.
void CNRCoreFieldTypeMappingFoxPro::CreateMap() { AppendRows(kRows); }

CNRFieldInfo* CNRCoreFieldTypeMappingFoxPro::CreateType(std::u16string objectID,
                                                        std::u16string typeName) {
  return ApplyType(kRulesLenient, objectID, typeName);
}

void CNRCoreFieldTypeMappingFoxPro::UpdateScale(std::u16string text) { ApplyScale(text); }

// A refused type is refused to its own kind too: an M column is not offered M.
int CNRCoreFieldTypeMappingFoxPro::HaveConvert(std::u16string from, std::u16string to) {
  (void)from;
  // General, blob, varbinary, logical and memo fields are never offered.
  return IsAnyOf(to, {u"G", u"W", u"Q", u"L", u"M"}) ? 0 : 1;
}
