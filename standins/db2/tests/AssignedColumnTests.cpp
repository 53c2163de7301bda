// An INSERT whose values are all parameters has each value checked once, where it is assigned to
// its column; a value written by SQL text is still checked by its column's check, also in a
// statement that mixes it with parameters, and after such an INSERT ran.
#include <memory>
#include <string>
#include <vector>

#include "TestDatabase.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Server.h"

namespace db2::testing {
namespace {

class AssignedColumns : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    Run(u"CREATE TABLE S.T (ID INTEGER NOT NULL, NAME VARCHAR(5), AMOUNT DECIMAL(5,2))");
  }
  // The SQL code of the error the statement raises with these parameters, or 0.
  int Insert(std::u16string_view sql, const std::vector<Value>& values) {
    try {
      std::unique_ptr<Statement> statement = session_->Prepare(sql);
      for (std::size_t i = 0; i < values.size(); ++i) statement->Bind(static_cast<int>(i), values[i]);
      statement->Execute();
    } catch (const Db2Error& e) {
      return e.SqlCode();
    }
    return 0;
  }
};

TEST_F(AssignedColumns, ParametersArriveInTheirColumnsForm) {
  const std::u16string sql = u"INSERT INTO S.T (ID, NAME, AMOUNT) VALUES (?, ?, ?), (?, ?, ?)";
  EXPECT_EQ(Insert(sql, {Value::Integer(1), Value::Text(u"abc"), Value::Decimal(u"1.5"), Value::Integer(2),
                         Value::Text(u"abcde"), Value::Decimal(u"-999.99")}),
            0);
  EXPECT_EQ(Rows(u"SELECT ID, NAME, AMOUNT FROM S.T ORDER BY ID"), "1|abc|1.50\n2|abcde|-999.99");
  // A parameter that its column cannot hold fails the statement, as before.
  EXPECT_NE(Insert(sql, {Value::Integer(3), Value::Text(u"abcdef"), Value::Null(), Value::Integer(4), Value::Null(),
                         Value::Null()}),
            0);
  EXPECT_NE(Insert(u"INSERT INTO S.T VALUES (?, ?, ?)", {Value::Integer(5), Value::Null(), Value::Decimal(u"1000")}), 0);
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM S.T"), "2");
}

TEST_F(AssignedColumns, ValuesWrittenBySqlTextAreStillChecked) {
  struct Case {
    const char16_t* sql;
    std::vector<Value> values;
  };
  const Case cases[] = {
      {u"INSERT INTO S.T (ID, NAME) VALUES (?, 'abcdef')", {Value::Integer(1)}},
      {u"INSERT INTO S.T (ID, NAME) VALUES (?, ?), (2, 'abcdef')", {Value::Integer(1), Value::Text(u"a")}},
      {u"INSERT INTO S.T (ID, NAME) VALUES (?, ? || 'bcdef')", {Value::Integer(1), Value::Text(u"a")}},
      {u"INSERT INTO S.T (ID, AMOUNT) VALUES (?, 1000)", {Value::Integer(1)}},
      {u"INSERT INTO S.T VALUES (?, ?, 1000)", {Value::Integer(1), Value::Text(u"a")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.sql));
    EXPECT_NE(Insert(c.sql, c.values), 0);
  }
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM S.T"), "0");
  // After an INSERT of parameters alone, SQL text is checked again.
  EXPECT_EQ(Insert(u"INSERT INTO S.T (ID, NAME) VALUES (?, ?)", {Value::Integer(1), Value::Text(u"abc")}), 0);
  EXPECT_NE(ErrorOf(u"UPDATE S.T SET NAME = 'abcdef'"), 0);
  EXPECT_NE(ErrorOf(u"INSERT INTO S.T VALUES (2, 'abcdef', 1)"), 0);
  EXPECT_EQ(Rows(u"SELECT ID, NAME FROM S.T"), "1|abc");
}

}  // namespace
}  // namespace db2::testing
