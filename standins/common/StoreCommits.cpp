#include "standins/common/StoreCommits.h"

#include <algorithm>
#include <utility>

namespace nr::standin {

namespace {

// The automatic checkpoint, which the log hook of WriterWait takes the place of, runs on the
// store's own thread every 2,500 pages (about 10 MB of log), so that little is left for the last
// connection's close to checkpoint. The log starts over from 10,000 pages (about 40 MB) on: the
// commit after a background checkpoint then checkpoints the few pages left itself, since only a
// write that begins after a complete checkpoint can start the log over, and each such catch-up
// flushes the file twice on the writer's time.
constexpr int kCheckpointPages = 2500;
constexpr int kRestartPages = 10000;
// Pages a commit checkpoints itself to let the log start over; with more left, the background
// checkpoints again first.
constexpr int kCatchUpPages = 256;
// A writer this far ahead of a background checkpoint waits for it.
constexpr int kMostLogPages = 2 * kRestartPages;

}  // namespace

StoreCommits::~StoreCommits() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  checkpointEnded_.notify_all();
  if (checkpointer_.joinable()) checkpointer_.join();
}

StoreCommits::Checkpoint StoreCommits::CheckpointDue(const std::string& file, int pages) {
  std::unique_lock<std::mutex> guard(lock_);
  Log& log = logs_[file];
  if (pages < log.mark) log.mark = 0;  // the log started over
  if (log.running) {
    if (pages < kMostLogPages) return Checkpoint::kNone;
    checkpointEnded_.wait(guard, [&] { return !log.running || stopping_; });
  }
  if (log.backfilled >= 0) {
    const int backfilled = std::exchange(log.backfilled, -1);
    // A reader kept the checkpoint from the pages it began with: the next one is at the next mark.
    if (backfilled < log.mark) return Checkpoint::kNone;
    if (pages >= kRestartPages) {
      log.mark = pages;
      if (pages - backfilled <= kCatchUpPages || pages >= kMostLogPages) return Checkpoint::kNow;
      log.running = true;  // the writer got far meanwhile: the background goes after it once more
      return Checkpoint::kBackground;
    }
  }
  if (pages < log.mark + kCheckpointPages) return Checkpoint::kNone;
  log.mark = pages;
  log.running = true;
  return Checkpoint::kBackground;
}

void StoreCommits::CheckpointInBackground(const std::string& file) {
  std::lock_guard<std::mutex> guard(lock_);
  toCheckpoint_.push_back(file);
  if (!checkpointer_.joinable()) checkpointer_ = std::thread([this] { RunCheckpoints(); });
  checkpointEnded_.notify_all();
}

void StoreCommits::RunCheckpoints() {
  std::unique_lock<std::mutex> guard(lock_);
  while (true) {
    checkpointEnded_.wait(guard, [&] { return stopping_ || !toCheckpoint_.empty(); });
    if (toCheckpoint_.empty()) return;  // stopping, nothing left
    const std::string file = toCheckpoint_.front();
    toCheckpoint_.erase(toCheckpoint_.begin());
    guard.unlock();
    // A connection of its own, so that the writers' connections go on: passive, it never waits
    // for them, and it checkpoints what was committed when it began.
    int logPages = 0;
    int done = -1;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(db, 1000);
      // A fresh connection finds the file in write-ahead-log mode at its first read.
      sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
      if (sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logPages, &done) != SQLITE_OK) done = -1;
    }
    sqlite3_close_v2(db);  // the last connection to the file checkpoints the rest and removes the log
    guard.lock();
    Log& log = logs_[file];
    log.running = false;
    log.backfilled = done;  // after a failure the next mark tries again
    checkpointEnded_.notify_all();
  }
}

std::uint64_t StoreCommits::Count() {
  std::lock_guard<std::mutex> guard(lock_);
  return count_;
}

void StoreCommits::Add() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    ++count_;
  }
  changed_.notify_all();
}

std::uint64_t StoreCommits::WaitPast(std::uint64_t seen, std::chrono::milliseconds step) {
  std::unique_lock<std::mutex> guard(lock_);
  changed_.wait_for(guard, step, [&] { return count_ != seen; });
  return count_;
}

void StoreCommits::Opened(const std::shared_ptr<GroupState>& group) {
  std::lock_guard<std::mutex> guard(groupsLock_);
  groups_.push_back(group);
  ++openGroups_;
}

void StoreCommits::Closed(GroupState& group) {
  group.open = false;
  group.wanted = false;
  group.queued = false;
  std::lock_guard<std::mutex> guard(groupsLock_);
  auto at = std::find_if(groups_.begin(), groups_.end(), [&](const auto& open) { return open.get() == &group; });
  if (at == groups_.end()) return;
  groups_.erase(at);
  --openGroups_;
}

bool StoreCommits::CommitOthers(const GroupState* except, bool toWrite) {
  if (openGroups_.load() == 0) return true;
  std::vector<std::shared_ptr<GroupState>> others;
  {
    std::lock_guard<std::mutex> guard(groupsLock_);
    for (const auto& group : groups_)
      if (group.get() != except) others.push_back(group);
  }
  // A group's lock is never taken while the list's is held: committing closes the group.
  bool none = true;
  for (const auto& group : others) {
    std::lock_guard<std::mutex> guard(group->lock);
    if (!group->open) continue;
    // A group of this thread's has no turn to wait for: its owner cannot write while this waits.
    const bool patient = toWrite && group->owner != std::this_thread::get_id() &&
                         std::chrono::steady_clock::now() - group->openedAt < kTurn;
    if (group->lent && !patient) {
      CommitLent(*group);
    } else {
      // Its owner commits it when the write in progress is done, or once its turn is over.
      (toWrite ? group->queued : group->wanted) = true;
      none = false;
    }
  }
  return none;
}

int StoreCommits::CommitLent(GroupState& group) {
  if (!group.open || !group.lent) return SQLITE_OK;
  int rc = sqlite3_exec(group.db, "COMMIT", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    if (!sqlite3_get_autocommit(group.db)) sqlite3_exec(group.db, "ROLLBACK", nullptr, nullptr, nullptr);
    group.failure = rc;
  }
  Closed(group);
  return rc;
}

std::shared_ptr<StoreCommits> CommitsOf(const std::string& key) {
  static std::mutex lock;
  static std::map<std::string, std::weak_ptr<StoreCommits>> stores;
  std::lock_guard<std::mutex> guard(lock);
  auto& slot = stores[key];
  auto store = slot.lock();
  if (!store) slot = store = std::make_shared<StoreCommits>();
  return store;
}

}  // namespace nr::standin
