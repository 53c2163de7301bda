// Which errors end a batch: the ones the server ends only their statement with (a broken
// constraint, a duplicate key, a NULL into NOT NULL, a value too long or out of range) let
// the batch go on; a syntax error ends it before it starts, an unknown name or a failed
// conversion of a text ends it where it happens.

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

class BatchErrors : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    s.Run(u"CREATE TABLE p (id int NOT NULL PRIMARY KEY)\n"
          u"CREATE TABLE t (id int NOT NULL PRIMARY KEY, name nvarchar(3) NOT NULL, n int NULL CHECK (n > 0),"
          u" pid int NULL REFERENCES p (id))");
  }
  // The error numbers the batch ended statements with and the number it threw; "" when it ran.
  std::string Run(std::u16string_view batch) {
    try {
      s.Run(batch);
    } catch (const MsStoreError& e) {
      std::string out;
      for (const auto& error : s.StatementErrors()) out += std::to_string(error.Number()) + " ";
      return out + "| " + std::to_string(e.Number());
    }
    return "";
  }
  std::vector<std::int64_t> Ids() {
    std::vector<std::int64_t> ids;
    for (const auto& row : s.Run(u"SELECT id FROM t ORDER BY id").rows) ids.push_back(row.at(0).integer);
    return ids;
  }
};

TEST_F(BatchErrors, StatementErrorsEndOnlyTheirStatement) {
  EXPECT_EQ(Run(u"INSERT INTO t VALUES (1, 'a', 1, NULL)\n"
                u"INSERT INTO t VALUES (1, 'b', 1, NULL)\n"     // duplicate key
                u"INSERT INTO t VALUES (2, NULL, 1, NULL)\n"    // NULL into NOT NULL
                u"INSERT INTO t VALUES (3, 'long', 1, NULL)\n"  // too long
                u"INSERT INTO t VALUES (4, 'd', -1, NULL)\n"    // check
                u"INSERT INTO t VALUES (5, 'e', 1, 9)\n"        // foreign key
                u"INSERT INTO t VALUES (6, 'f', 3000000000, NULL)\n"  // out of range
                u"BEGIN\n  INSERT INTO t VALUES (1, 'x', 1, NULL)\n  INSERT INTO t VALUES (7, 'g', 1, NULL)\nEND\n"
                u"INSERT INTO t VALUES (8, 'h', 1, NULL)"),
            "2627 515 8152 547 547 8115 2627 | 2627");
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{1, 7, 8}));
}

TEST_F(BatchErrors, SyntaxErrorsEndTheBatchBeforeItStartsOtherErrorsWhereTheyHappen) {
  // The server names the keyword it stopped at: Msg 156.
  EXPECT_EQ(Run(u"INSERT INTO t VALUES (1, 'a', 1, NULL)\nSELECT FROM WHERE\nINSERT INTO t VALUES (2, 'b', 1, NULL)"),
            "| 156");
  EXPECT_EQ(Ids(), std::vector<std::int64_t>{});
  EXPECT_EQ(Run(u"INSERT INTO t VALUES (1, 'a', 1, NULL)\nSELECT * FROM no_such_table\nINSERT INTO t VALUES (2, 'b', 1, NULL)"),
            "| 208");
  EXPECT_EQ(Run(u"INSERT INTO t VALUES (3, 'c', 'x', NULL)\nINSERT INTO t VALUES (4, 'd', 1, NULL)"), "| 245");
  EXPECT_EQ(Run(u"INSERT INTO t VALUES (1, 'a', 1, NULL)\nINSERT INTO t VALUES (5, 'b', 1, NULL)\n"
                u"INSERT INTO t VALUES (7, 'd', 1, NULL)"),
            "2627 | 2627");
  EXPECT_EQ(Ids(), (std::vector<std::int64_t>{1, 5, 7}));
}

}  // namespace
}  // namespace nr::mssql
