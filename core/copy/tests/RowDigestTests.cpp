// Rows of a table without a key are matched by digest: two values give one digest exactly when
// the row comparison of key synchronization finds them equal, for the forms in which the two
// engines hand out one value, and never for a NULL against a value.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/copy/NRCoreRowCompare.h"
#include "core/copy/NRCoreRowDigest.h"
#include "platform/text/Text.h"

namespace {

// Checks that row digests agree with the row comparison, and that counting digests pairs off
// duplicate rows one by one. ValueOf turns a table row into two variants, one value class is
// derived from both column types, and a digester built with that class handles each side. The same
// pair then goes through NRCoreValuesEqual, so a case fails if either way of comparing leaves the
// expected verdict. Two plain tests cover what single text values cannot: bytes, column order and
// the borders between values, and then the counts, which are filled, sealed, matched and taken
// back in that order.
struct DigestCase {
  const char* name;
  std::optional<std::u16string> source;  // none: NULL
  DataTypes sourceType;
  std::optional<std::u16string> destination;
  DataTypes destinationType;
  bool equal;
};
void PrintTo(const DigestCase& c, std::ostream* out) { *out << c.name; }

// Without text the variant stays as constructed, which is NULL. An empty string still goes through
// SetWideString and so remains a value, the difference NullAgainstEmptyText depends on.
CNRVariant ValueOf(const std::optional<std::u16string>& text, DataTypes type) {
  CNRVariant value;
  if (text) value.SetWideString(*text, type);
  return value;
}

class RowDigestCase : public testing::TestWithParam<DigestCase> {};

// Both digesters get the class found from the two types together, since digests are comparable
// only when both sides were reduced to the same form. Those forms are printed on failure, to show
// which side came out differently.
TEST_P(RowDigestCase, OneDigestExactlyWhenTheRowComparisonFindsThemEqual) {
  const DigestCase& c = GetParam();
  CNRVariant source = ValueOf(c.source, c.sourceType), destination = ValueOf(c.destination, c.destinationType);
  const NRCoreValueClass kind = NRCoreValueClassOf(c.sourceType, c.destinationType);
  const CNRCoreRowDigester sourceDigest({0}, {kind}), destinationDigest({0}, {kind});
  const bool sameDigest = sourceDigest.Of({&source}) == destinationDigest.Of({&destination});
  EXPECT_EQ(sameDigest, c.equal) << "forms: " << nr::ToUtf8(NRCoreComparableForm(&source, kind)) << " and "
                                 << nr::ToUtf8(NRCoreComparableForm(&destination, kind));
  CNRVariant a = source, b = destination;
  EXPECT_EQ(NRCoreValuesEqual(a, b, dbMSSQL, dbDB2), c.equal) << "the row comparison disagrees";
}

// The type decides what counts as the same: 007 and 7 match as dtNumber but differ as dtText.
// LastDigitOf31 and MomentLastMicrosecond change only the final digit, so any rounding on the way
// to the digest would make them wrongly equal.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowDigestCase,
    testing::Values(
        DigestCase{"BothNull", std::nullopt, dtNumber, std::nullopt, dtNumber, true},
        DigestCase{"NullAgainstEmptyText", std::nullopt, dtText, u"", dtText, false},
        DigestCase{"NullAgainstZero", u"0", dtNumber, std::nullopt, dtNumber, false},
        DigestCase{"TrailingFractionZeros", u"1.50", dtNumber, u"1.5", dtNumber, true},
        DigestCase{"LeadingZeros", u"007", dtNumber, u"7", dtNumber, true},
        DigestCase{"NegativeZero", u"-0.000", dtNumber, u"0", dtNumber, true},
        DigestCase{"ExponentAgainstPlainDigits", u"1E2", dtNumber, u"100", dtNumber, true},
        DigestCase{"DoubleInTwoForms", u"1.7976931348623157E308", dtNumber, u"1.7976931348623157e+308", dtNumber, true},
        DigestCase{"LastDigitOf31", u"-123456789012345678901.0123456789", dtNumber,
                   u"-123456789012345678901.0123456788", dtNumber, false},
        DigestCase{"TextKeepsLeadingZeros", u"007", dtText, u"7", dtText, false},
        DigestCase{"TextKeepsTrailingBlank", u"a ", dtText, u"a", dtText, false},
        DigestCase{"TextOutsideTheBasicPlane", u"it's \U0001F600", dtText, u"it's \U0001F600", dtText, true},
        DigestCase{"MomentPaddedFraction", u"2020-01-02 03:04:05.123", dtDateTime, u"2020-01-02 03:04:05.123000",
                   dtDateTime, true},
        DigestCase{"MomentNoFractionAgainstZeros", u"0001-01-01 00:00:00", dtDateTime, u"0001-01-01 00:00:00.000000",
                   dtDateTime, true},
        DigestCase{"MomentLastMicrosecond", u"9999-12-31 23:59:59.999999", dtDateTime, u"9999-12-31 23:59:59.999998",
                   dtDateTime, false}),
    [](const testing::TestParamInfo<DigestCase>& info) { return std::string(info.param.name); });

// The last check compares the rows (a, b) and (ab, empty). Joined plainly both read "ab", so the
// digest must also take in where one value ends and the next begins.
TEST(RowDigest, BytesAndColumnOrderCount) {
  const std::uint8_t ab[] = {0x00, 0xFF}, ba[] = {0xFF, 0x00};
  CNRVariant first(ab, 2, dtBinary), second(ba, 2, dtBinary), empty(ab, 0, dtBinary), none;
  const CNRCoreRowDigester bytes({0}, {NRCoreValueClass::Bytes});
  EXPECT_NE(bytes.Of({&first}), bytes.Of({&second}));
  EXPECT_NE(bytes.Of({&empty}), bytes.Of({&none}));  // an empty value is a value
  CNRVariant a(u"a", dtText), b(u"b", dtText);
  const CNRCoreRowDigester two({0, 1}, {NRCoreValueClass::Text, NRCoreValueClass::Text});
  EXPECT_NE(two.Of({&a, &b}), two.Of({&b, &a}));
  CNRVariant ab2(u"ab", dtText), emptyText(u"", dtText);
  EXPECT_NE(two.Of({&a, &b}), two.Of({&ab2, &emptyText}));  // values never run together
}

// Four digests go in, and two calls of Match each claim one copy of `one`, leaving 4 - 2 = 2
// unmatched. TakeMatched gives back one claimed copy per call, so the third call fails even though
// `one` was added three times: its third copy was never matched.
TEST(RowCounts, DuplicatesAreCountedOnEachSide) {
  CNRCoreRowCounts counts;
  const NRCoreRowDigest one{1, 1}, two{2, 2}, three{3, 3};
  for (const NRCoreRowDigest& d : {one, one, one, two}) counts.Add(d);
  counts.Seal();
  EXPECT_TRUE(counts.Match(one));
  EXPECT_TRUE(counts.Match(one));
  EXPECT_FALSE(counts.Match(three));
  EXPECT_EQ(counts.Matched(one), 2);
  EXPECT_EQ(counts.Unmatched(), 2);  // one copy of `one`, and `two`
  EXPECT_TRUE(counts.TakeMatched(one));
  EXPECT_TRUE(counts.TakeMatched(one));
  EXPECT_FALSE(counts.TakeMatched(one));
}

}  // namespace
