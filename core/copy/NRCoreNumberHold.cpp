/*
 * Sorts a column's SQL type into a precision class, then rounds a value to that class, so two
 * values can be compared after the loss the column would cause. The class the first function gives
 * is passed to the second, and nothing is kept between calls.
 */
#include "core/copy/NRCoreNumberHold.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/text/Text.h"

NRCoreNumberHold NRCoreNumberHoldOf(std::u16string_view sqlType, std::int32_t length) {
  // Asked for every compared column of every row: no copy of the name.
  if (nr::EqualsNoCase(sqlType, u"REAL")) return NRCoreNumberHold::Single;
  // A FLOAT whose length is outside 1 to 24, such as 0 or 53, counts as Double.
  if (nr::EqualsNoCase(sqlType, u"FLOAT"))
    return length >= 1 && length <= 24 ? NRCoreNumberHold::Single : NRCoreNumberHold::Double;
  if (nr::EqualsNoCase(sqlType, u"DOUBLE") || nr::EqualsNoCase(sqlType, u"DOUBLE PRECISION"))
    return NRCoreNumberHold::Double;
  return NRCoreNumberHold::Exact;
}

std::optional<double> NRCoreHeldNumber(const CNRVariant& value, NRCoreNumberHold hold) {
  if (hold == NRCoreNumberHold::Exact || value.IsNULL()) return std::nullopt;
  const DataTypes type = value.GetType();
  if (type != dtNumber && type != dtText) return std::nullopt;
  std::u16string text(value.GetWideText());
  std::replace(text.begin(), text.end(), u',', u'.');
  const std::optional<double> number = nr::ParseDouble(text);
  if (!number || !std::isfinite(*number)) return std::nullopt;
  if (hold == NRCoreNumberHold::Double) return *number;
  // Narrowed and widened again, so 0.1 and 0.10000000149 both give the same double.
  const float single = static_cast<float>(*number);
  if (std::isinf(single)) return std::nullopt;  // the destination refuses it: not a value to compare
  return static_cast<double>(single);
}
