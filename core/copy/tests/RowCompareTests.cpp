// The row comparison's value equality as a table of cases: forms of one moment compare equal,
// any change of the moment (its fraction included) and of other values does not.

#include <gtest/gtest.h>

#include <string>

#include "core/copy/NRCoreRowCompare.h"

namespace {

// Runs pairs of values through NRCoreValuesEqual and holds the verdict against the one stated in
// each row of a table. A row becomes two CNRVariant objects, built from text and a data type; the
// two engine kinds go along as separate arguments, because the verdict depends on them as well as
// on the values. Rows reach one shared test body through GetParam, and a row's name becomes part
// of its test's name. NULL has no text to put in a row, so a plain test at the end builds those
// variants directly.
struct CompareCase {
  const char* name;
  std::u16string source;
  DataTypes sourceType;
  std::u16string destination;
  DataTypes destinationType;
  DBTypes sourceKind, destinationKind;
  bool equal;
};
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// CompareCase. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const CompareCase& c, std::ostream* out) { *out << c.name; }

class RowCompareCase : public testing::TestWithParam<CompareCase> {};

TEST_P(RowCompareCase, ComparesAsTheRowComparisonMust) {
  const CompareCase& c = GetParam();
  CNRVariant source(c.source, c.sourceType), destination(c.destination, c.destinationType);
  EXPECT_EQ(NRCoreValuesEqual(source, destination, c.sourceKind, c.destinationKind), c.equal);
}

// The engine pair decides whether a fraction counts: .123 against no fraction differs from dbMSSQL
// to dbDB2, but is equal from dbMSSQL to dbMySQL. Decimals31Digits differs only in its last digit,
// which a double cannot hold, so a comparison through floating point would fail there. Names must
// be unique and free of blanks and punctuation, since googletest builds test names from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, RowCompareCase,
    testing::Values(
        CompareCase{"ServerFractionAgainstDB2PaddedFraction", u"2024-01-02 10:11:12.123", dtDateTime,
                    u"2024-01-02 10:11:12.123000", dtText, dbMSSQL, dbDB2, true},
        CompareCase{"BothDateClassPaddedFraction", u"2024-01-02 10:11:12.123", dtDateTime,
                    u"2024-01-02 10:11:12.123000", dtDateTime, dbMSSQL, dbDB2, true},
        CompareCase{"ZeroFractionAgainstNone", u"2024-01-02 10:11:12.000000", dtText, u"2024-01-02 10:11:12",
                    dtDateTime, dbDB2, dbMSSQL, true},
        // A change in the fraction alone is a change: cutting fractions would never carry it over.
        CompareCase{"FractionChangedOnly", u"2024-01-02 10:11:12.124", dtDateTime, u"2024-01-02 10:11:12.123000",
                    dtText, dbMSSQL, dbDB2, false},
        CompareCase{"FractionOnOneSideOnly", u"2024-01-02 10:11:12.123", dtDateTime, u"2024-01-02 10:11:12", dtText,
                    dbMSSQL, dbDB2, false},
        CompareCase{"AzureFractionOnOneSideOnly", u"2024-01-02 10:11:12.5", dtDateTime, u"2024-01-02 10:11:12",
                    dtDateTime, dbMSSQLAzure, dbDB2, false},
        CompareCase{"DateAgainstMidnight", u"2024-01-02", dtDateTime, u"2024-01-02 00:00:00.000", dtDateTime, dbDB2,
                    dbMSSQL, true},
        CompareCase{"OtherDay", u"2024-01-02 10:11:12", dtDateTime, u"2024-01-03 10:11:12", dtDateTime, dbMSSQL,
                    dbDB2, false},
        CompareCase{"TimeOfDay", u"23:59:59", dtDateTime, u"23:59:59.0000000", dtText, dbDB2, dbMSSQL, true},
        CompareCase{"NumberWithPointIsNotADate", u"12.5", dtDateTime, u"12.5", dtNumber, dbMSSQL, dbDB2, true},
        CompareCase{"NumberAgainstDateDiffers", u"12.5", dtNumber, u"2024-01-02", dtDateTime, dbMSSQL, dbDB2, false},
        CompareCase{"DecimalsByValue", u"1.50", dtNumber, u"1.5", dtNumber, dbMSSQL, dbDB2, true},
        CompareCase{"Decimals31Digits", u"-999999999999999999999.9999999999", dtNumber,
                    u"-999999999999999999999.9999999998", dtNumber, dbDB2, dbMSSQL, false},
        CompareCase{"TextExact", u"it's", dtText, u"it's ", dtText, dbMSSQL, dbDB2, false},
        CompareCase{"TextOutsideTheBasicPlane", u"\U0001F600", dtText, u"\U0001F600", dtText, dbDB2, dbMSSQL, true},
        CompareCase{"MySQLPairDropsTheServerFraction", u"2024-01-02 10:11:12.123", dtDateTime, u"2024-01-02 10:11:12",
                    dtDateTime, dbMSSQL, dbMySQL, true},
        CompareCase{"OraclePlaceholderDate", u"0001-01-01 10:11:12", dtDateTime, u"0000-00-00 10:11:12", dtDateTime,
                    dbOracle, dbMySQL, true}),
    [](const testing::TestParamInfo<CompareCase>& info) { return std::string(info.param.name); });

// A default-constructed variant stands for NULL. It is tried once as source and once as
// destination, so a check that looks at one side alone would fail here.
TEST(RowCompare, NullsAreEqualOnlyToNulls) {
  CNRVariant null, other, text(u"x", dtText);
  EXPECT_TRUE(NRCoreValuesEqual(null, other, dbMSSQL, dbDB2));
  EXPECT_FALSE(NRCoreValuesEqual(null, text, dbMSSQL, dbDB2));
  CNRVariant date(u"2024-01-02", dtDateTime);
  EXPECT_FALSE(NRCoreValuesEqual(date, null, dbMSSQL, dbDB2));
}

}  // namespace
