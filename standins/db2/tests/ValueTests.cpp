// Values keep DB2's semantics through parameters: exact DECIMAL, checked lengths,
// datetime forms, NOT NULL; and the server's limits on connections and schemas.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

#include "platform/text/Format.h"

#include "platform/text/Db2DateTime.h"
#include "standins/db2/Functions.h"
#include "standins/db2/Types.h"
#include "standins/db2/tests/TestDatabase.h"

namespace db2::testing {
namespace {

// The tests on this fixture write values into the table V, as parameters through Insert or as SQL
// text through Run and ErrorOf, and check either the error code or what Rows reads back. SetUp
// makes a new database for each test, so keys may repeat from one test to the next. Tests further
// down use the conversion functions directly, without a database, or TestDatabase itself where V
// is not needed.
class ValueTest : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    // DECIMAL(31,8) leaves 23 digits before the point; the tests sit right at this limit and at
    // the short lengths of the other columns. K has no primary key, so a repeated key would add a
    // second row and not fail.
    Run(u"CREATE TABLE \"S\".\"V\" (\"K\" INTEGER NOT NULL,\"D\" DECIMAL(31,8) NULL,\"VC\" VARCHAR(4) NULL,\"CH\" CHARACTER(3) NULL,"
        u"\"G\" VARGRAPHIC(2) NULL,\"TS\" TIMESTAMP NULL,\"DT\" DATE NULL,\"TM\" TIME NULL,\"SI\" SMALLINT NULL,\"B\" BLOB(300) NULL)");
  }
  // Inserts one value into column `column` of a new row with key `key`; the DB2 error code or 0.
  int Insert(int key, const char16_t* column, Value v) {
    // The column name goes into the text between quotes, so it must match the table's spelling
    // exactly. Preparing and binding stay outside the try; a failure there is not turned into a
    // code.
    auto stmt = session_->Prepare(u"INSERT INTO \"S\".\"V\" (\"K\",\"" + std::u16string(column) + u"\") VALUES (?,?)");
    stmt->Bind(0, Value::Integer(key));
    stmt->Bind(1, std::move(v));
    try {
      stmt->Execute();
    } catch (const Db2Error& e) {
      return e.SqlCode();
    }
    return 0;
  }
};

TEST_F(ValueTest, DecimalStaysExactAndOrdersNumerically) {
  // 23 digits before the point and 8 behind fill the column completely; a double keeps about 17
  // digits and would lose the end.
  EXPECT_EQ(Insert(1, u"D", Value::Decimal(u"12345678901234567890123.12345678")), 0);
  EXPECT_EQ(Insert(2, u"D", Value::Text(u"-0.5")), 0);
  EXPECT_EQ(Insert(3, u"D", Value::Double(9.75)), 0);
  EXPECT_EQ(Insert(4, u"D", Value::Integer(10)), 0);
  EXPECT_EQ(Insert(5, u"D", Value::Decimal(u"123456789012345678901234.1")), -413);  // 24 integer digits > 23
  EXPECT_EQ(Insert(6, u"D", Value::Text(u"abc")), -420);
  // Values come back with all 8 decimals whichever kind they were bound as. Ordered as texts, 10
  // would stand before 9.75. The two refused rows are absent.
  EXPECT_EQ(Rows(u"SELECT \"D\" FROM \"S\".\"V\" ORDER BY \"D\""),
            "-0.50000000\n9.75000000\n10.00000000\n12345678901234567890123.12345678");
  // Row 4 holds 10.00000000, which is above 9.8 as a number but below it as a text.
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" WHERE \"D\" > 9.8 ORDER BY 1"), "1\n4");
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" WHERE \"D\" = 10"), "4");
}

