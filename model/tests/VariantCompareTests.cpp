// Loose (IsEqual) and strict (operator==) comparison of typed values.

#include <gtest/gtest.h>

#include <string>

#include "model/NRVariant.h"

namespace {

struct CompareCase {
  DataTypes type;
  std::string left;
  std::string right;
  bool equal;
};

// Numbers compare by value: exactly as decimals, as doubles when either side has an exponent.
const CompareCase kNumberCases[] = {
    {dtNumber, "1.50", "1.5", true},
    {dtNumber, "1,5", "1.5", true},
    {dtNumber, "0012.3400", "12.34", true},
    {dtNumber, "-0", "0.000", true},
    {dtNumber, "+7", "7", true},
    {dtNumber, ".5", "0.5", true},
    {dtNumber, "5.", "5", true},
    {dtNumber, " 42 ", "42", true},
    {dtNumber, "1.5", "1.6", false},
    {dtNumber, "-1", "1", false},
    // Beyond a double's 53 bits: exact.
    {dtNumber, "9007199254740993", "9007199254740992", false},
    {dtNumber, "9223372036854775807", "9223372036854775806", false},
    {dtNumber, "9223372036854775807", "9223372036854775807.000", true},
    {dtNumber, "12345678901234567890.123456789012345", "12345678901234567890.123456789012346", false},
    {dtNumber, "0.10000000000000000001", "0.1", false},
    // An exponent on either side: doubles.
    {dtNumber, "1e3", "1000", true},
    {dtNumber, "1.5E0", "1,5", true},
    {dtNumber, "1e3", "1001", false},
    // Not plain decimals: read as doubles as the C library reads them.
    {dtNumber, "12abc", "12", true},
    {dtNumber, "1,000.5", "1", true},
    // Empty texts, or texts starting with an exponent sign, compare as text.
    {dtNumber, "", "", true},
    {dtNumber, "E1", "E1", true},
    {dtNumber, "E1", "e1", false},
    // Text, boolean and date values compare byte for byte.
    {dtText, "1.50", "1.5", false},
    {dtText, "1,5", "1.5", false},
    {dtText, "abc", "abc", true},
    {dtText, "abc", "abc ", false},
    {dtText, "abc", "ABC", false},
    {dtBoolean, "1", "1", true},
    {dtDateTime, "2024-01-02 03:04:05", "2024-01-02 3:04:05", false},
};

TEST(VariantCompare, IsEqualByValueClass) {
  for (const CompareCase& c : kNumberCases) {
    const CNRVariant left(c.left.c_str(), teANSI, c.type);
    const CNRVariant right(c.right.c_str(), teANSI, c.type);
    EXPECT_EQ(left.IsEqual(&right), c.equal) << c.type << ": " << c.left << " / " << c.right;
    EXPECT_EQ(right.IsEqual(&left), c.equal) << c.type << ": " << c.right << " / " << c.left;
    EXPECT_EQ(left == right, c.equal) << c.type << ": " << c.left << " / " << c.right;
    // The same pairs with one side in UTF-16 (numbers) or UTF-8 (text).
    CNRVariant other;
    other.SetWideString(std::u16string(c.right.begin(), c.right.end()), c.type);
    EXPECT_EQ(left.IsEqual(&other), c.equal) << c.type << ": " << c.left << " / UTF-16 " << c.right;
  }
}

TEST(VariantCompare, ComparingLeavesBothValuesAsTheyWere) {
  CNRVariant left(u"1,5", dtNumber);
  CNRVariant right("1.5e0", teANSI, dtNumber);
  EXPECT_TRUE(left.IsEqual(&right));
  EXPECT_EQ(std::u16string(left.GetWideString()), u"1,5");
  EXPECT_STREQ(right.GetString(teANSI), "1.5e0");
}

TEST(VariantCompare, TextIsComparedInThisValuesEncoding) {
  const CNRVariant wide(u"abc\u00E9", dtText);
  const CNRVariant utf8("abc\xC3\xA9", teUTF8, dtText);
  const CNRVariant latin("abc\xE9", teCP1250, dtText);
  EXPECT_TRUE(wide.IsEqual(&utf8));
  EXPECT_TRUE(utf8.IsEqual(&wide));
  EXPECT_TRUE(latin.IsEqual(&wide));
  EXPECT_TRUE(wide.IsEqual(&latin));
  // Binary values compare raw bytes, with no conversion.
  const CNRVariant rawWide(u"a", dtBinary);
  const CNRVariant rawNarrow("a", teANSI, dtBinary);
  EXPECT_FALSE(rawWide.IsEqual(&rawNarrow));
  EXPECT_TRUE(rawNarrow.IsEqual(&rawNarrow));
  // Untyped values likewise.
  EXPECT_FALSE(CNRVariant(u"a", dtUnknown).IsEqual(&rawNarrow));
}

TEST(VariantCompare, TypesCountOnlyForStrictEquality) {
  const CNRVariant text(u"2024-01-02", dtText);
  const CNRVariant date(u"2024-01-02", dtDateTime);
  EXPECT_TRUE(text.IsEqual(&date));
  EXPECT_FALSE(text == date);
  EXPECT_TRUE(text != date);
}

TEST(VariantCompare, Nulls) {
  CNRVariant nullText;
  nullText.SetType(dtText);
  const CNRVariant nullNumber(static_cast<const void*>(nullptr), 0, dtNumber);
  const CNRVariant empty("", teANSI, dtText);
  EXPECT_TRUE(nullText.IsEqual(&nullNumber));
  EXPECT_TRUE(nullText == nullNumber);
  EXPECT_FALSE(nullText.IsEqual(&empty));
  EXPECT_FALSE(empty.IsEqual(&nullText));
  EXPECT_FALSE(nullText == empty);
  EXPECT_TRUE(nullText.IsEqual(nullptr));
  EXPECT_FALSE(empty.IsEqual(nullptr));
}

TEST(VariantCompare, BinaryBuffers) {
  CNRVariant left("v", teANSI, dtText);
  CNRVariant right("v", teANSI, dtText);
  left.SetBinary("\x01\x02", 2);
  EXPECT_TRUE(left.IsEqual(&right)) << "one side without a binary buffer";
  EXPECT_FALSE(left == right) << "strict equality always compares the buffers";
  right.SetBinary("\x01\x03", 2);
  EXPECT_FALSE(left.IsEqual(&right));
  right.SetBinary("\x01\x02", 2);
  EXPECT_TRUE(left.IsEqual(&right));
  EXPECT_TRUE(left == right);
  // A number match ends the loose comparison before the buffers.
  CNRVariant one("1.0", teANSI, dtNumber), other("1", teANSI, dtNumber);
  one.SetBinary("a", 1);
  other.SetBinary("b", 1);
  EXPECT_TRUE(one.IsEqual(&other));
  EXPECT_FALSE(one == other);
}

}  // namespace
