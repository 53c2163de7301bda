// The row filter editor's value grammars, operator lists and texts, and the preview statement.

#include <gtest/gtest.h>

#include <string>

#include "app/customize/PreviewStatement.h"
#include "app/customize/RowFilterRules.h"
#include "platform/text/Text.h"

using namespace row_filter_rules;
using preview_statement::BuildPreviewStatement;
using preview_statement::CutTrailingLimit;

namespace {

// Feeds tables of inputs to the row filter editor's functions and to the preview statement
// builder, and compares the exact results. A typed value goes through ReadConditionValue, which
// returns a variant and reports a refusal id through a pointer. The operator functions map
// conditions to text ids, and the statement functions build a SELECT or cut a limit clause off
// one. The value and statement tables are parameterized, so a bad row fails as a test of its own,
// while the other tables are looped over inside one test.
struct GrammarCase {
  const char* name;
  int dataType;
  std::u16string text;
  bool accepted;
};

// GoogleTest appends this string to the test's name, so each row's name must be unique in the
// suite and hold only letters, digits and underscores.
std::string CaseName(const ::testing::TestParamInfo<GrammarCase>& info) { return info.param.name; }

class ValueGrammar : public ::testing::TestWithParam<GrammarCase> {};

TEST_P(ValueGrammar, AcceptsOnlyWhatFitsTheColumnClass) {
  const GrammarCase& c = GetParam();
  // 99 is a marker: an accepted value has to write 0 over it, so a call that leaves the refusal
  // untouched fails.
  std::uint32_t refusal = 99;
  // This operator needs a value, so the text has to pass the grammar; an operator that tests for
  // null would ignore it.
  CNRVariant value = ReadConditionValue(c.dataType, kFirstValueOperator, c.text, &refusal);
  EXPECT_EQ(c.accepted, !value.IsNULL());
  // A refused value comes back null but still carries the column's type, so this check holds for
  // both outcomes.
  EXPECT_EQ(c.dataType, value.GetType());
  if (c.accepted) {
    EXPECT_EQ(0u, refusal);
    // Accepted text is kept as typed and not normalized: "5." does not become "5" or "5.0".
    EXPECT_EQ(c.text, std::u16string(value.GetWideString()));
  } else {
    // Whatever is neither number nor boolean is expected to be refused as a date, which holds as
    // long as the suite has rows of these three types only.
    const std::uint32_t expected = c.dataType == dtNumber ? kBadNumber : c.dataType == dtBoolean ? kBadBoolean : kBadDateTime;
    EXPECT_EQ(expected, refusal);
  }
}

// A number needs at least one digit, so ".5" and "5." pass but "." does not, and an exponent needs
// digits of its own. A sign is taken only at the start or right after the exponent letter, which
// is why "1--" fails. Month, day and minutes must have two digits, while the hour may have one.
// Date and time are joined by a blank, not by a T.
INSTANTIATE_TEST_SUITE_P(
    Cases, ValueGrammar,
    ::testing::Values(
        GrammarCase{"IntegerNumber", dtNumber, u"42", true},
        GrammarCase{"SignedDecimal", dtNumber, u"-3.25", true},
        GrammarCase{"LeadingPoint", dtNumber, u".5", true},
        GrammarCase{"TrailingPoint", dtNumber, u"5.", true},
        GrammarCase{"Exponent", dtNumber, u"12e3", true},
        GrammarCase{"SignedCapitalExponent", dtNumber, u"+1.5E-7", true},
        GrammarCase{"DoubleMinusComment", dtNumber, u"1--", false},
        GrammarCase{"SignsOnly", dtNumber, u"+-", false},
        GrammarCase{"TwoPoints", dtNumber, u"1.2.3", false},
        GrammarCase{"ExponentWithoutDigits", dtNumber, u"1e", false},
        GrammarCase{"OtherLetter", dtNumber, u"12x", false},
        GrammarCase{"InjectedCondition", dtNumber, u"1 OR 1=1", false},
        GrammarCase{"EmptyNumber", dtNumber, u"", false},
        GrammarCase{"PointAlone", dtNumber, u".", false},
        GrammarCase{"BooleanZero", dtBoolean, u"0", true},
        GrammarCase{"BooleanOne", dtBoolean, u"1", true},
        GrammarCase{"BooleanTwo", dtBoolean, u"2", false},
        GrammarCase{"BooleanWord", dtBoolean, u"true", false},
        GrammarCase{"BooleanEmpty", dtBoolean, u"", false},
        GrammarCase{"HoursMinutes", dtDateTime, u"12:30", true},
        GrammarCase{"OneDigitHour", dtDateTime, u"9:30", true},
        GrammarCase{"TimeWithSeconds", dtDateTime, u"23:59:59", true},
        GrammarCase{"DateOnly", dtDateTime, u"2024-02-29", true},
        GrammarCase{"DateAndMinutes", dtDateTime, u"2024-02-29 07:05", true},
        GrammarCase{"DateAndSeconds", dtDateTime, u"2024-02-29 07:05:09", true},
        GrammarCase{"OneDigitMonth", dtDateTime, u"2024-2-29", false},
        GrammarCase{"OneDigitDay", dtDateTime, u"2024-02-9", false},
        GrammarCase{"DateTooLong", dtDateTime, u"2024-02-291", false},
        GrammarCase{"DateWithoutBlank", dtDateTime, u"2024-02-29T07:05", false},
        GrammarCase{"NoSeparators", dtDateTime, u"20240229", false},
        GrammarCase{"MinutesOneDigit", dtDateTime, u"12:3", false},
        GrammarCase{"QuoteInTime", dtDateTime, u"1':30", false}),
    CaseName);

TEST(ConditionValue, NullTestsAndTextNeedNoGrammar) {
  // The value 7 shows that the first call really writes 0. The later checks only show that no
  // refusal was reported, since the variable already holds 0 by then.
  std::uint32_t refusal = 7;
  EXPECT_TRUE(ReadConditionValue(dtNumber, 0, u"junk", &refusal).IsNULL());
  EXPECT_EQ(0u, refusal);
  EXPECT_TRUE(ReadConditionValue(dtDateTime, 1, u"junk", &refusal).IsNULL());
  // Text is taken over unchanged: the quote is not doubled and the dashes are kept at this step.
  CNRVariant text = ReadConditionValue(dtText, 2, u"O'Brien -- x", &refusal);
  EXPECT_EQ(u"O'Brien -- x", std::u16string(text.GetWideString()));
  EXPECT_EQ(0u, refusal);
  // A binary column gives a null value with refusal 0. Null alone therefore does not mean refused;
  // a caller has to look at the refusal id to tell the two apart.
  EXPECT_TRUE(ReadConditionValue(dtBinary, 2, u"00", &refusal).IsNULL());
  EXPECT_EQ(0u, refusal);
}

TEST(Operators, ListsFollowTheValueClass) {
  // Flattens the entries to pairs in list order, so the comparisons below fix the order of the
  // operators as well as their content.
  auto ids = [](int type) {
    std::vector<std::pair<std::uint32_t, int>> out;
    for (const OperatorEntry& e : OperatorsFor(type)) out.emplace_back(e.textId, e.condition);
    return out;
  };
  using V = std::vector<std::pair<std::uint32_t, int>>;
  // Conditions 0 and 1 each occur twice in the longer lists: {5103, 0} tests for null and {5105,
  // 0} compares with a value. The condition number alone does not identify an operator. Binary
  // columns get only the two null tests.
  EXPECT_EQ((V{{5104, 1}, {5103, 0}}), ids(dtBinary));
  EXPECT_EQ((V{{5104, 1}, {5103, 0}, {5105, 0}, {5106, 1}}), ids(dtBoolean));
  const V full{{5104, 1}, {5103, 0}, {5105, 0}, {5106, 1}, {5107, 2}, {5108, 3}, {5109, 4}, {5110, 5}};
  EXPECT_EQ(full, ids(dtText));
  EXPECT_EQ(full, ids(dtNumber));
  EXPECT_EQ(full, ids(dtDateTime));
  // A type without operators gives an empty list; there is no fallback to the full one.
  EXPECT_TRUE(ids(dtNone).empty());
  EXPECT_TRUE(ids(-1).empty());
}

TEST(Operators, TextsOfConditionsAndJoins) {
  const struct {
    int condition;
    bool isNull;
    std::uint32_t id;
  } cases[] = {{0, true, 5103}, {0, false, 5105}, {1, true, 5104}, {1, false, 5106}, {2, false, 5107},
               {3, false, 5108}, {4, false, 5109}, {5, true, 5110},  {6, false, 0},     {-1, false, 0}};
  // The null flag picks between two texts for conditions 0 and 1 only: condition 5 gives 5110 even
  // with the flag set. Conditions outside 0 to 5 give 0.
  for (const auto& c : cases) EXPECT_EQ(c.id, OperatorTextId(c.condition, c.isNull)) << c.condition;
  EXPECT_EQ(5150u, JoinTextId(0));
  EXPECT_EQ(5151u, JoinTextId(1));
}

// The where text comes without the keyword, which the builder adds only when the text is not
// empty. An empty expected text means that no statement is built for that kind.
struct StatementCase {
  const char* name;
  int kind;
  std::u16string schema, table, where, expected;
};

class PreviewStatementByKind : public ::testing::TestWithParam<StatementCase> {};

TEST_P(PreviewStatementByKind, QuotesNamesAsTheEngineDoes) {
  const StatementCase& c = GetParam();
  EXPECT_EQ(c.expected, BuildPreviewStatement(c.kind, c.schema, c.table, c.where));
}

// Only the closing bracket is doubled inside brackets, so x]]y becomes [x]]]]y], two for each one.
// Kinds that use double quotes double those instead. An empty schema also drops the dot. Kind 13
// leaves the name unquoted, and kinds 5 and 16 give an empty text even when there are conditions.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PreviewStatementByKind,
    ::testing::Values(
        StatementCase{"MSSQLWithoutConditions", 8, u"dbo", u"Orders", u"", u"SELECT * FROM [dbo].[Orders]"},
        StatementCase{"MSSQLWithConditions", 8, u"sales", u"Orders", u"[Qty] > 5",
                      u"SELECT * FROM [sales].[Orders] WHERE [Qty] > 5"},
        StatementCase{"MSSQLBracketInName", 8, u"a]b", u"x]]y", u"", u"SELECT * FROM [a]]b].[x]]]]y]"},
        StatementCase{"AzureAsMSSQL", 20, u"dbo", u"Order Lines", u"[Id] = 1",
                      u"SELECT * FROM [dbo].[Order Lines] WHERE [Id] = 1"},
        StatementCase{"DB2", 18, u"APP", u"ORDERS", u"", u"SELECT * FROM \"APP\".\"ORDERS\""},
        StatementCase{"DB2QuoteInName", 18, u"APP", u"A\"B", u"\"X\" IS NULL",
                      u"SELECT * FROM \"APP\".\"A\"\"B\" WHERE \"X\" IS NULL"},
        StatementCase{"MSSQLWithoutSchema", 8, u"", u"Orders", u"", u"SELECT * FROM [Orders]"},
        StatementCase{"DB2WithoutSchema", 18, u"", u"ORDERS", u"", u"SELECT * FROM \"ORDERS\""},
        StatementCase{"Firebird", 14, u"", u"T\"1", u"", u"SELECT * FROM \"T\"\"1\""},
        StatementCase{"PostgreSQLEmpty", 5, u"", u"t", u"a = 1", u""},
        StatementCase{"OracleEmpty", 16, u"", u"t", u"", u""},
        StatementCase{"OtherKindsPlain", 13, u"", u"t", u"a = 1", u"SELECT * FROM t WHERE a = 1"}),
    [](const ::testing::TestParamInfo<StatementCase>& info) { return std::string(info.param.name); });