// A DECIMAL literal of up to 31 digits in SQL text stays exact wherever it stands: an insert,
// a SET list and a WHERE clause, with a sign and without; a computation reads it as a number.
TEST_F(ValueTest, LongDecimalLiteralsInTextStayExact) {
  // Besides the sign the two values differ in just the last digit, so any passage through a double
  // would make their sizes equal.
  Run(u"INSERT INTO \"S\".\"V\" (\"K\",\"D\") VALUES (1, 12345678901234567890123.12345678), (2,-12345678901234567890123.12345677)");
  // The blank between the minus and the digits must not turn the literal into a computation, which
  // would read it as a number and lose digits.
  Run(u"INSERT INTO \"S\".\"V\" (\"K\",\"D\") VALUES (3, - 9999999999999999999999.99999999)");
  EXPECT_EQ(Rows(u"SELECT \"D\" FROM \"S\".\"V\" ORDER BY \"K\""),
            "12345678901234567890123.12345678\n-12345678901234567890123.12345677\n-9999999999999999999999.99999999");
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" WHERE \"D\" = 12345678901234567890123.12345678"), "1");
  // One unit in the last decimal away from row 1; as doubles both sides would be equal and the row
  // would be found.
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" WHERE \"D\" = 12345678901234567890123.12345679"), "");
  // Row 2 ends in 77 and so lies just below the bound ending in 76. Row 3 has one digit fewer
  // before the point and lies above it.
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" WHERE \"D\" < -12345678901234567890123.12345676 ORDER BY 1"), "2");
  Run(u"UPDATE \"S\".\"V\" SET \"D\" = 1111111111111111111111.11111111 WHERE \"K\" = 3");
  EXPECT_EQ(Rows(u"SELECT \"D\" FROM \"S\".\"V\" WHERE \"K\" = 3"), "1111111111111111111111.11111111");
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" WHERE \"K\" = 4 - 1"), "3");  // a minus between values stays one
  // Doubles near 10^18 are 128 apart, so the last 1 survives only if the sum is computed in
  // integers.
  EXPECT_EQ(Rows(u"SELECT 1 + 1000000000000000000 FROM SYSIBM.SYSDUMMY1"), "1000000000000000001");
  // 23 nines are the most the column takes before the point.
  Run(u"INSERT INTO \"S\".\"V\" (\"K\",\"D\") VALUES (5, 99999999999999999999999)");  // beyond 64 bits
  EXPECT_EQ(Rows(u"SELECT \"D\" FROM \"S\".\"V\" WHERE \"K\" = 5"), "99999999999999999999999.00000000");
}

// Texts read back unit for unit, fetched whole or streamed: one to four UTF-8 bytes per
// character, the replacement character, the two noncharacters at the end of the BMP and
// surrogates without their partner.
TEST_F(ValueTest, TextsReadBackAsWritten) {
  Run(u"CREATE TABLE \"S\".\"W\" (\"K\" INTEGER NOT NULL, \"T\" VARGRAPHIC(40))");
  // The index in this list becomes the key, so ordering by K brings the rows back in list order.
  // Swapped and single surrogates have no valid UTF-8 form and must still return unchanged.
  const std::u16string texts[] = {u"",       u"plain ASCII", u"Z\u00fcrich \u2014 \u00fcn\u00ef", u"\u4e2d\u6587\U0001F600x",
                                  u"\uFFFD", u"a\uFFFEb",      u"\uFFFF",                     u"\u07FF\u0800\uD7FF\uE000\U0010FFFF",
                                  u"high \xD83D, low \xDE00", u"\xDE00\xD83D",   u"ends \xDBFF"};
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    auto insert = session_->Prepare(u"INSERT INTO \"S\".\"W\" VALUES (?, ?)");
    insert->Bind(0, Value::Integer(static_cast<std::int64_t>(i)));
    insert->Bind(1, Value::Text(texts[i]));
    insert->Execute();
  }
  const std::u16string select = u"SELECT \"T\" FROM \"S\".\"W\" ORDER BY \"K\"";
  Result fetched = session_->Prepare(select)->Execute();
  ASSERT_EQ(fetched.rows.RowCount(), std::size(texts));
  // With true the result carries a cursor that gives its rows one at a time, where the plain call
  // has them all in rows.
  Result streamed = session_->Prepare(select)->Execute(true);
  ASSERT_TRUE(streamed.cursor);
  std::vector<Value> row;
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(fetched.rows.At(i, 0).AsText(), texts[i]);
    // Next fills the same vector again for each row; the assertion stops the test before a row
    // that did not come is read.
    ASSERT_TRUE(streamed.cursor->Next(row));
    EXPECT_EQ(row[0].AsText(), texts[i]);
  }
}

