// The typed value: construction, setters and getters, number and date text forms.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "model/NRVariant.h"
#include "platform/text/Text.h"

namespace {

// These tests cover the typed value itself: how it is filled, copied, swapped, set to null and
// read back as text, number or date. A value keeps one byte buffer with its encoding and type,
// plus an optional binary buffer, and getters convert from those bytes on demand. A converted text
// is cached inside the value, so several tests compare pointers to see whether the cache was kept,
// and others change the value to see that it was dropped. This helper exposes the stored bytes by
// length, so embedded zeros count.
std::string Bytes(const CNRVariant& value) {
  std::uint32_t length = 0;
  const std::uint8_t* data = value.GetRawData(length);
  return data ? std::string(reinterpret_cast<const char*>(data), length) : "<null>";
}

// Every getter must cope with a null: text and data pointers are null, numbers are zero and the
// date has null status.
TEST(Variant, DefaultIsAnUntypedNull) {
  const CNRVariant value;
  EXPECT_TRUE(value.IsNULL());
  EXPECT_EQ(value.GetType(), dtUnknown);
  EXPECT_EQ(value.GetEncoding(), teANSI);
  EXPECT_EQ(value.GetLength(), 0u);
  EXPECT_EQ(value.GetWideString(), nullptr);
  EXPECT_EQ(value.GetString(teUTF8), nullptr);
  EXPECT_EQ(value.GetData(), nullptr);
  EXPECT_EQ(value.GetInt(), 0);
  EXPECT_EQ(value.GetDouble(), 0.0);
  EXPECT_EQ(value.GetDateTime().GetStatus(), CNRDateTime::null);
}

TEST(Variant, ConvertedTextIsCachedForOneEncoding) {
  CNRVariant value("abc", teANSI, dtText);
  const char16_t* wide = value.GetWideString();
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(wide), u"abc");
  // The same pointer on a second call shows that the conversion was not repeated.
  EXPECT_EQ(value.GetWideString(), wide);
  // Asking for the encoding the value already has returns its own bytes, with no converted copy.
  EXPECT_EQ(value.GetString(teANSI), reinterpret_cast<const char*>(value.GetData()));
  // A second encoding replaces the cached one; the value itself stays.
  EXPECT_STREQ(value.GetString(teUTF8), "abc");
  // The UTF-8 request took over the cache, so the text is converted again here. The earlier wide
  // pointer must not be read any more.
  EXPECT_EQ(std::u16string(value.GetWideString()), u"abc");
  // Setting a new value must drop the cached text, or the next line would still read "abc".
  value.SetString("\xE9", teCP1250, dtText);
  EXPECT_EQ(std::u16string(value.GetWideString()), u"\u00E9");
  EXPECT_STREQ(value.GetString(teUTF8), "\xC3\xA9");
}

// Narrow and raw bytes can be read as a terminated string because zeros follow the counted length.
// UTF-16 text needs two zero bytes, and raw data gets two as well.
TEST(Variant, ValueBytesAreAlwaysFollowedByTheirTerminator) {
  CNRVariant raw("\x01\x00\x02", 3, dtBinary);
  EXPECT_EQ(raw.GetEncoding(), teASCII);
  EXPECT_EQ(Bytes(raw), std::string("\x01\x00\x02", 3));
  EXPECT_EQ(raw.GetData()[3], 0);
  EXPECT_EQ(raw.GetData()[4], 0);

  CNRVariant wide(u"\u00E9t\u00E9", dtText);
  EXPECT_EQ(wide.GetEncoding(), teUTF16);
  // Length is counted in bytes: three units of two bytes each, without the terminator.
  EXPECT_EQ(wide.GetLength(), 6u);
  EXPECT_EQ(wide.GetData()[6], 0);
  EXPECT_EQ(wide.GetData()[7], 0);

  CNRVariant narrow("abc", teUTF8, dtText);
  EXPECT_EQ(narrow.GetLength(), 3u);
  EXPECT_EQ(narrow.GetData()[3], 0);
}

