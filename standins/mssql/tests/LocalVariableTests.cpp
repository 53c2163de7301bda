// Local variables as the server keeps them: declared with a type (several in one DECLARE,
// with initial values), set by SET and by SELECT (the last row's value; no row leaves the
// value), read by the later statements of their batch, and gone at GO. A variable read
// before its batch declares it ends the batch before any of it runs.

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

// Each test starts with an empty events table, whose columns cover a date, a number and a text
// short enough to show truncation.
class LocalVariables : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    s.Run(u"CREATE TABLE events (id int NOT NULL PRIMARY KEY, at datetime NULL, n int NULL, label nvarchar(5) NULL)");
  }
  // Hides the Rows of the base class and returns one string: columns joined by '|', each row ended
  // by ';', nulls spelled NULL. A query without rows gives an empty string, while a count of zero
  // gives "0;".
  std::string Rows(std::u16string_view query) {
    std::string out;
    for (const auto& row : s.Run(query).rows) {
      for (std::size_t i = 0; i < row.size(); ++i) out += (i ? "|" : "") + (row[i].IsNull() ? "NULL" : nr::ToUtf8(row[i].AsText()));
      out += ";";
    }
    return out;
  }
};

TEST_F(LocalVariables, KeepTheirTypeAndServeTheLaterStatementsOfTheirBatch) {
  // The text '12' becomes the int 12 and the label is cut to its five characters, abcde. Row 2
  // first gets -12. The SELECT matches row 1 alone, as row 2 has a null date, and sets @n to 12 +
  // 1 = 13, which the UPDATE writes over the -12. Adding 10 makes the 23 of row 3, and the search
  // for id 99 finds nothing, so @label is still abcde.
  s.Run(u"DECLARE @at datetime, @n int = '12', @label nvarchar(5) = N'abcdefgh'\n"
        u"SET @at = '20240229 13:45:10'\n"
        u"INSERT INTO events (id, at, n, label) VALUES (1, @at, @n, @label)\n"
        u"INSERT INTO events VALUES (2, NULL, -@n, NULL)\n"
        u"SELECT @n = n + 1 FROM events WHERE at = @at\n"
        u"UPDATE events SET n = @n, label = @label WHERE id = 2\n"
        u"SET @n += 10\n"
        u"SELECT @label = label FROM events WHERE id = 99\n"
        u"INSERT INTO events (id, n, label) VALUES (3, @n, @label)");
  EXPECT_EQ(Rows(u"SELECT id, at, n, label FROM events ORDER BY id"),
            "1|2024-02-29 13:45:10|12|abcde;2|NULL|13|abcde;3|NULL|23|abcde;");
  // SELECT takes the last row's value.
  EXPECT_EQ(Rows(u"DECLARE @last int\nSELECT @last = id FROM events ORDER BY id\nSELECT @last, @last - 1"), "3|2;");
  // GO ends the variables of a batch.
  EXPECT_EQ(ErrorOf(u"DECLARE @x int = 1\nGO\nSELECT @x"), "137: Must declare the scalar variable \"@x\".");
}

TEST_F(LocalVariables, AnUndeclaredOrUnconvertibleValueEndsTheBatch) {
  // The place of the INSERT matters. In the first case it stands before the undeclared name, so an
  // empty table proves that the batch was refused before it started. In the conversion cases it
  // stands after the failure, so an empty table proves that the batch stopped there. The pair @a
  // and @A shows that variable names ignore case.
  struct Case {
    const char16_t* batch;
    const char* error;
  } cases[] = {
      {u"INSERT INTO events (id) VALUES (10)\nINSERT INTO events (id, n) VALUES (11, @missing)",
       "137: Must declare the scalar variable \"@missing\"."},
      {u"DECLARE @a int\nDECLARE @A int", "134: The variable name '@A' has already been declared. Variable names must be "
                                           "unique within a query batch or stored procedure."},
      {u"DECLARE @n int = 'twelve'\nINSERT INTO events (id) VALUES (10)",
       "245: Conversion failed when converting the varchar value 'twelve' to data type int."},
      {u"DECLARE @at datetime\nSET @at = '2024-02-30'\nINSERT INTO events (id) VALUES (10)",
       "242: The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."},
      {u"DECLARE @g uniqueidentifier = 'no guid'\nINSERT INTO events (id) VALUES (10)",
       "8169: Conversion failed when converting from a character string to uniqueidentifier."},
      {u"DECLARE @v nvarchar(5)\nSELECT @v = label, id FROM events", "141: A SELECT statement that assigns a value to a "
                                                                     "variable must not be combined with data-retrieval operations."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.batch), c.error) << nr::ToUtf8(c.batch);
  // One count serves all the cases, since they share the table and any INSERT that ran would
  // remain in it.
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM events"), "0;");  // nothing of those batches ran
  // An overflow ends only its statement: the variable keeps its value and the batch goes on.
  EXPECT_EQ(ErrorOf(u"DECLARE @t tinyint = 7\nSET @t = 300\nINSERT INTO events (id, n) VALUES (12, @t)"),
            "220: Arithmetic overflow error for data type tinyint, value = 300.");
  // 300 is above the tinyint limit of 255, so @t is still 7 when the INSERT runs. This differs
  // from the conversion errors above, which stop the batch.
  EXPECT_EQ(Rows(u"SELECT id, n FROM events"), "12|7;");
}