TEST_F(ValueTest, LengthsAndRangesAreChecked) {
  EXPECT_EQ(Insert(1, u"VC", Value::Text(u"abcd")), 0);
  // The fifth character is no blank, so nothing may be dropped to make it fit.
  EXPECT_EQ(Insert(2, u"VC", Value::Text(u"abcde")), -302);
  EXPECT_EQ(Insert(3, u"VC", Value::Text(u"abc  ")), 0);          // trailing blanks that do not fit are dropped
  // Character lengths count characters, not UTF-8 bytes; a character outside the BMP is one.
  EXPECT_EQ(Insert(4, u"VC", Value::Text(u"\u00e4\u20ac\U0001F600\u00e4")), 0);
  // The four characters of row 4, which just fit, and one more.
  EXPECT_EQ(Insert(11, u"VC", Value::Text(u"\u00e4\u20ac\U0001F600\u00e4x")), -302);
  EXPECT_EQ(Insert(5, u"G", Value::Text(u"\u00e4\u00e4")), 0);    // graphic lengths count UTF-16 units
  EXPECT_EQ(Insert(6, u"CH", Value::Text(u"x")), 0);
  EXPECT_EQ(Insert(7, u"SI", Value::Integer(32768)), -413);
  // REAL's range after rounding to single precision: its largest value read as text fits again.
  Run(u"ALTER TABLE \"S\".\"V\" ADD COLUMN \"R\" REAL");
  // Read as a double this is slightly above FLT_MAX, about 3.40282347e38, but rounding to single
  // precision gives FLT_MAX again. A range check before rounding would refuse it. 3.40283e+38
  // below is past the midpoint to the next step, so it rounds out of range.
  EXPECT_EQ(Insert(12, u"R", Value::Text(u"3.4028235e+38")), 0);
  EXPECT_EQ(Insert(13, u"R", Value::Text(u"-3.4028235e+38")), 0);
  EXPECT_EQ(Insert(14, u"R", Value::Text(u"3.40283e+38")), -413);
  EXPECT_EQ(Insert(8, u"B", Value::Blob(Bytes(301, 1))), -302);
  // Insert always binds an integer key, so the NULL for the NOT NULL column K needs a statement of
  // its own.
  auto nullKey = session_->Prepare(u"INSERT INTO \"S\".\"V\" (\"K\") VALUES (?)");
  nullKey->Bind(0, Value::Null());
  EXPECT_THROW(nullKey->Execute(), Db2Error);
  // Bytes cannot be assigned to a number at all, hence -408 and not the range error -413.
  EXPECT_EQ(Insert(10, u"SI", Value::Blob(Bytes{1})), -408);
  // Row 3 kept one of its two trailing blanks to fill four characters. CHARACTER(3) pads x with
  // two blanks, made visible by the bar behind them, and NULL joined with a text stays NULL.
  EXPECT_EQ(Rows(u"SELECT \"VC\",\"CH\" || '|' FROM \"S\".\"V\" WHERE \"K\" IN (3, 6) ORDER BY \"K\""), "abc |<null>\n<null>|x  |");
}

TEST_F(ValueTest, ValuesWrittenAsSqlTextAreCheckedToo) {
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"V\" (\"K\",\"VC\") VALUES (1,'abcde')"), -302);
  // 24 digits before the point, one too many, written as an integer literal and not bound.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"V\" (\"K\",\"D\") VALUES (1,123456789012345678901234)"), -413);
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"V\" (\"K\",\"TS\") VALUES (1,'yesterday')"), -180);
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"V\" (\"K\",\"SI\") VALUES (1,70000)"), -413);
  Run(u"INSERT INTO \"S\".\"V\" (\"K\",\"D\",\"VC\") VALUES (1,12.5,'ab')");
  // ab and xyz make five characters for a column of four, which shows only once the expression is
  // computed. The query after it checks that the refused update left the row as it was.
  EXPECT_EQ(ErrorOf(u"UPDATE \"S\".\"V\" SET \"VC\" = \"VC\" || 'xyz'"), -302);
  EXPECT_EQ(Rows(u"SELECT \"D\",\"VC\" FROM \"S\".\"V\""), "12.50000000|ab");
}