// Setting from a null pointer succeeds with 1, empties the value and still takes over the given
// type.
TEST(Variant, NullPointersGiveTypedNulls) {
  CNRVariant value("x", teANSI, dtText);
  EXPECT_EQ(value.SetData(nullptr, 0, dtBinary), 1);
  EXPECT_TRUE(value.IsNULL());
  EXPECT_EQ(value.GetType(), dtBinary);
  EXPECT_EQ(value.SetString(nullptr, teUTF8, dtText), 1);
  EXPECT_TRUE(value.IsNULL());
  EXPECT_EQ(value.SetWideString(static_cast<const char16_t*>(nullptr), dtNumber), 1);
  EXPECT_TRUE(value.IsNULL());
  EXPECT_EQ(value.GetType(), dtNumber);
  // An empty text is a value with zero length, which must stay distinct from null.
  CNRVariant empty(u"", dtText);
  EXPECT_FALSE(empty.IsNULL());
  EXPECT_EQ(std::u16string(empty.GetWideString()), u"");
}

TEST(Variant, CopiesKeepValueTypeEncodingAndBinary) {
  CNRVariant original("caf\xE9", teCP1250, dtDateTime);
  // The length is passed explicitly because the first byte is zero and would end a string.
  original.SetBinary("\x00\x01", 2);
  // Fills the conversion cache first, so the copy is taken from a value that has one.
  original.GetWideString();
  CNRVariant copy(original);
  EXPECT_EQ(Bytes(copy), "caf\xE9");
  EXPECT_EQ(copy.GetEncoding(), teCP1250);
  EXPECT_EQ(copy.GetType(), dtDateTime);
  // The copy must own separate bytes; sharing them would tie it to changes in the original.
  EXPECT_NE(copy.GetData(), original.GetData());
  std::uint32_t length = 0;
  const std::uint8_t* binary = copy.GetBinary(length);
  ASSERT_EQ(length, 2u);
  EXPECT_EQ(std::memcmp(binary, "\x00\x01", 2), 0);
  EXPECT_EQ(std::u16string(copy.GetWideString()), u"caf\u00E9");
  EXPECT_TRUE(copy == original);

  CNRVariant assigned(7, dtNumber);
  assigned = original;
  EXPECT_TRUE(assigned == original);
  CNRVariant& self = assigned;
  // Self-assignment must not release the bytes before they are copied.
  assigned = self;
  EXPECT_EQ(Bytes(assigned), "caf\xE9");

  CNRVariant null;
  null.SetType(dtText);
  assigned = null;
  EXPECT_TRUE(assigned.IsNULL());
  // Assigning a null carries its type across too, replacing dtDateTime.
  EXPECT_EQ(assigned.GetType(), dtText);
}

// A value set to null keeps its allocation for the next value, which must never let the old
// text show through: null reads as null everywhere, and what follows reads exactly.
TEST(Variant, ValueRefilledAfterNullReadsExactly) {
  CNRVariant value(u"a longer text that was there first", dtText);
  value.GetString(teUTF8);  // a converted copy, which must go with the value
  const CNRVariant null;
  value = null;
  EXPECT_TRUE(value.IsNULL());
  EXPECT_EQ(value.GetType(), dtUnknown);
  EXPECT_EQ(value.GetLength(), 0u);
  EXPECT_EQ(value.GetData(), nullptr);
  EXPECT_EQ(value.GetWideString(), nullptr);
  EXPECT_EQ(value.GetString(teUTF8), nullptr);
  EXPECT_EQ(Bytes(value), "<null>");
  EXPECT_TRUE(value == null);
  EXPECT_TRUE(CNRVariant(value).IsNULL());
  // Moving from a value that was set to null must not bring the old text back with the kept
  // allocation.
  CNRVariant moved(std::move(value));
  EXPECT_TRUE(moved.IsNULL());

  // Against the 14 units of "previous value", these texts are empty, shorter and longer, so the
  // kept allocation is tried both when it is large enough and when it is too small.
  const std::u16string texts[] = {u"", u"short", u"a text much longer than any text this value held before it"};
  for (const std::u16string& text : texts) {
    CNRVariant refilled(u"previous value", dtText);
    refilled.SetWideString(static_cast<const char16_t*>(nullptr), dtNumber);
    ASSERT_TRUE(refilled.IsNULL());
    refilled.SetWideString(text, dtText);
    EXPECT_FALSE(refilled.IsNULL());  // an empty text is a value, not a null
    // An exact length shows that nothing of the longer old text is left behind the new one.
    EXPECT_EQ(refilled.GetLength(), 2 * text.size());
    EXPECT_EQ(std::u16string(refilled.GetWideString()), text);
    EXPECT_EQ(refilled.GetType(), dtText);
    CNRVariant copy;
    copy = refilled;
    EXPECT_TRUE(copy == refilled);
  }
}

