#include "core/typemap/NRCoreFieldTypeMappingDB2.h"

#include "platform/text/Text.h"

namespace {

// name, category, rank, default length, min, max, auto-increment, flag 1, flag 2
constexpr _FIELDTYPESMAP kRows[] = {
    {u"CHAR", 2, 1, 1, 1, 254, 0, 0, 1},
    {u"VARCHAR", 2, 2, 1, 1, 32000, 0, 0, 1},
    {u"GRAPHIC", 2, 2, 2, 2, 127, 0, 0, 1},
    {u"VARGRAPHIC", 2, 2, 2, 2, 32000, 0, 0, 1},
    {u"SMALLINT", 3, 2, 1, 1, 2, 1, 1, 1},
    {u"INTEGER", 3, 4, 1, 1, -1, 1, 0, 1},
    {u"REAL", 3, 4, -1, -1, -1, 0, 0, 1},
    {u"FLOAT", 3, 4, 1, 1, 53, 0, 0, 1},
    {u"DECFLOAT", 3, 4, 34, 16, 34, 0, 0, 1},
    {u"DOUBLE", 3, 8, 1, 1, -1, 0, 0, 1},
    {u"DECIMAL", 3, 8, 1, 1, 31, 0, 0, 1},
    {u"NUMERIC", 3, 8, 1, 1, 31, 0, 0, 1},
    {u"BIGINT", 3, 8, 1, 1, -1, 1, 1, 1},
    {u"DATE", 5, 4, 1, 1, -1, 0, 0, 1},
    {u"TIME", 5, 3, 1, 1, -1, 0, 0, 1},
    {u"TIMESTAMP", 5, 10, 6, 6, 12, 0, 0, 1},  // DB2 keeps up to 12 fractional digits
    // Large objects up to DB2's 2 GB, as large as the MS SQL Server types they come from.
    {u"BLOB", 1, 3, 1, 1, 2147483647, 0, 0, 0},
    {u"CLOB", 1, 3, 2147483647, 0, 2147483647, 0, 0, 0},
    // Bytes in a character column: a plain VARCHAR would hold them as text, which they are not.
    {u"VARCHAR FOR BIT DATA", 1, 2, 1, 1, 32000, 0, 0, 1},
    // Unicode text of up to 1 G two-byte units, what NTEXT and NVARCHAR(MAX) hold.
    {u"DBCLOB", 2, 3, 1073741823, 1, 1073741823, 0, 0, 0},
};

}  // namespace

CNRCoreFieldTypeMappingDB2::CNRCoreFieldTypeMappingDB2() { CreateMap(); }

void CNRCoreFieldTypeMappingDB2::CreateMap() { AppendRows(kRows); }

CNRFieldInfo* CNRCoreFieldTypeMappingDB2::CreateType(std::u16string objectID,
                                                     std::u16string typeName) {
  return ApplyType(kRulesStrict, objectID, typeName);
}

void CNRCoreFieldTypeMappingDB2::UpdateScale(std::u16string text) { ApplyScale(text); }

int CNRCoreFieldTypeMappingDB2::HaveConvert(std::u16string from, std::u16string to) {
  using nr::EqualsNoCase;
  // A DB2 date or time column keeps its type.
  if (EqualsNoCase(from, u"TIMESTAMP") || EqualsNoCase(from, u"DATE") ||
      EqualsNoCase(from, u"TIME")) {
    return 0;
  }
  if (EqualsNoCase(to, u"CLOB")) return 0;  // never offered
  return 1;
}
