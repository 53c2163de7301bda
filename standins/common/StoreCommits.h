#pragma once
// What the connections of this process to one store (e.g. a server's folder) share: the
// count of their commits, when the log is due for a checkpoint, and the groups of writes
// (CommitGroup) that are open on the store.

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nr::standin {

// One connection's open group of writes, as the other connections of the store see it.
struct GroupState {
  GroupState(sqlite3* connection, std::chrono::milliseconds oldest) : db(connection), longest(oldest) {}
  std::mutex lock;  // whoever commits the group, or changes `lent`, holds it
  sqlite3* const db;
  const std::chrono::milliseconds longest;  // the age at which a group is committed at the latest
  bool open = false;  // a transaction of grouped writes is open
  bool lent = false;  // the owner is not using the connection: any thread may commit the group
  int failure = SQLITE_OK;  // a commit made by another thread failed; the owner reports it
  std::atomic<bool> wanted{false};  // another connection waits to read: commit after the write in progress
  std::atomic<bool> queued{false};  // another connection waits to write: commit once the group had its turn
  std::atomic<bool> watched{false};  // the committer of idle groups will look at it
  std::chrono::steady_clock::time_point openedAt;
  std::thread::id owner;  // the thread that opened the group
};

// How long a group keeps the write lock while another connection waits to write: long enough
// for a few sends, so that writers on several threads take turns in runs of writes instead of
// committing (and making each other re-read their cached pages) after every one.
inline constexpr std::chrono::milliseconds kTurn{10};

class StoreCommits {
 public:
  ~StoreCommits();

  // What a commit that left `pages` pages in the log of `file` (a path) does about a checkpoint.
  // The log is checkpointed every 2,500 pages (about 10 MB), on a thread of the store's own, so
  // that the writer goes on meanwhile. A log starts over only at a write that begins after a
  // complete checkpoint while no other connection reads it, so past 10,000 pages, once the
  // background checkpoint is done, the next commit checkpoints the few pages written meanwhile
  // itself (kNow); a writer far ahead of the background waits for it first, which bounds the log.
  enum class Checkpoint { kNone, kNow, kBackground };
  Checkpoint CheckpointDue(const std::string& file, int pages);
  // Starts the checkpoint of `file` on the store's thread; CheckpointDue said kBackground.
  void CheckpointInBackground(const std::string& file);
  std::uint64_t Count();
  void Add();
  // Sleeps until the count differs from `seen` or `step` passed; the count then.
  std::uint64_t WaitPast(std::uint64_t seen, std::chrono::milliseconds step);

  // The open groups of writes.
  void Opened(const std::shared_ptr<GroupState>& group);
  // The group's transaction ended (committed or taken back); its lock held.
  void Closed(GroupState& group);
  // Commits every open group but `except` whose owner lent it, and asks the owners of the
  // others to commit theirs; true when none other is open any more. A writer (`toWrite`)
  // leaves a group of another thread its turn.
  bool CommitOthers(const GroupState* except, bool toWrite);
  // Whether a group other than `own` (which may be open or not) is open.
  bool OthersOpen(const GroupState& own) const { return openGroups_.load() > (own.open ? 1 : 0); }
  // Commits the group when its owner lent it (its lock held); SQLITE_OK or the commit's error.
  int CommitLent(GroupState& group);

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  std::uint64_t count_ = 0;
  struct Log {
    int mark = 0;           // pages of the log when its last checkpoint was started
    bool running = false;   // in the background
    int backfilled = -1;    // pages the last background checkpoint left checkpointed; -1: none done since
  };
  void RunCheckpoints();
  std::map<std::string, Log> logs_;  // per file of the store, under lock_
  std::vector<std::string> toCheckpoint_;  // under lock_
  std::condition_variable checkpointEnded_;
  bool stopping_ = false;
  std::thread checkpointer_;  // started with the first background checkpoint
  std::vector<std::shared_ptr<GroupState>> groups_;  // open, under groupsLock_
  std::mutex groupsLock_;
  std::atomic<int> openGroups_{0};
};

// The shared state of the store named by `key`, while any connection to it keeps it.
std::shared_ptr<StoreCommits> CommitsOf(const std::string& key);

}  // namespace nr::standin
