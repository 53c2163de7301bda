/*
 * Starts a program with posix_spawn, waits for its end and can kill it together with its process
 * group. Start gives an object that holds the pid and, where the kernel provides one, a process
 * descriptor. Wait blocks on that descriptor, or polls without it, and leaves collecting the
 * status to Reap, which fills exitCode_. Once exitCode_ is set the pid is neither waited for nor
 * signalled again, since the system may have given the number to another process.
 */
#include "platform/process/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

extern char** environ;

namespace nr {

namespace {

// Gives -1 when the kernel lacks the call; Wait then falls back to asking waitpid at intervals.
int PidFdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }

// Closes the spawn attributes and file actions on every path.
struct SpawnSetup {
  posix_spawnattr_t attr;
  posix_spawn_file_actions_t actions;
  SpawnSetup() {
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
  }
};

}  // namespace

ChildProcess::ChildProcess(ChildProcess&& other) noexcept { *this = std::move(other); }

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    // Lets go of the child held so far, whose descriptor would otherwise leak when pidfd_ is
    // overwritten.
    Release();
    pid_ = std::exchange(other.pid_, -1);
    pidfd_ = std::exchange(other.pidfd_, -1);
    terminated_ = other.terminated_;
    exitCode_ = std::exchange(other.exitCode_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() { Release(); }

void ChildProcess::Release() {
  if (pidfd_ >= 0) ::close(pidfd_);
  pidfd_ = -1;
  pid_ = -1;
}

std::optional<ChildProcess> ChildProcess::Start(const std::vector<std::string>& args,
                                                const std::filesystem::path& workDir, int& error) {
  if (args.empty()) {
    error = EINVAL;
    return std::nullopt;
  }
  SpawnSetup setup;
  // Own process group; the handlers and blocked signals of the starter are not inherited.
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) sigaddset(&defaults, sig);
  sigemptyset(&none);
  posix_spawnattr_setflags(&setup.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&setup.attr, 0);
  posix_spawnattr_setsigdefault(&setup.attr, &defaults);
  posix_spawnattr_setsigmask(&setup.attr, &none);
  if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, workDir.c_str());

  // The pointers borrow the strings in args, which outlive the spawn call; the null entry ends the
  // list.
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, args[0].c_str(), &setup.actions, &setup.attr, argv.data(), environ);
  if (rc != 0) {
    error = rc;
    return std::nullopt;
  }
  ChildProcess child;
  child.pid_ = pid;
  child.pidfd_ = PidFdOpen(pid);
  error = 0;
  return child;
}

// Without blocking, a 0 from waitpid means the child still runs, and exitCode_ stays unset. An
// exit with 3 gives 3; an end by SIGSEGV gives 1.
bool ChildProcess::Reap(bool block) {
  int status = 0;
  pid_t rc;
  do rc = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
  while (rc < 0 && errno == EINTR);
  if (rc == 0) return false;
  if (rc < 0)
    exitCode_ = 1;  // reaped elsewhere: nothing more can be known
  else if (WIFEXITED(status))
    exitCode_ = WEXITSTATUS(status);
  else
    exitCode_ = terminated_ ? 0 : 1;
  return true;
}

bool ChildProcess::Wait(std::uint32_t timeoutMs) {
  if (exitCode_ || pid_ < 0) return true;
  if (pidfd_ >= 0) {
    pollfd p{pidfd_, POLLIN, 0};
    int rc;
    do rc = ::poll(&p, 1, timeoutMs == kWaitForever ? -1 : static_cast<int>(timeoutMs));
    while (rc < 0 && errno == EINTR);
    // A readable descriptor means the child has ended, so the blocking waitpid returns at once.
    return rc != 0 && Reap(true);
  }
  // Without a process descriptor (old kernels): look again every 10 ms.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!Reap(false)) {
    if (timeoutMs != kWaitForever && std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

bool ChildProcess::Terminate() {
  if (pid_ < 0 || exitCode_) return false;
  // The negative pid addresses the whole group, whose id is the child's pid because Start asked
  // for group 0. The status is still collected by a later Wait.
  if (::kill(-pid_, SIGKILL) != 0 && ::kill(pid_, SIGKILL) != 0) return false;
  terminated_ = true;
  return true;
}

}  // namespace nr
