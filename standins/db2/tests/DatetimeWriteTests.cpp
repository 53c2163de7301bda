// A datetime column stores what DB2's assignment makes of a string, whichever way the value
// is written: a DATE given a timestamp text keeps the date, a TIME the time of day, a
// TIMESTAMP its full form at the column's precision; so the value compares equal to DATE(...)
// and reads back in the column's own form.

#include <functional>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "standins/db2/tests/TestDatabase.h"

namespace db2::testing {
namespace {

// Crosses a list of datetime texts with a list of ways to write a row, then reads each row back by
// its key and compares it with one expected string. The expected strings are shared by the write
// paths, so a path that converts differently fails under its own name and text. Two further tests
// cover texts that must be refused without leaving a datetime behind, and values of the same
// statement that must pass unconverted. The fixture creates the table before each test, and the
// tests rely on finding it empty.
struct Written {
  const char16_t* text;  // a string DB2 takes for all four columns
  // The order must be that of the SELECT that reads the row. The search by time also cuts its
  // value from here: ten characters of date and a bar put the time at offset 11, eight characters
  // long.
  const char* read;      // DATE|TIME|TIMESTAMP|TIMESTAMP(0) as read back
  const char16_t* date;  // what DATE(...) is compared with
};

// Fractions are padded or cut, not rounded: 23:59:59.9 reads as .900000 at six digits and as
// 23:59:59 at none. Rounding would move that row to the next day, and the last row past year 9999.
const Written kWritten[] = {
    {u"1962-02-18 00:00:00", "1962-02-18|00:00:00|1962-02-18 00:00:00.000000|1962-02-18 00:00:00", u"1962-02-18"},
    {u"2021-01-01 13:45:00", "2021-01-01|13:45:00|2021-01-01 13:45:00.000000|2021-01-01 13:45:00", u"2021-01-01"},
    {u"2021-01-01-13.45.00.123456", "2021-01-01|13:45:00|2021-01-01 13:45:00.123456|2021-01-01 13:45:00", u"2021-01-01"},
    {u"2024-02-29T23:59:59.9", "2024-02-29|23:59:59|2024-02-29 23:59:59.900000|2024-02-29 23:59:59", u"2024-02-29"},
    {u"0001-01-01 00:00:00", "0001-01-01|00:00:00|0001-01-01 00:00:00.000000|0001-01-01 00:00:00", u"0001-01-01"},
    {u"9999-12-31 23:59:59.999999", "9999-12-31|23:59:59|9999-12-31 23:59:59.999999|9999-12-31 23:59:59", u"9999-12-31"},
};

class DatetimeWrites : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    // V is a plain text column from which some paths copy their value. K has no key, so a row
    // written twice would show up as two lines in the read-back.
    Run(u"CREATE TABLE \"S\".\"D\" (\"K\" INTEGER NOT NULL, \"D\" DATE, \"T\" TIME, \"TS\" TIMESTAMP, \"T0\" TIMESTAMP(0), "
        u"\"V\" VARCHAR(40))");
  }
  // Adds the quotes without doubling any inside the text, so a sample must not contain an
  // apostrophe.
  std::u16string Literal(const Written& w) { return u"'" + std::u16string(w.text) + u"'"; }
};

// Each way of writing a row with key `key` from the text of `w`.
struct WritePath {
  const char* name;
  // Must leave exactly one row with this key. Helper rows use the negated key and are deleted
  // before the path returns.
  std::function<void(int key, const Written& w)> write;
};