TEST_F(ValueTest, DatetimesTakeDb2Forms) {
  // The seventh decimal is cut, not rounded: .1234567 reads back as .123456 and not .123457.
  EXPECT_EQ(Insert(1, u"TS", Value::Text(u"2024-02-29 23:59:59.1234567")), 0);
  // DB2's own form, with a dash before the hour and dots within the time; the fraction .5 is
  // filled up to .500000.
  EXPECT_EQ(Insert(2, u"TS", Value::Text(u"2024-03-01-08.30.00.5")), 0);
  // A date alone stands for midnight of that day.
  EXPECT_EQ(Insert(3, u"TS", Value::Text(u"2024-03-02")), 0);
  EXPECT_EQ(Insert(4, u"TS", Value::Text(u"2023-02-29 00:00:00")), -180);
  // A DATE column keeps the date part of a full timestamp, as the TIME column in the next row
  // drops the fraction.
  EXPECT_EQ(Insert(5, u"DT", Value::Text(u"2024-01-31 10:00:00")), 0);
  EXPECT_EQ(Insert(6, u"TM", Value::Text(u"12:30:45.250000")), 0);
  // An integer is of the wrong type for a time, which is -408; -180 is for texts that are no valid
  // datetime.
  EXPECT_EQ(Insert(7, u"TM", Value::Integer(5)), -408);
  EXPECT_EQ(Rows(u"SELECT VARCHAR_FORMAT(\"TS\", 'YYYY-MM-DD HH24:MI:SS.FF') FROM \"S\".\"V\" WHERE \"TS\" IS NOT NULL ORDER BY \"TS\""),
            "2024-02-29 23:59:59.123456\n2024-03-01 08:30:00.500000\n2024-03-02 00:00:00.000000");
  EXPECT_EQ(Rows(u"SELECT \"DT\", CAST(\"TM\" AS VARCHAR(20)) FROM \"S\".\"V\" WHERE \"K\" IN (5, 6) ORDER BY \"K\""), "2024-01-31|<null>\n<null>|12:30:45");
  EXPECT_EQ(VarcharFormat(u"2024-01-02 03:04:05.123456", u"DD.MM.YYYY HH:MI FF3"), u"02.01.2024 03:04 123");
  // A text already in the format's form is still checked as a timestamp.
  EXPECT_EQ(Rows(u"SELECT VARCHAR_FORMAT('2024-01-02 03:04:05.123456', 'yyyy-mm-dd hh24:mi:ss.ff') FROM SYSIBM.SYSDUMMY1"),
            "2024-01-02 03:04:05.123456");
  // The text has the very shape the format asks for, so returning it unread would let February 30
  // through. As an argument of a function it gives -171, not the -180 of an assignment.
  EXPECT_EQ(ErrorOf(u"SELECT VARCHAR_FORMAT('2024-02-30 00:00:00.000000', 'YYYY-MM-DD HH24:MI:SS.FF') FROM SYSIBM.SYSDUMMY1"), -171);
}