// SetType only relabels the value: "12" keeps its bytes when it turns from text into a number. The
// binary buffer is separate and leaves the text alone.
TEST(Variant, SetTypeAndSetBinaryLeaveTheValue) {
  CNRVariant value("12", teASCII, dtText);
  value.SetType(dtNumber);
  value.SetBinary("zz", 2);
  EXPECT_EQ(Bytes(value), "12");
  EXPECT_EQ(value.GetType(), dtNumber);
  value.SetBinary(nullptr, 0);
  // Starts at 5 so that the zero below can only come from GetBinary writing it.
  std::uint32_t length = 5;
  EXPECT_EQ(value.GetBinary(length), nullptr);
  EXPECT_EQ(length, 0u);
}

struct NumberTextCase {
  CNRVariant value;
  std::string text;
};

TEST(Variant, NumbersAreStoredAsAsciiText) {
  CNRVariant int64;
  int64.SetInt64(std::numeric_limits<std::int64_t>::min(), dtNumber);
  CNRVariant long32;
  // Written as a subtraction because 2147483648 does not fit an int, so negating that literal
  // would not give an int.
  long32.SetLong(-2147483647 - 1, dtNumber);
  // A char counts as a small number, not as a letter: '\x05' is stored as "5". The row for -56
  // expects char to be signed.
  const NumberTextCase cases[] = {
      {CNRVariant('\x05', dtNumber), "5"},
      {CNRVariant(static_cast<char>(-56), dtNumber), "-56"},
      {CNRVariant(short{-32768}, dtNumber), "-32768"},
      {CNRVariant(2147483647, dtNumber), "2147483647"},
      {long32, "-2147483648"},
      {int64, "-9223372036854775808"},
      {CNRVariant(1.5f, dtNumber), "1.500000"},
      {CNRVariant(-0.125, dtNumber), "-0.125000"},
      {CNRVariant(2.0000005, dtNumber), "2.000001"},
      {CNRVariant(1e20, dtNumber), "100000000000000000000.000000"},
  };
  for (const NumberTextCase& c : cases) {
    EXPECT_EQ(Bytes(c.value), c.text);
    EXPECT_EQ(c.value.GetEncoding(), teASCII) << c.text;
    EXPECT_EQ(c.value.GetType(), dtNumber) << c.text;
  }
  // The largest double has 309 digits before the point; the point and six decimals bring it to
  // 316, so the buffer for formatting must hold at least that much.
  EXPECT_EQ(CNRVariant(std::numeric_limits<double>::max(), dtNumber).GetLength(), 316u);
}

// One text with what each reader makes of it. The integer readers and the double reader may stop
// at different places: "2.5e3x" is 2 for the first and 2500 for the second.
struct ReadCase {
  std::u16string text;
  int asInt;
  std::int64_t asInt64;
  double asDouble;
};

