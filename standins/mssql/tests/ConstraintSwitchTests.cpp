// ALTER TABLE ... NOCHECK CONSTRAINT switches foreign keys and checks off, as install
// scripts do to load children before their parents; CHECK CONSTRAINT switches them on again
// without looking at the rows already there, and WITH CHECK CHECK CONSTRAINT checks every row.

#include <gtest/gtest.h>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

class ConstraintSwitch : public test::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    s.Run(u"CREATE TABLE p (id int NOT NULL PRIMARY KEY)\n"
          u"CREATE TABLE c (id int NOT NULL PRIMARY KEY, pid int NULL REFERENCES p (id),"
          u" q int NULL CONSTRAINT ck_q CHECK (q > 0), r int NULL,"
          u" CONSTRAINT fk_r FOREIGN KEY (r) REFERENCES p (id), CONSTRAINT ck_r CHECK (r < 100))");
  }
  std::int64_t Count(std::u16string_view query) { return s.Run(query).rows.at(0).at(0).integer; }
};

TEST_F(ConstraintSwitch, AllOffLetsChildrenInBeforeTheirParentsAndOnAgainKeepsThem) {
  s.Run(u"ALTER TABLE c NOCHECK CONSTRAINT ALL");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (1, 5, -1, 500)"), "");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.foreign_keys WHERE is_disabled = 1"), 2);  // fk_r and the unnamed one
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.check_constraints WHERE is_disabled = 1"), 2);
  s.Run(u"INSERT INTO p VALUES (5)");
  s.Run(u"ALTER TABLE c CHECK CONSTRAINT ALL");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM c"), 1);
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.foreign_keys WHERE is_disabled = 0"), 2);
  // Switched on again: new rows are checked, the ones already there stay.
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (2, 6, 1, NULL)").substr(0, 5), "547: ");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (2, 5, -2, NULL)").substr(0, 5), "547: ");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (2, 5, 1, 200)").substr(0, 5), "547: ");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (2, 5, 1, NULL)"), "");
  // A change of the table after it keeps every constraint.
  s.Run(u"DELETE FROM c\nALTER TABLE c ADD extra int NULL\nALTER TABLE c ALTER COLUMN extra bigint NULL");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c (id, q) VALUES (3, -5)").substr(0, 5), "547: ");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c (id, r) VALUES (3, 6)").substr(0, 5), "547: ");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.foreign_keys WHERE is_disabled = 0"), 2);
}

TEST_F(ConstraintSwitch, NamedConstraintsSwitchOneByOneAndWithCheckFailsOnABrokenRow) {
  s.Run(u"INSERT INTO p VALUES (1)\nALTER TABLE c NOCHECK CONSTRAINT ck_q, fk_r");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (1, 1, -1, 7)"), "");
  // A table rebuilt keeps its switched-off constraints switched off.
  s.Run(u"ALTER TABLE c ALTER COLUMN r bigint NULL");
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.foreign_keys WHERE name = 'fk_r' AND is_disabled = 1"), 1);
  EXPECT_EQ(Count(u"SELECT COUNT(*) FROM sys.check_constraints WHERE is_disabled = 1"), 1);
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (2, 1, 1, 100)").substr(0, 5), "547: ");  // ck_r stays on
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (3, 9, 1, NULL)").substr(0, 5), "547: ");  // so does the unnamed key
  EXPECT_EQ(ErrorOf(u"ALTER TABLE c NOCHECK CONSTRAINT nothing"), "4917: Constraint 'nothing' does not exist.");

  EXPECT_EQ(ErrorOf(u"ALTER TABLE c WITH CHECK CHECK CONSTRAINT ck_q"),
            "547: The ALTER TABLE statement conflicted with the CHECK constraint \"ck_q\". The conflict occurred in "
            "database \"D\", table \"dbo.c\".");
  EXPECT_EQ(ErrorOf(u"ALTER TABLE c WITH CHECK CHECK CONSTRAINT fk_r"),
            "547: The ALTER TABLE statement conflicted with the FOREIGN KEY constraint \"fk_r\". The conflict occurred in "
            "database \"D\", table \"dbo.p\", column 'id'.");
  // A failed WITH CHECK leaves the constraint off.
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (4, 1, -4, 8)"), "");
  s.Run(u"UPDATE c SET q = 1, r = NULL");
  EXPECT_EQ(ErrorOf(u"ALTER TABLE c WITH CHECK CHECK CONSTRAINT ck_q, fk_r"), "");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (5, 1, -4, NULL)").substr(0, 5), "547: ");
  EXPECT_EQ(ErrorOf(u"INSERT INTO c VALUES (5, 1, 4, 8)").substr(0, 5), "547: ");
}

}  // namespace
}  // namespace nr::mssql
