/*
 * Launches a task's program as a detached process and later recognises, signals or reports on it
 * from the recorded run state. StartTask loads the definition, spawns through two forks, and
 * stores the process id with its start ticks; the other functions trust that pair only while /proc
 * still shows the same process. Exec failures travel back through two pipes, so the caller learns
 * the real errno instead of a process id that is already dead. TaskStatus joins this liveness
 * check with the trigger calculations to choose one status code.
 */
#include "platform/tasks/TaskProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/tasks/ScheduleCalculator.h"
#include "platform/text/Text.h"

extern char** environ;

namespace nr::tasks {

// An id alone can be reused after a process ends; the id together with its start time names one
// process. A missing /proc entry reads as empty text, which has no ')' and so gives 0.
std::uint64_t ProcessStartTicks(int pid) {
  if (pid <= 0) return 0;
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The command name in parentheses may hold blanks: the fields start after its last ')'.
  const std::size_t close = stat.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(stat.substr(close + 1));
  std::string state;
  fields >> state;
  if (state == "Z" || state == "X") return 0;
  std::string skip;
  for (int field = 4; field < 22; ++field) fields >> skip;  // fields 4..21
  std::uint64_t ticks = 0;
  // The state was field 3, so the 18 skipped fields leave the stream at field 22, the start time.
  fields >> ticks;
  return ticks;
}

// The zero check matters: ProcessStartTicks returns 0 for a dead process, so recorded ticks of 0
// would otherwise match it and count as alive.
bool IsTaskProcessAlive(const TaskRunState& state) {
  return state.pid > 0 && state.processStartTicks != 0 && ProcessStartTicks(state.pid) == state.processStartTicks;
}

namespace {

// Sent through a pipe as raw bytes, so it must stay trivially copyable: no strings or other owning
// members.
struct SpawnResult {
  pid_t pid = -1;
  int error = 0;
};

// False on an end of file before `size` bytes as well as on an error; SpawnDetached reads that end
// of file as a successful exec.
bool ReadAll(int fd, void* data, std::size_t size) {
  auto* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

void WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
}

// Double fork: the grandchild runs the program in a session of its own and is handed to init at
// once, so no caller ever has to reap it. Between fork and exec only async-signal-safe calls.
SpawnResult SpawnDetached(const std::string& program, const std::string& folder, const std::string& output) {
  int report[2];
  if (::pipe2(report, O_CLOEXEC) != 0) return {-1, errno};
  // Prepared before the fork, where allocating is still allowed.
  char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
  const pid_t middle = ::fork();
  if (middle < 0) {
    const int error = errno;
    ::close(report[0]);
    ::close(report[1]);
    return {-1, error};
  }
  if (middle == 0) {
    ::close(report[0]);
    SpawnResult result;
    // The write end closes by itself when exec succeeds, so the middle process sees an end of file
    // on success and an errno on failure.
    int execFailed[2];
    if (::pipe2(execFailed, O_CLOEXEC) != 0) {
      result.error = errno;
      WriteAll(report[1], &result, sizeof result);
      ::_exit(0);
    }
    result.pid = ::fork();
    if (result.pid == 0) {
      ::close(execFailed[0]);
      ::setsid();
      // Blocked and ignored signals survive exec. Without this reset, a program started by a
      // caller that blocks or ignores SIGINT could not be stopped by TerminateTask.
      sigset_t none;
      ::sigemptyset(&none);
      ::sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD}) ::signal(sig, SIG_DFL);
      int error = 0;
      const int in = ::open("/dev/null", O_RDONLY);
      // Opened before the chdir below, so a relative output path still refers to the caller's
      // folder. Each start discards the output of the previous one.
      const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (in < 0 || out < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(out, 2) < 0) error = errno;
      if (!error && !folder.empty() && ::chdir(folder.c_str()) != 0) error = errno;
      if (!error) {
        ::execve(program.c_str(), argv, environ);
        error = errno;
      }
      WriteAll(execFailed[1], &error, sizeof error);
      ::_exit(127);
    }
    if (result.pid < 0) result.error = errno;
    ::close(execFailed[1]);
    int error = 0;
    // Waits until the program has been executed or has failed. The middle process must have closed
    // its own write end by now, or this read would never see the end of file.
    if (result.pid > 0 && ReadAll(execFailed[0], &error, sizeof error)) result.error = error;
    WriteAll(report[1], &result, sizeof result);
    ::_exit(0);
  }
  ::close(report[1]);
  // EIO stands if the middle process dies before it reports.
  SpawnResult result{-1, EIO};
  if (!ReadAll(report[0], &result, sizeof result)) result = {-1, EIO};
  ::close(report[0]);
  // Only the short-lived middle process is reaped here; without this it would stay a zombie of the
  // caller.
  while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
  }
  if (result.error != 0) result.pid = -1;
  return result;
}

}  // namespace

bool StartTask(TaskStore& store, std::u16string_view name, std::time_t now, std::time_t killAt, std::string* error) {
  const auto task = store.Load(name);
  if (!task) {
    if (error) *error = "no such task";
    return false;
  }
  if (task->application.empty()) {
    if (error) *error = "the task names no program";
    return false;
  }
  const SpawnResult spawned = SpawnDetached(ToUtf8(task->application), ToUtf8(task->workingDirectory),
                                            store.OutputPath(name).string());
  if (spawned.pid <= 0) {
    if (error) *error = "cannot start " + ToUtf8(task->application) + ": " + std::strerror(spawned.error);
    return false;
  }
  // Exec keeps the process id and start time, so reading them after the launch is sound. A program
  // that has already ended gives 0 here, and the state then counts as not running.
  const std::uint64_t ticks = ProcessStartTicks(spawned.pid);
  store.UpdateState(name, [&](TaskRunState& state) {
    state.lastRun = now;
    state.pid = spawned.pid;
    state.processStartTicks = ticks;
    state.killAt = killAt;
  });
  return true;
}

bool TerminateTask(TaskStore& store, std::u16string_view name) {
  const TaskRunState state = store.LoadState(name);
  if (!IsTaskProcessAlive(state)) return false;
  // The setsid call made the process leader of a group with its own id, so the negative id reaches
  // its children too. The second call tries the process alone if the group can't be signalled.
  return ::kill(-state.pid, SIGINT) == 0 || ::kill(state.pid, SIGINT) == 0;
}

// The order of the checks sets priority: a disabled task whose process is still alive shows as
// running, and a task that never ran shows that even if its only date has passed.
std::uint32_t TaskStatus(const TaskDefinition& task, const TaskRunState& state, std::time_t now) {
  if (IsTaskProcessAlive(state)) return SCHED_S_TASK_RUNNING;
  if (task.flags & TASK_FLAG_DISABLED) return SCHED_S_TASK_DISABLED;
  if (task.triggers.empty()) return SCHED_S_TASK_NOT_SCHEDULED;
  if (std::none_of(task.triggers.begin(), task.triggers.end(), IsValidTrigger)) return SCHED_S_TASK_NO_VALID_TRIGGERS;
  if (state.lastRun == 0) return SCHED_S_TASK_HAS_NOT_RUN;
  // Event triggers count as more runs, though NextRun has no moment for them.
  const bool more = std::any_of(task.triggers.begin(), task.triggers.end(), [&](const TASK_TRIGGER& t) {
    return IsValidTrigger(t) && (IsEventTrigger(t) || NextRun(t, now).has_value());
  });
  return more ? SCHED_S_TASK_READY : SCHED_S_TASK_NO_MORE_RUNS;
}

}  // namespace nr::tasks
