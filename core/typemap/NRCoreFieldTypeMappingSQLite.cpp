/*
 * Fills the shared mapping with the SQLite type table when constructed and leaves type choices to
 * the base under its strict rules. As it refuses no conversion itself, the category test alone
 * shapes its lists.
 */
#include "core/typemap/NRCoreFieldTypeMappingSQLite.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"CHAR", 2, 1, 800, 1, 8000, 0, 0, 1},
    {u"VARCHAR", 2, 1, 800, 1, 8000, 0, 0, 1},
    {u"NVARCHAR", 2, 1, 800, 1, 4000, 0, 0, 1},
    {u"TEXT", 2, 2, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 2, 2, -1, -1, -1, 0, 0, 0},
    {u"SMALLINT", 3, 2, -1, -1, -1, 1, 0, 1},
    {u"INT", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"INTEGER", 3, 4, -1, -1, -1, 1, 0, 1},
    {u"FLOAT", 3, 8, 1, 1, 4000, 0, 0, 1},
    {u"REAL", 3, 8, 1, 1, 4000, 0, 0, 1},
    {u"NUMERIC", 3, 17, 1, 1, 4000, 0, 0, 1},
    {u"SEPARATOR", 3, 8, -1, -1, -1, 0, 0, 1},
    {u"BOOLEAN", 4, 17, -1, -1, -1, 0, 0, 1},
    {u"BIT", 4, 17, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 4, 8, -1, -1, -1, 0, 0, 1},
    {u"DATETIME", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"DATE", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"TIME", 5, 4, -1, -1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"SEPARATOR", 5, 8, -1, -1, -1, 0, 0, 1},
    {u"BLOB", 1, 9, -1, -1, -1, 0, 0, 1},
    {u"CLOB", 1, 9, -1, -1, -1, 0, 0, 1},
};

}  // namespace

CNRCoreFieldTypeMappingSQLite::CNRCoreFieldTypeMappingSQLite() { CreateMap(); }

// Apart from the four separators, each name has a single row, so a look-up by name cannot land in
// a second category. CLOB is filed with BLOB in category 1, which is why a BLOB column is offered
// both.
void CNRCoreFieldTypeMappingSQLite::CreateMap() { AppendRows(kRows); }

// An auto-increment INT turned into BIT loses the flag, since the BIT row does not allow it.
CNRFieldInfo* CNRCoreFieldTypeMappingSQLite::CreateType(std::u16string objectID,
                                                        std::u16string typeName) {
  return ApplyType(kRulesStrict, objectID, typeName);
}

void CNRCoreFieldTypeMappingSQLite::UpdateScale(std::u16string text) { ApplyScale(text); }

int CNRCoreFieldTypeMappingSQLite::HaveConvert(std::u16string from, std::u16string to) {
  (void)from;
  (void)to;
  return 1;  // every type that passes the category test is offered
}
