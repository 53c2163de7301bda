// Writers of one process to one file: they wait for each other (woken by each other's
// commits), lose nothing, keep the timeout for a writer that never lets go, and the log
// is still checkpointed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "standins/common/SqliteSetup.h"
#include "standins/common/StoreCommits.h"
#include "standins/common/WriterWait.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// One connection as the stand-ins open theirs: the file attached to an in-memory main
// database, write-ahead log, and the writers' wait instead of a busy timeout.
struct Connection {
  Connection(const fs::path& file, std::chrono::milliseconds timeout) {
    nr::standin::ConfigureSqlite();
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Before the file is attached, as the stand-ins do: attaching it waits for writers too.
    wait = nr::standin::WaitForWriters(db, file.parent_path().string(), timeout);
    Exec("ATTACH DATABASE '" + file.string() + "' AS store");
    nr::standin::TuneAttachedFile(db, "store");
  }
  ~Connection() { sqlite3_close_v2(db); }
  int Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr); }
  // `rows` rows of 4000 bytes into t (thread 0), committed a hundred at a time; false at the
  // first statement that fails.
  bool InsertInHundreds(int rows) {
    sqlite3_stmt* insert = nullptr;
    bool ok = sqlite3_prepare_v2(db, "INSERT INTO store.t VALUES (0, ?, zeroblob(4000))", -1, &insert, nullptr) == SQLITE_OK;
    for (int n = 0; ok && n < rows; ++n) {
      if (n % 100 == 0) ok = Exec("BEGIN") == SQLITE_OK;
      sqlite3_bind_int(insert, 1, n);
      ok = ok && sqlite3_step(insert) == SQLITE_DONE;
      sqlite3_reset(insert);
      if (ok && (n % 100 == 99 || n == rows - 1)) ok = Exec("COMMIT") == SQLITE_OK;
    }
    sqlite3_finalize(insert);
    return ok;
  }
  long long Count(const std::string& table) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, ("SELECT count(*) FROM store." + table).c_str(), -1, &stmt, nullptr);
    long long count = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    return count;
  }

  sqlite3* db = nullptr;
  std::unique_ptr<nr::standin::WriterWait> wait;
};

class WriterWaitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("writerwait-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    Connection setup(File(), 10s);
    ASSERT_EQ(setup.Exec("CREATE TABLE store.t (thread INTEGER, n INTEGER, payload BLOB, PRIMARY KEY (thread, n))"), SQLITE_OK);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path File() const { return folder_ / "store.sqlite"; }

  fs::path folder_;
};

TEST_F(WriterWaitTest, ManyWritersOnOneFileLoseNothing) {
  constexpr int kThreads = 8;
  constexpr int kTransactions = 150;
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Connection writer(File(), 30s);
      for (int i = 0; i < kTransactions; ++i) {
        // Plain statements, explicit transactions and savepoints, as the stand-ins write.
        const std::string values = "(" + std::to_string(t) + ", " + std::to_string(2 * i) + ", x'00ff')";
        const std::string next = "(" + std::to_string(t) + ", " + std::to_string(2 * i + 1) + ", x'00ff')";
        int rc = SQLITE_OK;
        switch (i % 3) {
          case 0: rc = writer.Exec("INSERT INTO store.t VALUES " + values + "; INSERT INTO store.t VALUES " + next); break;
          case 1: rc = writer.Exec("BEGIN; INSERT INTO store.t VALUES " + values + "; INSERT INTO store.t VALUES " + next + "; COMMIT"); break;
          default: rc = writer.Exec("SAVEPOINT s; INSERT INTO store.t VALUES " + values + ", " + next + "; RELEASE s"); break;
        }
        if (rc != SQLITE_OK) {
          ++failures;
          writer.Exec("ROLLBACK");
        }
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Connection(File(), 10s).Count("t"), kThreads * kTransactions * 2);
}

TEST_F(WriterWaitTest, AnOpenTransactionHoldsOtherWritersUntilItCommits) {
  Connection holder(File(), 10s);
  ASSERT_EQ(holder.Exec("BEGIN IMMEDIATE; INSERT INTO store.t VALUES (0, 0, NULL)"), SQLITE_OK);
  std::atomic<bool> done{false};
  std::atomic<int> result{-1};
  std::thread other([&] {
    Connection writer(File(), 30s);
    result = writer.Exec("INSERT INTO store.t VALUES (1, 0, NULL)");
    done = true;
  });
  std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(done.load()) << "wrote while another transaction held the file";
  ASSERT_EQ(holder.Exec("COMMIT"), SQLITE_OK);
  other.join();
  EXPECT_EQ(result.load(), SQLITE_OK);
  EXPECT_EQ(holder.Count("t"), 2);
}