// A value that passes through a variable arrives as the same value written directly.
TEST_F(LocalVariables, ExtremeValuesPassThroughUnchanged) {
  // The literal is pasted into the script as it stands, so it carries its own quotes and N prefix.
  // Most cases sit at an edge of their type: decimal(38,10) leaves 28 digits before the point,
  // numeric(5,5) leaves none, and datetime ends at .997 because it counts in steps of 1/300
  // second. Others test padding, as with N'ab' in nchar(4), or an empty string that must not turn
  // into a null.
  struct Case {
    const char16_t* type;
    const char16_t* literal;
  } cases[] = {
      {u"bigint", u"-9223372036854775808"},
      {u"bigint", u"9223372036854775807"},
      {u"int", u"-2147483648"},
      {u"tinyint", u"255"},
      {u"bit", u"1"},
      {u"decimal(38,10)", u"-9999999999999999999999999999.9999999999"},
      {u"numeric(5,5)", u"0.00001"},
      {u"money", u"-922337203685477.5808"},
      {u"float", u"1.7976931348623157E308"},
      {u"float", u"-2.2250738585072014E-308"},
      {u"real", u"3.4028235E38"},
      {u"nvarchar(max)", u"N'\u00e9\u4e2d\U0001F600 '''"},
      {u"varchar(3)", u"''"},
      {u"nchar(4)", u"N'ab'"},
      {u"char(2)", u"' x'"},
      {u"varbinary(8)", u"0x00FF00FF"},
      {u"binary(3)", u"0x010203"},
      {u"uniqueidentifier", u"'{6f9619ff-8b86-d011-b42d-00c04fc964ff}'"},
      {u"datetime", u"'1753-01-01 00:00:00.000'"},
      {u"datetime", u"'9999-12-31 23:59:59.997'"},
      {u"date", u"'0001-01-01'"},
      {u"datetime2", u"'9999-12-31 23:59:59.9999999'"},
      {u"time", u"'23:59:59.9999999'"},
      {u"smalldatetime", u"'2079-06-06 23:59:00'"},
      {u"datetimeoffset", u"'2024-01-01 12:00:00 -14:00'"},
  };
  int id = 0;
  for (const auto& c : cases) {
    // Every case needs a table of its own because the type of column v changes. The counter rises
    // before use, so the first is x1.
    const std::u16string type = c.type, literal = c.literal, table = u"x" + nr::ToText(std::int64_t{++id});
    s.Run(u"CREATE TABLE " + table + u" (k int NOT NULL PRIMARY KEY, v " + type + u" NULL)");
    // Row 1 takes the literal directly, row 2 takes it through a variable's initial value, and row
    // 3 takes the stored value of row 1 through a SELECT assignment. Both ways into a variable are
    // thus compared with the direct write.
    s.Run(u"INSERT INTO " + table + u" VALUES (1, " + literal + u")\nDECLARE @v " + type + u" = " + literal +
          u"\nINSERT INTO " + table + u" VALUES (2, @v)\nDECLARE @w " + type + u"\nSELECT @w = v FROM " + table +
          u" WHERE k = 1\nINSERT INTO " + table + u" VALUES (3, @w)");
    const auto r = s.Run(u"SELECT v FROM " + table + u" ORDER BY k");
    // Stops the test before the loop below could index a row that isn't there.
    ASSERT_EQ(r.rows.size(), 3u) << nr::ToUtf8(type);
    for (std::size_t k = 1; k < 3; ++k) {
      const MsValue &direct = r.rows[0][0], &passed = r.rows[k][0];
      // The kind is compared as well as the text, since values of different kinds can read the
      // same as text.
      EXPECT_EQ(passed.kind, direct.kind) << nr::ToUtf8(type + u" " + literal);
      EXPECT_EQ(passed.AsText(), direct.AsText()) << nr::ToUtf8(type + u" " + literal);
      EXPECT_EQ(passed.blob, direct.blob) << nr::ToUtf8(type + u" " + literal);
    }
  }
}

}  // namespace
}  // namespace nr::mssql
