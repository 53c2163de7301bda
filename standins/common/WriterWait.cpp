#include "standins/common/WriterWait.h"

#include <algorithm>

#include "standins/common/StoreCommits.h"

namespace nr::standin {

namespace {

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
  // A group of writes another connection left open holds the lock: it is committed now, or by
  // its owner once its turn is over, so the wait is for that commit.
  store_->CommitOthers(nullptr, true);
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
  const char* path = sqlite3_db_filename(db, file);
  if (!path || !*path) return;  // a temporary file keeps no log
  switch (store_->CheckpointDue(path, pages)) {
    case StoreCommits::Checkpoint::kNone:
      return;
    case StoreCommits::Checkpoint::kNow:
      sqlite3_wal_checkpoint(db, file);
      return;
    case StoreCommits::Checkpoint::kBackground:
      store_->CheckpointInBackground(path);
      return;
  }
}

std::unique_ptr<WriterWait> WaitForWriters(sqlite3* db, const std::string& key, std::chrono::milliseconds timeout) {
  auto wait = std::make_unique<WriterWait>(CommitsOf(key), timeout);
  sqlite3_busy_handler(db, BusyHandler, wait.get());
  sqlite3_wal_hook(db, LogHook, wait.get());
  return wait;
}

}  // namespace nr::standin
