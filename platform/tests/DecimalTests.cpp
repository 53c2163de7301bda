#include <gtest/gtest.h>

#include "platform/text/Decimal.h"

using namespace nr;

TEST(Decimal, ParseRescaleCompare) {
  EXPECT_EQ(ToText(*ParseDecimal(u" -001.2300 ")), u"-1.2300");
  EXPECT_EQ(ToText(*ParseDecimal("1.5e3")), u"1500");
  EXPECT_EQ(ToText(*ParseDecimal(u"25E-3")), u"0.025");
  EXPECT_FALSE(ParseDecimal(u"1.2.3"));
  EXPECT_FALSE(ParseDecimal("-"));
  EXPECT_LT(Compare(*ParseDecimal(u"-10"), *ParseDecimal(u"-9.99")), 0);
  EXPECT_EQ(Compare(*ParseDecimal(u"1.10"), *ParseDecimal(u"1.1")), 0);
  EXPECT_GT(Compare(*ParseDecimal(u"100"), *ParseDecimal(u"99.999")), 0);
  EXPECT_EQ(SignificantDigits(*ParseDecimal("0.0500")), 3);
}

TEST(Decimal, RescaleTruncatesOrRoundsHalfAwayFromZero) {
  struct Case {
    const char* value;
    int scale;
    DecimalRounding rounding;
    std::u16string want;
  } cases[] = {
      {"-0.009", 2, DecimalRounding::Truncate, u"0.00"},
      {"12.5", 3, DecimalRounding::Truncate, u"12.500"},
      {"1.239", 2, DecimalRounding::Truncate, u"1.23"},
      {"1.235", 2, DecimalRounding::HalfAwayFromZero, u"1.24"},
      {"-1.235", 2, DecimalRounding::HalfAwayFromZero, u"-1.24"},
      {"1.2349", 2, DecimalRounding::HalfAwayFromZero, u"1.23"},
      {"99.995", 2, DecimalRounding::HalfAwayFromZero, u"100.00"},
      {"-0.004", 2, DecimalRounding::HalfAwayFromZero, u"0.00"},
      {"0.5", 0, DecimalRounding::HalfAwayFromZero, u"1"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ToText(Rescale(*ParseDecimal(c.value), c.scale, c.rounding)), c.want) << c.value << " " << c.scale;
}
