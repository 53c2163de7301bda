#pragma once
// Calendar arithmetic and the process's local time (the TZ rules the C library knows), for the
// schedule calculator. Schedules are kept in local wall-clock time; these map them to instants.

#include <cstdint>
#include <ctime>
#include <functional>

namespace nr::tasks {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

struct CivilTime {
  int year = 1970, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  CivilDate Date() const { return {year, month, day}; }
  friend bool operator==(const CivilTime&, const CivilTime&) = default;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(std::int64_t days);
int WeekdayOfDays(std::int64_t days);  // 0 Sunday ... 6 Saturday
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Local wall-clock time of an instant under the process's time zone.
CivilTime ToLocal(std::time_t instant);
// The instant of a local wall-clock time. A time that a daylight-saving change skips is moved
// forward by the length of the skipped span (02:30 on a spring-forward night at 02:00 becomes
// 03:30); a time that happens twice is the first of the two.
std::time_t FromLocal(const CivilTime& local);

// Where "now" comes from; tests pass their own.
using Clock = std::function<std::time_t()>;
std::time_t SystemNow();

}  // namespace nr::tasks
