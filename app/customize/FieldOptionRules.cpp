/*
 * Decides which type map serves a destination kind, which length and scale controls appear, and
 * whether typed values are acceptable. The functions keep no state and report through small
 * structs and enums, leaving messages and widgets to the caller. The text checks share LeadingInt,
 * so they agree on what number a text stands for. In a type row, -1 as default length means the
 * type takes no length, and -1 as maximum means no upper limit.
 */
#include "app/customize/FieldOptionRules.h"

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

namespace field_option_rules {

std::unique_ptr<CNRCoreFieldTypeMapping> NewTypeMapping(DBTypes kind, const std::u16string& version) {
  switch (kind) {
    case dbMySQL: case dbMySQLDump: case dbMySQLPHP:
      return std::make_unique<CNRCoreFieldTypeMappingMySQL>(version);
    case dbAccess:
      return std::make_unique<CNRCoreFieldTypeMappingAccessDAO>();
    case dbPostgreSQL: case dbPostgreSQLDump: case dbPostgreSQLPHP:
      return std::make_unique<CNRCoreFieldTypeMappingPostgreSQL>(version);
    case dbMSSQL: case dbMSSQLDump: case dbMSSQLAzure: case dbMSSQLOdbc:
      return std::make_unique<CNRCoreFieldTypeMappingMSSQL>(version);
    case dbFoxPro: case dbFoxProDump:
      return std::make_unique<CNRCoreFieldTypeMappingFoxPro>();
    case dbSQLite:
      return std::make_unique<CNRCoreFieldTypeMappingSQLite>();
    case dbFirebird: case dbFirebirdDump: case dbInterbase:
      return std::make_unique<CNRCoreFieldTypeMappingFirebird>();
    case dbOracle: case dbOracleDump:
      return std::make_unique<CNRCoreFieldTypeMappingOracle>();
    case dbDB2: case dbDB2Dump:
      return std::make_unique<CNRCoreFieldTypeMappingDB2>();
    default:
      return nullptr;
  }
}

// Reads " 12ab" as 12, "-5" as -5 and "abc" as 0.
int LeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && nr::IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    // Tested after each digit, so value never gets near the long long limit however long the text
    // is. "99999999999" gives 2147483647.
    if (value > 2147483647LL) return negative ? -2147483647 - 1 : 2147483647;  // saturates
  }
  return static_cast<int>(negative ? -value : value);
}

namespace {
// One permitted length only. A row with -1 in all three values also counts as fixed.
bool FixedLength(const _FIELDTYPESMAP& row) {
  return row.nDefaultLength == row.nMinLength && row.nMinLength == row.nMaxLength;
}
}  // namespace

LengthControls ControlsOnBinding(bool hasMappedType, const _FIELDTYPESMAP* row, bool fieldHasScale) {
  LengthControls c;
  // A null row means the map does not know the type, so the length is shown and, below, left
  // editable.
  c.showLength = hasMappedType && (!row || row->nDefaultLength != -1);
  c.showScale = c.showLength && fieldHasScale;
  c.lengthEnabled = !(row && FixedLength(*row));
  return c;
}

LengthControls ControlsOnTypeChoice(const _FIELDTYPESMAP& row, bool fieldHasScale) {
  LengthControls c;
  c.showLength = row.nDefaultLength != -1;
  c.showScale = fieldHasScale;
  c.lengthEnabled = !FixedLength(row);
  return c;
}

TypedLength CheckTypedLength(std::u16string_view lengthText, const _FIELDTYPESMAP* row) {
  if (nr::Trim(lengthText).empty()) return TypedLength::Nothing;
  const int length = LeadingInt(lengthText);
  // Text without a leading number, such as "abc", reads as 0 and lands here too.
  if (length == 0) return TypedLength::Zero;
  // With a maximum of 255, "300" is refused and "255" is still Pending.
  if (row && row->nMaxLength != -1 && length > row->nMaxLength) return TypedLength::AboveMaximum;
  return TypedLength::Pending;
}

LengthVerdict ValidateLength(std::u16string_view lengthText, std::u16string_view scaleText, bool scaleShown) {
  if (nr::Trim(lengthText).empty()) return LengthVerdict::Empty;
  // The length must be strictly greater: 10 with scale 4 passes, 4 with scale 4 does not. A blank
  // scale reads as 0.
  if (scaleShown && LeadingInt(lengthText) <= LeadingInt(scaleText)) return LengthVerdict::NotAboveScale;
  return LengthVerdict::Accepted;
}

TypedScale CheckTypedScale(std::u16string_view lengthText, std::u16string_view scaleText) {
  if (nr::Trim(scaleText).empty()) return TypedScale::Nothing;
  const int length = LeadingInt(lengthText);
  const int scale = LeadingInt(scaleText);
  // A blank length cannot refuse a scale, and scale 0 passes with any length. Length 5 refuses
  // scale 5 but accepts 4.
  if (!nr::Trim(lengthText).empty() && length <= scale && scale > 0) return TypedScale::Refused;
  return TypedScale::Accepted;
}

}  // namespace field_option_rules
