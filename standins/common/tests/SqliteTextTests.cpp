#include <gtest/gtest.h>
#include <sqlite3.h>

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

// Every text is stored exactly as SQLite's own conversion from UTF-16 stores it, zero units
// and unpaired surrogates included.
TEST_F(SqliteText, BoundAsUtf8StoresWhatSqliteStoresFromUtf16) {
  const std::u16string texts[] = {
      u"",
      u"plain ascii, quote ' and \"",
      u"caf\u00e9 \u20ac \u4e2d\u6587",
      u"outside the plane \U0001F600 and \U0010FFFF",
      std::u16string(u"zero\0inside", 11),
      std::u16string(1, u'\0'),
      std::u16string(u"high \xD83D alone", 12),
      std::u16string(u"low \xDE00 alone", 11),
      std::u16string(u"ends high \xD83D", 11),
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

TEST(SqliteTextEncode, WritesUtf8AndAnEndMarkOrRefusesUnpairedSurrogates) {
  std::string out(64, 'x');
  EXPECT_EQ(nr::standin::EncodeUtf8(u"a\u00e9\u20ac\U0001F600", out), 10);
  EXPECT_EQ(out.substr(0, 11), std::string("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10) + '\0');
  EXPECT_EQ(nr::standin::EncodeUtf8(u"", out), 0);
  EXPECT_EQ(out[0], '\0');
  EXPECT_EQ(nr::standin::EncodeUtf8(std::u16string(1, u'\xDC00'), out), -1);
}

}  // namespace
