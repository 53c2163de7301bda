// REAL as the server keeps it: single precision whichever way a value is written (literal,
// expression, INSERT ... SELECT, UPDATE, CAST, ALTER COLUMN, bound values), while FLOAT keeps
// every double exactly; NaN, infinities and numbers beyond a REAL are refused.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

double Single(double value) { return static_cast<double>(static_cast<float>(value)); }

class RealValues : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    s.Run(u"CREATE TABLE t (id int NOT NULL PRIMARY KEY, r real NULL, f24 float(24) NULL, f float NULL)");
  }
  // The stored double of a column of row `id`, read by the store itself.
  MsValue Stored(std::u16string_view column, int id) {
    auto rows = s.Sql(u"SELECT " + std::u16string(column) + u" FROM dbo.t WHERE id = ?", {MsValue::Int(id)});
    return rows.rows.empty() ? MsValue::Null() : rows.rows.at(0).at(0);
  }
};

// Each way of writing reaches the column through another path of the store.
TEST_F(RealValues, EveryWritePathStoresSinglePrecision) {
  struct Case {
    const char* name;
    const char16_t* script;  // writes row `id` (rows 1 and 2 exist for the UPDATE and SELECT cases)
    int id;
    double value;  // what was written, before the column rounds it
  };
  s.Run(u"INSERT INTO t (id, f) VALUES (1, 0.1), (2, 16777217)");
  const Case cases[] = {
      {"literal", u"INSERT INTO t (id, r, f24) VALUES (10, 0.15, 0.15)", 10, 0.15},
      {"expression", u"INSERT INTO t (id, r, f24) VALUES (11, 3 * 0.05, 3 * 0.05)", 11, 3 * 0.05},
      {"text", u"INSERT INTO t (id, r, f24) VALUES (12, '0.15', '0.15')", 12, 0.15},
      {"integer", u"INSERT INTO t (id, r, f24) VALUES (13, 16777217, 16777217)", 13, 16777217.0},
      {"insert select", u"INSERT INTO t (id, r, f24) SELECT id + 13, f, f FROM t WHERE id = 1", 14, 0.1},
      {"insert select without columns", u"INSERT INTO t SELECT 15, f, f, NULL FROM t WHERE id = 2", 15, 16777217.0},
      {"update", u"UPDATE t SET r = 1.0 / 3, f24 = 1.0 / 3 WHERE id = 1", 1, 1.0 / 3},
      {"update from a column", u"UPDATE t SET r = f, f24 = f WHERE id = 2", 2, 16777217.0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(ErrorOf(c.script), "") << c.name;
    for (const char16_t* column : {u"r", u"f24"}) {
      const MsValue stored = Stored(column, c.id);
      ASSERT_EQ(stored.kind, MsValue::Kind::Real) << c.name << " " << nr::ToUtf8(column);
      EXPECT_EQ(stored.real, Single(c.value)) << c.name << " " << nr::ToUtf8(column);
    }
  }
  // The 1.0 / 3 of the update is the store's quotient, whatever its digits: held as a single.
  const double third = Stored(u"r", 1).real;
  EXPECT_EQ(third, Single(third));
  // FLOAT beside them kept the double.
  EXPECT_EQ(Stored(u"f", 1).real, 0.1);
}

// The server's own example: a REAL holding 0.15, widened to float, shows the single's digits.
TEST_F(RealValues, CastOfARealToFloatShowsItsSinglePrecision) {
  s.Run(u"INSERT INTO t (id, r) VALUES (1, 0.15)");
  auto rows = s.Run(u"SELECT CAST(r AS float), r, CAST(0.15 AS real), CONVERT(real, 0.15) FROM t WHERE id = 1");
  ASSERT_EQ(rows.rows.size(), 1u);
  EXPECT_EQ(nr::ToUtf8(rows.rows[0][0].AsText()), "0.150000005960464");
  EXPECT_EQ(rows.rows[0][1].real, Single(0.15));
  EXPECT_EQ(rows.rows[0][2].real, Single(0.15));
  EXPECT_EQ(rows.rows[0][3].real, Single(0.15));
  // A REAL compares with what it holds.
  EXPECT_EQ(s.Run(u"SELECT COUNT(*) FROM t WHERE r = CAST(0.15 AS real)").rows.at(0).at(0).integer, 1);
}

TEST_F(RealValues, TheAdminToolShowsTheSinglesDigits) {
  s.Run(u"INSERT INTO t (id, r) VALUES (1, 0.15)");
  int status = 0;
  const std::string output = test::RunAdmin("sql host D 'SELECT CAST(r AS float) AS wide FROM t'", status);
  ASSERT_EQ(status, 0) << output;
  EXPECT_EQ(output, "wide\n0.150000005960464\n");
}

// Extreme values: what a REAL holds after rounding, and what the server refuses.
TEST_F(RealValues, ExtremeValuesRoundOrAreRefusedAsTheServerDoes) {
  struct Case {
    const char* name;
    const char16_t* literal;
    double stored;        // when taken
    const char* refused;  // the error's number and start, when refused
  };
  const Case cases[] = {
      {"largest real", u"3.4028234663852886e38", static_cast<double>(FLT_MAX), nullptr},
      {"largest real's shortest text", u"3.4028235e38", static_cast<double>(FLT_MAX), nullptr},
      {"lowest real", u"-3.4028235e38", -static_cast<double>(FLT_MAX), nullptr},
      {"beyond the largest real", u"3.5e38", 0, "232: Arithmetic overflow error for type real, value = "},
      {"largest float", u"1.7976931348623157e308", 0, "232: Arithmetic overflow error for type real, value = "},
      {"smallest normal real", u"1.1754943508222875e-38", static_cast<double>(FLT_MIN), nullptr},
      {"smallest subnormal real", u"1.4e-45", static_cast<double>(std::numeric_limits<float>::denorm_min()), nullptr},
      {"below every real", u"1e-46", 0.0, nullptr},
      {"subnormal double", u"4.9406564584124654e-324", 0.0, nullptr},
      {"negative zero", u"-0.0", -0.0, nullptr},
      {"2^24 + 1", u"16777217", 16777216.0, nullptr},
      {"one third", u"0.3333333333333333", Single(1.0 / 3), nullptr},
  };
  int id = 100;
  for (const Case& c : cases) {
    const std::u16string insert = u"INSERT INTO t (id, r) VALUES (" + nr::ToText(std::int64_t{++id}) + u", " + c.literal + u")";
    const std::string error = ErrorOf(insert);
    if (c.refused) {
      EXPECT_EQ(error.substr(0, std::string(c.refused).size()), c.refused) << c.name;
      continue;
    }
    ASSERT_EQ(error, "") << c.name;
    const MsValue stored = Stored(u"r", id);
    EXPECT_EQ(stored.real, c.stored) << c.name;  // -0 and 0 are one number
  }
  // Texts that are no number, or a number no REAL holds, are refused.
  for (const char16_t* text : {u"'NaN'", u"'Infinity'", u"'-inf'", u"'abc'"})
    EXPECT_EQ(ErrorOf(u"INSERT INTO t (id, r) VALUES (1, " + std::u16string(text) + u")"),
              "8114: Error converting data type varchar to real.")
        << nr::ToUtf8(text);
}

// FLOAT keeps every double exactly, the extremes included.
TEST_F(RealValues, FloatKeepsEveryDoubleExactly) {
  const double values[] = {DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), 0.1, 1.0 / 3,
                           16777217.0, 9007199254740993.0, static_cast<double>(FLT_MAX), 0.15};
  int id = 200;
  for (double value : values) {
    ++id;
    ASSERT_EQ(ErrorOf(u"INSERT INTO t (id, f) VALUES (" + nr::ToText(std::int64_t{id}) + u", " + nr::ToText(value) + u")"), "")
        << value;
    EXPECT_EQ(Stored(u"f", id).real, value) << nr::ToUtf8(nr::ToText(value));
  }
}