TEST_F(DatetimeWrites, EveryWritePathStoresTheColumnsForm) {
  // Repeats one SQL expression for the four datetime columns, so each of them converts the same
  // text by itself.
  auto all = [](const std::u16string& v) { return v + u", " + v + u", " + v + u", " + v; };
  const WritePath paths[] = {
      {"INSERT literals", [&](int key, const Written& w) {
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"K\", \"D\", \"T\", \"TS\", \"T0\") VALUES (%d, %s)", key, all(Literal(w))));
       }},
      {"INSERT of every column, two rows", [&](int key, const Written& w) {
         // Without a column list the values follow the table's order and V needs one too. The
         // second row checks that conversion goes on after the first group of values.
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" VALUES (%d, %s, NULL), (-%d, %s, 'x')", key, all(Literal(w)), key,
                          all(Literal(w))));
         Run(nr::Format(u"DELETE FROM \"S\".\"D\" WHERE \"K\" = -%d", key));
       }},
      {"INSERT of an expression", [&](int key, const Written& w) {
         // Makes the value a computed one, so converting literals alone would not be enough. The
         // longest sample has 26 characters, so a length of 40 covers each whole.
         const std::u16string v = u"SUBSTR(" + Literal(w) + u", 1, 40)";
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"K\", \"D\", \"T\", \"TS\", \"T0\") VALUES ((%d), %s)", key, all(v)));
       }},
      {"INSERT from a query", [&](int key, const Written& w) {
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"K\", \"V\") VALUES (-%d, %s)", key, Literal(w)));
         // The target columns are in another order than the table's, so each value must be
         // converted for the column named in the list, not for the one at its position. With key
         // 301 the source row is -301, and negating K gives 301.
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"T0\", \"K\", \"D\", \"TS\", \"T\") SELECT \"V\", -\"K\", \"V\", \"V\", \"V\" "
                          u"FROM \"S\".\"D\" WHERE \"K\" = -%d", key));
         Run(nr::Format(u"DELETE FROM \"S\".\"D\" WHERE \"K\" = -%d", key));
       }},
      {"INSERT of every column from a query", [&](int key, const Written& w) {
         // The query starts with WITH instead of SELECT and there is no column list, so the last
         // NULL is for V.
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" WITH \"W\" (\"X\") AS (VALUES (%s)) SELECT %d, \"X\", \"X\", \"X\", \"X\", "
                          u"NULL FROM \"W\"", Literal(w), key));
       }},
      {"UPDATE literals", [&](int key, const Written& w) {
         // The row starts with NULL in its datetime columns, so what is read back can only come
         // from the UPDATE.
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"K\") VALUES (%d)", key));
         Run(nr::Format(u"UPDATE \"S\".\"D\" SET \"D\" = %s, \"T\" = %s, \"TS\" = %s, \"T0\" = %s WHERE \"K\" = %d",
                          Literal(w), Literal(w), Literal(w), Literal(w), key));
       }},
      {"UPDATE from a column", [&](int key, const Written& w) {
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"K\", \"V\") VALUES (%d, %s)", key, Literal(w)));
         // V is cleared in the same statement that copies it. The assignments read the row as it
         // was before the UPDATE, so the others still get the text.
         Run(nr::Format(u"UPDATE \"S\".\"D\" SET \"V\" = NULL, \"D\" = \"V\", \"T\" = (\"V\"), \"TS\" = \"V\", \"T0\" = \"V\" "
                          u"WHERE \"K\" = %d", key));
       }},
      {"parameters", [&](int key, const Written& w) {
         auto insert = session_->Prepare(u"INSERT INTO \"S\".\"D\" (\"K\", \"D\", \"T\", \"TS\", \"T0\") VALUES (?, ?, ?, ?, ?)");
         insert->Bind(0, Value::Integer(key));
         for (int i = 1; i <= 4; ++i) insert->Bind(i, Value::Text(w.text));
         insert->Execute();
       }},
      {"parameters of an UPDATE", [&](int key, const Written& w) {
         Run(nr::Format(u"INSERT INTO \"S\".\"D\" (\"K\") VALUES (%d)", key));
         auto update = session_->Prepare(u"UPDATE \"S\".\"D\" SET \"D\" = ?, \"T\" = ?, \"TS\" = ?, \"T0\" = ? WHERE \"K\" = ?");
         // Markers count from 0 in the order they stand in the text: 0 to 3 are the SET values, 4
         // is the key in the WHERE.
         for (int i = 0; i < 4; ++i) update->Bind(i, Value::Text(w.text));
         update->Bind(4, Value::Integer(key));
         update->Execute();
       }},
  };
  for (std::size_t p = 0; p < std::size(paths); ++p) {
    for (std::size_t c = 0; c < std::size(kWritten); ++c) {
      const Written& w = kWritten[c];
      SCOPED_TRACE(std::string(paths[p].name) + ": " + nr::ToUtf8(w.text));
      // Keeps keys apart between paths while there are at most 100 samples: path 2 with sample 3
      // gives 204. The added 1 avoids key 0, whose negation would be the same key.
      const int key = static_cast<int>(p * 100 + c + 1);
      paths[p].write(key, w);
      EXPECT_EQ(Rows(nr::Format(u"SELECT \"D\", \"T\", \"TS\", \"T0\" FROM \"S\".\"D\" WHERE \"K\" = %d", key)), w.read);
      // Found by its date, its time and its timestamp.
      EXPECT_EQ(Rows(nr::Format(u"SELECT \"K\" FROM \"S\".\"D\" WHERE \"D\" = DATE('%s') AND \"T\" = '%s' AND \"K\" = %d", w.date,
                                nr::FromUtf8(std::string(w.read).substr(11, 8)), key)),
                std::to_string(key));
    }
  }
}