// Leading blanks are skipped and reading stops at the first character that does not fit. Integers
// beyond the range stick at its limit instead of wrapping, so 99999999999 reads as 2147483647 in
// 32 bits but exactly in 64. The double reader takes a comma as the decimal sign.
TEST(Variant, NumbersReadLikeTheCLibraryReaders) {
  const double inf = std::numeric_limits<double>::infinity();
  const ReadCase cases[] = {
      {u"42", 42, 42, 42},
      {u" \t-17.9xyz", -17, -17, -17.9},
      {u"+5", 5, 5, 5},
      {u"abc", 0, 0, 0},
      {u"", 0, 0, 0},
      {u"1,5", 1, 1, 1.5},
      {u"2.5e3x", 2, 2, 2500},
      {u"99999999999", 2147483647, 99999999999, 99999999999.0},
      {u"-99999999999999999999", -2147483647 - 1, std::numeric_limits<std::int64_t>::min(), -1e20},
      {u"18446744073709551617", 2147483647, std::numeric_limits<std::int64_t>::max(), 18446744073709551617.0},
      {u"-20000000000000000000", -2147483647 - 1, std::numeric_limits<std::int64_t>::min(), -2e19},
      {u"9223372036854775807", 2147483647, std::numeric_limits<std::int64_t>::max(), 9223372036854775807.0},
      {u"-9223372036854775808", -2147483647 - 1, std::numeric_limits<std::int64_t>::min(), -9223372036854775808.0},
      {u"1e400", 1, 1, inf},
      {u"-1e400", -1, -1, -inf},
      {u"1e-400", 1, 1, 0},
      {u"\uFF11\uFF12", 0, 0, 0},  // digits outside ASCII are no digits
      {u"+-3", 0, 0, 0},
      // Longer than any number is written: read the same way.
      {u"1" + std::u16string(69, u'0'), 2147483647, std::numeric_limits<std::int64_t>::max(), 1e69},
      {u"0," + std::u16string(62, u'5'), 0, 0, 0.55555555555555555},
      {u"  0,2" + std::u16string(80, u'0') + u"1x", 0, 0, 0.2},
  };
  for (const ReadCase& c : cases) {
    // Each text is read once from UTF-16 and once from UTF-8, since the stored bytes differ and
    // both must give the same numbers.
    for (int form = 0; form < 2; ++form) {
      CNRVariant value(c.text, dtNumber);
      // The source pointer belongs to the value's own cached conversion, so SetString must copy
      // the text before it releases that cache.
      if (form == 1) value.SetString(value.GetString(teUTF8), teUTF8, dtNumber);
      SCOPED_TRACE(testing::Message() << value.GetString(teUTF8) << (form ? " as UTF-8" : " as UTF-16"));
      EXPECT_EQ(value.GetInt(), c.asInt);
      // GetLong keeps to the 32-bit limits, so it is compared with the same expectation as GetInt.
      EXPECT_EQ(value.GetLong(), c.asInt);
      EXPECT_EQ(value.GetInt64(), c.asInt64);
      EXPECT_EQ(value.GetDouble(), c.asDouble);
    }
  }
  // The narrower readers cut the number down instead of holding it at a limit: 70000 becomes 4464
  // in a 16-bit short, and 300 becomes 44 in an 8-bit char.
  EXPECT_EQ(CNRVariant("70000", teASCII, dtNumber).GetShort(), static_cast<short>(70000));
  EXPECT_EQ(CNRVariant("300", teASCII, dtNumber).GetChar(), static_cast<char>(300));
  // Unlike GetDouble, GetFloat stops at the comma, so the same text gives 1.0 here and 1.5 there.
  EXPECT_EQ(CNRVariant("1,5", teASCII, dtNumber).GetFloat(), 1.0f);
  EXPECT_EQ(CNRVariant("1e300", teASCII, dtNumber).GetFloat(), std::numeric_limits<float>::infinity());
  // NaN is unequal even to itself, so an equality check could not pass.
  EXPECT_TRUE(std::isnan(CNRVariant("nan", teASCII, dtNumber).GetDouble()));
}

