// Writes of a session are committed in groups: another session finds them at once, a failed
// write keeps the ones before it, and a write whose schema's file must be attached again still
// runs after writes that opened a group.
#include <memory>
#include <string>

#include "TestDatabase.h"
#include "platform/text/Format.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Server.h"

namespace db2::testing {
namespace {

class GroupedWrites : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    Run(u"CREATE TABLE S.T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))");
    Run(u"CREATE TABLE OTHER.T (ID INTEGER NOT NULL PRIMARY KEY)");
    other_ = Connect(root_, u"TESTDB", u"S");
  }
  void TearDown() override {
    other_.reset();
    TestDatabase::TearDown();
  }
  std::string Count(Session& session, std::u16string_view table) {
    Result r = session.Execute(nr::Format(u"SELECT COUNT(*) FROM %s", table));
    return Text(r.rows.At(0, 0));
  }

  std::unique_ptr<Session> other_;
};

TEST_F(GroupedWrites, AnotherSessionFindsEveryWriteAtOnce) {
  for (int i = 0; i < 5; ++i) Run(nr::Format(u"INSERT INTO S.T VALUES (%d, 'n%d')", i, i));
  EXPECT_EQ(Count(*other_, u"S.T"), "5");
  Run(u"UPDATE S.T SET NAME = 'changed' WHERE ID = 1");
  Run(u"DELETE FROM S.T WHERE ID = 2");
  EXPECT_EQ(Count(*other_, u"S.T WHERE NAME = 'changed'"), "1");
  EXPECT_EQ(Count(*other_, u"S.T"), "4");
  // The other session writes in between, and the first goes on.
  other_->Execute(u"INSERT INTO S.T VALUES (10, 'other')");
  Run(u"INSERT INTO S.T VALUES (11, 'first')");
  EXPECT_EQ(Count(*other_, u"S.T"), "6");
  EXPECT_EQ(Count(*session_, u"S.T"), "6");
}

TEST_F(GroupedWrites, AFailedWriteKeepsTheWritesBeforeIt) {
  Run(u"INSERT INTO S.T VALUES (1, 'a')");
  Run(u"INSERT INTO S.T VALUES (2, 'b')");
  EXPECT_EQ(ErrorOf(u"INSERT INTO S.T VALUES (2, 'again')"), -803);
  EXPECT_EQ(Count(*other_, u"S.T"), "2");
  session_.reset();  // closing commits what is left
  EXPECT_EQ(Count(*other_, u"S.T"), "2");
}

// A session keeps at most 8 schema files attached; a write prepared on a schema whose file
// was let go attaches it again, which must not happen inside the group the writes before opened.
TEST_F(GroupedWrites, AWriteToASchemaLetGoFollowsAGroup) {
  for (int k = 0; k <= 9; ++k) Run(nr::Format(u"CREATE TABLE OTHER%d.T (ID INTEGER NOT NULL PRIMARY KEY)", k));
  auto first = session_->Prepare(u"INSERT INTO OTHER0.T VALUES (?)");
  first->Bind(0, Value::Integer(1));
  first->Execute();
  for (int k = 1; k <= 9; ++k) Run(nr::Format(u"INSERT INTO OTHER%d.T VALUES (1)", k));
  Run(u"INSERT INTO S.T VALUES (1, 'a')");
  first->Bind(0, Value::Integer(2));
  first->Execute();
  Run(u"INSERT INTO S.T VALUES (2, 'b')");
  EXPECT_EQ(Count(*other_, u"OTHER0.T"), "2");
  EXPECT_EQ(Count(*other_, u"OTHER9.T"), "1");
  EXPECT_EQ(Count(*other_, u"S.T"), "2");
}

}  // namespace
}  // namespace db2::testing
