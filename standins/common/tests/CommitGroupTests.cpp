// Writes committed in groups: whatever else this process does finds them committed, another
// process sees them a moment later, a failed write keeps the writes before it, a transaction
// of the client's own is left to the client, and writers on several threads lose nothing.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "standins/common/CommitGroup.h"
#include "standins/common/SqliteSetup.h"
#include "standins/common/WriterWait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using nr::standin::CommitGroup;

namespace {

// One connection as the stand-ins open theirs, its writes grouped.
struct Connection {
  explicit Connection(const fs::path& file) {
    nr::standin::ConfigureSqlite();
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    wait = nr::standin::WaitForWriters(db, file.parent_path().string(), 30s);
    group = std::make_unique<CommitGroup>(db, wait->Store());
    sqlite3_exec(db, ("ATTACH DATABASE '" + file.string() + "' AS store").c_str(), nullptr, nullptr, nullptr);
    nr::standin::TuneAttachedFile(db, "store");
  }
  ~Connection() {
    group.reset();
    sqlite3_close_v2(db);
  }
  // A write as a stand-in runs one: SQLITE_OK, or the error of the write or of its group.
  int Write(const std::string& sql) {
    CommitGroup::Write write(group.get());
    if (write.Begun() != SQLITE_OK) return write.Begun();
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      write.Failed();
      return rc;
    }
    return write.Done();
  }
  long long Count() {
    if (group->Settle() != SQLITE_OK) return -2;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM store.t", -1, &stmt, nullptr);
    const long long count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return count;
  }
  bool GroupOpen() const { return !sqlite3_get_autocommit(db); }

  sqlite3* db = nullptr;
  std::unique_ptr<nr::standin::WriterWait> wait;
  std::unique_ptr<CommitGroup> group;
};

// Another process's view: a plain connection that knows nothing of the groups.
long long CountElsewhere(const fs::path& file) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(file.string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  sqlite3_prepare_v2(db, "SELECT count(*) FROM t", -1, &stmt, nullptr);
  const long long count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return count;
}

std::string Row(int thread, int n) { return "INSERT INTO store.t VALUES (" + std::to_string(thread) + ", " + std::to_string(n) + ")"; }

class CommitGroupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("commitgroup-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Connection setup(File());
    ASSERT_EQ(sqlite3_exec(setup.db, "CREATE TABLE store.t (thread INTEGER, n INTEGER, PRIMARY KEY (thread, n))", nullptr,
                           nullptr, nullptr),
              SQLITE_OK);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path File() const { return folder_ / "store.sqlite"; }

  fs::path folder_;
};

TEST_F(CommitGroupTest, AnotherConnectionOfTheProcessFindsTheWritesCommitted) {
  Connection writer(File());
  Connection reader(File());
  const auto started = std::chrono::steady_clock::now();
  for (int n = 0; n < 3; ++n) ASSERT_EQ(writer.Write(Row(0, n)), SQLITE_OK);
  // Unless the machine stalled past the longest a group stays open, it is open still.
  if (std::chrono::steady_clock::now() - started < CommitGroup::kLongest / 2) {
    EXPECT_TRUE(writer.GroupOpen()) << "the writes were not grouped";
  }
  EXPECT_EQ(reader.Count(), 3);
  EXPECT_FALSE(writer.GroupOpen());
  // A writer of another connection gets the lock, and the first writer gets it back.
  ASSERT_EQ(writer.Write(Row(0, 3)), SQLITE_OK);
  ASSERT_EQ(reader.Write(Row(1, 0)), SQLITE_OK);
  ASSERT_EQ(writer.Write(Row(0, 4)), SQLITE_OK);
  EXPECT_EQ(reader.Count(), 6);
}

TEST_F(CommitGroupTest, AnotherProcessSeesTheWritesAMomentLater) {
  Connection writer(File());
  for (int n = 0; n < 3; ++n) ASSERT_EQ(writer.Write(Row(0, n)), SQLITE_OK);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (CountElsewhere(File()) != 3 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(CountElsewhere(File()), 3);
  EXPECT_FALSE(writer.GroupOpen());
  // The connection still writes after its idle group was committed for it.
  ASSERT_EQ(writer.Write(Row(0, 3)), SQLITE_OK);
  EXPECT_EQ(writer.Count(), 4);
}

TEST_F(CommitGroupTest, AFailedWriteKeepsTheWritesBeforeIt) {
  Connection writer(File());
  ASSERT_EQ(writer.Write(Row(0, 0)), SQLITE_OK);
  ASSERT_EQ(writer.Write(Row(0, 1)), SQLITE_OK);
  EXPECT_EQ(writer.Write(Row(0, 1)) & 0xff, SQLITE_CONSTRAINT);
  EXPECT_FALSE(writer.GroupOpen());
  EXPECT_EQ(CountElsewhere(File()), 2);
}

TEST_F(CommitGroupTest, GroupsEndAtTheMostWritesAndWhenTheConnectionCloses) {
  auto writer = std::make_unique<Connection>(File());
  const auto started = std::chrono::steady_clock::now();
  for (int n = 0; n < CommitGroup::kMostWrites; ++n) ASSERT_EQ(writer->Write(Row(0, n)), SQLITE_OK);
  // Unless the machine stalled past the longest a group stays open (which commits it earlier
  // and opens the next), the last of the writes ended the group.
  if (std::chrono::steady_clock::now() - started < CommitGroup::kLongest) {
    EXPECT_FALSE(writer->GroupOpen());
    EXPECT_EQ(CountElsewhere(File()), CommitGroup::kMostWrites);
  }
  ASSERT_EQ(writer->Write(Row(0, CommitGroup::kMostWrites)), SQLITE_OK);
  writer.reset();
  EXPECT_EQ(CountElsewhere(File()), CommitGroup::kMostWrites + 1);
}

TEST_F(CommitGroupTest, ATransactionOfTheClientsOwnIsLeftToTheClient) {
  Connection writer(File());
  ASSERT_EQ(writer.Write(Row(0, 0)), SQLITE_OK);
  ASSERT_EQ(writer.group->Settle(), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer.db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
  ASSERT_EQ(writer.Write(Row(0, 1)), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer.db, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_EQ(writer.Count(), 1);
}

// Writers on four threads take turns with the lock; a reader on a fifth sees the count grow
// and never an error. Every row arrives once.
TEST_F(CommitGroupTest, WritersOnSeveralThreadsLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kWrites = 400;
  std::atomic<int> failures{0};
  std::atomic<int> writing{kThreads};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Connection writer(File());
      for (int n = 0; n < kWrites; ++n)
        if (writer.Write(Row(t, n)) != SQLITE_OK) ++failures;
      --writing;
    });
  }
  Connection reader(File());
  long long last = 0;
  while (writing.load() > 0) {
    const long long count = reader.Count();
    if (count < last) ++failures;
    last = count;
    std::this_thread::sleep_for(1ms);
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(reader.Count(), kThreads * kWrites);
}

}  // namespace
