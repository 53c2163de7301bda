#pragma once
// Shared helpers of the task tests: a fixed time zone, local times as text, triggers by kind and
// a private store folder.

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/tasks/LocalTime.h"
#include "platform/tasks/TaskTrigger.h"

namespace nr::tasks::testing {

// Central European time with its daylight-saving rules written out, so no zone database is needed:
// 2026-03-29 02:00 becomes 03:00, 2026-10-25 03:00 becomes 02:00.
inline void UseFixedTimeZone() {
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
}

inline std::time_t Local(int y, int mo, int d, int h = 0, int mi = 0) { return FromLocal({y, mo, d, h, mi, 0}); }

inline std::string LocalText(std::time_t t) {
  const CivilTime c = ToLocal(t);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c.year, c.month, c.day, c.hour, c.minute);
  return text;
}

inline TASK_TRIGGER MakeTrigger(TASK_TRIGGER_TYPE type, CivilDate begin, int hour, int minute) {
  TASK_TRIGGER t = ZeroTrigger();
  t.cbTriggerSize = sizeof(TASK_TRIGGER);
  t.TriggerType = type;
  t.wBeginYear = static_cast<std::uint16_t>(begin.year);
  t.wBeginMonth = static_cast<std::uint16_t>(begin.month);
  t.wBeginDay = static_cast<std::uint16_t>(begin.day);
  t.wEndYear = t.wBeginYear;
  t.wEndMonth = t.wBeginMonth;
  t.wEndDay = t.wBeginDay;
  t.wStartHour = static_cast<std::uint16_t>(hour);
  t.wStartMinute = static_cast<std::uint16_t>(minute);
  return t;
}

inline TASK_TRIGGER Daily(CivilDate begin, int hour, int minute, std::uint16_t every = 1) {
  TASK_TRIGGER t = MakeTrigger(TASK_TIME_TRIGGER_DAILY, begin, hour, minute);
  t.Type.Daily.DaysInterval = every;
  return t;
}

inline TASK_TRIGGER Repeating(TASK_TRIGGER t, std::uint32_t every, std::uint32_t forMinutes) {
  t.MinutesInterval = every;
  t.MinutesDuration = forMinutes;
  return t;
}

inline std::filesystem::path FreshFolder(const std::string& name) {
  const auto folder = std::filesystem::temp_directory_path() /
                      ("nr-tasks-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

}  // namespace nr::tasks::testing
