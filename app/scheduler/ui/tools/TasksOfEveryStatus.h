#pragma once
// Tasks that show every status the scheduling page can list, for the review pictures and the
// window tests: each task's definition and run state are written straight into the store.

#include <ctime>
#include <string>
#include <vector>

#include "app/scheduler/SchedulerManager.h"

// Adds one task per status to the manager's store (none of them starts anything) and returns
// their names. The running task's process is this one, so it stays "running" while the
// caller looks at it; never stop that task.
std::vector<std::u16string> AddTaskOfEveryStatus(CSchedulerManager& manager, std::time_t now);
