// Files read a block at a time: every read gives the bytes the file holds for the reading
// transaction, whatever other connections wrote and checkpointed between two transactions
// or during one, in write-ahead-log and in rollback-journal mode.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "standins/common/ReadAheadVfs.h"
#include "standins/common/SqliteSetup.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRows = 6000;  // about 1.5 MB: many blocks, and the file's end inside one

// The payload of a row in a generation: long enough that rows span pages, and different
// for every row and generation.
std::string Payload(int id, int generation) {
  std::string text = "row " + std::to_string(id) + " generation " + std::to_string(generation) + " ";
  while (text.size() < 200) text += static_cast<char>('a' + (id * 7 + generation * 13 + static_cast<int>(text.size())) % 26);
  return text;
}

// A connection as the stand-ins make theirs: an in-memory main database through the layer
// (or the plain file layer), the file attached to it.
struct Connection {
  Connection(const fs::path& file, bool readAhead, const char* journal = "WAL") {
    nr::standin::ConfigureSqlite();
    sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                    readAhead ? nr::standin::ReadAheadVfsName() : nullptr);
    sqlite3_busy_timeout(db, 10000);
    Exec("ATTACH DATABASE '" + file.string() + "' AS store");
    Exec(std::string("PRAGMA store.journal_mode = ") + journal);
    Exec("PRAGMA store.cache_size = -200");  // smaller than the table: pages are read again
  }
  ~Connection() { sqlite3_close_v2(db); }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void Exec(const std::string& sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    ASSERT_EQ(rc, SQLITE_OK) << sql << ": " << (error ? error : "");
  }

  // Writes generation `generation` into every row in one transaction.
  void WriteGeneration(int generation) {
    Exec("BEGIN");
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO store.t (id, gen, payload) VALUES (?, ?, ?)", -1, &update, nullptr);
    for (int id = 0; id < kRows; ++id) {
      const std::string payload = Payload(id, generation);
      sqlite3_bind_int(update, 1, id);
      sqlite3_bind_int(update, 2, generation);
      sqlite3_bind_text(update, 3, payload.c_str(), static_cast<int>(payload.size()), SQLITE_TRANSIENT);
      ASSERT_EQ(sqlite3_step(update), SQLITE_DONE);
      sqlite3_reset(update);
    }
    sqlite3_finalize(update);
    Exec("COMMIT");
  }

  // Reads rows [from, from + count) in key order; the generation they all show, or -1 (with
  // a failure recorded) when a row is missing or its payload is not its generation's.
  int ReadGeneration(int from, int count, std::string& failure) {
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, gen, payload FROM store.t ORDER BY id LIMIT ? OFFSET ?", -1, &select, nullptr);
    sqlite3_bind_int(select, 1, count);
    sqlite3_bind_int(select, 2, from);
    int generation = -1, expectId = from;
    while (sqlite3_step(select) == SQLITE_ROW) {
      const int id = sqlite3_column_int(select, 0), gen = sqlite3_column_int(select, 1);
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 2));
      if (generation < 0) generation = gen;
      if (id != expectId++ || gen != generation || !text || Payload(id, gen) != text) {
        failure = "row " + std::to_string(id) + " of generation " + std::to_string(gen) + " in a read of generation " +
                  std::to_string(generation) + ": " + (text ? text : "(null)");
        generation = -1;
        break;
      }
    }
    sqlite3_finalize(select);
    if (generation >= 0 && expectId != from + count) {
      failure = "read up to row " + std::to_string(expectId) + " of " + std::to_string(from + count);
      generation = -1;
    }
    return generation;
  }

  sqlite3* db = nullptr;
};

class ReadAheadVfs : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("nr-read-ahead-" + std::to_string(std::random_device{}()));
    fs::create_directories(folder_);
    file_ = folder_ / "store.sqlite";
    Connection setup(file_, false, GetParam());
    setup.Exec("CREATE TABLE store.t (id int NOT NULL PRIMARY KEY, gen int NOT NULL, payload TEXT NOT NULL)");
    setup.WriteGeneration(0);
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_, file_;
};