// A comma has to be treated as a decimal point while reading, but the stored text must keep its
// comma, and this holds for both wide and narrow values.
TEST(Variant, GetDoubleLeavesTheValueAsItWas) {
  CNRVariant wide(u"1,5", dtNumber);
  EXPECT_EQ(wide.GetDouble(), 1.5);
  EXPECT_EQ(std::u16string(wide.GetWideString()), u"1,5");

  // U+2C2C is stored as the bytes 2C 2C: no byte of a UTF-16 value is a comma to rewrite.
  CNRVariant glagolitic(u"\u2C2C", dtText);
  glagolitic.GetDouble();
  EXPECT_EQ(std::u16string(glagolitic.GetWideString()), u"\u2C2C");

  CNRVariant narrow("3,25", teANSI, dtNumber);
  const char* cached = narrow.GetString(teUTF8);
  EXPECT_EQ(narrow.GetDouble(), 3.25);
  EXPECT_EQ(Bytes(narrow), "3,25");
  // An unchanged pointer shows that reading the number did not drop or replace the cached UTF-8
  // text.
  EXPECT_EQ(narrow.GetString(teUTF8), cached);
}

TEST(Variant, DatesAreStoredInTheSystemsTextForm) {
  CNRVariant value(CNRDateTime(2024, 2, 29, 13, 5, 9), dtDateTime);
  EXPECT_EQ(Bytes(value), "2024-02-29 13:05:09");
  EXPECT_EQ(value.GetEncoding(), teASCII);
  EXPECT_EQ(value.GetDateTime(), CNRDateTime(2024, 2, 29, 13, 5, 9));

  // 2023 is not a leap year, so this date is invalid. It is stored as a null that still has the
  // date type.
  CNRVariant invalid(CNRDateTime(2023, 2, 29, 0, 0, 0), dtDateTime);
  EXPECT_TRUE(invalid.IsNULL());
  EXPECT_EQ(invalid.GetType(), dtDateTime);
  CNRVariant null(CNRDateTime::Null(), dtDateTime);
  EXPECT_TRUE(null.IsNULL());
}

struct DateCase {
  std::u16string text;
  CNRDateTime expected;  // status invalid when unreadable
};

// Dates may use dashes or slashes, one-digit parts and surrounding blanks. A missing time reads as
// midnight, a time alone falls on 1899-12-30, and fractions of a second are dropped. Text left
// over after the time makes the whole date unreadable.
TEST(Variant, DateTextsReadBack) {
  // The status is set explicitly, because unreadable text must give invalid, which is different
  // from null.
  CNRDateTime unreadable;
  unreadable.SetStatus(CNRDateTime::invalid);
  const DateCase cases[] = {
      {u"2024-01-02 03:04:05", CNRDateTime(2024, 1, 2, 3, 4, 5)},
      {u" 2024-01-02 ", CNRDateTime(2024, 1, 2, 0, 0, 0)},
      {u"2024/1/2 3:04", CNRDateTime(2024, 1, 2, 3, 4, 0)},
      {u"2024-01-02T03:04:05.999", CNRDateTime(2024, 1, 2, 3, 4, 5)},
      {u"13:45:10", CNRDateTime(1899, 12, 30, 13, 45, 10)},
      {u"9999-12-31 23:59:59", CNRDateTime(9999, 12, 31, 23, 59, 59)},
      {u"2024-02-30", unreadable},
      {u"2024-01-02 24:00:00", unreadable},
      // Years 1 to 9999, as DB2 and MS SQL Server DATE and DATETIME2 take them.
      {u"0001-01-01", CNRDateTime(1, 1, 1, 0, 0, 0)},
      {u"0099-12-31 23:59:59", CNRDateTime(99, 12, 31, 23, 59, 59)},
      {u"0000-12-31", unreadable},
      {u"yesterday", unreadable},
      {u"2024-01-02 03:04:05 x", unreadable},
      {u"", unreadable},
  };
  for (const DateCase& c : cases) {
    const CNRDateTime read = CNRVariant(c.text, dtDateTime).GetDateTime();
    EXPECT_EQ(read.GetStatus(), c.expected.GetStatus()) << nr::ToUtf8(c.text);
    // For unreadable texts only the status is compared, as their date parts carry no expectation.
    if (c.expected.GetStatus() == CNRDateTime::valid) {
      EXPECT_EQ(read, c.expected);
    }
  }
}

