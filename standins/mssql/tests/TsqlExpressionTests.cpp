// Expressions and statements of install scripts read as the server reads them: '+' between
// texts joins them, CASE with ELSE, ISNULL, db_name(), SERVERPROPERTY(), binary literals of an
// odd number of digits, and the statements that only tell something (PRINT, RAISERROR up to
// severity 10; from 11 on an error the batch goes on after) or ask for nothing the store must
// do (CHECKPOINT, UPDATE STATISTICS).

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

class TsqlExpressions : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    s.Run(u"CREATE TABLE people (id int NOT NULL PRIMARY KEY, first nvarchar(20) NULL, last nvarchar(20) NULL, n int NULL)\n"
          u"INSERT INTO people VALUES (1, N'Ann', N'Lee', 2)\n"
          u"INSERT INTO people VALUES (2, NULL, N'Roe', NULL)");
  }
  std::string Value(std::u16string_view expression, int id = 1) {
    const auto r = s.Run(u"SELECT " + std::u16string(expression) + u" FROM people WHERE id = " +
                         nr::ToText(std::int64_t{id}));
    const MsValue& v = r.rows.at(0).at(0);
    if (v.IsNull()) return "NULL";
    if (v.kind == MsValue::Kind::Blob) {
      std::string hex = "0x";
      for (auto b : v.blob) hex += "0123456789ABCDEF"[b >> 4], hex += "0123456789ABCDEF"[b & 15];
      return hex;
    }
    return nr::ToUtf8(v.AsText());
  }
};

TEST_F(TsqlExpressions, ValuesAsTheServerGivesThem) {
  struct Case {
    const char16_t* expression;
    int id;
    const char* value;
  } cases[] = {
      {u"'a' + 'b'", 1, "ab"},
      {u"first + ' ' + last", 1, "Ann Lee"},
      {u"first + ' ' + last", 2, "NULL"},
      {u"(first + '.') + last", 1, "Ann.Lee"},
      {u"last + N', ' + ISNULL(first, N'?')", 2, "Roe, ?"},
      {u"'n=' + CAST(n * 2 AS varchar(9))", 1, "n=4"},
      {u"n + 1", 1, "3"},
      {u"n * 2 + 1", 1, "5"},
      {u"CASE WHEN n > 1 THEN 'big' ELSE 'small' END", 1, "big"},
      {u"CASE WHEN n > 1 THEN 'big' ELSE 'small' END", 2, "small"},
      {u"CASE n WHEN 2 THEN 'two' ELSE CASE WHEN first IS NULL THEN 'none' ELSE 'other' END END", 2, "none"},
      {u"ISNULL(n, 0)", 2, "0"},
      {u"db_name()", 1, "D"},
      {u"SERVERPROPERTY('ProductVersion')", 1, "16.0.1000.6"},
      {u"SERVERPROPERTY('NoSuchProperty')", 1, "NULL"},
      {u"0xf", 1, "0x0F"},
      {u"0x123", 1, "0x0123"},
  };
  for (const auto& c : cases) EXPECT_EQ(Value(c.expression, c.id), c.value) << nr::ToUtf8(c.expression);
}

TEST_F(TsqlExpressions, MessagesAndRequestsRunRaisedErrorsAreReported) {
  s.Run(u"PRINT 'loading'\nRAISERROR('step %d done', 0, 1)\nRAISERROR('note', 10, 1)\nCHECKPOINT\n"
        u"UPDATE STATISTICS people\nSELECT CASE WHEN 1 = 1 THEN 1 ELSE 0 END\n"
        u"IF 1 = 1 SELECT 1 ELSE SELECT 2");
  try {
    s.Run(u"RAISERROR('wrong data', 16, 1)\nINSERT INTO people VALUES (3, NULL, NULL, NULL)");
    ADD_FAILURE() << "no error";
  } catch (const MsStoreError& e) {
    EXPECT_EQ(nr::ToUtf8(e.Message()), "wrong data");
    EXPECT_EQ(e.Number(), 50000);
  }
  EXPECT_EQ(s.Run(u"SELECT COUNT(*) FROM people").rows.at(0).at(0).integer, 3);  // the batch went on
  // A view that joins texts reads back joined.
  s.Run(u"CREATE VIEW names AS SELECT id, first + ' ' + last AS full_name FROM people");
  EXPECT_EQ(nr::ToUtf8(s.Run(u"SELECT full_name FROM names WHERE id = 1").rows.at(0).at(0).AsText()), "Ann Lee");
}

// '+' without a literal goes by its operands' declared types: texts of digits join, numbers
// add, a text meeting a number is read as that number or fails as the server fails.
TEST_F(TsqlExpressions, PlusGoesByTheDeclaredTypesOfItsOperands) {
  s.Run(u"CREATE TABLE codes (id int NOT NULL PRIMARY KEY, a varchar(5) NULL, b nvarchar(5) NULL, price decimal(9,2) NULL)\n"
        u"INSERT INTO codes VALUES (1, '1', N'2', 1.25)\n"
        u"INSERT INTO codes VALUES (2, NULL, N'x', NULL)");
  struct Case {
    const char16_t* expression;
    int id;
    const char* value;
  } cases[] = {
      {u"a + b", 1, "12"},
      {u"a + b", 2, "NULL"},
      {u"b + a + b", 1, "212"},
      {u"c.a + c.b", 1, "12"},
      {u"UPPER(b) + LTRIM(a)", 2, "NULL"},
      {u"CAST(id AS nvarchar(5)) + a", 1, "11"},
      {u"ISNULL(a, '') + b", 2, "x"},
      {u"id + id", 1, "2"},
      {u"a + id", 1, "2"},
      {u"price + a", 1, "2.25"},
      {u"LEN(b) + id", 1, "2"},
  };
  for (const auto& c : cases) {
    const auto r = s.Run(u"SELECT " + std::u16string(c.expression) + u" FROM codes c WHERE id = " +
                         nr::ToText(std::int64_t{c.id}));
    const MsValue& v = r.rows.at(0).at(0);
    EXPECT_EQ(v.IsNull() ? std::string("NULL") : nr::ToUtf8(v.AsText()), c.value) << nr::ToUtf8(c.expression);
  }
  EXPECT_EQ(ErrorOf(u"SELECT b + id FROM codes WHERE id = 2"),
            "245: Conversion failed when converting the varchar value 'x' to data type int.");
  EXPECT_EQ(ErrorOf(u"SELECT price + b FROM codes WHERE id = 2"), "8114: Error converting data type varchar to numeric.");
  // A view keeps what its '+' meant when it was made.
  s.Run(u"CREATE VIEW joined AS SELECT id, a + b AS ab, id + id AS twice FROM codes");
  const auto r = s.Run(u"SELECT ab, twice FROM joined WHERE id = 1");
  EXPECT_EQ(nr::ToUtf8(r.rows.at(0).at(0).AsText()), "12");
  EXPECT_EQ(r.rows.at(0).at(1).integer, 2);
}

}  // namespace
}  // namespace nr::mssql
