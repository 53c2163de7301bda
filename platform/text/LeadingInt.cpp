/*
 * Skips blanks, takes one sign and accumulates digits in 64 bits, clamping at every digit so that
 * no run of digits overflows.
 */
#include "platform/text/LeadingInt.h"

#include <limits>

#include "platform/text/Text.h"

namespace nr {

std::int32_t LeadingInt(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  // One past the int maximum: negated, 2147483648 is exactly the int minimum.
  constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min(kLimit, value * 10 + (text[i] - u'0'));
  if (negative) return static_cast<std::int32_t>(-value);
  return static_cast<std::int32_t>(std::min<std::int64_t>(value, std::numeric_limits<std::int32_t>::max()));
}

}  // namespace nr
