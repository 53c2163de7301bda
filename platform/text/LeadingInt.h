#pragma once
// The C run time's wide atoi reading, which stored settings and messages rely on: blanks,
// an optional sign and the decimal digits that follow; 0 when there are none; values past
// the int range end at its limits.

#include <cstdint>
#include <string_view>

namespace nr {
std::int32_t LeadingInt(std::u16string_view text);
}  // namespace nr
