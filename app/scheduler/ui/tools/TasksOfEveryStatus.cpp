/*
 * Fills a task store with a fixed table of plans, writing each task's definition first and then
 * its run state. Status is not stored as such: it has to follow from the triggers, flags, last run
 * and process recorded here.
 */
#include "app/scheduler/ui/tools/TasksOfEveryStatus.h"

#include <unistd.h>

#include "platform/tasks/TaskProcess.h"
#include "platform/tasks/TaskTrigger.h"

using namespace nr::tasks;

namespace {

// A trigger begun on 1 January 2001 at 9:00: daily ones run on, the one-off is long past.
TASK_TRIGGER Trigger(TASK_TRIGGER_TYPE type, std::uint16_t daysInterval) {
  // Only a daily trigger gets an interval; an interval of 0 is passed on unchanged, which the
  // broken-trigger plan relies on.
  TASK_TRIGGER t = ZeroTrigger();
  t.cbTriggerSize = sizeof t;
  t.wBeginYear = 2001;
  t.wBeginMonth = 1;
  t.wBeginDay = 1;
  t.wStartHour = 9;
  t.TriggerType = type;
  if (type == TASK_TIME_TRIGGER_DAILY) t.Type.Daily.DaysInterval = daysInterval;
  return t;
}

struct Plan {
  const char16_t* name;
  const char16_t* comment;
  std::vector<TASK_TRIGGER> triggers;
  std::uint32_t flags = 0;
  bool hasRun = false;
  bool running = false;
};

}  // namespace

std::vector<std::u16string> AddTaskOfEveryStatus(CSchedulerManager& manager, std::time_t now) {
  const TASK_TRIGGER daily = Trigger(TASK_TIME_TRIGGER_DAILY, 1);
  const Plan plans[] = {
      {u"Nightly copy to DB2", u"Ready for tonight", {daily}, 0, true},
      {u"Copy running now", u"Started by hand", {daily}, 0, true, true},
      {u"Old weekly copy", u"Switched off", {daily}, TASK_FLAG_DISABLED},
      {u"New copy", u"Waits for its first run", {daily}},
      {u"One-off migration", u"Done once", {Trigger(TASK_TIME_TRIGGER_ONCE, 0)}, 0, true},
      {u"Copy without a schedule", u"No trigger yet", {}},
      {u"Copy with a broken trigger", u"Every 0 days", {Trigger(TASK_TIME_TRIGGER_DAILY, 0)}},
  };
  TaskStore& store = manager.GetStore();
  std::vector<std::u16string> names;
  for (const Plan& plan : plans) {
    // A name the store does not accept is skipped, so the returned list holds just the tasks
    // created by this call.
    if (store.Create(plan.name) != StoreResult::Ok) continue;
    store.Update(plan.name, [&](TaskDefinition& task) {
      task.comment = plan.comment;
      task.triggers = plan.triggers;
      task.flags = plan.flags;
      return true;
    });
    store.UpdateState(plan.name, [&](TaskRunState& state) {
      // One hour before the given time, so the run lies in the past.
      if (plan.hasRun) state.lastRun = now - 3600;
      if (plan.running) {
        state.pid = static_cast<int>(::getpid());
        // Process numbers are reused, so the start time is kept beside the number to identify this
        // very process.
        state.processStartTicks = ProcessStartTicks(state.pid);
      }
    });
    names.emplace_back(plan.name);
  }
  return names;
}
