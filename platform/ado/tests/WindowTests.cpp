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

// Results opened one after another on a connection refill the rows earlier ones let go
// of: a page of one table between pages of another, with other columns, long texts,
// bytes and nulls, shows only its own values.
TEST_F(WindowTest, PagesOfTwoTablesInTurnShowOnlyTheirOwnValues) {
  Exec(u"CREATE TABLE \"S\".\"U\" (\"K\" INTEGER NOT NULL,\"LONG\" VARCHAR(1000) NULL,\"D\" DECIMAL(31,10) NULL,\"B\" BLOB(1000) NULL)");
  const std::u16string longText(600, u'\u00e9');
  Exec(u"INSERT INTO \"S\".\"U\" VALUES (1,'" + longText + u"','123456789012345678901.0123456789',X'00FF00'),(2,NULL,NULL,NULL),"
       u"(3,'',-0.0000000001,X'')");
  auto checkU = [&] {
    auto u = Open(u"SELECT \"K\",\"LONG\",\"D\",\"B\" FROM \"S\".\"U\" ORDER BY \"K\"");
    Variant value;
    ASSERT_FALSE(u->GetEndOfFile());
    u->GetFields()->GetItem(u"LONG")->ReadValue(value);
    EXPECT_EQ(value.ToText(), longText);
    EXPECT_EQ(Value(u, u"D").ToDecimalText(), u"123456789012345678901.0123456789");
    EXPECT_EQ(Value(u, u"B").ToBytes(), (std::vector<std::uint8_t>{0, 0xFF, 0}));
    u->MoveNext();
    for (const char16_t* column : {u"LONG", u"D", u"B"}) EXPECT_TRUE(Value(u, column).IsNull()) << nr::ToUtf8(column);
    u->MoveNext();
    EXPECT_EQ(Value(u, u"LONG").ToText(), u"");
    EXPECT_EQ(Value(u, u"D").ToDecimalText(), u"-0.0000000001");
    EXPECT_TRUE(Value(u, u"B").ToBytes().empty());
    u->MoveNext();
    EXPECT_TRUE(u->GetEndOfFile());
  };
  for (int page = 0; page * 100 < kRows; ++page) {
    auto t = Open(nr::Format(u"SELECT \"ID\",\"NAME\" FROM \"S\".\"T\" ORDER BY \"ID\" LIMIT 100 OFFSET %d", page * 100));
    int expected = page * 100;
    Variant name;
    for (; !t->GetEndOfFile(); t->MoveNext(), ++expected) {
      ASSERT_EQ(Value(t, u"ID").ToInt32(), expected);
      t->GetFields()->GetItem(u"NAME")->ReadValue(name);
      ASSERT_EQ(name.ToText(), nr::Format(u"n%d", expected));
    }
    ASSERT_EQ(expected, page * 100 + 100);
    if (page % 10 == 0) checkU();
  }
  // Pages of thousands of rows refill thousands of rows the pages before let go of.
  for (int pageSize : {2500, 4000}) {
    for (int offset = 0; offset < kRows; offset += pageSize) {
      auto t = Open(nr::Format(u"SELECT \"NAME\",\"ID\" FROM \"S\".\"T\" ORDER BY \"ID\" LIMIT %d OFFSET %d", pageSize, offset));
      int expected = offset;
      for (; !t->GetEndOfFile(); t->MoveNext(), ++expected) {
        ASSERT_EQ(Value(t, u"ID").ToInt32(), expected);
        ASSERT_EQ(Value(t, u"NAME").ToText(), nr::Format(u"n%d", expected));
      }
      ASSERT_EQ(expected, std::min(offset + pageSize, kRows));
      checkU();
    }
  }
}

}  // namespace
}  // namespace ado::testing
