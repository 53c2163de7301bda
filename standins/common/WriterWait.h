#pragma once
// Writers of one process to one store. SQLite lets one connection at a time write a file;
// the others wait in its busy handler, which sleeps in steps of up to 100 ms and so leaves
// the file idle long after the writer before them committed. Here a waiting connection
// wakes as soon as another connection of this process to the same store commits, and
// otherwise (a writer in another process, a transaction rolled back) tries again in short
// steps, up to its timeout. No lock of its own is added, so nothing can deadlock that
// SQLite alone would not.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace nr::standin {

class StoreCommits;

// Waits of one connection; keep it alive while the connection is open.
class WriterWait {
 public:
  WriterWait(std::shared_ptr<StoreCommits> store, std::chrono::milliseconds timeout);
  ~WriterWait();
  WriterWait(const WriterWait&) = delete;
  WriterWait& operator=(const WriterWait&) = delete;

  // SQLite's busy handler: true to try again.
  bool Wait(int attempt);
  // After a commit of the connection, the write lock is free again.
  void Committed();
  // After a commit that left `pages` pages in the log of `file`: has the log checkpointed when
  // that is due (StoreCommits::CheckpointDue), passively: it never waits for other connections.
  void Checkpoint(sqlite3* db, const char* file, int pages);
  const std::shared_ptr<StoreCommits>& Store() const { return store_; }

 private:
  std::shared_ptr<StoreCommits> store_;
  std::chrono::milliseconds timeout_;
  std::chrono::steady_clock::time_point since_;
  std::uint64_t seen_ = 0;
};

// Replaces the busy timeout of `db`, one of the connections to the store named by `key`
// (e.g. its folder): a write that finds the store locked waits up to `timeout` in all.
// The connection's write-ahead log hook becomes the commit signal and also checkpoints the
// log every 2,500 pages, in place of SQLite's automatic checkpoint (so PRAGMA
// wal_autocheckpoint must not be set on the connection: it would take the hook back).
std::unique_ptr<WriterWait> WaitForWriters(sqlite3* db, const std::string& key, std::chrono::milliseconds timeout);

}  // namespace nr::standin
