#pragma once
// "Run what is due": called every minute by cron or a systemd user timer, it starts each task
// that has a run in (last call, now]. A task whose runs were missed (the machine was off) runs
// once, not once per missed run; a task still running from before is not started again. The
// first call only records its time. A second runner that finds the first still busy leaves at once.

#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/tasks/TaskStore.h"

namespace nr::tasks {

struct DueReport {
  bool skippedBusy = false;              // another runner held the store
  bool firstCall = false;                // nothing recorded before: only the time was kept
  std::vector<std::u16string> started;   // listed names
  std::vector<std::u16string> stopped;   // stopped at the end of their repetition span
  std::vector<std::string> errors;
};

struct DueRunnerHooks {
  // Whether this user has a log-in session now (for tasks that run only then).
  std::function<bool()> userLoggedOn;
};

DueReport RunDueTasks(TaskStore& store, std::time_t now, const DueRunnerHooks& hooks = {});

// True when the user has a session in the login records.
bool IsUserLoggedOn();

}  // namespace nr::tasks
