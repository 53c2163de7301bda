#pragma once
// The task store: our own replacement of the system task scheduler's job folder. Each task is
// one text file "<name>.job" in the store's folder holding its command, comment, account name,
// flags and triggers; its run state (last run, the live process) is kept apart under "state/",
// so a run never rewrites the definition the user edits. Every write goes to a temporary file
// that replaces the old one by rename, under an exclusive lock of the folder, so the program,
// the due-runner and a second program copy never see half a file or lose each other's change.
//
// No password is ever written: a task runs as the user who owns the store.

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/tasks/TaskTrigger.h"

namespace nr::tasks {

struct TaskDefinition {
  std::u16string application;       // the program (or script) the task starts
  std::u16string parameters;        // kept for the record; the task scripts need none
  std::u16string workingDirectory;
  std::u16string comment;
  std::u16string account;           // the user the task runs as; empty until set
  std::uint32_t flags = 0;          // TASK_FLAG_*
  std::vector<TASK_TRIGGER> triggers;
  friend bool operator==(const TaskDefinition&, const TaskDefinition&);
};

struct TaskRunState {
  std::time_t lastRun = 0;              // 0: never run
  int pid = 0;                          // the process of the last start (0: none)
  std::uint64_t processStartTicks = 0;  // its start time, so a reused process id is not taken for it
  std::time_t killAt = 0;               // stop it at this instant (0: never)
};

enum class StoreResult { Ok, InvalidName, NotFound, AlreadyExists, Failed };

class TaskStore {
 public:
  // The folder is created (mode 0700) when missing.
  explicit TaskStore(std::filesystem::path folder);

  // $NR_TASKS_DIR when set, else $XDG_DATA_HOME/velmora/tasks, else ~/.local/share/velmora/tasks.
  static std::filesystem::path DefaultFolder();

  const std::filesystem::path& Folder() const { return folder_; }

  // Names may hold any character except '/', NUL and control characters; a name may begin
  // with a dot. A new task's name may not end in ".job": that is the form its row is listed
  // under, and a name must never be read as two tasks.
  static bool IsValidName(std::u16string_view name);
  static bool IsValidNewName(std::u16string_view name);

  // Listed names, each with ".job", in name order: every task, hidden names too.
  std::vector<std::u16string> List() const;

  // A task by its name: a name ending in ".job" is a listed name and finds the task listed
  // under it (and only that one); any other name finds the task of that name.
  std::optional<std::u16string> Resolve(std::u16string_view name) const;

  StoreResult Create(std::u16string_view name);
  StoreResult Delete(std::u16string_view name);
  std::optional<TaskDefinition> Load(std::u16string_view name) const;
  // Reads, changes and writes one task under the lock; `change` returning false writes nothing.
  StoreResult Update(std::u16string_view name, const std::function<bool(TaskDefinition&)>& change);

  TaskRunState LoadState(std::u16string_view name) const;
  StoreResult UpdateState(std::u16string_view name, const std::function<void(TaskRunState&)>& change);

  // Where a run's console output goes.
  std::filesystem::path OutputPath(std::u16string_view name) const;
  std::filesystem::path StateFolder() const { return folder_ / "state"; }

  // Holds the store's lock for the scope of the returned object.
  class Lock;

 private:
  std::filesystem::path TaskPath(std::u16string_view resolved) const;
  std::filesystem::path StatePath(std::u16string_view resolved) const;
  std::optional<TaskDefinition> LoadFile(const std::filesystem::path& path) const;

  std::filesystem::path folder_;
};

class TaskStore::Lock {
 public:
  explicit Lock(const TaskStore& store);
  ~Lock();
  Lock(const Lock&) = delete;
  Lock& operator=(const Lock&) = delete;

 private:
  int fd_ = -1;
};

// Text forms of the file, exposed for tests.
std::string SerializeTask(const TaskDefinition& task);
std::optional<TaskDefinition> ParseTask(std::string_view text);

}  // namespace nr::tasks
