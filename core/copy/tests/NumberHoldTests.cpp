// A number bound for a REAL or DOUBLE column compares as the column holds it: what the column
// cannot hold more exactly is no change, in the row comparison of key synchronization and in
// the digests of keyless synchronization alike; any change the column can hold still is one.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "core/copy/NRCoreNumberHold.h"
#include "core/copy/NRCoreRowCompare.h"
#include "core/copy/NRCoreRowDigest.h"
#include "platform/text/Text.h"

namespace {

// The field equal is the verdict expected from the comparison and from the digests, so a case
// fails when either of them departs from it.
struct HoldCase {
  const char* name;
  std::optional<std::u16string> source, destination;  // none: NULL
  NRCoreNumberHold hold;
  bool equal;
};
void PrintTo(const HoldCase& c, std::ostream* out) { *out << c.name; }

// The number is handed over as text of type dtNumber, so digits beyond a double's precision reach
// the code under test. Without a text the variant stays as constructed, which is NULL.
CNRVariant NumberOf(const std::optional<std::u16string>& text) {
  CNRVariant value;
  if (text) value.SetWideString(*text, dtNumber);
  return value;
}

class NumberHoldCase : public testing::TestWithParam<HoldCase> {};

TEST_P(NumberHoldCase, ComparisonAndDigestAgree) {
  const HoldCase& c = GetParam();
  CNRVariant source = NumberOf(c.source), destination = NumberOf(c.destination);
  // The verdict depends on what the column holds and not on the engines, so it must be the same
  // for each of these pairs.
  for (auto [from, to] : {std::pair{dbMSSQL, dbDB2}, {dbDB2, dbMSSQL}, {dbMSSQL, dbMSSQLAzure}}) {
    // Each round compares fresh copies, so nothing a comparison might do to its arguments reaches
    // the next round or the digests below.
    CNRVariant a = source, b = destination;
    EXPECT_EQ(NRCoreValuesEqual(a, b, from, to, c.hold), c.equal) << from << " to " << to;
  }
  const NRCoreValueClass kind = NRCoreValueClassOf(dtNumber, dtNumber, c.hold);
  // The digester covers a single column, at position 0, with the class derived from the same hold
  // as the comparison above.
  const CNRCoreRowDigester digester({0}, {kind});
  // Cases that expect a change need different digests, so a form that rounds too much fails here
  // just as one that rounds too little does.
  EXPECT_EQ(digester.Of({&source}) == digester.Of({&destination}), c.equal)
      << "forms: " << nr::ToUtf8(NRCoreComparableForm(&source, kind)) << " and "
      << nr::ToUtf8(NRCoreComparableForm(&destination, kind));
}

using H = NRCoreNumberHold;
// 16777217 is 2^24 + 1 and lies halfway between two singles; it rounds to 16777216 and is no
// change. Singles just above 1 are about 1.19e-7 apart, so 1.0000001 rounds to the next one and is
// a change. 1e39 is beyond the range and must not be taken for the largest single.
// 9007199254740993, which is 2^53 + 1, equals its neighbour as a double but not under Exact.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberHoldCase,
    testing::Values(
        HoldCase{"RealComputedAgainstItsSingle", u"0.15000000000000002", u"0.15", H::Single, true},
        HoldCase{"RealSinglesDoubleTextAgainstItsShortestText", u"0.15000000596046448", u"0.15", H::Single, true},
        HoldCase{"RealTwoToTheTwentyFourPlusOne", u"16777217", u"1.6777216e+07", H::Single, true},
        HoldCase{"RealOneThird", u"0.3333333333333333", u"0.33333334", H::Single, true},
        HoldCase{"RealLargest", u"3.4028234663852886e38", u"3.4028235e+38", H::Single, true},
        HoldCase{"RealSmallestSubnormal", u"1.401298464324817e-45", u"1e-45", H::Single, true},
        HoldCase{"RealBelowEverySingleIsZero", u"4.9406564584124654e-324", u"0", H::Single, true},
        HoldCase{"RealNegativeZero", u"-0", u"0", H::Single, true},
        HoldCase{"RealChange", u"0.25", u"0.15", H::Single, false},
        HoldCase{"RealNextSingle", u"1.0000001", u"1", H::Single, false},
        HoldCase{"RealBeyondItsRangeStaysAChange", u"1e39", u"3.4028235e+38", H::Single, false},
        HoldCase{"RealNullAgainstZero", std::nullopt, u"0", H::Single, false},
        HoldCase{"RealBothNull", std::nullopt, std::nullopt, H::Single, true},
        HoldCase{"DoubleMoreDigitsThanItHolds", u"0.12345678901234567890", u"0.12345678901234568", H::Double, true},
        HoldCase{"DoubleLargestInTwoForms", u"1.7976931348623157e308", u"1.7976931348623157E+308", H::Double, true},
        HoldCase{"DoubleSmallestSubnormal", u"4.9406564584124654e-324", u"5e-324", H::Double, true},
        HoldCase{"DoubleLastBit", u"0.1", u"0.10000000000000002", H::Double, false},
        HoldCase{"DoubleTwoToTheFiftyThreePlusOne", u"9007199254740993", u"9007199254740992", H::Double, true},
        HoldCase{"ExactKeepsEveryDigit", u"0.15000000000000002", u"0.15", H::Exact, false},
        HoldCase{"ExactBigIntegers", u"9007199254740993", u"9007199254740992", H::Exact, false}),
    [](const testing::TestParamInfo<HoldCase>& info) { return std::string(info.param.name); });

