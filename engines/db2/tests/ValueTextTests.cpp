// How the engine hands a read DOUBLE on: as the shortest text that reads back as the same
// double, exactly the text std::to_chars gives, for every kind of value.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "engines/db2/live/NRDB2Values.h"
#include "model/NRVariant.h"

namespace {

std::u16string Expected(double value) {
  char text[64];
  const char* end = std::to_chars(text, text + sizeof text, value).ptr;
  return std::u16string(static_cast<const char*>(text), end);
}

std::u16string Read(double value) {
  CNRVariant out;
  nrdb2::ReadValue(nrdb2::LinkValue::Double(value), out);
  const char16_t* text = out.GetWideString();
  return text ? std::u16string(text) : std::u16string();
}

TEST(Db2DoubleText, EdgeValuesReadAsTheirShortestText) {
  const double values[] = {1.0, -1.0, 1.5, -1.5, 10.0, 100.0, 120.0, 1e6, 123456.5, 2.05, 0.1, 0.5, 0.999999,
                           1.0000001, 1.000001, 99999.999999, 999999999999999.0, 999999999999999.9, 1e15, 1e15 + 1,
                           123456789012345.0, 12345678901234.5, 4503599627370495.5, 9007199254740993.0, 1e21, 1e22, 1e23,
                           0.0, -0.0, 5e-324, -5e-324, 2.2250738585072014e-308, 2.2250738585072009e-308,
                           std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(), 1.7976931348623157e308,
                           0.30000000000000004, 1.2345678, 3.14159265358979, 2.718281828459045};
  for (double value : values) EXPECT_EQ(Read(value), Expected(value)) << Expected(value).size();
}

// Decimals of every length and scale (those the quick way takes and those next to its
// limits), and doubles of any bit pattern.
TEST(Db2DoubleText, GeneratedValuesReadAsTheirShortestText) {
  std::mt19937_64 random(20261217);
  int checked = 0;
  for (int digits = 1; digits <= 17; ++digits) {
    std::uint64_t limit = 1;
    for (int i = 0; i < digits; ++i) limit *= 10;
    std::uniform_int_distribution<std::uint64_t> whole(limit / 10, limit - 1);
    for (int decimals = 0; decimals <= 9; ++decimals) {
      for (int i = 0; i < 300; ++i) {
        const double value = static_cast<double>(whole(random)) / std::pow(10.0, decimals) * (i % 2 ? -1 : 1);
        ASSERT_EQ(Read(value), Expected(value));
        const double next = std::nextafter(value, 0.0);
        ASSERT_EQ(Read(next), Expected(next));
        checked += 2;
      }
    }
  }
  for (int i = 0; i < 50000; ++i) {
    const double value = std::bit_cast<double>(random());
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(Read(value), Expected(value));
    ++checked;
  }
  EXPECT_GT(checked, 100000);
}

}  // namespace