// The direct reading of a stored-form timestamp gives what the general parser gives.
TEST(StoredTimestamp, ReadsAsTheParserReads) {
  // All have the 26 characters of the stored form. Some name impossible moments, such as February
  // 29 of 2023 or the year 0, others break the shape with a letter, a T for the blank or a
  // one-digit month.
  const std::u16string texts[] = {u"2024-02-29 23:59:59.123456", u"2023-02-29 00:00:00.000000", u"0000-01-01 00:00:00.000000",
                                  u"9999-12-31 24:00:00.000000", u"2024-01-01 24:00:00.000001", u"2024-01-01 23:60:00.000000",
                                  u"2024-13-01 00:00:00.000000", u"2024-01-0a 00:00:00.000000", u"2024-01-01T00:00:00.000000",
                                  u"2024-1-01 00:00:00.0000000", u"0001-01-01 00:00:00.000000"};
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(nr::ToUtf8(text));
    const std::optional<DateTimeParts> general = ParseDateTime(text);
    std::optional<DateTimeParts> wide, narrow;
    // Two answers come back: the return value says whether the text has the stored shape, the
    // optional whether it names a real moment. A text can have the shape and still leave the
    // optional empty.
    const bool shaped = ParseStoredTimestamp(text, wide);
    EXPECT_EQ(shaped, ParseStoredTimestamp(nr::ToUtf8(text), narrow));
    // Without the shape the direct reading decides nothing, and the general parser may still take
    // the text, so there is nothing to compare.
    if (!shaped) continue;
    ASSERT_EQ(wide.has_value(), general.has_value());
    ASSERT_EQ(narrow.has_value(), general.has_value());
    if (!general) continue;
    for (const DateTimeParts& p : {*wide, *narrow}) {
      // Twelve decimals print the whole fraction, so a difference behind the sixth digit would
      // show too.
      EXPECT_EQ(FormatTimestamp(p, 12), FormatTimestamp(*general, 12));
      EXPECT_EQ(p.hasDate, general->hasDate);
      EXPECT_EQ(p.hasTime, general->hasTime);
    }
  }
}

// Every byte of a stored-form timestamp changed to one of a few others: the UTF-8 reading,
// sixteen bytes at a time, decides as the unit by unit reading of the same text does.
TEST(StoredTimestamp, NarrowAndWideReadingsAgreeOnEveryByte) {
  const std::string base = "2024-02-29 23:59:59.123456";
  // Slash and colon are the neighbours of 0 and 9 in ASCII, where a digit check that is off by one
  // shows. 7f, 80 and ff lie around the sign bit of a byte. With 26 places this makes 364 texts,
  // some equal to the base.
  const char others[] = {'0', '9', '5', '/', ':', '-', ' ', '.', 'T', 'a', '\x7f', '\x80', '\xff', '\0'};
  for (std::size_t at = 0; at < base.size(); ++at) {
    for (char other : others) {
      std::string text = base;
      text[at] = other;
      std::u16string wideText;
      // Going through unsigned char makes the byte ff the unit 00FF; where char is signed, a
      // direct cast would give FFFF and the two readings would see different texts.
      for (char c : text) wideText += static_cast<char16_t>(static_cast<unsigned char>(c));
      std::optional<DateTimeParts> wide, narrow;
      const bool shaped = ParseStoredTimestamp(wideText, wide);
      const std::string where = std::to_string(at) + " " + std::to_string(static_cast<int>(other));
      ASSERT_EQ(ParseStoredTimestamp(text, narrow), shaped) << where;
      ASSERT_EQ(narrow.has_value(), wide.has_value()) << where;
      // The assertion above made sure both or neither hold a value, so wide can be read here too.
      if (narrow) {
        EXPECT_EQ(FormatTimestamp(*narrow, 12), FormatTimestamp(*wide, 12));
      }
    }
  }
}