TEST_P(ReadAheadVfs, ReadsWhatIsStoredInKeyOrderAndByLookup) {
  Connection reader(file_, true, GetParam());
  std::string failure;
  EXPECT_EQ(reader.ReadGeneration(0, kRows, failure), 0) << failure;
  EXPECT_EQ(reader.ReadGeneration(kRows - 700, 700, failure), 0) << failure;
  // Lone pages among walks: keys looked up in a scattered order.
  sqlite3_stmt* find = nullptr;
  sqlite3_prepare_v2(reader.db, "SELECT payload FROM store.t WHERE id = ?", -1, &find, nullptr);
  std::mt19937 random(7);
  for (int n = 0; n < 2000; ++n) {
    const int id = static_cast<int>(random() % kRows);
    sqlite3_bind_int(find, 1, id);
    ASSERT_EQ(sqlite3_step(find), SQLITE_ROW);
    ASSERT_EQ(Payload(id, 0), reinterpret_cast<const char*>(sqlite3_column_text(find, 0)));
    sqlite3_reset(find);
  }
  sqlite3_finalize(find);
}

TEST_P(ReadAheadVfs, SeesWhatOtherConnectionsWroteAndCheckpointedSinceItsLastRead) {
  Connection reader(file_, true, GetParam());
  Connection writer(file_, false, GetParam());
  std::string failure;
  for (int generation = 1; generation <= 4; ++generation) {
    // A few hundred rows: the blocks read for them would still hold them at the next read.
    ASSERT_EQ(reader.ReadGeneration(100, 300, failure), generation - 1) << failure;
    writer.WriteGeneration(generation);
    // Into the database file itself, where the reader's blocks came from.
    if (std::string(GetParam()) == "WAL") writer.Exec("PRAGMA store.wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(reader.ReadGeneration(100, 300, failure), generation) << failure;
    ASSERT_EQ(reader.ReadGeneration(0, kRows, failure), generation) << failure;
  }
}

TEST_P(ReadAheadVfs, SeesItsOwnWritesAndCheckpoints) {
  Connection both(file_, true, GetParam());
  std::string failure;
  for (int generation = 1; generation <= 3; ++generation) {
    ASSERT_EQ(both.ReadGeneration(0, kRows, failure), generation - 1) << failure;
    ASSERT_EQ(both.ReadGeneration(100, 300, failure), generation - 1) << failure;
    both.WriteGeneration(generation);
    ASSERT_EQ(both.ReadGeneration(100, 300, failure), generation) << failure;
    if (std::string(GetParam()) == "WAL") both.Exec("PRAGMA store.wal_checkpoint(TRUNCATE)");
    ASSERT_EQ(both.ReadGeneration(100, 300, failure), generation) << failure;
    ASSERT_EQ(both.ReadGeneration(0, kRows, failure), generation) << failure;
  }
}

// Readers on four threads walk ranges while a writer rewrites every row and checkpoints:
// each read shows one generation, every row of it as written.
TEST_P(ReadAheadVfs, ReadersDuringWritesAndCheckpointsSeeOneGenerationPerRead) {
  constexpr int kReaders = 4, kGenerations = 12;
  std::atomic<bool> done{false};
  std::vector<std::string> failures(kReaders);
  std::vector<int> reads(kReaders, 0);
  std::vector<std::thread> readers;
  for (int r = 0; r < kReaders; ++r)
    readers.emplace_back([&, r] {
      Connection reader(file_, true, GetParam());
      const int share = kRows / kReaders;
      int last = 0;
      while (!done && failures[r].empty()) {
        const int generation = reader.ReadGeneration(r * share, share, failures[r]);
        if (generation < 0) break;
        if (generation < last) failures[r] = "generation " + std::to_string(generation) + " after " + std::to_string(last);
        last = generation;
        ++reads[r];
      }
    });
  {
    Connection writer(file_, true, GetParam());
    for (int generation = 1; generation <= kGenerations; ++generation) {
      writer.WriteGeneration(generation);
      if (std::string(GetParam()) == "WAL")
        writer.Exec(generation % 3 ? "PRAGMA store.wal_checkpoint(PASSIVE)" : "PRAGMA store.wal_checkpoint(RESTART)");
    }
  }
  done = true;
  for (auto& reader : readers) reader.join();
  for (int r = 0; r < kReaders; ++r) {
    EXPECT_EQ(failures[r], "") << "reader " << r;
    EXPECT_GT(reads[r], 0) << "reader " << r;
  }
  Connection last(file_, true, GetParam());
  std::string failure;
  EXPECT_EQ(last.ReadGeneration(0, kRows, failure), kGenerations) << failure;
}

INSTANTIATE_TEST_SUITE_P(Journals, ReadAheadVfs, ::testing::Values("WAL", "DELETE"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
