/*
 * Checks a condition's comparison by range and scans a number from left to right without
 * converting it.
 */
#include "model/NRFilterValue.h"

bool NRIsFilterCondition(FilterConditions condition) { return condition >= fcEqual && condition <= fcGreaterOrEqual; }

bool NRIsPlainNumber(std::u16string_view t) {
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < t.size() && t[i] >= u'0' && t[i] <= u'9') ++i;
    return i - start;
  };
  if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
  std::size_t mantissa = digits();
  if (i < t.size() && t[i] == u'.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point count together: "5." and ".5" pass, "-." fails.
  if (mantissa == 0) return false;
  if (i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
    ++i;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) ++i;
    if (digits() == 0) return false;
  }
  return i == t.size();
}
