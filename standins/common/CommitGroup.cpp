#include "standins/common/CommitGroup.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "standins/common/SqliteSetup.h"

namespace nr::standin {

namespace {

using Clock = std::chrono::steady_clock;

// Commits the groups their owners left idle, once they are as old as their owners allow. One thread for the
// process, started with the first group lent.
class IdleGroups {
 public:
  ~IdleGroups() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      stop_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
  }

  void Add(const std::shared_ptr<GroupState>& group, const std::shared_ptr<StoreCommits>& store, Clock::time_point due) {
    {
      std::lock_guard<std::mutex> guard(lock_);
      entries_.push_back({group, store, due});
      if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    }
    wake_.notify_one();
  }

 private:
  struct Entry {
    std::weak_ptr<GroupState> group;
    std::weak_ptr<StoreCommits> store;
    Clock::time_point due;
  };

  void Run() {
    std::unique_lock<std::mutex> guard(lock_);
    while (!stop_) {
      if (entries_.empty()) {
        wake_.wait(guard);
        continue;
      }
      Clock::time_point next = Clock::time_point::max();
      for (const Entry& entry : entries_) next = std::min(next, entry.due);
      if (Clock::now() < next) {
        wake_.wait_until(guard, next);
        continue;
      }
      std::vector<Entry> due;
      const auto now = Clock::now();
      for (std::size_t i = 0; i < entries_.size();) {
        if (entries_[i].due <= now) {
          due.push_back(std::move(entries_[i]));
          entries_[i] = std::move(entries_.back());
          entries_.pop_back();
        } else {
          ++i;
        }
      }
      guard.unlock();
      for (const Entry& entry : due) {
        auto group = entry.group.lock();
        auto store = entry.store.lock();
        if (!group || !store) continue;
        group->watched = false;  // its owner, still writing, asks again when it lends the group next
        std::lock_guard<std::mutex> held(group->lock);
        // A group opened again since is left to its own time.
        if (group->openedAt + group->longest <= now) store->CommitLent(*group);
      }
      guard.lock();
    }
  }

  std::mutex lock_;
  std::condition_variable wake_;
  std::vector<Entry> entries_;
  bool stop_ = false;
  std::thread thread_;
};

IdleGroups& Idle() {
  static IdleGroups idle;
  return idle;
}

bool Grouping() {
  static const bool on = std::string_view(SynchronousSetting()) != "FULL";
  return on;
}

}  // namespace

CommitGroup::CommitGroup(sqlite3* db, std::shared_ptr<StoreCommits> store, std::chrono::milliseconds longest)
    : db_(db), store_(std::move(store)), state_(std::make_shared<GroupState>(db, longest)) {}

CommitGroup::~CommitGroup() {
  TakeBack();
  CommitOwn();
}

void CommitGroup::TakeBack() {
  if (!lent_) return;
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->lent = false;
  lent_ = false;
}

void CommitGroup::Lend() {
  if (lent_ || !state_->open) return;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    state_->lent = true;
  }
  lent_ = true;
  if (!state_->watched.exchange(true)) Idle().Add(state_, store_, state_->openedAt + state_->longest);
}

int CommitGroup::TakeFailure() {
  std::lock_guard<std::mutex> guard(state_->lock);
  return std::exchange(state_->failure, SQLITE_OK);
}

int CommitGroup::CommitOwn() {
  if (!state_->open) return SQLITE_OK;
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->lent = true;  // so that the store's commit takes it
  const int rc = store_->CommitLent(*state_);
  state_->lent = false;
  state_->failure = SQLITE_OK;
  return rc;
}

void CommitGroup::CommitOthers(bool toWrite) {
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  while (true) {
    const std::uint64_t seen = store_->Count();
    if (store_->CommitOthers(state_.get(), toWrite) || Clock::now() >= deadline) return;
    // An owner busy with a write commits its group when the write, or its turn, is done.
    store_->WaitPast(seen, std::chrono::milliseconds(1));
  }
}

int CommitGroup::Settle() {
  if (inWrite_) return SQLITE_OK;  // a statement the write in progress runs belongs to it
  TakeBack();
  int rc = TakeFailure();
  const int own = CommitOwn();
  if (rc == SQLITE_OK) rc = own;
  CommitOthers(false);
  return rc;
}

int CommitGroup::BeginWrite() {
  TakeBack();
  if (const int failed = TakeFailure(); failed != SQLITE_OK) return failed;
  if (state_->wanted) {
    if (const int rc = CommitOwn(); rc != SQLITE_OK) return rc;
  }
  if (!Grouping() || (!state_->open && !sqlite3_get_autocommit(db_))) {
    // Every write commits at once, or the client's own transaction holds it.
    CommitOthers(true);
    return SQLITE_OK;
  }
  if (store_->OthersOpen(*state_)) {
    // One group at a time on a store: the others' writes go first (this write may read them),
    // and whoever waits for another holds no group itself.
    if (const int rc = CommitOwn(); rc != SQLITE_OK) return rc;
    CommitOthers(true);
  }
  if (!state_->open) {
    const int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;
    {
      // Under the lock: the committer of idle groups may still look at the group's last opening.
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->open = true;
      state_->openedAt = Clock::now();
      state_->owner = std::this_thread::get_id();
    }
    writes_ = 0;
    store_->Opened(state_);
  }
  inWrite_ = true;
  return SQLITE_OK;
}

int CommitGroup::EndWrite(bool ok) {
  if (!inWrite_) return SQLITE_OK;
  inWrite_ = false;
  if (sqlite3_get_autocommit(db_)) {
    // The failure took the whole transaction back, the writes before it too.
    std::lock_guard<std::mutex> guard(state_->lock);
    store_->Closed(*state_);
    return SQLITE_OK;
  }
  ++writes_;
  const auto age = Clock::now() - state_->openedAt;
  if (!ok || writes_ >= kMostWrites || state_->wanted || (state_->queued && age >= kTurn) || age >= state_->longest) {
    const int rc = CommitOwn();
    if (ok) return rc;
    if (rc != SQLITE_OK) {
      std::lock_guard<std::mutex> guard(state_->lock);
      state_->failure = rc;  // the write reports its own error; the next call reports this one
    }
    return SQLITE_OK;
  }
  if (depth_ == 0) Lend();
  return SQLITE_OK;
}

}  // namespace nr::standin