// The word has to stand alone, outside quotes and brackets, with only its numbers, an offset and a
// semicolon after it. "speed_limit > 5" fails the first condition and "limit 10 WHERE a = 1" the
// last.
TEST(TrailingLimit, OnlyATrailingClauseOutsideQuotesIsCut) {
  // The blank before the cut word stays, so the outputs end in one. In 'it''s' the doubled quote
  // does not end the literal, so the later limit is still found outside it. After a quote that is
  // never closed everything counts as quoted and nothing is cut, and a limit with no statement
  // before it stays as well.
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"SELECT * FROM t limit 10", u"SELECT * FROM t "},
      {u"SELECT * FROM t WHERE a = 1 limit 10, 20;", u"SELECT * FROM t WHERE a = 1 "},
      {u"SELECT * FROM t limit 5 offset 10", u"SELECT * FROM t "},
      {u"SELECT speed_limit FROM t", u"SELECT speed_limit FROM t"},
      {u"SELECT * FROM t WHERE speed_limit > 5", u"SELECT * FROM t WHERE speed_limit > 5"},
      {u"SELECT * FROM t WHERE note = 'limit 5'", u"SELECT * FROM t WHERE note = 'limit 5'"},
      {u"SELECT [limit] FROM t WHERE [x] = 1", u"SELECT [limit] FROM t WHERE [x] = 1"},
      {u"SELECT * FROM t WHERE n = 'it''s' limit 3", u"SELECT * FROM t WHERE n = 'it''s' "},
      {u"SELECT * FROM t LIMIT 10", u"SELECT * FROM t LIMIT 10"},  // only the lower-case word, as typed
      {u"SELECT * FROM t limit 10 WHERE a = 1", u"SELECT * FROM t limit 10 WHERE a = 1"},
      {u"SELECT * FROM t WHERE a = 'open limit 3", u"SELECT * FROM t WHERE a = 'open limit 3"},
      {u"limit 3", u"limit 3"},
      {u"", u""},
  };
  // The input is converted for the failure message because a UTF-16 string cannot be written to
  // the message stream directly.
  for (const auto& c : cases) EXPECT_EQ(c.out, CutTrailingLimit(c.in)) << nr::ToUtf8(c.in);
}

}  // namespace
