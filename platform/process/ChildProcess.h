#pragma once
// A started program, as the console program runs the windowed one: posix_spawn in a process
// group of its own (so the terminal's Ctrl+C reaches only the starter, which passes it on
// as a stop request), waits with a time-out on a process descriptor, the exit code, and a
// forced end.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nr {

class ChildProcess {
 public:
  static constexpr std::uint32_t kWaitForever = 0xFFFFFFFF;

  ChildProcess() = default;
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Lets a still running child go on by itself.
  ~ChildProcess();

  // Starts args[0] (a path; no search) with the arguments, the caller's environment and
  // workDir as its working folder (empty: the caller's). On failure returns nothing and sets
  // error to the errno value.
  static std::optional<ChildProcess> Start(const std::vector<std::string>& args, const std::filesystem::path& workDir,
                                           int& error);

  // True once the child has ended (also when it had ended before), waiting up to timeoutMs.
  bool Wait(std::uint32_t timeoutMs);
  // The exit status once ended: the exit code, or 1 for a child that a signal ended (a crash
  // is a failed run), or 0 after Terminate.
  std::optional<int> ExitCode() const { return exitCode_; }
  // Kills the child's process group; false when that failed.
  bool Terminate();
  pid_t Pid() const { return pid_; }

 private:
  void Release();
  bool Reap(bool block);

  pid_t pid_ = -1;
  int pidfd_ = -1;
  bool terminated_ = false;
  std::optional<int> exitCode_;
};

}  // namespace nr
