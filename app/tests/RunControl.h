#pragma once
// Steering a real run from a test without depending on its speed: the destination's write
// lock holds the run at its next write, and the program's command pipe shows when a stop
// has reached it, so a stop can be made to arrive before the run could finish, however fast
// or loaded the machine is.

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace runcontrol {

// Polls for a condition that another process brings about; false once `limit` has passed,
// which only a hung program reaches.
template <typename Condition>
bool WaitFor(Condition condition, std::chrono::seconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The write lock of one SQLite file, held from construction to destruction: a writer of
// another process waits for it (the stand-ins wait up to a minute).
class HeldWriteLock {
 public:
  explicit HeldWriteLock(const std::filesystem::path& file) {
    if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK)
      held_ = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  ~HeldWriteLock() {
    if (held_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  HeldWriteLock(const HeldWriteLock&) = delete;
  HeldWriteLock& operator=(const HeldWriteLock&) = delete;
  bool Held() const { return held_; }

 private:
  sqlite3* db_ = nullptr;
  bool held_ = false;
};

// The states of the sockets of the program's command pipe under `pipeFolder` ("01"
// listening, "03" connected). The kernel's table of local sockets names the program's end by
// the pipe's path even after the name was removed, and drops it once the program has closed
// it, which the program does as soon as it has taken "<STOP>".
inline std::vector<std::string> CommandPipeStates(const std::filesystem::path& pipeFolder) {
  const std::string prefix = pipeFolder.string() + "/";
  std::vector<std::string> states;
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string num, refs, protocol, flags, type, state, inode, path;
    fields >> num >> refs >> protocol >> flags >> type >> state >> inode >> path;
    if (path.rfind(prefix, 0) == 0 && path.ends_with("_Command")) states.push_back(state);
  }
  return states;
}

inline bool CommandPipeConnected(const std::filesystem::path& pipeFolder) {
  const auto states = CommandPipeStates(pipeFolder);
  return std::find(states.begin(), states.end(), "03") != states.end();
}

}  // namespace runcontrol
