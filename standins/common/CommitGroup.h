#pragma once
// Autocommit writes of one connection, committed in groups.
//
// A commit costs a stand-in about as much as writing a hundred rows (the log's pages and its
// locks, each a system call), and a copy sends its rows a hundred at a time. So the writes a
// connection sends one after the other share one transaction. It is committed after
// kMostWrites writes or kLongest at the latest, and at once when the connection is used for
// anything else, when a write fails (the writes before it stay), and when any other
// connection of this process to the store runs a statement or waits for the write lock.
// Whatever else this process does thus finds every write committed; another process sees a
// write at most kLongest late, and a crash of the program can lose that much, as a power loss
// can lose the last commits with the NORMAL flush setting. NR_STANDIN_SYNC=FULL commits every
// write at once.
//
// While its owner does not use the connection, the group is lent: another thread (a
// connection that needs the store, or the committer of groups left idle) may commit it.
// The owner takes it back before it uses the connection again: through Settle and
// BeginWrite for statements, and with a Hold for anything else (finalizing a statement).

#include <sqlite3.h>

#include <chrono>
#include <memory>

#include "standins/common/StoreCommits.h"

namespace nr::standin {

class CommitGroup {
 public:
  static constexpr int kMostWrites = 100;
  static constexpr std::chrono::milliseconds kLongest{100};

  // `longest` replaces kLongest where only the count of writes may end a group (tests).
  CommitGroup(sqlite3* db, std::shared_ptr<StoreCommits> store, std::chrono::milliseconds longest = kLongest);
  // Commits the open group (a failure then has nobody to be reported to).
  ~CommitGroup();
  CommitGroup(const CommitGroup&) = delete;
  CommitGroup& operator=(const CommitGroup&) = delete;

  // Before a statement that is not a grouped write: commits this connection's group and
  // those of the store's other connections. SQLITE_OK, or the error of a commit of this
  // connection's writes (made here, or earlier by another thread).
  int Settle();
  // Before an INSERT, UPDATE or DELETE: the write joins this connection's group, which opens
  // when none is (or runs alone inside a transaction the client began itself). SQLITE_OK or
  // an error, as Settle; the write must not run then.
  int BeginWrite();
  // After the write BeginWrite let run: commits the group when it is due or `ok` is false,
  // else lends it. With `ok`: SQLITE_OK, or the error of that commit (the writes of the
  // group are lost then, and the write must report it).
  int EndWrite(bool ok);

  // BeginWrite and EndWrite around one write; the write failed unless Done is called.
  class Write {
   public:
    explicit Write(CommitGroup* group) : group_(group), begun_(group ? group->BeginWrite() : SQLITE_OK) {}
    ~Write() {
      if (group_ && begun_ == SQLITE_OK && !ended_) group_->EndWrite(false);
    }
    Write(const Write&) = delete;
    Write& operator=(const Write&) = delete;
    // SQLITE_OK when the write may run.
    int Begun() const { return begun_; }
    // The write succeeded: SQLITE_OK, or the error of the group's commit.
    int Done() {
      ended_ = true;
      return group_ && begun_ == SQLITE_OK ? group_->EndWrite(true) : SQLITE_OK;
    }
    // The write failed: the writes of the group before it are committed.
    void Failed() {
      ended_ = true;
      if (group_ && begun_ == SQLITE_OK) group_->EndWrite(false);
    }

   private:
    CommitGroup* group_;
    int begun_;
    bool ended_ = false;
  };

  // Keeps the group from other threads while the owner uses the connection outside a statement.
  class Hold {
   public:
    explicit Hold(CommitGroup* group) : group_(group) {
      if (group_ && group_->depth_++ == 0) group_->TakeBack();
    }
    ~Hold() {
      if (group_ && --group_->depth_ == 0 && !group_->inWrite_) group_->Lend();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

   private:
    CommitGroup* group_;
  };

 private:
  void TakeBack();
  void Lend();
  int CommitOwn();
  // Waits (up to a minute) until no other connection of the store holds a group open; a
  // writer leaves another thread's group its turn.
  void CommitOthers(bool toWrite);
  int TakeFailure();

  sqlite3* db_;
  std::shared_ptr<StoreCommits> store_;
  std::shared_ptr<GroupState> state_;
  bool lent_ = false;     // as the owner last left it; only another thread may have changed it since
  bool inWrite_ = false;  // between BeginWrite and EndWrite of a write in the group
  int depth_ = 0;         // of Holds
  int writes_ = 0;
};

}  // namespace nr::standin
