#pragma once
// When a task trigger fires. Every moment is a local wall-clock time (begin date, start time,
// the days the trigger names) turned into an instant by the process's time zone, so a run at
// 09:30 stays at 09:30 across daylight-saving changes. Repetition ("every M minutes for D
// minutes") counts real minutes from each start, both ends included.
//
// Rules kept here:
//  - Nothing starts before the begin date; with the end-date flag nothing starts after the end
//    date (a repetition begun on the end date runs to its end). A once trigger starts only on
//    its begin date.
//  - Weekly intervals count weeks that begin on Sunday, from the week of the begin date.
//  - A day of the month that a month lacks (31 in April, 30 in February) is skipped there.
//  - The n-th weekday is the n-th in the month; week 5 is the last one.
//  - Event triggers (idle, system start, log-on) and disabled triggers have no moments.

#include <ctime>
#include <optional>
#include <vector>

#include "platform/tasks/TaskTrigger.h"

namespace nr::tasks {

// A trigger whose members make sense for its kind (dates, times, intervals and day bits).
bool IsValidTrigger(const TASK_TRIGGER& trigger);
bool IsEventTrigger(const TASK_TRIGGER& trigger);

struct TriggerRun {
  std::time_t at = 0;               // the moment of this run
  std::time_t occurrenceStart = 0;  // the start time of the day it belongs to (before repetition)
  std::time_t occurrenceEnd = 0;    // the end of its repetition span (== occurrenceStart without one)
};

// The first run strictly after `after`, or none when the trigger fires no more.
std::optional<TriggerRun> NextRun(const TASK_TRIGGER& trigger, std::time_t after);

// Every run in (from, to], earliest first, at most `limit`.
std::vector<std::time_t> RunsBetween(const TASK_TRIGGER& trigger, std::time_t from, std::time_t to,
                                     std::size_t limit = 1000);

}  // namespace nr::tasks
