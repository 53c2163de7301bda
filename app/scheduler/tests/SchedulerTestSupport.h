/*
 * Gives a test its own scheduler manager, whose folder is made empty under the system's temporary
 * directory and deleted again when the struct is destroyed.
 */
#pragma once
// A manager over a private task store with a clock the test moves.

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/scheduler/SchedulerManager.h"

namespace scheduler_testing {

inline std::filesystem::path FreshFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("nr-scheduler-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

struct ManagedStore {
  explicit ManagedStore(const std::string& name) : folder(FreshFolder(name)) {}
  ~ManagedStore() { std::filesystem::remove_all(folder); }
  // Members are initialized in this order, so the folder path is ready when the manager is built
  // from it. The lambda reads now at each call, so assigning to now moves the clock.
  std::filesystem::path folder;
  std::time_t now = 1'800'000'000;
  CSchedulerManager manager{folder / "tasks", [this] { return now; }};
};

}  // namespace scheduler_testing
