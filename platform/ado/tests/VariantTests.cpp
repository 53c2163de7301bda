// The conversions the engine relies on, as VariantChangeType makes them.

#include <gtest/gtest.h>

#include "platform/ado/AdoError.h"
#include "platform/ado/Variant.h"

namespace ado {
namespace {

TEST(Variant, TextConversions) {
  EXPECT_EQ(Variant(12.5).ToText(), u"12.5");
  // Printed at single precision: the same float widened to a double would show as 0.10000000149...
  EXPECT_EQ(Variant::Single(0.1f).ToText(), u"0.1");
  // The lowest 64-bit value has no literal of its own in C++, hence the subtraction.
  EXPECT_EQ(Variant(std::int64_t{-9223372036854775807 - 1}).ToText(), u"-9223372036854775808");
  // The stored bits of -1 are read as unsigned for VT_UI8.
  EXPECT_EQ(Variant::Integer(VT_UI8, -1).ToText(), u"18446744073709551615");
  // Currency counts ten-thousandths: 125000 / 10000 = 12.5.
  EXPECT_EQ(Variant::Currency(125000).ToText(), u"12.5");
  // Leading zeros go but the trailing zero stays, and the digits exceed what a double could hold.
  EXPECT_EQ(Variant::Decimal(u"0001234567890123456789012345678.90").ToText(), u"1234567890123456789012345678.90");
  EXPECT_EQ(Variant(true).ToText(), u"True");
  // A time of midnight is left out of the text.
  EXPECT_EQ(Variant::Date(OleDate(2024, 2, 29, 0, 0, 0)).ToText(), u"2024-02-29");
  EXPECT_EQ(Variant::Date(OleDate(1850, 7, 1, 13, 5, 9)).ToText(), u"1850-07-01 13:05:09");
  EXPECT_THROW(Variant::Null().ToText(), Error);
}

TEST(Variant, NumberAndBooleanConversions) {
  EXPECT_EQ(Variant(u" 42 ").ToInt32(), 42);
  // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2.
  EXPECT_EQ(Variant(u"2.5").ToInt32(), 2);   // half to even
  EXPECT_EQ(Variant(u"3.5").ToInt32(), 4);
  EXPECT_EQ(Variant(-2.5).ToInt64(), -2);
  EXPECT_EQ(Variant(u"9223372036854775807").ToInt64(), 9223372036854775807LL);
  // True is -1 as a number, the VARIANT_BOOL convention.
  EXPECT_EQ(Variant(true).ToInt32(), -1);
  EXPECT_EQ(Variant(u"1.25").ToDouble(), 1.25);
  EXPECT_TRUE(Variant(u"True").ToBool());
  EXPECT_FALSE(Variant(u"0").ToBool());
  EXPECT_TRUE(Variant(u"-1").ToBool());
  EXPECT_EQ(Variant(0.1).ToDecimalText(), u"0.1");
  EXPECT_EQ(Variant(u"1e3").ToDecimalText(), u"1000");
  try {
    Variant(u"abc").ToInt32();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrTypeMismatch);
  }
  try {
    // Well-formed but above 2147483647, so this is an overflow and not a type mismatch.
    Variant(u"3000000000").ToInt32();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrOverflow);
  }
  EXPECT_THROW(Variant(u"x").ToBool(), Error);
  EXPECT_THROW(Variant::Decimal(u"1,5"), Error);
}

TEST(Variant, DateConversions) {
  // Day zero of an OLE date; 1900-01-01 is two days later, and noon adds 0.5.
  EXPECT_EQ(Variant(u"1899-12-30").ToDate(), 0.0);
  EXPECT_EQ(Variant(u"1900-01-01 12:00:00").ToDate(), 2.5);
  // Before day zero the time still counts as a positive fraction of the day: day -1 with 6/24 is
  // written -1.25, not -0.75.
  EXPECT_EQ(Variant(u"1899-12-29 06:00:00").ToDate(), -1.25);
  double d = Variant(u"2024-01-31 23:59:59").ToDate();
  OleDateParts p = SplitOleDate(d);
  EXPECT_EQ(p.year, 2024);
  EXPECT_EQ(p.day, 31);
  EXPECT_EQ(p.second, 59);
  // A time alone falls on day zero, and such a value prints without a date.
  EXPECT_EQ(Variant(u"12:30:45").ChangeType(VT_DATE).ToText(), u"12:30:45");
  EXPECT_THROW(Variant(u"2023-02-29").ToDate(), Error);
  EXPECT_EQ(Variant(u"17").ChangeType(VT_I2).Type(), VT_I2);
  EXPECT_THROW(Variant(u"40000").ChangeType(VT_I2), Error);
  // 1.5 is held as 1.5 * 10000 = 15000.
  EXPECT_EQ(Variant(1.5).ChangeType(VT_CY).RawInteger(), 15000);
}

TEST(Variant, ByteArraysAndStringsConvertUnitForUnit) {
  // Each pair of bytes is one UTF-16 unit, low byte first: A9 03 is U+03A9, and 3D D8 00 DE is the
  // pair D83D DE00, which is U+1F600.
  const std::vector<std::uint8_t> bytes{0x41, 0x00, 0xA9, 0x03, 0x3D, 0xD8, 0x00, 0xDE};  // "AΩ" and one surrogate pair
  EXPECT_EQ(Variant(bytes).ToText(), u"A\u03A9\U0001F600");
  EXPECT_EQ(Variant(bytes).ChangeType(VT_BSTR), Variant(u"A\u03A9\U0001F600"));
  EXPECT_EQ(Variant(u"A\u03A9\U0001F600").ToBytes(), bytes);
  EXPECT_EQ(Variant(std::vector<std::uint8_t>{0x41}).ToText(), u"A");  // an odd last byte is a unit of its own
}

}  // namespace
}  // namespace ado
