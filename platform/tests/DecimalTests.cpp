/*
 * Checks decimal numbers kept as digits and a scale: parsing, comparing, rescaling and writing
 * back. The last test uses ParseDecimal, Rescale and ToText together as the measure for
 * IsPlainDecimal.
 */
#include <gtest/gtest.h>

#include "platform/text/Decimal.h"

using namespace nr;

TEST(Decimal, ParseRescaleCompare) {
  // Spaces and leading zeros go, but trailing zeros stay because they carry the scale, here 4.
  EXPECT_EQ(ToText(*ParseDecimal(u" -001.2300 ")), u"-1.2300");
  EXPECT_EQ(ToText(*ParseDecimal("1.5e3")), u"1500");
  EXPECT_EQ(ToText(*ParseDecimal(u"25E-3")), u"0.025");
  EXPECT_FALSE(ParseDecimal(u"1.2.3"));
  EXPECT_FALSE(ParseDecimal("-"));
  EXPECT_LT(Compare(*ParseDecimal(u"-10"), *ParseDecimal(u"-9.99")), 0);
  // Values are compared, not scales, so 1.10 equals 1.1 although the two are written differently.
  EXPECT_EQ(Compare(*ParseDecimal(u"1.10"), *ParseDecimal(u"1.1")), 0);
  EXPECT_GT(Compare(*ParseDecimal(u"100"), *ParseDecimal(u"99.999")), 0);
  // Leading zeros do not count but trailing ones do: 0.0500 has the digits 5, 0 and 0.
  EXPECT_EQ(SignificantDigits(*ParseDecimal("0.0500")), 3);
}

// A result of zero loses its sign, so -0.009 cut to two places gives 0.00. Rounding looks at the
// exact remainder: 1.2349 stays 1.23, while 99.995 carries through all digits to 100.00.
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

// A text counts as plain exactly when parsing and writing it back at that scale gives it unchanged.
TEST(Decimal, PlainTextIsWhatRescalingWouldWrite) {
  const char* texts[] = {"0", "-0", "7", "-7", "10", "007", "0.00", "-0.00", "-0.01", "12.50", "12.5", "12.",
                         ".5", "+1", "1e3", " 1", "1 ", "-", "", "1.2.3", "99999999999999999999999999999.99",
                         "-12.3400", "0.0", "1,5"};
  for (const char* text : texts) {
    // Scale -1 keeps the scale of the text itself. "12.5" is therefore plain at -1 and 1, but not
    // at 2, where 12.50 would be written.
    for (int scale : {-1, 0, 1, 2, 4}) {
      // Widening char by char is correct only because these texts are plain ASCII.
      std::u16string wide(text, text + std::char_traits<char>::length(text));
      auto parsed = ParseDecimal(text);
      const bool same = parsed && ToText(scale < 0 ? *parsed : Rescale(*parsed, scale)) == wide;
      EXPECT_EQ(IsPlainDecimal(std::string_view(text), scale), same) << '"' << text << "\" at scale " << scale;
      EXPECT_EQ(IsPlainDecimal(std::u16string_view(wide), scale), same) << '"' << text << "\" at scale " << scale;
    }
  }
}
