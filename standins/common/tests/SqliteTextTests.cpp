#include <gtest/gtest.h>
#include <sqlite3.h>

#include <iterator>
#include <memory>
#include <string>

#include "standins/common/SqliteText.h"

namespace {

struct CloseDb {
  void operator()(sqlite3* db) const { sqlite3_close(db); }
};
struct Finalize {
  void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};

// What a store keeps of `text` bound one way or the other: its bytes as stored (UTF-8) and
// its type, read back from a table, with a CHECK that reads the text the way a column check does.
struct Stored {
  std::string bytes;
  int type = 0;
  bool operator==(const Stored&) const = default;
};

class SqliteText : public ::testing::Test {
 protected:
  void SetUp() override {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &raw), SQLITE_OK);
    db_.reset(raw);
    ASSERT_EQ(sqlite3_exec(db_.get(), "CREATE TABLE t (k INTEGER, v TEXT CHECK (length(v) >= 0))", nullptr, nullptr, nullptr),
              SQLITE_OK);
  }

  Stored Store(int key, const std::u16string& text, bool ours) {
    sqlite3_stmt* raw = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), "INSERT INTO t VALUES (?, ?)", -1, &raw, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, Finalize> insert(raw);
    sqlite3_bind_int(raw, 1, key);
    std::string kept = "left over from a longer text before";
    if (ours) EXPECT_EQ(nr::standin::BindTextUtf8(raw, 2, text, kept), SQLITE_OK);
    else sqlite3_bind_text16(raw, 2, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(raw), SQLITE_DONE);
    EXPECT_EQ(sqlite3_prepare_v2(db_.get(), "SELECT v FROM t WHERE k = ?", -1, &raw, nullptr), SQLITE_OK);
    std::unique_ptr<sqlite3_stmt, Finalize> select(raw);
    sqlite3_bind_int(raw, 1, key);
    EXPECT_EQ(sqlite3_step(raw), SQLITE_ROW);
    Stored stored;
    stored.type = sqlite3_column_type(raw, 0);
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(raw, 0));
    stored.bytes.assign(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(raw, 0)));
    return stored;
  }

  std::unique_ptr<sqlite3, CloseDb> db_;
};

// A text whose surrogates come in pairs is stored exactly as SQLite's own conversion from
// UTF-16 stores it, zero units included.
TEST_F(SqliteText, BoundAsUtf8StoresWhatSqliteStoresFromUtf16) {
  const std::u16string texts[] = {
      u"",
      u"plain ascii, quote ' and \"",
      u"caf\u00e9 \u20ac \u4e2d\u6587",
      u"outside the plane \U0001F600 and \U0010FFFF",
      std::u16string(u"zero\0inside", 11),
      std::u16string(1, u'\0'),
      u"a\uFFFEb\uFFFF",
      std::u16string(300, u'\u00e9'),
  };
  int key = 0;
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(key);
    const Stored theirs = Store(key * 2, text, false);
    const Stored ours = Store(key * 2 + 1, text, true);
    EXPECT_EQ(ours, theirs);
    EXPECT_EQ(ours.type, SQLITE_TEXT);
    ++key;
  }
}

TEST(SqliteTextEncode, WritesUtf8AndAnEndMark) {
  std::string out(64, 'x');
  EXPECT_EQ(nr::standin::EncodeUtf8(u"a\u00e9\u20ac\U0001F600", out), 10);
  EXPECT_EQ(out.substr(0, 11), std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10) + '\0');
  EXPECT_EQ(nr::standin::EncodeUtf8(u"", out), 0);
  EXPECT_EQ(out[0], '\0');
}

// A surrogate without its partner is stored as the three bytes of its own value and read back
// as itself; SQLite's conversion would pair it with the next unit and lose that unit. U+FFFE and
// U+FFFF come back as themselves too (SQLite's decoding reads all of these as U+FFFD).
TEST_F(SqliteText, EveryUnitReadsBackAsWritten) {
  struct Case {
    std::u16string text;
    std::string stored;
  };
  const Case cases[] = {
      {std::u16string(u"high \xD83D alone", 12), "high \xED\xA0\xBD alone"},
      {std::u16string(u"low \xDE00 alone", 11), "low \xED\xB8\x80 alone"},
      {std::u16string(u"ends high \xD83D", 11), "ends high \xED\xA0\xBD"},
      {std::u16string(u"\xDE00\xD83D", 2), "\xED\xB8\x80\xED\xA0\xBD"},  // a pair the wrong way round
      {std::u16string(u"\xD83D\xD83D\xDE00", 3), "\xED\xA0\xBD\xF0\x9F\x98\x80"},  // a high one, then a pair
      {u"a\uFFFEb\uFFFF", "a\xEF\xBF\xBE" "b\xEF\xBF\xBF"},
      {u"\uFFFD \U0010FFFF", "\xEF\xBF\xBD \xF4\x8F\xBF\xBF"},
  };
  int key = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(key);
    const Stored stored = Store(key++, c.text, true);
    EXPECT_EQ(stored.bytes, c.stored);
    std::u16string back = u"left over";
    ASSERT_TRUE(nr::standin::DecodeUtf8(stored.bytes, back));
    EXPECT_EQ(back, c.text);
  }
}

// Bytes that no encoder here writes are left to SQLite's decoding.
TEST(SqliteTextDecode, RefusesWhatIsNotUtf8) {
  const std::string refused[] = {"\xC3", "a\xE2\x82", "\xC0\x80", "\xE0\x80\x80", "\xF5\x80\x80\x80",
                                 "\xF4\x90\x80\x80", "\x80", "ab\xFF"};
  for (const std::string& bytes : refused) {
    std::u16string out;
    EXPECT_FALSE(nr::standin::DecodeUtf8(bytes, out)) << bytes;
  }
  const char bytes[] = "zero\0inside and a long ASCII run after it";
  const char16_t units[] = u"zero\0inside and a long ASCII run after it";
  std::u16string out;
  ASSERT_TRUE(nr::standin::DecodeUtf8(std::string(bytes, sizeof bytes - 1), out));
  EXPECT_EQ(out, std::u16string(units, std::size(units) - 1));
}

// ASCII runs of every length up to past two blocks, before, between and after units of every
// encoded width, read back into a text that held something shorter or longer before.
TEST(SqliteTextDecode, ReadsBackRunsOfEveryLength) {
  // U+0141 and U+4E00 have no high bit in either byte: only a check of the whole unit sees them.
  const std::u16string others[] = {u"\u00e9", u"\u20ac", std::u16string(u"\xD83D", 1), u"\U0001F600", u"\uFFFF",
                                   u"\u0141", u"\u4e00"};
  std::string bytes;
  std::u16string back = u"held before";
  for (const std::u16string& other : others) {
    for (std::size_t run = 0; run <= 40; ++run) {
      std::u16string ascii;
      for (std::size_t i = 0; i < run; ++i) ascii += static_cast<char16_t>(u'a' + i % 26);
      for (const std::u16string& text : {ascii, ascii + other, other + ascii, ascii + other + ascii + other + ascii,
                                         other + ascii + other, ascii + other + other + ascii}) {
        const std::ptrdiff_t length = nr::standin::EncodeUtf8(text, bytes);
        ASSERT_TRUE(nr::standin::DecodeUtf8(std::string_view(bytes.data(), static_cast<std::size_t>(length)), back));
        ASSERT_EQ(back, text) << "run " << run;
      }
    }
  }
}

}  // namespace
