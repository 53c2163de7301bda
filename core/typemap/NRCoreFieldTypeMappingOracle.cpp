/*
 * Fills the shared mapping with the Oracle type table when constructed and answers which
 * conversions may be offered. Type choices go to the base under its strict rules and ignore letter
 * case, whereas the conversion test does not.
 */
#include "core/typemap/NRCoreFieldTypeMappingOracle.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"ROWID", 2, 1, -1, -1, -1, 0, 0, 1},
    {u"CHAR", 2, 2, 1, 1, 2000, 0, 0, 1},
    {u"NCHAR", 2, 2, 1, 1, 2000, 0, 0, 1},
    {u"UROWID", 2, 3, -1, -1, -1, 0, 0, 1},
    {u"VARCHAR2", 2, 3, 1, 1, 4000, 0, 0, 1},
    {u"NVARCHAR2", 2, 3, 1, 1, 4000, 0, 0, 1},
    {u"LONG", 2, 4, -1, -1, -1, 0, 0, 0},
    {u"CLOB", 2, 5, -1, -1, -1, 0, 0, 0},
    {u"NCLOB", 2, 5, -1, -1, -1, 0, 0, 0},
    {u"NUMBER", 3, 1, 1, 1, 38, 0, 0, 1},
    {u"FLOAT", 3, 1, 1, 1, 126, 0, 0, 1},
    {u"BINARY_FLOAT", 3, 1, -1, -1, -1, 0, 0, 1},
    {u"BINARY_DOUBLE", 3, 1, -1, -1, -1, 0, 0, 1},
    {u"DATE", 5, 1, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 1, 6, 0, 9, 0, 0, 1},
    {u"TIMESTAMP WITH LOCAL TIME ZONE", 5, 1, 6, 0, 9, 0, 0, 1},
    {u"TIMESTAMP WITH TIME ZONE", 5, 2, 6, 0, 9, 0, 0, 0},
    {u"INTERVAL YEAR TO MONTH", 5, 1, 2, 0, 9, 0, 0, 1},
    {u"INTERVAL DAY TO SECOND", 5, 1, 2, 0, 9, 0, 0, 1},
    {u"RAW", 1, 1, 1, 1, 2000, 0, 0, 1},
    {u"LONG RAW", 1, 2, -1, -1, -1, 0, 0, 0},
    {u"BLOB", 1, 3, -1, -1, -1, 0, 0, 0},
    {u"BFILE", 1, 3, -1, -1, -1, 0, 0, 0},
};

}  // namespace

CNRCoreFieldTypeMappingOracle::CNRCoreFieldTypeMappingOracle() { CreateMap(); }

void CNRCoreFieldTypeMappingOracle::CreateMap() { AppendRows(kRows); }

CNRFieldInfo* CNRCoreFieldTypeMappingOracle::CreateType(std::u16string objectID,
                                                        std::u16string typeName) {
  return ApplyType(kRulesStrict, objectID, typeName);
}

void CNRCoreFieldTypeMappingOracle::UpdateScale(std::u16string text) { ApplyScale(text); }

// A column typed in lower case as bfile therefore counts as something other than BFILE and is not
// offered it.
int CNRCoreFieldTypeMappingOracle::HaveConvert(std::u16string from, std::u16string to) {
  // Names compare exactly here: a type text in lower case matches none of these names.
  if (from != u"BFILE" && to == u"BFILE") return 0;
  // ROWID and UROWID may each stay what they are, but neither can become the other.
  if (from == u"UROWID" && to == u"ROWID") return 0;
  if (from == u"ROWID" && to == u"UROWID") return 0;
  // An interval column keeps its own interval type, and no other column is given one.
  for (const char16_t* interval : {u"INTERVAL YEAR TO MONTH", u"INTERVAL DAY TO SECOND"}) {
    // Both comparisons must agree for each interval name. From YEAR TO MONTH to DAY TO SECOND, the
    // first pass gives true against false and refuses; the same interval on both sides, or none on
    // either, gets through both passes.
    if ((from == interval) != (to == interval)) return 0;
  }
  return 1;
}
