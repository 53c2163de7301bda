// Queries read as a stream: an open cursor shows the rows as they were when it opened,
// and consecutive pages ("LIMIT n OFFSET m") give exactly the rows fresh queries give,
// also when a write comes between two pages.
#include <functional>
#include <string>
#include <vector>

#include "TestDatabase.h"
#include "platform/text/Format.h"
#include "standins/db2/Db2Error.h"
#include "standins/db2/Server.h"

namespace db2::testing {
namespace {

class Cursors : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    Run(u"CREATE TABLE S.T (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), AMOUNT DECIMAL(10,2))");
    for (int i = 0; i < 250; ++i) Run(nr::Format(u"INSERT INTO S.T VALUES (%d, 'n%d', %d.25)", i, i, i));
  }

  // The rows a streamed query gives, as Rows() writes them.
  std::string Streamed(Session& session, std::u16string_view sql) {
    Result r = session.Prepare(sql)->Execute(true);
    EXPECT_TRUE(r.cursor);
    std::string out;
    std::vector<Value> row;
    for (bool first = true; r.cursor->Next(row); first = false) {
      if (!first) out += "\n";
      for (std::size_t c = 0; c < row.size(); ++c) out += (c ? "|" : "") + Text(row[c]);
    }
    return out;
  }

  static std::u16string Page(int limit, int offset) {
    return nr::Format(u"SELECT \"ID\",\"NAME\",\"AMOUNT\" FROM \"S\".\"T\" LIMIT %d OFFSET %d ", limit, offset);
  }

  // Reads the table page by page through `session`, calling `between` after each page.
  std::string Paged(Session& session, int limit, const std::function<void(int)>& between = nullptr) {
    std::string out;
    for (int offset = 0, page = 0;; offset += limit, ++page) {
      std::string rows = Streamed(session, Page(limit, offset));
      if (rows.empty()) break;
      out += (out.empty() ? "" : "\n") + rows;
      if (between) between(page);
    }
    return out;
  }
};

TEST_F(Cursors, StreamedRowsAreTheFetchedRows) {
  for (std::u16string sql : {std::u16string(u"SELECT * FROM S.T"), std::u16string(u"SELECT NAME, AMOUNT FROM S.T ORDER BY AMOUNT DESC"),
                             std::u16string(u"SELECT * FROM S.T WHERE ID > 1000")}) {
    SCOPED_TRACE(nr::ToUtf8(sql));
    EXPECT_EQ(Streamed(*session_, sql), Rows(sql));
  }
}

TEST_F(Cursors, PagesOfEverySizeGiveTheWholeTableOnce) {
  const std::string whole = Rows(u"SELECT \"ID\",\"NAME\",\"AMOUNT\" FROM \"S\".\"T\"");
  for (int limit : {1, 7, 100, 250, 1000}) {
    SCOPED_TRACE(limit);
    EXPECT_EQ(Paged(*session_, limit), whole);
  }
}

// A page text that differs from the last page only in its LIMIT and OFFSET numbers reuses
// that page's parse; any other difference is parsed anew. Every text gives what a fresh
// session (which parsed nothing before) gives, streamed or fetched whole.
TEST_F(Cursors, PagesThatLookAlikeGiveWhatAFreshSessionGives) {
  const std::u16string head = u"SELECT \"ID\",\"NAME\",\"AMOUNT\" FROM \"S\".\"T\" ";
  const std::vector<std::u16string> texts = {
      Page(5, 0),
      Page(7, 3),
      Page(12, 240),
      Page(0, 10),
      Page(3, 100000),
      head + u"LIMIT 0004 OFFSET 0010 ",
      head + u"LIMIT 4 OFFSET 10 -- 2",
      head + u"LIMIT 4 OFFSET 10",
      head + u"limit 4 offset 11 ",
      u"SELECT \"ID\",\"NAME\",\"AMOUNT\" FROM \"S\".\"T\" WHERE ID > 200 LIMIT 4 OFFSET 10 ",
      u"SELECT \"ID\",\"NAME\" FROM \"S\".\"T\" LIMIT 4 OFFSET 10 ",
      head + u"LIMIT 2 OFFSET 99999999999999999999 ",
      head + u"LIMIT 2 OFFSET 1 ",
  };
  auto read = [&](Session& session, std::u16string_view sql, bool stream) {
    try {
      if (stream) return Streamed(session, sql);
      Result r = session.Execute(sql);
      std::string out;
      for (std::size_t row = 0; row < r.rows.RowCount(); ++row) {
        for (std::size_t c = 0; c < r.rows.columns.size(); ++c) out += (c ? "|" : (row ? "\n" : "")) + Text(r.rows.At(row, c));
      }
      return out;
    } catch (const Db2Error& e) {
      return "error " + std::to_string(e.SqlCode());
    }
  };
  for (bool stream : {true, false}) {
    for (const std::u16string& sql : texts) {
      SCOPED_TRACE(nr::ToUtf8(sql) + (stream ? " (streamed)" : " (fetched)"));
      EXPECT_EQ(read(*session_, sql, stream), read(*Connect(root_, u"TESTDB", u"S"), sql, stream));
    }
  }
  EXPECT_EQ(read(*session_, Page(2, 1), true), "1|n1|1.25\n2|n2|2.25");
}