// A value a write binds as it is must be exactly what the assignment would store, and the
// assignment must accept it; everything else still goes through the assignment.
TEST(AssignsAsIs, OnlyForValuesTheAssignmentKeepsUnchanged) {
  struct Case {
    const char* type;
    Value value;
    bool asIs;
  };
  // Builds the type from its SQL spelling, such as DECIMAL(31,2). The name is passed on as
  // written, so it must already be in capitals, and no blanks may stand within the brackets.
  auto type = [](std::u16string_view text) {
    const std::u16string upper(text.substr(0, text.find(u'(')));
    std::optional<std::int64_t> length;
    std::optional<int> scale;
    if (const std::size_t open = text.find(u'('); open != std::u16string_view::npos) {
      const std::size_t comma = text.find(u',');
      // The length ends at the comma or else at the closing bracket. In DECIMAL(31,2) the bracket
      // is at 7 and the comma at 10, giving two characters, 31. In CHAR(3) there is no comma, so
      // the last position, 6, takes its place and leaves one, 3.
      length = nr::ParseInt(text.substr(open + 1, std::min(comma, text.size() - 1) - open - 1));
      // From behind the comma up to the closing bracket: 13 - 10 - 2 leaves one character, the 2.
      if (comma != std::u16string_view::npos) scale = static_cast<int>(*nr::ParseInt(text.substr(comma + 1, text.size() - comma - 2)));
    }
    return MakeType(upper, length, scale);
  };
  // A decimal passes as it is only in the form the column stores: the full number of decimals, no
  // needless leading zero and no negative zero, so 0.50 does for scale 2 and 0.5 does not. False
  // does not mean that the assignment would change or refuse the value. TIMESTAMP(3) and DATE give
  // false even for well-formed texts, which costs a conversion, whereas a wrong true would store a
  // wrong value.
  const Case cases[] = {
      {"SMALLINT", Value::Integer(-32768), true},
      {"SMALLINT", Value::Integer(32768), false},
      {"INTEGER", Value::Integer(INT32_MIN), true},
      {"INTEGER", Value::Integer(std::int64_t{INT32_MAX} + 1), false},
      {"BIGINT", Value::Integer(INT64_MIN), true},
      {"BIGINT", Value::Text(u"12"), false},
      {"DOUBLE", Value::Double(-1.7976931348623157e308), true},
      {"REAL", Value::Double(0.1), false},
      {"DECIMAL(31,2)", Value::Decimal(u"-99999999999999999999999999999.99"), true},
      {"DECIMAL(31,2)", Value::Decimal(u"100000000000000000000000000000.00"), false},
      {"DECIMAL(31,2)", Value::Decimal(u"0.50"), true},
      {"DECIMAL(31,2)", Value::Decimal(u"0.5"), false},
      {"DECIMAL(31,2)", Value::Decimal(u"-0.00"), false},
      {"DECIMAL(31,2)", Value::Decimal(u"00.50"), false},
      {"DECIMAL(5,5)", Value::Decimal(u"0.12345"), true},
      {"DECIMAL(5,5)", Value::Decimal(u"1.00000"), false},
      {"DECIMAL(5,0)", Value::Decimal(u"99999"), true},
      {"DECIMAL(5,0)", Value::Decimal(u"100000"), false},
      {"DECIMAL(5,2)", Value::Text(u"1.00"), false},
      {"VARCHAR(3)", Value::Text(u"abc"), true},
      {"VARCHAR(3)", Value::Text(u"abc "), false},
      {"VARCHAR(3)", Value::Text(u"it's"), false},
      {"VARCHAR(2)", Value::Text(u"\U0001F600\u00e9"), true},
      {"VARCHAR(3)", Value::Decimal(u"1.5"), false},
      {"CHAR(3)", Value::Text(u"ab"), false},
      {"CHAR(3)", Value::Text(u"abc"), true},
      {"VARGRAPHIC(2)", Value::Text(u"\U0001F600"), true},
      {"VARGRAPHIC(1)", Value::Text(u"\U0001F600"), false},
      {"GRAPHIC(2)", Value::Text(u"a"), false},
      {"CLOB(5)", Value::Text(std::u16string(u"a\0b", 3)), true},
      {"TIMESTAMP", Value::Text(u"2024-02-29 23:59:59.123456"), true},
      {"TIMESTAMP", Value::Text(u"2023-02-29 23:59:59.123456"), false},
      {"TIMESTAMP", Value::Text(u"2024-02-29 23:59:59"), false},
      {"TIMESTAMP(3)", Value::Text(u"2024-02-29 23:59:59.123"), false},
      {"DATE", Value::Text(u"2024-02-29"), false},
      {"VARBINARY(3)", Value::Blob({0, 0, 255}), true},
      {"VARBINARY(2)", Value::Blob({0, 0, 255}), false},
      {"BINARY(3)", Value::Blob({0}), false},
      {"BLOB(3)", Value::Blob({}), true},
      {"BLOB(3)", Value::Text(u""), false},
      {"INTEGER", Value::Null(), true},
  };
  for (const Case& c : cases) {
    const Db2Type t = type(nr::FromUtf8(c.type));
    SCOPED_TRACE(std::string(c.type) + " " + std::to_string(static_cast<int>(c.value.kind())));
    EXPECT_EQ(AssignsAsIs(t, c.value), c.asIs);
    // Some of these values the assignment would refuse with an error, so for them just the answer
    // itself is checked.
    if (!c.asIs) continue;
    Value assigned;
    ASSERT_NO_THROW(assigned = AssignToColumn(t, c.value, u"C"));
    EXPECT_EQ(assigned, c.value);
  }
}

