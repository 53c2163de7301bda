/*
 * Drives the due-runner against a real store in a fresh folder, with real shell scripts as tasks
 * and an invented clock. Each call to RunDueTasks is given the time it should believe, so days
 * pass in moments, while the started processes live in real time. A test of a due moment therefore
 * makes an early call first, then judges what later calls start or stop. Scripts report through a
 * shared "runs" file, which the tests poll because a started process finishes on its own schedule.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "platform/tasks/DueRunner.h"
#include "platform/tasks/TaskProcess.h"
#include "platform/tasks/tests/TaskTestSupport.h"
#include "platform/text/Text.h"

namespace nr::tasks {
namespace {
using namespace nr::tasks::testing;
namespace fs = std::filesystem;

std::string ReadText(const fs::path& p) {
  std::ifstream in(p);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Waits for what a task's process brings about; the bound only guards against a hang.
template <typename Condition>
bool WaitFor(Condition condition) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

class DueRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { UseFixedTimeZone(); }
  // Tasks may still be sleeping when a test ends, so they are stopped while the store can still
  // tell their processes; removing the folder first would lose that state.
  void TearDown() override {
    for (const auto& name : store_.List()) TerminateTask(store_, name);
    fs::remove_all(folder_);
  }

  // A task whose script appends one line to "runs" in its working folder, then waits `seconds`.
  void MakeTask(const std::u16string& name, std::vector<TASK_TRIGGER> triggers, int seconds = 0,
                std::uint32_t flags = 0) {
    // The script sits beside the store, not in it. With `seconds` set, exec replaces the shell
    // with sleep, so the started process itself stays alive for that long; with 0 the script ends
    // right after its line.
    const fs::path script = folder_ / (nr::ToUtf8(name) + ".sh");
    std::ofstream(script) << "#!/bin/sh\necho \"ran in $(pwd)\" >> runs\n"
                          << (seconds ? "exec sleep " + std::to_string(seconds) + "\n" : "");
    ::chmod(script.c_str(), 0700);
    ASSERT_EQ(store_.Create(name), StoreResult::Ok);
    store_.Update(name, [&](TaskDefinition& t) {
      t.application = nr::FromUtf8(script.string());
      t.workingDirectory = nr::FromUtf8(work_.string());
      t.triggers = std::move(triggers);
      t.flags = flags;
      return true;
    });
  }
  int Runs() {
    const std::string text = ReadText(work_ / "runs");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
  }
  // Waits for at least n lines, then demands exactly n, so a surplus run already written fails the
  // test instead of passing as enough.
  bool WaitForRuns(int n) {
    return WaitFor([&] { return Runs() >= n; }) && Runs() == n;
  }
  std::uint32_t Status(const std::u16string& name, std::time_t now) {
    return TaskStatus(*store_.Load(name), store_.LoadState(name), now);
  }

  // Members are initialised in this order: work_ and store_ are both built from folder_, so it has
  // to stay first.
  fs::path folder_ = FreshFolder("due");
  fs::path work_ = [this] {
    fs::create_directories(folder_ / "work dir ü");
    return folder_ / "work dir ü";
  }();
  TaskStore store_{folder_ / "store"};
};

TEST_F(DueRunnerTest, RunsOnceWhenItsMomentHasPassedAndNotAgain) {
  MakeTask(u"nightly", {Daily({2026, 5, 1}, 9, 30)});
  EXPECT_EQ(Status(u"nightly", Local(2026, 5, 1, 9)), SCHED_S_TASK_HAS_NOT_RUN);

  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 0)).firstCall);
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 29)).started.empty()) << "before its moment";
  const DueReport at = RunDueTasks(store_, Local(2026, 5, 1, 9, 30));
  EXPECT_EQ(at.started, std::vector<std::u16string>{u"nightly.job"});
  ASSERT_TRUE(WaitForRuns(1));
  EXPECT_EQ(ReadText(work_ / "runs"), "ran in " + work_.string() + "\n");
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 31)).started.empty());
  EXPECT_TRUE(WaitFor([&] { return Status(u"nightly", Local(2026, 5, 1, 9, 31)) == SCHED_S_TASK_READY; }));
  EXPECT_EQ(Runs(), 1);
}

TEST_F(DueRunnerTest, MissedRunsFoldIntoOne) {
  MakeTask(u"t", {Daily({2026, 5, 1}, 9, 30)});
  RunDueTasks(store_, Local(2026, 5, 1));
  // Between the two calls 09:30 passed on May 1 to 8, yet only one start is made.
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 9)).started.size(), 1u) << "eight missed days";
  EXPECT_TRUE(WaitForRuns(1));
}

TEST_F(DueRunnerTest, DisabledLoggedOffAndStillRunningTasksWait) {
  MakeTask(u"disabled", {Daily({2026, 5, 1}, 9, 30)}, 0, TASK_FLAG_DISABLED);
  MakeTask(u"logged-on only", {Daily({2026, 5, 1}, 9, 30)}, 0, TASK_FLAG_RUN_ONLY_IF_LOGGED_ON);
  // Repeats each minute for an hour but sleeps 30 real seconds, so it is due again at 09:31 while
  // its first process still lives.
  MakeTask(u"long", {Repeating(Daily({2026, 5, 1}, 9, 30), 1, 60)}, 30);
  DueRunnerHooks loggedOff{[] { return false; }};
  RunDueTasks(store_, Local(2026, 5, 1), loggedOff);
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 9, 30), loggedOff).started, std::vector<std::u16string>{u"long.job"});
  EXPECT_EQ(Status(u"long", Local(2026, 5, 1, 9, 30)), SCHED_S_TASK_RUNNING);
  EXPECT_EQ(Status(u"disabled", Local(2026, 5, 1, 9, 30)), SCHED_S_TASK_DISABLED);
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 31), loggedOff).started.empty()) << "long is still running";
  // A run skipped while the user was away is not made up later; the next one goes ahead.
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 32), DueRunnerHooks{[] { return true; }}).started.empty());
  // A day later by the given clock, but only moments in real time: `long` still sleeps and is
  // passed over, so only the logged-on task starts.
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 2, 9, 30), DueRunnerHooks{[] { return true; }}).started,
            std::vector<std::u16string>{u"logged-on only.job"});
}

TEST_F(DueRunnerTest, RepetitionSpanEndStopsATaskThatAsksForIt) {
  // The span runs from 09:00 for 30 minutes, so the call at 09:29 must leave the process alone and
  // the one at 09:30 must stop it. The script sleeps 30 real seconds, long enough to be still
  // there.
  TASK_TRIGGER t = Repeating(Daily({2026, 5, 1}, 9, 0), 10, 30);
  t.rgFlags = TASK_TRIGGER_FLAG_KILL_AT_DURATION_END;
  MakeTask(u"bounded", {t}, 30);
  RunDueTasks(store_, Local(2026, 5, 1, 8));
  ASSERT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 9, 0)).started.size(), 1u);
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 29)).stopped.empty());
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 9, 30)).stopped, std::vector<std::u16string>{u"bounded.job"});
  EXPECT_TRUE(WaitFor([&] { return !IsTaskProcessAlive(store_.LoadState(u"bounded")); }));
}

TEST_F(DueRunnerTest, ASecondRunnerLeavesWhileTheFirstWorks) {
  // A flock belongs to the open file description, so this lock shuts out the runner's own open of
  // the file even within one process; closing the descriptor releases it. O_CREAT makes the file
  // but not its folder, so the state folder must exist by now.
  const int fd = ::open((store_.StateFolder() / ".due.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1)).skippedBusy);
  ::close(fd);
  EXPECT_FALSE(RunDueTasks(store_, Local(2026, 5, 1)).skippedBusy);
}

TEST_F(DueRunnerTest, AClockThatWentBackRunsNothingTwice) {
  MakeTask(u"t", {Daily({2026, 5, 1}, 9, 30)});
  RunDueTasks(store_, Local(2026, 5, 1, 9));
  ASSERT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 10)).started.size(), 1u);
  ASSERT_TRUE(WaitForRuns(1));
  // The clock falls back from 10:00 to 09:00. The later call at 09:45 has 09:30 between it and the
  // previous call, and still must not run it again.
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9)).started.empty());
  EXPECT_TRUE(RunDueTasks(store_, Local(2026, 5, 1, 9, 45)).started.empty()) << "9:30 was run already";
}

TEST_F(DueRunnerTest, StartReportsAProgramThatCannotRun) {
  ASSERT_EQ(store_.Create(u"broken"), StoreResult::Ok);
  store_.Update(u"broken", [&](TaskDefinition& t) {
    t.application = nr::FromUtf8((folder_ / "missing.sh").string());
    return true;
  });
  std::string error;
  EXPECT_FALSE(StartTask(store_, u"broken", 1, 0, &error));
  EXPECT_NE(error.find("missing.sh"), std::string::npos) << error;
  // A failed start leaves the task counted as never run.
  EXPECT_EQ(store_.LoadState(u"broken").lastRun, 0);
}

TEST_F(DueRunnerTest, TerminateStopsTheRunningProcessGroup) {
  MakeTask(u"sleeper", {}, 30);
  ASSERT_TRUE(StartTask(store_, u"sleeper", 100, 0));
  EXPECT_TRUE(IsTaskProcessAlive(store_.LoadState(u"sleeper")));
  EXPECT_EQ(Status(u"sleeper", 100), SCHED_S_TASK_RUNNING);
  EXPECT_TRUE(TerminateTask(store_, u"sleeper"));
  // The process may take a moment to go, and the next two checks need it gone. With no triggers
  // the task then falls back to not scheduled, and a second stop has nothing to act on.
  EXPECT_TRUE(WaitFor([&] { return !IsTaskProcessAlive(store_.LoadState(u"sleeper")); }));
  EXPECT_EQ(Status(u"sleeper", 100), SCHED_S_TASK_NOT_SCHEDULED);
  EXPECT_FALSE(TerminateTask(store_, u"sleeper"));
}

TEST_F(DueRunnerTest, StatusFollowsTheStore) {
  MakeTask(u"once", {MakeTrigger(TASK_TIME_TRIGGER_ONCE, {2026, 5, 1}, 9, 0)});
  TASK_TRIGGER invalid = Daily({2026, 5, 1}, 9, 0, 0);
  MakeTask(u"invalid", {invalid});
  EXPECT_EQ(Status(u"invalid", Local(2026, 5, 1)), SCHED_S_TASK_NO_VALID_TRIGGERS);
  EXPECT_EQ(Status(u"once", Local(2026, 5, 1)), SCHED_S_TASK_HAS_NOT_RUN);
  // The run is written into the state by hand: with 09:00 used up, nothing remains at 10:00.
  store_.UpdateState(u"once", [&](TaskRunState& s) { s.lastRun = Local(2026, 5, 1, 9); });
  EXPECT_EQ(Status(u"once", Local(2026, 5, 1, 10)), SCHED_S_TASK_NO_MORE_RUNS);
}

// A task whose name begins with a dot is listed and runs like any other.
TEST_F(DueRunnerTest, TaskWithADotFirstIsListedAndRuns) {
  MakeTask(u".hidden", {Daily({2026, 5, 1}, 9, 30)});
  EXPECT_EQ(store_.List(), std::vector<std::u16string>{u".hidden.job"});
  RunDueTasks(store_, Local(2026, 5, 1, 9, 0));
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 9, 30)).started, std::vector<std::u16string>{u".hidden.job"});
  EXPECT_TRUE(WaitForRuns(1));
  EXPECT_EQ(store_.Delete(u".hidden"), StoreResult::Ok);
  EXPECT_TRUE(store_.List().empty());
}

// Of two tasks "foo" and "foo.job" (a store written before such names were refused), each
// listed row runs its own task.
TEST_F(DueRunnerTest, EachListedRowRunsItsOwnTask) {
  MakeTask(u"foo", {Daily({2026, 5, 1}, 9, 30)});
  EXPECT_EQ(store_.Create(u"foo.job"), StoreResult::InvalidName) << "a name in the listed form is refused";
  // The file an older store kept for a task named "foo.job", due later.
  fs::copy_file(store_.Folder() / "foo.job", store_.Folder() / "foo.job.job");
  // The listed form is needed here, as "foo.job" would find the task foo. The copied file also
  // keeps foo's script and working folder, so both tasks add to the same "runs" file and the count
  // reaches 2 at the end.
  store_.Update(u"foo.job.job", [](TaskDefinition& t) {
    t.triggers = {Daily({2026, 5, 1}, 10, 30)};
    t.comment = u"the other";
    return true;
  });
  EXPECT_EQ(store_.List(), (std::vector<std::u16string>{u"foo.job", u"foo.job.job"}));
  EXPECT_EQ(store_.Load(u"foo.job")->comment, u"");
  EXPECT_EQ(store_.Load(u"foo.job.job")->comment, u"the other");
  EXPECT_EQ(store_.Load(u"foo")->comment, u"");
  RunDueTasks(store_, Local(2026, 5, 1, 9, 0));
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 9, 30)).started, std::vector<std::u16string>{u"foo.job"});
  EXPECT_TRUE(WaitForRuns(1));
  EXPECT_EQ(RunDueTasks(store_, Local(2026, 5, 1, 10, 30)).started, std::vector<std::u16string>{u"foo.job.job"});
  EXPECT_TRUE(WaitForRuns(2));
}

}  // namespace
}  // namespace nr::tasks
