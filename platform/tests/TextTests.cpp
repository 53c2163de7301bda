/*
 * Checks the text helpers against literal results, from formatting and UTF-8 conversion to number
 * parsing and GUID text. The larger tests loop over a local table of inputs and expected outputs,
 * so a new case is one more row. The tests share no state. Several comparisons and failure
 * messages pass through ToUtf8, which has its own test here against raw bytes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "platform/text/Format.h"
#include "platform/text/Guid.h"
#include "platform/text/LeadingInt.h"
#include "platform/text/Text.h"

using namespace nr;

// The Format calls run while the table is being built, before the first comparison. A star takes
// its number from the arguments ahead of the value, so 3 and 7 under %*d give two blanks and a 7.
// Oversized widths stop at 4096, which for the value 1 means 4095 blanks and one digit.
TEST(Format, WideStringAndNumbers) {
  struct Case {
    std::u16string got, want;
  } cases[] = {
      {Format(u"Table %s has %d rows", std::u16string(u"Käse"), 42), u"Table Käse has 42 rows"},
      {Format(u"[%5d|%-5d|%05d]", 42, 42, -42), u"[   42|42   |-0042]"},
      {Format(u"%x %X %u %%", 255, 255u, 7u), u"ff FF 7 %"},
      {Format(u"%ld %I64d", std::int32_t{-5}, std::int64_t{1} << 40), u"-5 1099511627776"},
      {Format(u"%.2f|%8.3f|%f", 1.005, 3.14159, 0.5), u"1.00|   3.142|0.500000"},
      {Format(u"%c%c", u'Ж', u'!'), u"Ж!"},
      {Format(u"%-6s|%6s|%.2s", u"ab", u"cd", u"xyz"), u"ab    |    cd|xy"},
      {Format(u"%s and %s", u"one"), u"one and "},
      {Format(u"100%"), u"100%"},
      {Format(u"%-"), u"%-"},
      {Format(u"[%*d|%-*d|%*d]", 3, 7, 3, 7, -3, 7), u"[  7|7  |7  ]"},
      {Format(u"[%.*s|%.*s]", -1, u"abc", 1, u"abc"), u"[abc|a]"},
      {Format(u"[%*d]", 5), u"[    0]"},  // '*' without its arguments
      {Format(u"%d %d", 1e300, -1e300), u"9223372036854775807 -9223372036854775808"},
      {Format(u"%99999999999999999999d|%.99999999999999999999s", 1, u"x"), std::u16string(4095, u' ') + u"1|x"},
      {Format(u"%*d", 2147483647, 1), std::u16string(4095, u' ') + u"1"},
      {Format(u"%*d", std::int64_t{-9223372036854775807LL - 1}, 1), u"1" + std::u16string(4095, u' ')},
  };
  for (const auto& c : cases) EXPECT_EQ(ToUtf8(c.got), ToUtf8(c.want));
}

// The sample takes one, two, three, four and two bytes per character; the emoji is a surrogate
// pair in UTF-16 yet one four-byte sequence in UTF-8.
TEST(Text, Utf8RoundTripAndInvalidBytes) {
  const std::u16string text = u"aé€😀ж";
  EXPECT_EQ(FromUtf8(ToUtf8(text)), text);
  EXPECT_EQ(ToUtf8(text), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xD0\xB6");
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xFF
  // escape.
  EXPECT_EQ(FromUtf8("a\xFF" "b"), u"a\uFFFDb");
  EXPECT_EQ(FromUtf8("\xC0\xAF"), u"\uFFFD");    // overlong
  EXPECT_EQ(FromUtf8("\xE2\x82"), u"\uFFFD");    // cut short
  EXPECT_EQ(ToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}

TEST(Text, CaseInsensitiveBeyondAscii) {
  EXPECT_TRUE(EqualsNoCase(u"STRASSE ÄÖÜ ЖИЗНЬ Σ", u"strasse äöü жизнь σ"));
  EXPECT_FALSE(EqualsNoCase(u"abc", u"abd"));
  // By raw code units u'B' (0x42) sorts before u'a' (0x61), so this fails unless case is folded
  // first.
  EXPECT_LT(CompareNoCase(u"apple", u"BANANA"), 0);
  EXPECT_EQ(ToUpper(u"élan ǆ"), u"ÉLAN Ǆ");
  // The Σ that ends the word becomes σ, not the final form ς: its place in the word does not
  // change the result.
  EXPECT_EQ(ToLower(u"ÀÉÎ ΩΣ"), u"àéî ωσ");
  EXPECT_EQ(FindNoCase(u"Select * FROM t", u"from"), 9u);
  EXPECT_EQ(FindNoCase(u"abc", u"c", std::u16string::npos), std::u16string::npos);  // no wrap-around past the end
}

TEST(Text, TrimReplaceSplit) {
  EXPECT_EQ(Trim(u" \t int \r\n"), u"int");
  std::u16string s = u"a''b''";
  EXPECT_EQ(ReplaceAll(s, u"''", u"'"), 2u);
  EXPECT_EQ(s, u"a'b'");
  EXPECT_EQ(Split(u"a,,b", u','), (std::vector<std::u16string>{u"a", u"", u"b"}));
}

// Matches are taken left to right without overlap, and the inserted text is never searched again.
TEST(Text, ReplaceAllCases) {
  struct Case {
    std::u16string text, from, to, expected;
    std::size_t count;
  };
  // In aaa the match at 0 uses up two units and the last a has no partner, giving ba. In xax the
  // inserted aa contains the search text, so searching it again would not end.
  const Case cases[] = {
      {u"it's", u"'", u"''", u"it''s", 1},
      {u"''''", u"'", u"''", u"''''''''", 4},
      {u"aaaa", u"aa", u"a", u"aa", 2},
      {u"aaa", u"aa", u"b", u"ba", 1},
      {u"abc", u"x", u"yy", u"abc", 0},
      {u"", u"a", u"b", u"", 0},
      {u"abcabc", u"abc", u"", u"", 2},
      {u"xax", u"a", u"aa", u"xaax", 1},
      {u"a*/b*/", u"*/", u"* /", u"a* /b* /", 2},
  };
  for (const Case& c : cases) {
    std::u16string text = c.text;
    EXPECT_EQ(ReplaceAll(text, c.from, c.to), c.count) << ToUtf8(c.text);
    EXPECT_EQ(text, c.expected) << ToUtf8(c.text);
  }
  // A text of megabytes with a quote in every other unit is quoted in one pass.
  std::u16string big;
  for (int i = 0; i < 1 << 21; ++i) big += i % 2 ? u'\'' : u'x';
  // Half of the 2^21 units are quotes, so 2^20 matches add one unit each: 2^21 + 2^20 = 3 * 2^20.
  EXPECT_EQ(ReplaceAll(big, u"'", u"''"), std::size_t{1} << 20);
  EXPECT_EQ(big.size(), std::size_t{3} << 20);
  EXPECT_EQ(big.substr(0, 7), u"x''x''x");
}

