// Doubles become the same text std::to_chars gives them, including
// where the shortcut for values with few decimals hands over to the general algorithm.

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "platform/text/ShortestDouble.h"

namespace {

std::string Expected(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string Written(double value) {
  char text[64];
  return std::string(text, nr::WriteShortestDouble(value, text, text + sizeof text));
}

}  // namespace

TEST(ShortestDouble, EdgesWriteAsToCharsDoes) {
  const double cases[] = {
      0.0, -0.0, 1, -1, 0.5, 1.5, -2.25, 10, 100, 1000, 10000, 100000, 120000, 1e6, 1234567, 999999.5,
      12345.5, 0.1, 0.3, 0.1 + 0.2, 1e-7, 1.000001, 1.0000001, 3.141592653589793, 123456.123456, 99999.99999,
      1125899906842623.0, 1125899906842624.0, 1125899906842625.0, 112589990684262.3, 11258999068426.25,
      9007199254740991.0, 9007199254740993.0, 1e15, 1e16, 1e22, 1e23, 123456789012345.0, 4503599627370495.5,
      std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::lowest(), std::nextafter(1.0, 2.0), std::nextafter(1.0, 0.0), std::nextafter(1e6, 0.0),
      std::nextafter(12345.5, 0.0), -std::nextafter(100.25, 1e9)};
  for (double value : cases) EXPECT_EQ(Written(value), Expected(value)) << "for " << Expected(value);
}

TEST(ShortestDouble, DecimalsAndRandomBitsWriteAsToCharsDoes) {
  std::mt19937_64 random(20261217);
  int differences = 0;
  for (int i = 0; i < 200000 && differences < 10; ++i) {
    double value;
    if (i % 4 == 3) {
      value = std::bit_cast<double>(random());
      if (!std::isfinite(value)) continue;
    } else {
      // m / 10^k with m of 1 to 17 digits: exactly the values the shortcut is for, and the
      // ones just beyond its reach.
      const int digits = 1 + static_cast<int>(random() % 17);
      const auto m = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(std::pow(10.0, digits)));
      value = static_cast<double>(m) / std::pow(10.0, static_cast<double>(random() % 9));
      if (random() % 2) value = -value;
    }
    if (Written(value) != Expected(value)) {
      ++differences;
      ADD_FAILURE() << "wrote " << Written(value) << " for " << Expected(value);
    }
  }
}