TEST_F(Cursors, APageClosedEarlyStillEndsWhereItsLimitSays) {
  {
    Result first = session_->Prepare(Page(100, 0))->Execute(true);
    std::vector<Value> row;
    ASSERT_TRUE(first.cursor->Next(row));  // one row read, 99 left unread
  }
  EXPECT_EQ(Streamed(*session_, Page(3, 100)), Rows(Page(3, 100)));
  EXPECT_EQ(Streamed(*session_, Page(3, 50)), Rows(Page(3, 50)));  // not the next page: a query of its own
}

// The deletion pass deletes while it reads: each page is what LIMIT/OFFSET gives on the
// rows as they are then, whether the write came from this session or another one.
TEST_F(Cursors, AWriteBetweenPagesIsSeenByTheNextPage) {
  auto other = Connect(root_, u"TESTDB", u"S");
  for (Session* writer : {session_.get(), other.get()}) {
    SCOPED_TRACE(writer == session_.get() ? "same session" : "other session");
    std::vector<std::string> pages, expected;
    for (int offset = 0; offset < 300; offset += 50) {
      pages.push_back(Streamed(*session_, Page(50, offset)));
      expected.push_back(Rows(Page(50, offset)));
      writer->Execute(nr::Format(u"DELETE FROM S.T WHERE ID = %d", offset / 2));
    }
    EXPECT_EQ(pages, expected);
  }
}

TEST_F(Cursors, AnOpenCursorShowsTheRowsAsTheyWereWhenItOpened) {
  auto other = Connect(root_, u"TESTDB", u"S");
  for (Session* writer : {session_.get(), other.get()}) {
    SCOPED_TRACE(writer == session_.get() ? "same session" : "other session");
    const std::string before = Rows(u"SELECT ID FROM S.T");
    Result open = session_->Prepare(u"SELECT ID FROM S.T")->Execute(true);
    std::vector<Value> row;
    ASSERT_TRUE(open.cursor->Next(row));
    std::string seen = Text(row[0]);
    // Deletes the current row and every later one, then inserts one more.
    writer->Execute(u"DELETE FROM S.T WHERE ID >= " + nr::FromAscii(Text(row[0])));
    writer->Execute(u"INSERT INTO S.T VALUES (100000, 'late', 1)");
    session_->Execute(u"SELECT COUNT(*) FROM S.T");  // a statement of its own session in between
    while (open.cursor->Next(row)) seen += "\n" + Text(row[0]);
    EXPECT_EQ(seen, before);
    open.cursor.reset();
    Run(u"DELETE FROM S.T");
    for (int i = 0; i < 250; ++i) Run(nr::Format(u"INSERT INTO S.T VALUES (%d, 'n%d', %d.25)", i, i, i));
  }
}

// A keyed row change runs in a transaction of its own. A query of the session still open (a
// cursor, or a page kept for the next one) must not lend it an older view of the table: once
// another connection committed, a write on that view would fail as a deadlock.
TEST_F(Cursors, KeyedChangeWithAQueryOpenAfterAnotherConnectionsCommit) {
  auto other = Connect(root_, u"TESTDB", u"S");
  for (bool page : {false, true}) {
    SCOPED_TRACE(page ? "a page kept for the next one" : "an open cursor");
    Result open = session_->Prepare(page ? Page(100, 0) : u"SELECT ID FROM S.T")->Execute(true);
    std::vector<Value> row;
    ASSERT_TRUE(open.cursor->Next(row));
    if (page) open.cursor.reset();  // the rest of the page is skipped and the query kept
    other->Execute(nr::Format(u"INSERT INTO S.T VALUES (%d, 'other', 1)", page ? 100001 : 100000));
    EXPECT_EQ(session_->UpdateRow(u"S", u"T", {{u"NAME", Value::Text(u"changed")}}, {{u"ID", Value::Integer(5)}}), 1);
    EXPECT_EQ(session_->DeleteRow(u"S", u"T", {{u"ID", Value::Integer(page ? 7 : 6)}}), 1);
    if (open.cursor) {
      std::size_t rows = 1;
      while (open.cursor->Next(row)) ++rows;
      EXPECT_EQ(rows, 250u);  // as the table was when the cursor opened
    }
  }
  EXPECT_EQ(Rows(u"SELECT NAME FROM S.T WHERE ID = 5"), "changed");
  EXPECT_EQ(Rows(u"SELECT COUNT(*) FROM S.T"), "250");
}

}  // namespace
}  // namespace db2::testing
