#include "platform/text/ShortestDouble.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>

namespace nr {

char* WriteShortestDouble(double value, char* first, char* last) {
  // Tried for 0 to 6 decimals, the first count whose digits read back as the value gives
  // the fewest digits: below 2^50 a product never strays half a unit from the integer it
  // stands for. With decimals, or with no more digits than its exponent form would have,
  // a number of 1 or more is written in fixed form, as std::to_chars chooses.
  static constexpr double kScale[] = {1, 10, 100, 1e3, 1e4, 1e5, 1e6};
  constexpr double kLimit = 1125899906842624.0;  // 2^50
  const double magnitude = std::fabs(value);
  if (magnitude >= 1 && last - first >= 32) {
    for (int decimals = 0; decimals < static_cast<int>(std::size(kScale)); ++decimals) {
      const double scaled = magnitude * kScale[decimals];
      if (scaled >= kLimit) break;
      const double whole = std::nearbyint(scaled);
      if (whole / kScale[decimals] != magnitude) continue;
      auto digits = static_cast<std::uint64_t>(whole);
      char* out = first;
      if (value < 0) *out++ = '-';
      if (decimals == 0) {
        char* end = std::to_chars(out, last, digits).ptr;
        std::ptrdiff_t significant = end - out;
        while (significant > 1 && out[significant - 1] == '0') --significant;
        const std::ptrdiff_t exponentForm = significant + (significant > 1 ? 1 : 0) + 4;  // d.ddde+XX
        if (end - out <= exponentForm) return end;
        break;  // 100000 is "1e+05"
      }
      const auto unit = static_cast<std::uint64_t>(kScale[decimals]);
      out = std::to_chars(out, last, digits / unit).ptr;
      *out++ = '.';
      std::uint64_t fraction = digits % unit;
      for (int k = decimals - 1; k >= 0; --k) {
        out[k] = static_cast<char>('0' + fraction % 10);
        fraction /= 10;
      }
      return out + decimals;
    }
  }
  return std::to_chars(first, last, value).ptr;
}

}  // namespace nr