TEST(NumberHold, FromTheColumnTypeAsEachEngineNamesIt) {
  struct Case {
    const char16_t* type;
    std::int32_t length;
    NRCoreNumberHold hold;
  };
  // The length decides for float alone: up to 24 it is a single, from 25 a double, and 0, no
  // length given, a double as well. REAL is a single with length 4 or 0, and nvarchar stays exact
  // although its length is 24. Upper and lower case of a type name make no difference.
  const Case cases[] = {{u"REAL", 4, H::Single},     {u"real", 0, H::Single},    {u"float", 24, H::Single},
                        {u"float", 1, H::Single},    {u"float", 25, H::Double},  {u"float", 53, H::Double},
                        {u"FLOAT", 0, H::Double},    {u"DOUBLE", 8, H::Double},  {u"DOUBLE PRECISION", 0, H::Double},
                        {u"DECIMAL", 31, H::Exact},  {u"decimal", 18, H::Exact}, {u"DECFLOAT", 34, H::Exact},
                        {u"bigint", 0, H::Exact},    {u"nvarchar", 24, H::Exact}};
  for (const Case& c : cases)
    EXPECT_EQ(NRCoreNumberHoldOf(c.type, c.length), c.hold) << nr::ToUtf8(c.type) << "(" << c.length << ")";
}

// A text column's value bound for a REAL column compares by number; what reads as no number
// compares as it is.
TEST(NumberHold, TextsCompareByNumberWhenTheyReadAsOne) {
  // The two variants differ in type and in digits, yet both round to the single nearest 0.15.
  CNRVariant text(std::u16string(u"0.15000000000000002"), dtText), real(std::u16string(u"0.15"), dtNumber);
  EXPECT_TRUE(NRCoreValuesEqual(text, real, dbMSSQL, dbDB2, H::Single));
  CNRVariant word(std::u16string(u"abc"), dtText), same(std::u16string(u"abc"), dtText);
  EXPECT_TRUE(NRCoreValuesEqual(word, same, dbMSSQL, dbDB2, H::Single));
  CNRVariant other(std::u16string(u"abd"), dtText);
  // Two words that are no numbers must not count as equal merely because neither can be read as
  // one.
  EXPECT_FALSE(NRCoreValuesEqual(word, other, dbMSSQL, dbDB2, H::Single));
}

}  // namespace
