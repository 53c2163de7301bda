#pragma once
// Starting, watching and stopping the process of a task. A task's process is started detached
// (its own session and process group, its parent gone at once), so it outlives whoever started
// it: the program, or the due-runner that cron calls. Its identity (process id and start time)
// goes into the task's run state, which is how "running" is known later from any process.

#include <ctime>
#include <string>

#include "platform/tasks/TaskStore.h"

namespace nr::tasks {

// True when the process recorded in the state still runs (a zombie or a reused id does not count).
bool IsTaskProcessAlive(const TaskRunState& state);

// Starts the task's application in its working folder, output to the store's output file, and
// records the process, `now` as the last run and the stop instant (0: none) in its run state.
// False with a reason when the task or its program can't be started.
bool StartTask(TaskStore& store, std::u16string_view name, std::time_t now, std::time_t killAt,
               std::string* error = nullptr);

// Asks the task's running process group to stop (SIGINT: the console program's stop request).
// False when the task has no live process.
bool TerminateTask(TaskStore& store, std::u16string_view name);

// The status code shown for a task, from its definition, run state and the time now.
std::uint32_t TaskStatus(const TaskDefinition& task, const TaskRunState& state, std::time_t now);

// The start time of a live, non-zombie process in clock ticks since boot; 0 when none.
std::uint64_t ProcessStartTicks(int pid);

}  // namespace nr::tasks