TEST(Text, LocaleIndependentNumbers) {
  EXPECT_EQ(ToText(std::int64_t{-9223372036854775807LL - 1}), u"-9223372036854775808");
  EXPECT_EQ(ToText(0.1), u"0.1");
  EXPECT_EQ(ParseInt(u" +17 "), 17);
  EXPECT_FALSE(ParseInt(u"17x").has_value());
  EXPECT_FALSE(ParseInt(u"").has_value());
  EXPECT_DOUBLE_EQ(*ParseDouble(u"-1.5e3"), -1500.0);
  EXPECT_FALSE(ParseDouble(u"1,5").has_value());
}

TEST(Text, NumbersReadTrimmedAsciiWithOnePlus) {
  const std::u16string longZeros = std::u16string(100, u'0') + u"17";  // longer than any number's text
  struct Case {
    std::u16string text;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
  };
  // 2^63 is one past the largest std::int64_t but exact as a double, so the third row expects a
  // real and no integer.
  const Case cases[] = {
      {u"\u00a0\t+17\u3000 ", 17, 17.0},
      {u"-9223372036854775808", INT64_MIN, -9223372036854775808.0},
      {u"9223372036854775808", std::nullopt, 9223372036854775808.0},
      {longZeros, 17, 17.0},
      {u"-" + longZeros + u".5", std::nullopt, -17.5},
      {u"1e400", std::nullopt, std::nullopt},
      {u"+", std::nullopt, std::nullopt},
      {u"++1", std::nullopt, std::nullopt},
      {u"+ 1", std::nullopt, std::nullopt},
      {u"1\u00e9", std::nullopt, std::nullopt},
      {u"\uff11", std::nullopt, std::nullopt},  // a full-width digit is no ASCII digit
      {u" \t ", std::nullopt, std::nullopt},
      // Around the plain digits read without a copy: 18 digits at most, a sign only before them.
      {u"-", std::nullopt, std::nullopt},
      {u"-0", 0, -0.0},
      {u"007", 7, 7.0},
      {u"999999999999999999", 999999999999999999, 999999999999999999.0},
      {u"-999999999999999999", -999999999999999999, -999999999999999999.0},
      {u"1000000000000000000", 1000000000000000000, 1e18},
      {u"9223372036854775807", INT64_MAX, 9223372036854775807.0},
      {u"--1", std::nullopt, std::nullopt},
      {u"-+1", std::nullopt, std::nullopt},
      {u"1-", std::nullopt, std::nullopt},
      {u"12 3", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ToUtf8(c.text));
    EXPECT_EQ(ParseInt(c.text), c.integer);
    // -0.0 equals 0.0 in this comparison, so the sign of a parsed zero is not checked.
    EXPECT_EQ(ParseDouble(c.text), c.real);
  }
}

TEST(Guid, RegistryFormAndUnique) {
  auto a = NewGuidText(), b = NewGuidText();
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);
  // 32 hex digits, four hyphens and two braces.
  ASSERT_EQ(a->size(), 38u);
  EXPECT_EQ((*a)[0], u'{');
  EXPECT_EQ((*a)[37], u'}');
  for (int pos : {9, 14, 19, 24}) EXPECT_EQ((*a)[pos], u'-');
  // Position 15 opens the third group, where a random GUID carries its version number 4.
  EXPECT_EQ((*a)[15], u'4');
  for (char16_t c : *a) EXPECT_TRUE(std::u16string_view(u"{}-0123456789ABCDEF").find(c) != std::u16string_view::npos);
}

// Blanks and a sign may come first, reading stops at the first other character, a text without
// leading digits gives 0, and values outside 32 bits end at the nearest limit.
TEST(LeadingInt, ReadsLikeTheWideAtoi) {
  struct Case {
    std::u16string_view text;
    std::int32_t value;
  } cases[] = {{u"42", 42},         {u"  -7x", -7},       {u"+3", 3},         {u"", 0},
               {u"abc", 0},         {u"57%", 57},         {u"99999999999", 2147483647},
               {u"-99999999999", -2147483647 - 1},        {u"\t12 3", 12}};
  for (const auto& c : cases) EXPECT_EQ(nr::LeadingInt(c.text), c.value) << nr::ToUtf8(c.text);
}