// TIMESTAMP(p) keeps p fractional digits, up to 12; dates run from the year 1 to 9999.
TEST_F(ValueTest, TimestampsKeepTheirPrecisionAndTheWholeYearRange) {
  Run(u"CREATE TABLE \"S\".\"P\" (\"K\" INTEGER NOT NULL, \"T7\" TIMESTAMP(7), \"T12\" TIMESTAMP(12), "
      u"\"D\" DATE)");
  // The fractions of nines in row 2 must not be rounded up, since that would carry into the year
  // 10000. Row 1 has the earliest date allowed.
  Run(u"INSERT INTO \"S\".\"P\" VALUES (1, '0001-01-01 00:00:00.1234567', '0001-01-01 00:00:00.123456789012', "
      u"'0001-01-01'), (2, '9999-12-31 23:59:59.9999999', '9999-12-31 23:59:59.999999999999', '9999-12-31')");
  EXPECT_EQ(Rows(u"SELECT VARCHAR_FORMAT(\"T7\", 'YYYY-MM-DD HH24:MI:SS.FF7'), VARCHAR_FORMAT(\"T12\", "
                 u"'YYYY-MM-DD HH24:MI:SS.FF12'), \"D\" FROM \"S\".\"P\" ORDER BY \"K\""),
            "0001-01-01 00:00:00.1234567|0001-01-01 00:00:00.123456789012|0001-01-01\n"
            "9999-12-31 23:59:59.9999999|9999-12-31 23:59:59.999999999999|9999-12-31");
  // Thirteen decimals are refused even for TIMESTAMP(12), whereas a seventh digit for a plain
  // TIMESTAMP is cut.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"P\" (\"K\", \"T12\") VALUES (3, '2024-01-01 00:00:00.1234567890123')"),
            -180);
}

TEST_F(ValueTest, BlobBytesAreExact) {
  Bytes all;
  // All 256 byte values, zero among them, show that nothing ends at a zero byte or passes through
  // a text encoding. They fit the 300 bytes of the column.
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(i));
  EXPECT_EQ(Insert(1, u"B", Value::Blob(all)), 0);
  EXPECT_EQ(Insert(2, u"B", Value::Text(u"")), 0);  // an empty value, as the engine sends a null BLOB
  Result r = Run(u"SELECT \"B\" FROM \"S\".\"V\" ORDER BY \"K\"");
  ASSERT_EQ(r.rows.RowCount(), 2u);
  EXPECT_EQ(r.rows.At(0, 0).AsBlob(), all);
  // The empty text must come back as an empty BLOB, neither as a text nor as NULL.
  EXPECT_TRUE(r.rows.At(1, 0).AsBlob().empty());
}

TEST_F(ValueTest, SqlForms) {
  Run(u"INSERT INTO \"S\".\"V\" (\"K\") VALUES (1),(2),(3)");
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" ORDER BY K DESC FETCH FIRST 2 ROWS ONLY"), "3\n2");
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\" LIMIT 1 OFFSET 1 "), "2");
  // Two blanks before WHERE and none around the comparison: spacing must not matter.
  EXPECT_EQ(Rows(u"SELECT \"K\" FROM \"S\".\"V\"  WHERE \"K\">1 ORDER BY K ASC LIMIT 100 OFFSET 0"), "2\n3");
  std::string now = Rows(u"SELECT VARCHAR_FORMAT(CURRENT TIMESTAMP, 'YYYY-MM-DD HH24:MI:SS.FF') FROM SYSIBM.SYSDUMMY1");
  // The moment differs on each run, so the length is what can be checked: 19 characters up to the
  // seconds, a dot and six decimals.
  EXPECT_EQ(now.size(), 26u) << now;
  EXPECT_EQ(ErrorOf(u"SELECT * FROM \"S\".\"NOPE\""), -204);
  EXPECT_EQ(ErrorOf(u"SELECT \"NOPE\" FROM \"S\".\"V\""), -206);
  EXPECT_EQ(ErrorOf(u"SELEC 1"), -104);
}