TEST_F(WriterWaitTest, AWriterThatNeverLetsGoEndsTheWaitAtTheTimeout) {
  Connection holder(File(), 10s);
  ASSERT_EQ(holder.Exec("BEGIN IMMEDIATE; INSERT INTO store.t VALUES (0, 0, NULL)"), SQLITE_OK);
  Connection writer(File(), 30ms);
  EXPECT_EQ(writer.Exec("INSERT INTO store.t VALUES (1, 0, NULL)") & 0xff, SQLITE_BUSY);
  ASSERT_EQ(holder.Exec("COMMIT"), SQLITE_OK);
  EXPECT_EQ(writer.Exec("INSERT INTO store.t VALUES (1, 0, NULL)"), SQLITE_OK);
  EXPECT_EQ(writer.Count("t"), 2);
}

TEST_F(WriterWaitTest, TheLogIsStillCheckpointed) {
  // 120 MB in transactions of about 400 KB. The log is checkpointed in the background from
  // 10,000 pages (about 40 MB) on and starts over once that is done, at the latest when it
  // holds 20,000 pages: without checkpoints it would hold all of it.
  Connection writer(File(), 10s);
  ASSERT_TRUE(writer.InsertInHundreds(30000));
  EXPECT_LT(fs::file_size(fs::path(File().string() + "-wal")), 96u << 20);
  EXPECT_EQ(writer.Count("t"), 30000);
}

TEST(StoreCheckpoints, AFileGoneBeforeItsCheckpointIsLeftAlone) {
  const fs::path file = fs::temp_directory_path() / ("storecheckpoints-gone-" + std::to_string(::getpid())) / "store.sqlite";
  fs::remove_all(file.parent_path());
  fs::create_directories(file.parent_path());
  {
    nr::standin::StoreCommits store;
    store.CheckpointInBackground(file.string());
  }  // waits for the checkpoint
  EXPECT_FALSE(fs::exists(file));
  fs::remove_all(file.parent_path());
}

// Writers that always overlap, past the checkpoint mark: checkpoints between their commits
// lose no row.
TEST_F(WriterWaitTest, OverlappingWritersPastTheCheckpointMarkLoseNothing) {
  constexpr int kThreads = 4;
  constexpr int kTransactions = 120;
  constexpr int kRows = 25;  // of 4000 bytes: about 50 MB in all, some 12,000 pages
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Connection writer(File(), 30s);
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(writer.db, "INSERT INTO store.t VALUES (?, ?, zeroblob(4000))", -1, &insert, nullptr);
      for (int i = 0; i < kTransactions; ++i) {
        if (writer.Exec("BEGIN") != SQLITE_OK) ++failures;
        for (int k = 0; k < kRows; ++k) {
          sqlite3_bind_int(insert, 1, t);
          sqlite3_bind_int(insert, 2, i * kRows + k);
          if (sqlite3_step(insert) != SQLITE_DONE) ++failures;
          sqlite3_reset(insert);
        }
        if (writer.Exec("COMMIT") != SQLITE_OK) {
          ++failures;
          writer.Exec("ROLLBACK");
        }
      }
      sqlite3_finalize(insert);
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
  EXPECT_EQ(Connection(File(), 10s).Count("t"), kThreads * kTransactions * kRows);
}

// A reader that keeps its snapshot keeps the log from starting over: the writer goes on past
// the mark, checkpointing as the log grows, and every row is there once the reader lets go.
TEST_F(WriterWaitTest, AReaderThatKeepsItsSnapshotDoesNotHoldTheWriter) {
  Connection reader(File(), 10s);
  Connection writer(File(), 10s);
  ASSERT_EQ(writer.Exec("INSERT INTO store.t VALUES (9, 0, NULL)"), SQLITE_OK);
  sqlite3_stmt* open = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(reader.db, "SELECT n FROM store.t", -1, &open, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(open), SQLITE_ROW);  // the read stays open
  // Past the mark, the reader keeping the log from starting over.
  ASSERT_TRUE(writer.InsertInHundreds(12000));
  sqlite3_finalize(open);
  EXPECT_EQ(reader.Count("t"), 12001);
}

}  // namespace
