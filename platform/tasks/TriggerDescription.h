#pragma once
// The scheduler's own one-line description of a trigger, as the trigger list shows it:
// "At 09:30 every 2 days, starting 2026-05-01". Dates are ISO, times 24-hour.

#include <string>

#include "platform/tasks/TaskTrigger.h"

namespace nr::tasks {

std::u16string DescribeTrigger(const TASK_TRIGGER& trigger);

}  // namespace nr::tasks
