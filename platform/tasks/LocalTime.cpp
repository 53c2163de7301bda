/*
 * Converts between calendar dates, day counts, local time and instants. ToLocal takes the zone
 * rules from the C library; FromLocal inverts it by trying likely offsets and checking each result
 * through ToLocal. Wall times are compared as plain seconds built on the day count.
 */
#include "platform/tasks/LocalTime.h"

#include <algorithm>

namespace nr::tasks {

// Howard Hinnant's days-from-civil algorithms.
std::int64_t DaysFromCivil(const CivilDate& date) {
  // Years are counted from March, which puts the leap day last. 1970-01-01 becomes day 306 of year
  // 1969, so era 4 and doe 135080 give 584388 + 135080 - 719468 = 0.
  const std::int64_t y = date.year - (date.month <= 2 ? 1 : 0);
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t mp = (date.month + 9) % 12;
  const std::int64_t doy = (153 * mp + 2) / 5 + date.day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

CivilDate CivilFromDays(std::int64_t days) {
  days += 719468;
  // Division truncates toward zero, so a negative count is shifted first to land in the era below.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
  return {year, month, day};
}

int WeekdayOfDays(std::int64_t days) {
  // Day 0 was a Thursday, hence the 4. Below -4 the remainder is zero or negative, so -5 gives 0 +
  // 6, a Saturday.
  return static_cast<int>(days >= -4 ? (days + 4) % 7 : (days + 5) % 7 + 6);
}

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A length of 0 makes IsValidDate reject every day of a month out of range.
  if (month < 1 || month > 12) return 0;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

bool IsValidDate(int year, int month, int day) {
  return year >= 1601 && year <= 30827 && day >= 1 && day <= DaysInMonth(year, month);
}

CivilTime ToLocal(std::time_t instant) {
  std::tm tm{};
  localtime_r(&instant, &tm);
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

// Seconds of a wall-clock time read as if it were UTC.
std::int64_t WallSeconds(const CivilTime& t) {
  return DaysFromCivil(t.Date()) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

std::int64_t OffsetAt(std::time_t instant) {
  std::tm tm{};
  localtime_r(&instant, &tm);
  return tm.tm_gmtoff;
}

}  // namespace

std::time_t FromLocal(const CivilTime& local) {
  const std::int64_t wall = WallSeconds(local);
  // Offset changes are months apart, so the offsets a day either side are the only candidates.
  const std::int64_t before = OffsetAt(static_cast<std::time_t>(wall - 86400));
  // With offsets of -5h before and -4h after, a skipped 02:30 matches neither candidate; the
  // earlier offset then gives 07:30 UTC, which reads as 03:30.
  const std::int64_t after = OffsetAt(static_cast<std::time_t>(wall + 86400));
  std::int64_t best = 0;
  bool found = false;
  for (std::int64_t offset : {before, after}) {
    const auto candidate = static_cast<std::time_t>(wall - offset);
    // In a repeated hour both candidates map back to the same wall time, and the smaller is the
    // first occurrence.
    if (WallSeconds(ToLocal(candidate)) == wall && (!found || candidate < best)) {
      best = candidate;
      found = true;
    }
  }
  // Skipped by a change: read it with the offset in force before the change.
  return static_cast<std::time_t>(found ? best : wall - before);
}

std::time_t SystemNow() { return std::time(nullptr); }

}  // namespace nr::tasks