TEST(Variant, DateTimeFormats) {
  const CNRDateTime value(987, 6, 5, 4, 3, 2);
  EXPECT_EQ(value.Format(), u"0987-06-05 04:03:02");
  // The pointer belongs to a temporary value, which lives until the end of this statement, so it
  // can be compared here but not kept.
  EXPECT_EQ(CNRVariant(CNRDateTime(1, 1, 1, 0, 0, 0), dtDateTime).GetWideString(), std::u16string(u"0001-01-01 00:00:00"));
  // "%%" gives one percent sign, and the unknown "%q" is copied unchanged. The year is padded to
  // four digits.
  EXPECT_EQ(value.Format(u"%d.%m.%Y %% %H%M%S %q"), u"05.06.0987 % 040302 %q");
  EXPECT_EQ(CNRDateTime::Null().Format(), u"");
}

}  // namespace

// Runs over values that need different work: already UTF-16, converted from narrow text, empty,
// null, and raw bytes of odd length. The view must agree with GetWideString for each.
TEST(Variant, GetWideTextIsGetWideStringWithItsLength) {
  std::vector<CNRVariant> values;
  values.emplace_back(std::u16string(u"customer 7 it's \u00e9 \U0001F600"), dtText);
  values.emplace_back(std::u16string(u""), dtText);
  values.emplace_back(std::u16string(37, u'x'), dtText);  // not a whole number of eight units
  values.emplace_back("caf\xe9 1,5", teANSI, dtText);     // converted to UTF-16 first
  values.emplace_back("12345", teASCII, dtNumber);
  values.emplace_back();
  CNRVariant odd;
  odd.SetData("abc", 3, dtBinary);  // raw bytes, an odd number of them
  values.push_back(odd);
  for (const CNRVariant& value : values) {
    const char16_t* text = value.GetWideString();
    // A null pointer cannot be turned into a view directly, as its length would be read from it,
    // so null maps to a default view.
    const std::u16string_view expected = text ? std::u16string_view(text) : std::u16string_view();
    EXPECT_EQ(value.GetWideText(), expected) << (text ? nr::ToUtf8(std::u16string(expected)) : "<null>");
    // Views compare by contents, so an empty text and a null would look equal above. Checking the
    // data pointer tells them apart.
    EXPECT_EQ(value.GetWideText().data() == nullptr, text == nullptr);
  }
}

// A swap must exchange type, encoding, text, cached conversion and binary buffer together; leaving
// one behind would mix two values.
TEST(Variant, SwapExchangesWholeValues) {
  CNRVariant text(std::u16string(u"caf\u00e9 \U0001F600"), dtText), number("-12,5", teANSI, dtNumber), empty;
  text.GetString(teUTF8);  // a converted text cached on one side
  const std::uint8_t bytes[] = {0, 1, 2};
  number.SetBinary(bytes, 3);
  swap(text, number);
  EXPECT_EQ(text.GetType(), dtNumber);
  EXPECT_EQ(text.GetDouble(), -12.5);
  std::uint32_t length = 0;
  // The binary buffer was set on the other variable, so finding it here shows that it moved with
  // its value.
  ASSERT_NE(text.GetBinary(length), nullptr);
  EXPECT_EQ(length, 3u);
  EXPECT_EQ(std::u16string(number.GetWideString()), u"caf\u00e9 \U0001F600");
  // A cached conversion left on the wrong side would show the text of the other value here.
  EXPECT_EQ(std::string(number.GetString(teUTF8)), "caf\xc3\xa9 \xf0\x9f\x98\x80");
  // This side had no binary buffer before the swap, so none may remain after it.
  EXPECT_EQ(number.GetBinary(length), nullptr);
  // Swapping with a null must leave a true null on one side and the full text on the other.
  swap(number, empty);
  EXPECT_TRUE(number.IsNULL());
  EXPECT_EQ(std::u16string(empty.GetWideString()), u"caf\u00e9 \U0001F600");
}
