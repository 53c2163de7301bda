// Text conversion between UTF-8, UTF-16 and the single-byte sets of typed values.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "model/charsets/NRCharsets.h"
#include "model/NRModelTypes.h"

namespace {

// These tests push short texts through ConvertText and compare the result with fixed bytes or
// UTF-16 units, and they also check the tables behind the conversion. GetCharsetTable supplies the
// byte-to-character direction, and CNRReverseCharsetCache holds tables for the way back. The
// helpers here copy each returned buffer into a standard string, with "<null>" standing for a null
// buffer, so a null result cannot pass for an empty text. Fixed cases come first, then a round
// trip run once per single-byte set, then malformed input, the cache and parallel use.
std::string Narrow(const CNRTextBuffer& buffer) { return buffer.IsNull() ? "<null>" : std::string(buffer.Chars()); }
std::u16string Wide(const CNRTextBuffer& buffer) { return buffer.IsNull() ? u"<null>" : std::u16string(buffer.Units()); }

// Only a pointer goes in, with no length, so the text ends at its first zero byte. Byte 0
// therefore has to be checked in the table itself.
std::u16string Widen(const std::string& bytes, int from) { return Wide(ConvertText(bytes.c_str(), from, teUTF16)); }
std::string NarrowTo(const std::u16string& text, int to) { return Narrow(ConvertText(text.c_str(), teUTF16, to)); }

// One expected table entry. A unit of 0 marks a byte without a character, which a conversion turns
// into "?".
struct ByteCase {
  int encoding;
  unsigned byte;
  char16_t unit;  // 0: unmapped
};

// Published mappings and every byte the system's tables deliberately map differently.
const ByteCase kByteCases[] = {
    {teISO8859_2, 0xA1, 0x0104},  {teISO8859_9, 0xD0, 0x011E},  {teISO8859_13, 0xA1, 0x201D},
    {teARMSCII8, 0xA1, 0x2741},   {teARMSCII8, 0xB2, 0x0531},   {teARMSCII8, 0xB3, 0x0561},
    {teARMSCII8, 0xFC, 0x0556},   {teARMSCII8, 0xFD, 0x0586},   {teARMSCII8, 0xFE, 0x2019},
    {teARMSCII8, 0xFF, 0x0027},   {teARMSCII8, 0x9F, 0x009F},   {teASCII, 0x7E, 0x007E},
    {teASCII, 0x7F, 0},           {teASCII, 0xE9, 0},           {teCP1250, 0x80, 0x20AC},
    {teCP1250, 0x8A, 0x0160},     {teCP1250, 0x81, 0},          {teCP1251, 0x88, 0},
    {teCP1251, 0xC0, 0x0410},     {teCP1256, 0x81, 0x067E},     {teCP1256, 0xC1, 0x0621},
    {teCP1256, 0x8A, 0},          {teCP1256, 0xC0, 0},          {teCP1256, 0xFF, 0},
    {teCP1257, 0xC0, 0x0104},     {teCP1257, 0xA1, 0},          {teCP850, 0x9B, 0x00F8},
    {teCP850, 0xD5, 0x0131},      {teCP852, 0x85, 0x016F},      {teCP866, 0x80, 0x0410},
    {teCP866, 0xFC, 0x207F},      {teCP866, 0xFD, 0x00B2},      {teDEC8, 0xE9, 0x00E9},
    {teDEC8, 0xA8, 0x00A4},       {teDEC8, 0xD7, 0x0152},       {teDEC8, 0xDD, 0x0178},
    {teDEC8, 0xF7, 0x0153},       {teDEC8, 0xFD, 0x00FF},       {teDEC8, 0xA4, 0},
    {teDEC8, 0xAE, 0},            {teDEC8, 0xFF, 0},            {teGEOSTD8, 0x80, 0x20AC},
    {teGEOSTD8, 0x81, 0},         {teGEOSTD8, 0xB5, 0x00B5},    {teGEOSTD8, 0xC0, 0x10D0},
    {teGEOSTD8, 0xC7, 0x10F1},    {teGEOSTD8, 0xC8, 0x10D7},    {teGEOSTD8, 0xE2, 0x10F4},
    {teGEOSTD8, 0xE5, 0x10F5},    {teGEOSTD8, 0xE6, 0},         {teGEOSTD8, 0xFD, 0x2116},
    {teGreek, 0xC1, 0x0391},      {teGreek, 0xA1, 0x02BD},      {teGreek, 0xA2, 0x02BC},
    {teGreek, 0xA4, 0},           {teGreek, 0xAA, 0},           {teHebrew, 0xE0, 0x05D0},
    {teHebrew, 0xAF, 0x203E},     {teHebrew, 0xFD, 0},          {teHebrew, 0xFE, 0},
    {teHPRoman8, 0xA1, 0x00C0},   {teHPRoman8, 0xAF, 0x20A4},   {teKeybcs2, 0x80, 0x010C},
    {teKeybcs2, 0xAF, 0x00BB},    {teKeybcs2, 0xB0, 0x2591},    {teKeybcs2, 0xE1, 0x00DF},
    {teKOI8R, 0xC1, 0x0430},      {teKOI8R, 0xE1, 0x0410},      {teKOI8U, 0xC1, 0x0430},
    {teKOI8U, 0xA4, 0x2553},      {teMacCE, 0x81, 0x0100},      {teMacRoman, 0xA5, 0x2022},
    {teMacRoman, 0xF0, 0xF8FF},   {teSWE7, 0x40, 0x00C9},       {teSWE7, 0x5D, 0x00C5},
    {teSWE7, 0x7E, 0x00FC},       {teSWE7, 0x41, 0x0041},       {teSWE7, 0x7F, 0},
    {teTIS620, 0xA1, 0x0E01},     {teTIS620, 0xDA, 0x0E3A},     {teTIS620, 0xDB, 0},
    {teTIS620, 0xDF, 0x0E3F},     {teTIS620, 0xFB, 0x0E5B},     {teTIS620, 0xFC, 0},
    {teANSI, 0x80, 0x0080},       {teANSI, 0xE9, 0x00E9},       {0, 0x80, 0x0080},
    {teUTF8, 0xA4, 0x00A4},       {teUTF16, 0xFF, 0x00FF},      {99, 0x9F, 0x009F},
};

// Checks each row twice: in the table itself, then through a one-byte conversion, so a correct
// table that is wrongly applied also fails.
TEST(VariantCharsets, TablesMapBytesAsPublishedOrAsTheSystemFixes) {
  for (const ByteCase& c : kByteCases) {
    SCOPED_TRACE(testing::Message() << "encoding " << c.encoding << " byte 0x" << std::hex << c.byte);
    EXPECT_EQ(GetCharsetTable(c.encoding)[c.byte], c.unit);
    // Encoding numbers outside this range still return a table, as the rows for 0 and 99 show, but
    // their bytes are not converted one by one here.
    if (c.encoding < teANSI || c.encoding > teTIS620) continue;
    const std::u16string widened = Widen(std::string(1, static_cast<char>(c.byte)), c.encoding);
    // ANSI is left out because its conversion departs from its table: the table gives U+0080 for
    // byte 0x80, while the conversion gives the euro sign.
    if (c.encoding != teANSI) {
      // In teCP1250, 0x8A must widen to U+0160, while 0x81 has unit 0 and must widen to "?".
      EXPECT_EQ(widened, std::u16string(1, c.unit ? c.unit : u'?'));
    }
  }
}

TEST(VariantCharsets, EveryTableKeepsByteZeroAndTheBasicPlane) {
  // The loop relies on the set numbers running without gaps from teANSI to teTIS620.
  for (int encoding = teANSI; encoding <= teTIS620; ++encoding) {
    EXPECT_EQ(GetCharsetTable(encoding)[0], 0u) << encoding;
    // A character above 0xFFFF would not fit the single char16_t that the round trip below casts
    // each entry to.
    for (std::uint32_t cp : GetCharsetTable(encoding)) EXPECT_LE(cp, 0xFFFFu) << encoding;
  }
  // Both KOI8 names share one mapping, which is why the teKOI8U row for 0xA4 expects the
  // box-drawing character U+2553.
  EXPECT_EQ(GetCharsetTable(teKOI8R), GetCharsetTable(teKOI8U));
}

// Every character a set can hold survives UTF-16 -> set -> UTF-16; every byte whose character
// no later byte shares survives set -> UTF-16 -> set; other characters become "?".
class VariantCharsetRoundTrip : public testing::TestWithParam<int> {};

TEST_P(VariantCharsetRoundTrip, ThroughUtf16) {
  const int encoding = GetParam();
  const CNRCharsetTable& table = GetCharsetTable(encoding);
  std::u16string characters;
  std::string uniqueBytes;
  std::set<std::uint32_t> seen;
  // Going down from 255 meets the highest byte of a shared character first. That is the byte the
  // reverse direction must choose, so lower duplicates stay out of uniqueBytes. Byte 0 is left out
  // because it would end the text.
  for (int byte = 255; byte >= 1; --byte) {
    const std::uint32_t cp = table[byte];
    // ANSI widens its 0x80-0x9F bytes through the Windows code page instead of its own table.
    if (cp == 0 || (encoding == teANSI && byte >= 0x80 && byte <= 0x9F)) continue;
    characters += static_cast<char16_t>(cp);
    // Inserting at the front puts the bytes back in ascending order. The characters string keeps
    // its descending order and its duplicates.
    if (seen.insert(cp).second) uniqueBytes.insert(uniqueBytes.begin(), static_cast<char>(byte));
  }
  // With an empty string the comparisons below would pass without testing anything.
  ASSERT_FALSE(characters.empty());
  const std::string narrowed = NarrowTo(characters, encoding);
  // Each character must become exactly one byte, whether or not it was found.
  EXPECT_EQ(narrowed.size(), characters.size());
  // High bytes come first in this text, so a character wrongly replaced by "?" would show up
  // before the genuine question mark and move the first match.
  EXPECT_EQ(narrowed.find('?'), characters.find(u'?'));
  EXPECT_EQ(Widen(narrowed, encoding), characters);
  // Only bytes that win their character can return unchanged; a lower duplicate would come back as
  // the higher byte.
  EXPECT_EQ(NarrowTo(Widen(uniqueBytes, encoding), encoding), uniqueBytes);
  // Through UTF-8 as well, and to and from ISO-8859-1 where both hold the character.
  const std::string utf8 = Narrow(ConvertText(characters.c_str(), teUTF16, teUTF8));
  // Starting from UTF-8 must pick the same bytes as starting from UTF-16, including for shared
  // characters.
  EXPECT_EQ(Narrow(ConvertText(utf8.c_str(), teUTF8, encoding)), narrowed);
  EXPECT_EQ(Narrow(ConvertText(narrowed.c_str(), encoding, teUTF8)), utf8);
  // Neither character is in any of the sets, so each gives its own "?".
  EXPECT_EQ(NarrowTo(u"\u4E2D\u20B9", encoding), "??");
  // Three UTF-8 bytes form one character, so one "?" is expected, not three.
  EXPECT_EQ(Narrow(ConvertText("\xE4\xB8\xAD", teUTF8, encoding)), "?");
}

// Range leaves out its end value, so the + 1 is what brings teTIS620 into the run.
INSTANTIATE_TEST_SUITE_P(AllSingleByteSets, VariantCharsetRoundTrip, testing::Range(int{teANSI}, int{teTIS620} + 1));

TEST(VariantCharsets, AnsiIsWindows1252EitherWay) {
  // Byte 0x81 has no printable character in windows-1252 and passes through as U+0081, while 0x80
  // becomes the euro sign.
  EXPECT_EQ(Widen("\x80\x81\x8A\x9F\xE9", teANSI), u"\u20AC\u0081\u0160\u0178\u00E9");
  EXPECT_EQ(NarrowTo(u"\u20AC\u00E9\u0081\u0160", teANSI), "\x80\xE9\x81\x8A");
  EXPECT_EQ(NarrowTo(u"\u0080", teANSI), "?");  // a C1 control that windows-1252 has no byte for
  // Towards UTF-8 and other sets too: 0x80 is the euro sign, never U+0080.
  EXPECT_EQ(Narrow(ConvertText("\x80", teANSI, teUTF8)), "\xE2\x82\xAC");
  EXPECT_EQ(Narrow(ConvertText("\xE2\x82\xAC", teUTF8, teANSI)), "\x80");
  // Both sets keep the euro sign at 0x80. Had the ANSI byte been read as U+0080, the result would
  // end in "?".
  EXPECT_EQ(Narrow(ConvertText("\xE9\x80", teANSI, teCP1250)), "\xE9\x80");
  EXPECT_EQ(Narrow(ConvertText("\x80", teCP1250, teANSI)), "\x80");
}

TEST(VariantCharsets, EuroSignTowardsCyrillicAndCentralEuropeanSets) {
  // Byte 0x88 is unmapped in this system's teCP1251 table, so the euro sign has no byte to go to.
  EXPECT_EQ(NarrowTo(u"\u20AC", teCP1251), "?");
  EXPECT_EQ(NarrowTo(u"\u20AC", teCP1250), "\x80");
  EXPECT_EQ(Widen("\x7F", teASCII), u"?");
}

TEST(VariantCharsets, SingleByteSetToSingleByteSet) {
  // Characters are matched, not bytes: 0x8A is U+0160 in the first set, and the second keeps that
  // letter at 0xA9.
  EXPECT_EQ(Narrow(ConvertText("\x8A\xE9", teCP1250, teISO8859_2)), "\xA9\xE9");
  // 0xC0 is U+0410, which KOI8 holds at 0xE1, and 0xE9 is U+0439, held at 0xCA. The micro sign at
  // 0xB5 has no KOI8 byte and becomes "?".
  EXPECT_EQ(Narrow(ConvertText("\xC0\xE9\xB5", teCP1251, teKOI8R)), "\xE1\xCA?");
  EXPECT_EQ(Narrow(ConvertText("\x7F", teASCII, teCP1250)), "?");
}

// A UTF-16 text and its UTF-8 form. The boundary test reads the pair in both directions, the
// malformed-input test only from UTF-8.
struct Utf8Case {
  std::u16string utf16;
  std::string utf8;
};

// The rows sit on the edges where the encoded length changes: U+07FF is the last character in two
// bytes and U+0800 the first in three.
TEST(VariantCharsets, Utf16ToUtf8EncodesUnitBoundaries) {
  const Utf8Case cases[] = {
      {u"A", "A"},
      {u"\u0080", "\xC2\x80"},
      {u"\u07FF", "\xDF\xBF"},
      {u"\u0800", "\xE0\xA0\x80"},
      {u"\uFFFF", "\xEF\xBF\xBF"},
      {u"\U0001F600", "\xF0\x9F\x98\x80"},  // a surrogate pair is one character
      {std::u16string(1, char16_t{0xD800}) + u"x", "\xED\xA0\x80x"},  // a lone surrogate on its own
      {u"", ""},
  };
  for (const Utf8Case& c : cases) {
    EXPECT_EQ(Narrow(ConvertText(c.utf16.c_str(), teUTF16, teUTF8)), c.utf8) << c.utf8;
    // The way back must restore even the lone surrogate, so ED A0 80 is decoded to 0xD800 rather
    // than skipped.
    EXPECT_EQ(Wide(ConvertText(c.utf8.c_str(), teUTF8, teUTF16)), c.utf16) << c.utf8;
  }
}

TEST(VariantCharsets, Utf8DecodingSkipsWhatItCannotRead) {
  // The literals are split before "B" because a hex escape takes in every hex digit that follows,
  // and B is one.
  const Utf8Case cases[] = {
      {u"AB", "A\x80" "B"},           // stray continuation byte
      {u"AB", "A\xF8\xFF" "B"},       // bytes that lead nothing
      {u"A", "A\xC3"},                // lead byte without its continuation
      {u"A", "A\xE2\x82"},
      {u"A", "A\xF0\x9F\x98"},
      {u"\u00E9\u20AC", "\xC3\xA9\xE2\x82\xAC"},
  };
  for (const Utf8Case& c : cases) EXPECT_EQ(Wide(ConvertText(c.utf8.c_str(), teUTF8, teUTF16)), c.utf16) << c.utf8;
  // Unreadable bytes vanish without a "?", unlike readable characters that the target set lacks.
  EXPECT_EQ(Narrow(ConvertText("A\x80" "B", teUTF8, teANSI)), "AB");
  // A character outside the basic plane counts once, whether it arrives as four UTF-8 bytes or, on
  // the next line, as a surrogate pair.
  EXPECT_EQ(Narrow(ConvertText("\xF0\x9F\x98\x80!", teUTF8, teCP1250)), "?!");
  EXPECT_EQ(NarrowTo(u"\U0001F600!", teCP1250), "?!");
}

TEST(VariantCharsets, NullTextAndSameEncoding) {
  // Null in gives null out, not an empty text.
  EXPECT_TRUE(ConvertText(nullptr, teUTF8, teUTF16).IsNull());
  EXPECT_EQ(Narrow(ConvertText("abc", teCP1250, teCP1250)), "abc");
  EXPECT_EQ(Wide(ConvertText(u"abc", teUTF16, teUTF16)), u"abc");
}

TEST(VariantCharsets, ReverseTablesAreCachedForTheLastFiveSets) {
  CNRReverseCharsetCache cache;
  // This handle is read again after its slot has been reused, so it must keep the table usable
  // beyond the table's time in the cache.
  const auto first = cache.Get(teCP1250);
  // The reverse table is indexed by character and yields a byte, with "?" for characters the set
  // lacks.
  EXPECT_EQ((*first)[0x20AC], 0x80);
  EXPECT_EQ((*first)[0x4E2D], '?');
  EXPECT_EQ(cache.Get(teCP1250), first);
  // These four sets fill the remaining slots, making five with teCP1250.
  for (int encoding : {teCP1251, teCP866, teKOI8R, teMacRoman}) cache.Get(encoding);
  EXPECT_EQ(cache.Get(teCP1250), first) << "still among the last five";
  cache.Get(teTIS620);  // the sixth set takes the first set's slot
  const auto rebuilt = cache.Get(teCP1250);
  // The hit just before the sixth set did not save teCP1250, so slots are reused in the order they
  // were filled, not by last use. A different pointer with equal contents shows the table was
  // built anew.
  EXPECT_NE(rebuilt, first);
  EXPECT_EQ(*rebuilt, *first);
}

// Eight threads ask for more sets than the cache has slots, so tables are replaced while other
// threads are converting.
TEST(VariantCharsets, ConcurrentConversionsTowardsManySets) {
  const std::u16string text = u"Gr\u00FC\u00DFe \u20AC \u0416";
  std::vector<std::thread> workers;
  std::vector<int> failures(8, 0);
  for (int t = 0; t < 8; ++t) {
    workers.emplace_back([&, t] {
      for (int round = 0; round < 200; ++round) {
        // Adding t offsets the threads, so in the same round they ask for different sets.
        const int encoding = teISO8859_2 + (t + round) % (teTIS620 - teISO8859_2 + 1);
        const std::string narrowed = NarrowTo(text, encoding);
        std::u16string expected;
        // Converting one unit at a time gives the expected text. This works because the text has
        // no surrogate pairs, which would be split here.
        for (char16_t unit : text) expected += Widen(NarrowTo(std::u16string(1, unit), encoding), encoding);
        // Each thread writes only its own counter, and the counters are read after the joins, so
        // no lock is needed.
        if (Widen(narrowed, encoding) != expected) ++failures[t];
      }
    });
  }
  for (auto& worker : workers) worker.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(failures[t], 0) << t;
}

}  // namespace
