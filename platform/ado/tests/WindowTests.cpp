// A large result read forward keeps a window of rows: every row arrives once and in
// order, the current row can still be changed or deleted, one step back works, and a
// move back past the window fails instead of showing other rows.

#include "platform/ado/tests/AdoTestFixture.h"

namespace ado::testing {
namespace {

constexpr int kRows = 6000;  // past what a result keeps whole

class WindowTest : public AdoTest {
 protected:
  void SetUp() override {
    AdoTest::SetUp();
    Exec(u"CREATE TABLE \"S\".\"T\" (\"ID\" INTEGER NOT NULL PRIMARY KEY,\"NAME\" VARCHAR(20) NULL)");
    for (int start = 0; start < kRows; start += 500) {
      std::u16string values;
      for (int i = start; i < start + 500; ++i) values += nr::Format(u"%s(%d,'n%d')", values.empty() ? u"" : u",", i, i);
      Exec(u"INSERT INTO \"S\".\"T\" (\"ID\",\"NAME\") VALUES " + values);
    }
  }
};

TEST_F(WindowTest, AForwardReadSeesEveryRowOnceAndMayChangeTheCurrentOne) {
  auto rs = Open(u"SELECT \"ID\",\"NAME\" FROM \"S\".\"T\" ORDER BY \"ID\"");
  int expected = 0;
  for (; !rs->GetEndOfFile(); rs->MoveNext(), ++expected) {
    ASSERT_EQ(Value(rs, u"ID").ToInt32(), expected);
    if (expected % 1000 == 500) rs->Delete(adAffectCurrent);
    if (expected == kRows - 1) {
      rs->GetFields()->GetItem(u"NAME")->PutValue(Variant(std::u16string(u"changed")));
      rs->Update();
    }
  }
  EXPECT_EQ(expected, kRows);
  rs->MovePrevious();
  EXPECT_EQ(Value(rs, u"ID").ToInt32(), kRows - 1);
  EXPECT_EQ(Value(rs, u"NAME").ToText(), u"changed");
  try {
    rs->MoveFirst();
    FAIL() << "moved back past the window";
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrCannotRestart);
  }

  auto count = Open(u"SELECT COUNT(*) AS N FROM \"S\".\"T\" WHERE \"NAME\" = 'changed'");
  EXPECT_EQ(Value(count, u"N").ToInt32(), 1);
  auto all = Open(u"SELECT \"ID\" FROM \"S\".\"T\"");
  EXPECT_EQ(all->GetRecordCount(), kRows - kRows / 1000);  // counting fetches every row
  all->MoveLast();
  EXPECT_EQ(Value(all, u"ID").ToInt32(), kRows - 1);
}

}  // namespace
}  // namespace ado::testing
