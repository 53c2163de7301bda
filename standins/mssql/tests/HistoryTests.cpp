/*
 * Drives inserts, updates and deletes through a table carrying three history triggers and checks
 * what they leave in history_store. SetUp opens a session, makes both tables, then attaches a
 * trigger per kind of change. The main test is one long story: each step relies on the row and the
 * history record left by the step before, so its statements can't be reordered. EngineFragment
 * gives the key text from the C++ side to compare with the SQL side.
 */
#include <gtest/gtest.h>

#include "standins/mssql/api/KeyFragment.h"
#include "standins/mssql/store/MsHistory.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/tests/TestServer.h"

namespace nr::mssql {
namespace {

class HistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session_ = std::make_unique<MsSession>(u"h", u"");
    session_->CreateDatabase(u"d");
    session_->UseDatabase(u"d");
    // The key of t names code before id, the reverse of the column order, and the expected
    // fragments follow the key order. The key of history_store allows one record per table and
    // pk_date_dest.
    session_->Run(
        u"CREATE TABLE history_store (timemark datetime2(3), table_name nvarchar(128) NOT NULL, pk_date_src nvarchar(1000),"
        u" pk_date_dest nvarchar(1000) NOT NULL, record_state int, PRIMARY KEY (table_name, pk_date_dest));"
        u"CREATE TABLE [t] ([id] int IDENTITY(1,1) NOT NULL, [code] nvarchar(20) NOT NULL, [price] decimal(8,2), v int,"
        u" PRIMARY KEY ([code], [id]))");
    for (auto [kind, prefix] : {std::pair{MsTriggerKind::Insert, u"a_i_"}, std::pair{MsTriggerKind::Update, u"a_u_"},
                                std::pair{MsTriggerKind::Delete, u"a_d_"}})
      CreateHistoryTrigger(*session_, u"dbo", u"t", kind, std::u16string(prefix) + u"t", false);
  }
  MsResult History() {
    return session_->Run(u"SELECT timemark, table_name, pk_date_src, pk_date_dest, record_state FROM history_store ORDER BY pk_date_dest");
  }
  // The fragment the copy engine builds from the row as the engine reads it.
  std::u16string EngineFragment(std::u16string_view code) {
    // Each column is read through ValueTextSql for its type. The pairs must be listed in key
    // order, and rows.at(0) throws if no row has the code.
    auto type = *ParseMsType(u"int");
    auto row = session_->Sql(u"SELECT " + ValueTextSql(*ParseMsType(u"nvarchar(20)"), u"code") + u", " + ValueTextSql(type, u"id") +
                                 u" FROM t WHERE code = ?",
                             {MsValue::Text(std::u16string(code))});
    return BuildKeyFragment({{u"code", row.rows.at(0)[0].text}, {u"id", row.rows.at(0)[1].text}});
  }
  // Declared before session_, so the root is set up first and destroyed after the session.
  test::TempDataRoot root_;
  std::unique_ptr<MsSession> session_;
};

TEST_F(HistoryTest, PlainSqlChangesLeaveOneRecordPerKey) {
  // The trigger was created as a_i_t, so this lookup shows that case is ignored.
  EXPECT_TRUE(TriggerExists(*session_, u"dbo", u"A_I_T"));
  EXPECT_THROW(CreateHistoryTrigger(*session_, u"dbo", u"t", MsTriggerKind::Insert, u"a_i_t", false), MsStoreError);
  CreateHistoryTrigger(*session_, u"dbo", u"t", MsTriggerKind::Insert, u"a_i_t", true);  // modify in place

  session_->Run(u"INSERT INTO t (code, price) VALUES (N'A&B <x>', 1.5)");
  auto h = History();
  ASSERT_EQ(h.rows.size(), 1u);
  EXPECT_EQ(h.rows[0][2].text, u"<code>A&amp;B &lt;x&gt;</code><id>1</id>");
  EXPECT_EQ(h.rows[0][2].text, EngineFragment(u"A&B <x>"));
  EXPECT_EQ(h.rows[0][3].text, h.rows[0][2].text);
  EXPECT_EQ(h.rows[0][4].integer, 1);
  EXPECT_EQ(h.rows[0][1].text, u"t");
  // "YYYY-MM-DD HH:MM:SS.fff"
  ASSERT_EQ(h.rows[0][0].text.size(), 23u);
  // Ten characters of date put the space at index 10, eight of time put the point at 19, and three
  // digits follow: 10 + 1 + 8 + 1 + 3 = 23.
  EXPECT_EQ(h.rows[0][0].text[10], u' ');
  EXPECT_EQ(h.rows[0][0].text[19], u'.');

  // An update of a freshly inserted row keeps it an insert; a non-key update of an old row is an update.
  session_->Run(u"UPDATE t SET price = 2 WHERE id = 1");
  EXPECT_EQ(History().rows.size(), 1u);
  EXPECT_EQ(History().rows[0][4].integer, 1);
  // With the history emptied the row counts as old, so changing its key records state 2, with the
  // new key in pk_date_src and the old one in pk_date_dest.
  session_->Run(u"DELETE FROM history_store; UPDATE t SET code = 'K' WHERE id = 1");
  h = History();
  ASSERT_EQ(h.rows.size(), 1u);
  EXPECT_EQ(h.rows[0][2].text, u"<code>K</code><id>1</id>");
  EXPECT_EQ(h.rows[0][3].text, u"<code>A&amp;B &lt;x&gt;</code><id>1</id>");
  EXPECT_EQ(h.rows[0][4].integer, 2);
  // The row's key is now K, yet both statements must find the record whose pk_date_dest is still
  // the A&B key; otherwise a second record would appear.
  session_->Run(u"UPDATE t SET v = 5 WHERE id = 1; DELETE FROM t WHERE id = 1");
  // A delete record carries the link in both keys: the row is gone under every key.
  h = History();
  ASSERT_EQ(h.rows.size(), 1u);
  EXPECT_EQ(h.rows[0][2].text, u"<code>A&amp;B &lt;x&gt;</code><id>1</id>");
  EXPECT_EQ(h.rows[0][3].text, u"<code>A&amp;B &lt;x&gt;</code><id>1</id>");
  EXPECT_EQ(h.rows[0][4].integer, 3);

  DropTrigger(*session_, u"dbo", u"a_d_t");
  EXPECT_FALSE(TriggerExists(*session_, u"dbo", u"a_d_t"));
}

// Quotes pass through unescaped, an element name is written as given even with a space, and an
// empty value still yields an opening and a closing tag.
TEST(KeyFragment, EscapesMarkupOnly) {
  EXPECT_EQ(BuildKeyFragment({{u"a", u"1"}, {u"b", u"x y'\""}}), u"<a>1</a><b>x y'\"</b>");
  EXPECT_EQ(KeyFragmentElement(u"first name", u"<&>"), u"<first name>&lt;&amp;&gt;</first name>");
  EXPECT_EQ(BuildKeyFragment({{u"a", u""}}), u"<a></a>");
}

}  // namespace
}  // namespace nr::mssql