TEST_F(TestDatabase, MissingDatabaseFailsAsDb2Does) {
  try {
    Connect(root_, u"NODB", u"S");
    // Ends the test if Connect came back without an error; Db2Error is the one kind of exception
    // accepted.
    FAIL();
  } catch (const Db2Error& e) {
    EXPECT_EQ(e.SqlCode(), -1013);
  }
  EXPECT_THROW(CreateDatabase(root_, u"TESTDB"), Db2Error);
  // A database name may have at most 8 characters, and this one has 11. The list afterwards shows
  // that neither failed call left a database behind.
  EXPECT_THROW(CreateDatabase(root_, u"TOOLONGNAME"), Db2Error);
  EXPECT_EQ(ListDatabases(root_), std::vector<std::u16string>{u"TESTDB"});
}

TEST_F(TestDatabase, SchemasAttachOnDemandWithinTheLimit) {
  // Twelve schemas are more than the eight a session keeps attached, so earlier ones are let go on
  // the way and must be attached again when the second loop reads them.
  for (int i = 0; i < 12; ++i) {
    std::u16string s = nr::Format(u"S%d", i);
    Run(u"CREATE TABLE \"" + s + u"\".\"T\" (\"A\" INTEGER NULL)");
    Run(u"INSERT INTO \"" + s + u"\".\"T\" (\"A\") VALUES (" + nr::ToText(std::int64_t{i}) + u")");
  }
  std::string all;
  for (int i = 0; i < 12; ++i) all += Rows(u"SELECT \"A\" FROM \"" + nr::Format(u"S%d", i) + u"\".\"T\"");
  EXPECT_EQ(all, "01234567891011");
  // Eight schemas in one statement just fit. Each table has one row, so the join of all of them
  // has 1 x 1 x ... = 1 row.
  std::u16string eight = u"SELECT count(*) FROM \"S0\".\"T\"";
  for (int i = 1; i < 8; ++i) eight += nr::Format(u", \"S%d\".\"T\" AS T%d", i, i);
  EXPECT_EQ(Rows(eight), "1");
  // A ninth schema within the same statement cannot be attached beside the others, since none of
  // them can be let go while it runs.
  EXPECT_EQ(ErrorOf(eight + u", \"S8\".\"T\" AS T8"), -101);
}

TEST_F(TestDatabase, ConnectionsOnSeveralThreads) {
  // The inserts below leave ID out, so the server gives the numbers while four sessions ask for
  // them at once.
  Run(u"CREATE TABLE \"S\".\"T\" (\"ID\" INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY,\"W\" INTEGER NULL)");
  Run(u"ALTER TABLE \"S\".\"T\" ADD CONSTRAINT \"PK\" PRIMARY KEY (\"ID\")");
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int w = 0; w < 4; ++w) {
    // w is copied because the loop changes it while the threads run; the rest is taken by
    // reference and outlives them, as they are joined before the test ends.
    threads.emplace_back([&, w] {
      try {
        // Each thread opens its own session and shares just the database folder with the others.
        auto session = Connect(root_, u"TESTDB", u"S");
        auto insert = session->Prepare(u"INSERT INTO \"S\".\"T\" (\"W\") VALUES (?)");
        for (int i = 0; i < 200; ++i) {
          insert->Bind(0, Value::Integer(w));
          insert->Execute();
          // Runs at i = 0, 50, 100 and 150, so reads mix with the writes of the other sessions.
          if (i % 50 == 0) session->Execute(u"SELECT count(*) FROM \"S\".\"T\"");
        }
      } catch (const std::exception&) {
        // An exception leaving a thread would end the whole process, so it is counted here; the
        // thread then gives up its remaining inserts.
        ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 0);
  // 4 threads with 200 inserts each make 800 rows, and as many different IDs show that no number
  // was given twice.
  EXPECT_EQ(Rows(u"SELECT count(*), count(DISTINCT \"ID\") FROM \"S\".\"T\""), "800|800");
}

}  // namespace
}  // namespace db2::testing