TEST_F(DatetimeWrites, TextsThatAreNoDatetimeAreRefusedOnEveryPath) {
  // Both texts are valid for V. They become errors only when a later statement copies them into a
  // datetime column.
  Run(u"INSERT INTO \"S\".\"D\" (\"K\", \"V\") VALUES (1, '2021-02-30 00:00:00'), (2, 'soon')");
  const char16_t* refused[] = {
      u"INSERT INTO \"S\".\"D\" (\"K\", \"D\") VALUES (3, '2021-02-30 00:00:00')",
      u"INSERT INTO \"S\".\"D\" (\"K\", \"TS\") VALUES (3, 'soon')",
      u"INSERT INTO \"S\".\"D\" (\"K\", \"T\") VALUES (3, '2021-01-01')",  // a date has no time of day
      u"INSERT INTO \"S\".\"D\" (\"K\", \"D\") SELECT 3, \"V\" FROM \"S\".\"D\" WHERE \"K\" = 1",
      u"UPDATE \"S\".\"D\" SET \"D\" = \"V\" WHERE \"K\" = 2",
      u"UPDATE \"S\".\"D\" SET \"TS\" = '9999-12-31 24:00:01'",
  };
  // The last of these fails because hour 24 is taken only with zero minutes and seconds.
  for (const char16_t* sql : refused) EXPECT_EQ(ErrorOf(sql), -180) << nr::ToUtf8(sql);
  // Three values for two columns: the count is reported, although the texts in V would not convert
  // either.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"D\" (\"K\", \"D\") SELECT 3, \"V\", \"V\" FROM \"S\".\"D\""), -117);
  // A number is the wrong type for a DATE, which has a code of its own, apart from that of a
  // malformed text.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"D\" (\"K\", \"D\") VALUES (3, 5)"), -408);
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM \"S\".\"D\" WHERE \"D\" IS NOT NULL OR \"TS\" IS NOT NULL OR \"T\" IS NOT NULL"), "0");
}

// A default, a NULL and values of other columns pass as they are written.
TEST_F(DatetimeWrites, OtherValuesOfTheStatementStayAsWritten) {
  Run(u"CREATE TABLE \"S\".\"E\" (\"K\" INTEGER NOT NULL, \"D\" DATE DEFAULT '2000-01-02', \"C\" VARCHAR(30), \"N\" DECIMAL(5,2))");
  // The same kind of text that a DATE would shorten goes into a VARCHAR here and must keep its
  // time of day. D is left out and takes its default.
  Run(u"INSERT INTO \"S\".\"E\" (\"K\", \"C\", \"N\") VALUES (1, '2021-01-01 13:45:00', 1.5)");
  // Commas and parentheses inside strings must not be taken for the ends of values, or the
  // conversion would hit the wrong column.
  Run(u"INSERT INTO \"S\".\"E\" (\"K\", \"D\", \"C\") VALUES (2, NULL, 'a, (b)'), (3, '2021-01-01 13:45:00', ')')");
  // The equals sign and comma inside the first string must not look like another assignment, while
  // D after it is still converted.
  Run(u"UPDATE \"S\".\"E\" SET \"C\" = 'x = y, z', \"D\" = '1999-12-31 23:59:59' WHERE \"K\" = 3");
  EXPECT_EQ(Rows(u"SELECT \"K\", \"D\", \"C\", \"N\" FROM \"S\".\"E\" ORDER BY \"K\""),
            "1|2000-01-02|2021-01-01 13:45:00|1.50\n2|<null>|a, (b)|<null>\n3|1999-12-31|x = y, z|<null>");
}

}  // namespace
}  // namespace db2::testing
