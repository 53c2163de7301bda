#include "standins/common/WriterWait.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>

namespace nr::standin {

namespace {

// The automatic checkpoint, which the log hook below takes the place of: every 10,000 pages
// (about 40 MB of log) rather than SQLite's 1000, since each checkpoint flushes the file and
// at 1000 pages a large bulk write spent a third of its time waiting for those flushes.
constexpr int kCheckpointPages = 10000;

}  // namespace

// The commits of this process to one store, counted so that a writer that found the store
// locked can sleep until the count moves on.
class StoreCommits {
 public:
  // Whether a log of `pages` pages is due for a checkpoint: at the mark, and again only once
  // it grew by as much. A log starts over only at a write that begins after a complete
  // checkpoint while no other connection reads it; writers that overlap seldom leave such a
  // moment, and a checkpoint after every commit past the mark flushed the file each time
  // (with four writers on one file, seven times as many flushes as with one).
  bool CheckpointDue(const char* file, int pages) {
    std::lock_guard<std::mutex> guard(lock_);
    int& last = checkpointedAt_[file ? file : ""];
    if (pages < last) last = 0;  // the log started over
    if (pages < last + kCheckpointPages) return false;
    last = pages;
    return true;
  }
  std::uint64_t Count() {
    std::lock_guard<std::mutex> guard(lock_);
    return count_;
  }
  void Add() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      ++count_;
    }
    changed_.notify_all();
  }
  // Sleeps until the count differs from `seen` or `step` passed; the count then.
  std::uint64_t WaitPast(std::uint64_t seen, std::chrono::milliseconds step) {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait_for(guard, step, [&] { return count_ != seen; });
    return count_;
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t count_ = 0;
  std::map<std::string, int> checkpointedAt_;  // per file of the store: pages of its log at its last checkpoint
};

namespace {

std::shared_ptr<StoreCommits> CommitsOf(const std::string& key) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<StoreCommits>> stores;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = stores[key];
  auto store = slot.lock();
  if (!store) slot = store = std::make_shared<StoreCommits>();
  return store;
}

int BusyHandler(void* wait, int attempt) { return static_cast<WriterWait*>(wait)->Wait(attempt) ? 1 : 0; }

int LogHook(void* wait, sqlite3* db, const char* file, int pages) {
  static_cast<WriterWait*>(wait)->Committed();
  static_cast<WriterWait*>(wait)->Checkpoint(db, file, pages);
  return SQLITE_OK;
}

}  // namespace

WriterWait::WriterWait(std::shared_ptr<StoreCommits> store, std::chrono::milliseconds timeout)
    : store_(std::move(store)), timeout_(timeout) {}

WriterWait::~WriterWait() = default;

bool WriterWait::Wait(int attempt) {
  const auto now = std::chrono::steady_clock::now();
  if (attempt == 0) {
    // Noted before the next try: a commit from here on moves the count past it, so a
    // writer that finishes between that try and the sleep below cannot be missed.
    since_ = now;
    seen_ = store_->Count();
    return true;
  }
  const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(now - since_);
  if (waited >= timeout_) return false;
  // Other processes' writers and rollbacks are not signalled: their end is found by trying.
  static constexpr std::chrono::milliseconds kSteps[] = {std::chrono::milliseconds(1), std::chrono::milliseconds(2),
                                                         std::chrono::milliseconds(5), std::chrono::milliseconds(10)};
  const auto step = kSteps[std::min<std::size_t>(static_cast<std::size_t>(attempt - 1), std::size(kSteps) - 1)];
  seen_ = store_->WaitPast(seen_, std::min(step, timeout_ - waited));
  return true;
}

void WriterWait::Committed() { store_->Add(); }

void WriterWait::Checkpoint(sqlite3* db, const char* file, int pages) {
  if (store_->CheckpointDue(file, pages)) sqlite3_wal_checkpoint(db, file);
}

std::unique_ptr<WriterWait> WaitForWriters(sqlite3* db, const std::string& key, std::chrono::milliseconds timeout) {
  auto wait = std::make_unique<WriterWait>(CommitsOf(key), timeout);
  sqlite3_busy_handler(db, BusyHandler, wait.get());
  sqlite3_wal_hook(db, LogHook, wait.get());
  return wait;
}

}  // namespace nr::standin