// A column that becomes REAL keeps its values in single precision; one that becomes FLOAT
// keeps the singles it held.
TEST_F(RealValues, AlterColumnConvertsTheValuesItKeeps) {
  s.Run(u"INSERT INTO t (id, r, f) VALUES (1, 0.15, 0.15)");
  ASSERT_EQ(ErrorOf(u"ALTER TABLE t ALTER COLUMN f real NULL"), "");
  EXPECT_EQ(Stored(u"f", 1).real, Single(0.15));
  ASSERT_EQ(ErrorOf(u"ALTER TABLE t ALTER COLUMN r float NULL"), "");
  EXPECT_EQ(Stored(u"r", 1).real, Single(0.15));
  ASSERT_EQ(ErrorOf(u"UPDATE t SET r = 0.15"), "");
  EXPECT_EQ(Stored(u"r", 1).real, 0.15);
}

TEST(RealValueForm, StoredFloatRoundsRealsAndRefusesWhatNoColumnHolds) {
  const MsType real{u"real"}, wide{u"float", 53}, narrow{u"float", 24};
  EXPECT_EQ(StoredFloat(0.15, real), Single(0.15));
  EXPECT_EQ(StoredFloat(0.15, narrow), Single(0.15));
  EXPECT_EQ(StoredFloat(0.15, wide), 0.15);
  EXPECT_EQ(StoredFloat(DBL_MAX, wide), DBL_MAX);
  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(StoredFloat(bad, real), MsStoreError);
    EXPECT_THROW(StoredFloat(bad, wide), MsStoreError);
  }
  try {
    StoredFloat(-1e39, real);
    ADD_FAILURE() << "no overflow";
  } catch (const MsStoreError& e) {
    EXPECT_EQ(e.Number(), 232);
  }
}

}  // namespace
}  // namespace nr::mssql
