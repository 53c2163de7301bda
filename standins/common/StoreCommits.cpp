#include "standins/common/StoreCommits.h"

#include <algorithm>

namespace nr::standin {

namespace {

// The automatic checkpoint, which the log hook of WriterWait takes the place of: every 10,000
// pages (about 40 MB of log) rather than SQLite's 1000, since each checkpoint flushes the file
// and at 1000 pages a large bulk write spent a third of its time waiting for those flushes.
constexpr int kCheckpointPages = 10000;

}  // namespace

bool StoreCommits::CheckpointDue(const char* file, int pages) {
  std::lock_guard<std::mutex> guard(lock_);
  int& last = checkpointedAt_[file ? file : ""];
  if (pages < last) last = 0;  // the log started over
  if (pages < last + kCheckpointPages) return false;
  last = pages;
  return true;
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
