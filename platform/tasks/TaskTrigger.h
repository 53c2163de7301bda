#pragma once
// The trigger record of a scheduled task, laid out and named as the Task Scheduler 1.0 record
// it replaces (48 bytes), so the trigger editor fills it member by member as it always did.
// The members of `Type` overlay each other: changing a trigger's kind reinterprets them.

#include <cstdint>
#include <cstring>

namespace nr::tasks {

enum TASK_TRIGGER_TYPE : std::int32_t {
  TASK_TIME_TRIGGER_ONCE = 0,
  TASK_TIME_TRIGGER_DAILY = 1,
  TASK_TIME_TRIGGER_WEEKLY = 2,
  TASK_TIME_TRIGGER_MONTHLYDATE = 3,
  TASK_TIME_TRIGGER_MONTHLYDOW = 4,
  TASK_EVENT_TRIGGER_ON_IDLE = 5,
  TASK_EVENT_TRIGGER_AT_SYSTEMSTART = 6,
  TASK_EVENT_TRIGGER_AT_LOGON = 7,
};

struct DAILY {
  std::uint16_t DaysInterval;
};
struct WEEKLY {
  std::uint16_t WeeksInterval;
  std::uint16_t rgfDaysOfTheWeek;  // Sunday 0x1 ... Saturday 0x40
};
struct MONTHLYDATE {
  std::uint32_t rgfDays;  // bit 0 is day 1
  std::uint16_t rgfMonths;  // January 0x1 ... December 0x800
};
struct MONTHLYDOW {
  std::uint16_t wWhichWeek;  // 1 to 4, or 5 for the last
  std::uint16_t rgfDaysOfTheWeek;
  std::uint16_t rgfMonths;
};
union TRIGGER_TYPE_UNION {
  DAILY Daily;
  WEEKLY Weekly;
  MONTHLYDATE MonthlyDate;
  MONTHLYDOW MonthlyDOW;
};

struct TASK_TRIGGER {
  std::uint16_t cbTriggerSize;
  std::uint16_t Reserved1;
  std::uint16_t wBeginYear;
  std::uint16_t wBeginMonth;
  std::uint16_t wBeginDay;
  std::uint16_t wEndYear;
  std::uint16_t wEndMonth;
  std::uint16_t wEndDay;
  std::uint16_t wStartHour;
  std::uint16_t wStartMinute;
  std::uint32_t MinutesDuration;
  std::uint32_t MinutesInterval;
  std::uint32_t rgFlags;
  TASK_TRIGGER_TYPE TriggerType;
  TRIGGER_TYPE_UNION Type;
  std::uint16_t Reserved2;
  std::uint16_t wRandomMinutesInterval;
};
static_assert(sizeof(TASK_TRIGGER) == 48);
// The bytes of `Type` that any member uses; the rest is padding.
constexpr std::size_t kTypeBytes = 6;

// Member by member, padding aside.
bool SameTrigger(const TASK_TRIGGER& a, const TASK_TRIGGER& b);
using _TASK_TRIGGER = TASK_TRIGGER;

// A trigger with every member 0, as the editor starts each one.
inline TASK_TRIGGER ZeroTrigger() {
  TASK_TRIGGER t;
  std::memset(&t, 0, sizeof t);
  return t;
}

constexpr std::uint32_t TASK_TRIGGER_FLAG_HAS_END_DATE = 0x1;
constexpr std::uint32_t TASK_TRIGGER_FLAG_KILL_AT_DURATION_END = 0x2;
constexpr std::uint32_t TASK_TRIGGER_FLAG_DISABLED = 0x4;

constexpr std::uint16_t TASK_SUNDAY = 0x1;
constexpr std::uint16_t TASK_MONDAY = 0x2;
constexpr std::uint16_t TASK_TUESDAY = 0x4;
constexpr std::uint16_t TASK_WEDNESDAY = 0x8;
constexpr std::uint16_t TASK_THURSDAY = 0x10;
constexpr std::uint16_t TASK_FRIDAY = 0x20;
constexpr std::uint16_t TASK_SATURDAY = 0x40;
constexpr std::uint16_t TASK_LAST_WEEK = 5;

// Task flags kept with each task.
constexpr std::uint32_t TASK_FLAG_DISABLED = 0x4;
constexpr std::uint32_t TASK_FLAG_RUN_ONLY_IF_LOGGED_ON = 0x2000;

// Status codes of a task, as the scheduling page maps them to texts.
constexpr std::uint32_t SCHED_S_TASK_READY = 0x00041300;
constexpr std::uint32_t SCHED_S_TASK_RUNNING = 0x00041301;
constexpr std::uint32_t SCHED_S_TASK_DISABLED = 0x00041302;
constexpr std::uint32_t SCHED_S_TASK_HAS_NOT_RUN = 0x00041303;
constexpr std::uint32_t SCHED_S_TASK_NO_MORE_RUNS = 0x00041304;
constexpr std::uint32_t SCHED_S_TASK_NOT_SCHEDULED = 0x00041305;
constexpr std::uint32_t SCHED_S_TASK_TERMINATED = 0x00041306;
constexpr std::uint32_t SCHED_S_TASK_NO_VALID_TRIGGERS = 0x00041307;

}  // namespace nr::tasks
