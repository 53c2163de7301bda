// Text in a binary column has one form whatever the text or the encoding it is held in, and a
// binary value of that form reads back as the same text.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/NRBinaryText.h"
#include "model/NRVariant.h"

namespace {

std::vector<std::uint8_t> Units(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

struct TextCase {
  const char* name;
  std::u16string text;
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.name; }

class BinaryText : public testing::TestWithParam<TextCase> {};

TEST_P(BinaryText, TextGoesIntoOneFormAndComesBack) {
  const std::u16string& text = GetParam().text;
  const CNRVariant wide(text, dtText);
  EXPECT_EQ(NRBinaryBytes(wide), Units(text));

  CNRVariant binary = wide;
  NRTakeValueClass(binary, dtBinary);
  EXPECT_FALSE(binary.IsNULL());
  std::uint32_t length = 0;
  const std::uint8_t* bytes = binary.GetRawData(length);
  EXPECT_EQ(std::vector<std::uint8_t>(bytes, bytes + length), Units(text));
  EXPECT_TRUE(NRSameBinaryText(wide, binary));
  EXPECT_TRUE(NRSameBinaryText(binary, wide));

  EXPECT_EQ(NRBinaryText(binary), text);
  NRTakeValueClass(binary, dtText);
  EXPECT_EQ(binary.GetType(), dtText);
  EXPECT_EQ(std::u16string(binary.GetWideText()), text);
}

INSTANTIATE_TEST_SUITE_P(Texts, BinaryText,
                         testing::Values(TextCase{"Ascii", u"plain text"}, TextCase{"Empty", u""},
                                         TextCase{"Latin", u"caf\u00e9 \u20ac"}, TextCase{"Astral", u"\U0001F600"},
                                         TextCase{"LoneSurrogates", u"\xD83D|\xDE00"},
                                         TextCase{"Noncharacters", u"\uFFFE\uFFFF"}),
                         [](const testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// An 8-bit text gives the same form as the same text held as UTF-16.
TEST(BinaryTextForm, EightBitTextGivesTheUtf16Form) {
  CNRVariant ascii("abc", teASCII, dtText), latin("caf\xC3\xA9", teUTF8, dtText);
  NRTakeValueClass(ascii, dtBinary);
  NRTakeValueClass(latin, dtBinary);
  EXPECT_EQ(NRBinaryBytes(ascii), Units(u"abc"));
  EXPECT_EQ(NRBinaryBytes(latin), Units(u"caf\u00e9"));
}

// NULL stays NULL, and a different text or another class is no match.
TEST(BinaryTextForm, NullsAndOtherValuesStayApart) {
  CNRVariant null(nullptr, 0, dtText);
  NRTakeValueClass(null, dtBinary);
  EXPECT_TRUE(null.IsNULL());
  EXPECT_EQ(null.GetType(), dtBinary);
  const std::uint8_t one = 'a';
  const CNRVariant oneByte(&one, 1, dtBinary), text(std::u16string(u"a"), dtText), number(std::u16string(u"a"), dtNumber);
  EXPECT_FALSE(NRSameBinaryText(oneByte, text));  // one byte per character is not the form
  EXPECT_FALSE(NRSameBinaryText(CNRVariant(Units(u"a").data(), 2, dtBinary), number));
  EXPECT_TRUE(NRSameBinaryText(CNRVariant(Units(u"a").data(), 2, dtBinary), text));
  EXPECT_EQ(NRBinaryText(oneByte), u"a");  // an odd last byte is a unit of its own
}

}  // namespace
