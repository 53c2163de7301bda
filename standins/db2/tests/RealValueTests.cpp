// REAL keeps single precision whichever way a value reaches it (parameters, SQL text, INSERT
// ... SELECT, UPDATE, a column default), DOUBLE every double; neither holds NaN or an infinity.

#include <cfloat>
#include <cmath>
#include <limits>

#include "platform/text/Format.h"
#include "standins/db2/tests/TestDatabase.h"

namespace db2::testing {
namespace {

// Single and Exact build the text a cell should give, and Cell builds the text it does give; both
// end in the same ToText, so comparing strings compares the doubles behind them. Single first
// rounds through float and widens again, as a REAL column should: 16777217 becomes 16777216, while
// Exact leaves it alone. The tests write through Insert or plain SQL and then read back by key.
std::string Single(double value) { return nr::ToUtf8(nr::ToText(static_cast<double>(static_cast<float>(value)))); }
std::string Exact(double value) { return nr::ToUtf8(nr::ToText(value)); }

class RealValueTest : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    // RD is named by none of the writes, so each row takes its default of 0.1, which has to be
    // rounded to single precision as well.
    Run(u"CREATE TABLE \"S\".\"N\" (\"K\" INTEGER NOT NULL PRIMARY KEY, \"R\" REAL, \"D\" DOUBLE,"
        u" \"RD\" REAL DEFAULT 0.1)");
  }
  // Gives the SQL code of the refusal, or 0 when the row went in. Just Execute stands inside the
  // try, so an error while preparing or binding escapes and fails the test.
  int Insert(int key, const char16_t* column, Value v) {
    auto stmt = session_->Prepare(u"INSERT INTO \"S\".\"N\" (\"K\",\"" + std::u16string(column) + u"\") VALUES (?,?)");
    stmt->Bind(0, Value::Integer(key));
    stmt->Bind(1, std::move(v));
    try {
      stmt->Execute();
    } catch (const Db2Error& e) {
      return e.SqlCode();
    }
    return 0;
  }
  // A key without a row gives an empty string, a NULL cell "<null>"; neither can pass for a
  // number.
  std::string Cell(const char16_t* column, int key) {
    return Rows(nr::Format(u"SELECT \"%s\" FROM \"S\".\"N\" WHERE \"K\" = %d", std::u16string(column), key));
  }
};

TEST_F(RealValueTest, EveryWayOfWritingKeepsSinglePrecision) {
  ASSERT_EQ(Insert(1, u"R", Value::Double(0.15)), 0);
  ASSERT_EQ(Insert(2, u"R", Value::Text(u"0.15")), 0);
  // 2^24 + 1 is the first whole number a float cannot hold; it lies halfway between two floats and
  // goes to the even one, 16777216.
  ASSERT_EQ(Insert(3, u"R", Value::Integer(16777217)), 0);
  ASSERT_EQ(Insert(4, u"R", Value::Decimal(u"0.3333333333333333")), 0);
  // In doubles 3 * 0.05 is 0.15000000000000002, not 0.15, so column D shows whether the product
  // was kept in full, while R rounds it.
  Run(u"INSERT INTO \"S\".\"N\" (\"K\",\"R\",\"D\") VALUES (5, 3 * 0.05, 3 * 0.05)");
  // Here the double comes from a stored column, with neither a parameter nor a literal to round
  // beforehand.
  Run(u"INSERT INTO \"S\".\"N\" (\"K\",\"R\") SELECT 6, \"D\" FROM \"S\".\"N\" WHERE \"K\" = 5");
  Run(u"INSERT INTO \"S\".\"N\" (\"K\",\"D\") VALUES (7, 16777217)");
  Run(u"UPDATE \"S\".\"N\" SET \"R\" = \"D\" WHERE \"K\" = 7");
  EXPECT_EQ(Cell(u"R", 1), Single(0.15));
  EXPECT_EQ(Cell(u"R", 2), Single(0.15));
  EXPECT_EQ(Cell(u"R", 3), Single(16777217.0));
  EXPECT_EQ(Cell(u"R", 4), Single(1.0 / 3));
  EXPECT_EQ(Cell(u"R", 5), Single(3 * 0.05));
  EXPECT_EQ(Cell(u"R", 6), Single(3 * 0.05));
  EXPECT_EQ(Cell(u"R", 7), Single(16777217.0));
  EXPECT_EQ(Cell(u"RD", 1), Single(0.1));  // the column's default
  // DOUBLE beside it keeps the double.
  EXPECT_EQ(Cell(u"D", 5), Exact(3 * 0.05));
  EXPECT_EQ(Cell(u"D", 7), Exact(16777217.0));
}

TEST_F(RealValueTest, ExtremesRoundAndWhatNoRealHoldsIsRefused) {
  const float denormal = std::numeric_limits<float>::denorm_min();
  ASSERT_EQ(Insert(1, u"R", Value::Double(FLT_MAX)), 0);
  ASSERT_EQ(Insert(2, u"R", Value::Double(denormal)), 0);
  // Far below half the smallest float, so it rounds to zero and is taken; too small is no error,
  // too large is.
  ASSERT_EQ(Insert(3, u"R", Value::Double(std::numeric_limits<double>::denorm_min())), 0);
  ASSERT_EQ(Insert(4, u"R", Value::Double(-0.0)), 0);
  ASSERT_EQ(Insert(5, u"R", Value::Double(FLT_MIN)), 0);
  EXPECT_EQ(Cell(u"R", 1), Exact(FLT_MAX));
  EXPECT_EQ(Cell(u"R", 2), Exact(denormal));
  EXPECT_EQ(std::stod(Cell(u"R", 3)), 0.0);
  // Compared as numbers, since a negative zero may print with its sign yet equals 0.0.
  EXPECT_EQ(std::stod(Cell(u"R", 4)), 0.0);
  EXPECT_EQ(Cell(u"R", 5), Exact(FLT_MIN));
  EXPECT_EQ(Insert(6, u"R", Value::Double(DBL_MAX)), -413);
  EXPECT_EQ(Insert(7, u"R", Value::Double(3.5e38)), -413);
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  // Key 8 serves all these inserts because each must fail; the count at the end would show a row
  // that slipped in. A number out of range gives -413, a text that is no number -420.
  for (const char16_t* column : {u"R", u"D"}) {
    EXPECT_EQ(Insert(8, column, Value::Double(nan)), -413) << nr::ToUtf8(column);
    EXPECT_EQ(Insert(8, column, Value::Double(inf)), -413) << nr::ToUtf8(column);
    EXPECT_EQ(Insert(8, column, Value::Double(-inf)), -413) << nr::ToUtf8(column);
    for (const char16_t* text : {u"NaN", u"Infinity", u"-inf"})
      EXPECT_EQ(Insert(8, column, Value::Text(text)), -420) << nr::ToUtf8(column) << " " << nr::ToUtf8(text);
  }
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM \"S\".\"N\" WHERE \"K\" = 8"), "0");
}

TEST_F(RealValueTest, DoubleKeepsItsExtremesExactly) {
  // The list ends with 2^24 + 1, which a float would lose, and 2^53 - 1, which needs all 53 bits
  // of a double.
  const double values[] = {DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), 1.0 / 3, 0.1,
                           16777217.0, 9007199254740991.0};
  int key = 0;
  for (double value : values) {
    ASSERT_EQ(Insert(++key, u"D", Value::Double(value)), 0) << value;
    EXPECT_EQ(Cell(u"D", key), Exact(value));
  }
}

}  // namespace
}  // namespace db2::testing
