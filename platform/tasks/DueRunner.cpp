#include "platform/tasks/DueRunner.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>
#include <utmpx.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>

#include "platform/files/AtomicFile.h"
#include "platform/tasks/ScheduleCalculator.h"
#include "platform/tasks/TaskProcess.h"
#include "platform/text/Text.h"

namespace nr::tasks {
namespace fs = std::filesystem;

namespace {

// Held for a whole pass so that two runners never start the same run twice.
class RunnerLock {
 public:
  explicit RunnerLock(const fs::path& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    held_ = fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  ~RunnerLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  RunnerLock(const RunnerLock&) = delete;
  RunnerLock& operator=(const RunnerLock&) = delete;
  bool held() const { return held_; }

 private:
  int fd_ = -1;
  bool held_ = false;
};

std::optional<std::time_t> ReadLastCall(const fs::path& path) {
  std::ifstream in(path);
  long long value = 0;
  if (in >> value) return static_cast<std::time_t>(value);
  return std::nullopt;
}

// The latest run of the task in (from, to] and the instant to stop it, if any trigger has one.
std::optional<TriggerRun> DueRun(const TaskDefinition& task, std::time_t from, std::time_t to) {
  std::optional<TriggerRun> due;
  for (const TASK_TRIGGER& t : task.triggers) {
    // Missed runs fold into one: keep the latest, whose repetition span is the current one.
    // Look in growing windows back from `to`, so a long gap never walks every missed run.
    std::optional<TriggerRun> run;
    for (std::time_t window : {std::time_t{86400}, std::time_t{40 * 86400}, std::time_t{800 * 86400}}) {
      run = NextRun(t, std::max(from, to - window));
      if ((run && run->at <= to) || to - window <= from) break;
    }
    if (!run || run->at > to) run = NextRun(t, from);
    if (!run || run->at > to) continue;
    for (auto later = NextRun(t, run->at); later && later->at <= to; later = NextRun(t, later->at)) run = later;
    if (!due || run->at > due->at) {
      due = run;
      if (!(t.rgFlags & TASK_TRIGGER_FLAG_KILL_AT_DURATION_END) || t.MinutesDuration == 0) due->occurrenceEnd = 0;
    }
  }
  return due;
}

}  // namespace

bool IsUserLoggedOn() {
  const passwd* pw = ::getpwuid(::geteuid());
  if (!pw) return false;
  const std::string user = pw->pw_name;
  bool found = false;
  ::setutxent();
  while (const utmpx* entry = ::getutxent()) {
    if (entry->ut_type == USER_PROCESS &&
        std::string(entry->ut_user, ::strnlen(entry->ut_user, sizeof entry->ut_user)) == user) {
      found = true;
      break;
    }
  }
  ::endutxent();
  return found;
}

DueReport RunDueTasks(TaskStore& store, std::time_t now, const DueRunnerHooks& hooks) {
  DueReport report;
  RunnerLock lock(store.StateFolder() / ".due.lock");
  if (!lock.held()) {
    report.skippedBusy = true;
    return report;
  }
  const fs::path lastCallPath = store.StateFolder() / "due-runner.last";
  const std::optional<std::time_t> lastCall = ReadLastCall(lastCallPath);
  if (!WriteFileAtomically(lastCallPath, std::to_string(static_cast<long long>(now)) + "\n", 0600))
    report.errors.push_back("cannot record the time of this call in " + lastCallPath.string());
  if (!lastCall) {
    report.firstCall = true;
    return report;
  }

  for (const std::u16string& listed : store.List()) {
    const auto task = store.Load(listed);
    if (!task) continue;
    const TaskRunState state = store.LoadState(listed);
    if (IsTaskProcessAlive(state)) {
      if (state.killAt != 0 && now >= state.killAt && TerminateTask(store, listed)) report.stopped.push_back(listed);
      continue;
    }
    if (task->flags & TASK_FLAG_DISABLED) continue;
    if (now <= *lastCall) continue;  // the clock went back: nothing is due twice
    // A moment at or before the task's own last start has been served (also when the clock went back).
    const auto due = DueRun(*task, std::max(*lastCall, state.lastRun), now);
    if (!due) continue;
    if (task->flags & TASK_FLAG_RUN_ONLY_IF_LOGGED_ON) {
      const bool loggedOn = hooks.userLoggedOn ? hooks.userLoggedOn() : IsUserLoggedOn();
      if (!loggedOn) continue;
    }
    std::string error;
    if (StartTask(store, listed, now, due->occurrenceEnd, &error))
      report.started.push_back(listed);
    else
      report.errors.push_back(ToUtf8(listed) + ": " + error);
  }
  return report;
}

}  // namespace nr::tasks
