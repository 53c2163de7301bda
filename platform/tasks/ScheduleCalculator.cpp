/*
 * Finds when a trigger fires by walking the calendar one day at a time, testing each day against
 * the trigger's rule and turning a matching day plus the start time into an instant. NextRun
 * drives this: it first turns away triggers that have no moments, then bounds the walk and keeps
 * the earliest run after the given instant. RunsBetween feeds each answer back in as the next
 * starting point. The day test relies on validation having been done first, since it divides by
 * the trigger's intervals. Nothing is kept between calls.
 */
#include "platform/tasks/ScheduleCalculator.h"

#include <algorithm>

#include "platform/tasks/LocalTime.h"

namespace nr::tasks {
namespace {

// Far enough to reach the next 29 February from any day, with room to spare.
constexpr std::int64_t kSearchDays = 3 * 1461;

bool HasEndDate(const TASK_TRIGGER& t) { return (t.rgFlags & TASK_TRIGGER_FLAG_HAS_END_DATE) != 0; }
bool Repeats(const TASK_TRIGGER& t) { return t.MinutesInterval != 0; }

std::int64_t BeginDay(const TASK_TRIGGER& t) { return DaysFromCivil({t.wBeginYear, t.wBeginMonth, t.wBeginDay}); }
std::int64_t EndDay(const TASK_TRIGGER& t) { return DaysFromCivil({t.wEndYear, t.wEndMonth, t.wEndDay}); }

std::uint16_t WeekdayBit(std::int64_t day) { return static_cast<std::uint16_t>(1u << WeekdayOfDays(day)); }

// Expects a trigger that passed IsValidTrigger, because a zero interval would divide by zero. The
// end date is not looked at here; NextRun applies it through the range of days it walks.
bool OccursOn(const TASK_TRIGGER& t, std::int64_t day) {
  const std::int64_t begin = BeginDay(t);
  if (day < begin) return false;
  switch (t.TriggerType) {
    case TASK_TIME_TRIGGER_ONCE:
      return day == begin;
    case TASK_TIME_TRIGGER_DAILY:
      return (day - begin) % t.Type.Daily.DaysInterval == 0;
    case TASK_TIME_TRIGGER_WEEKLY: {
      if ((t.Type.Weekly.rgfDaysOfTheWeek & WeekdayBit(day)) == 0) return false;
      // Both days are moved back to the start of their weeks before subtracting, so the result
      // counts calendar weeks, not spans of seven days. If the begin day has weekday 3 and `day`
      // is five days later (weekday 1), the week starts are begin-3 and begin+4, which gives week
      // 1; with an interval of 2 that day is skipped.
      const std::int64_t week = (day - WeekdayOfDays(day) - (begin - WeekdayOfDays(begin))) / 7;
      return week % t.Type.Weekly.WeeksInterval == 0;
    }
    case TASK_TIME_TRIGGER_MONTHLYDATE: {
      const CivilDate date = CivilFromDays(day);
      return (t.Type.MonthlyDate.rgfMonths & (1u << (date.month - 1))) != 0 &&
             (t.Type.MonthlyDate.rgfDays & (1u << (date.day - 1))) != 0;
    }
    case TASK_TIME_TRIGGER_MONTHLYDOW: {
      const CivilDate date = CivilFromDays(day);
      if ((t.Type.MonthlyDOW.rgfMonths & (1u << (date.month - 1))) == 0) return false;
      if ((t.Type.MonthlyDOW.rgfDaysOfTheWeek & WeekdayBit(day)) == 0) return false;
      // The last such weekday is the one with no room for another a week later: in a 30-day month
      // days 24 to 30 pass (24 + 7 = 31) and 23 does not.
      if (t.Type.MonthlyDOW.wWhichWeek == TASK_LAST_WEEK) return date.day + 7 > DaysInMonth(date.year, date.month);
      // Days 1 to 7 give 1, days 8 to 14 give 2, and so on.
      return (date.day - 1) / 7 + 1 == t.Type.MonthlyDOW.wWhichWeek;
    }
    default:
      return false;
  }
}

// Built from the calendar date instead of adding 86400 seconds per day, since a day with a clock
// change is shorter or longer than that.
std::time_t StartOn(const TASK_TRIGGER& t, std::int64_t day) {
  const CivilDate date = CivilFromDays(day);
  return FromLocal({date.year, date.month, date.day, t.wStartHour, t.wStartMinute, 0});
}

// The first run of the occurrence starting at `start` that lies after `after`.
std::optional<std::time_t> FirstRunAfter(const TASK_TRIGGER& t, std::time_t start, std::time_t after) {
  if (start > after) return start;
  if (!Repeats(t)) return std::nullopt;
  const std::int64_t step = std::int64_t{t.MinutesInterval} * 60;
  // The smallest k whose run lies strictly after `after`. With a 10-minute interval (step 600) and
  // `after` 1200 seconds past the start, k is 3, not 2, so a run at `after` itself is not returned
  // again.
  const std::int64_t k = (after - start) / step + 1;
  // A run exactly at the end of the span still counts: interval 15 and duration 60 allow k = 4 and
  // refuse k = 5.
  if (k * t.MinutesInterval > t.MinutesDuration) return std::nullopt;
  return static_cast<std::time_t>(start + k * step);
}

}  // namespace

bool IsEventTrigger(const TASK_TRIGGER& t) {
  return t.TriggerType == TASK_EVENT_TRIGGER_ON_IDLE || t.TriggerType == TASK_EVENT_TRIGGER_AT_SYSTEMSTART ||
         t.TriggerType == TASK_EVENT_TRIGGER_AT_LOGON;
}

bool IsValidTrigger(const TASK_TRIGGER& t) {
  if (IsEventTrigger(t)) return true;
  if (!IsValidDate(t.wBeginYear, t.wBeginMonth, t.wBeginDay)) return false;
  if (HasEndDate(t) && !IsValidDate(t.wEndYear, t.wEndMonth, t.wEndDay)) return false;
  if (t.wStartHour > 23 || t.wStartMinute > 59) return false;
  // This also refuses a repetition with a zero duration.
  if (Repeats(t) && t.MinutesDuration < t.MinutesInterval) return false;
  switch (t.TriggerType) {
    case TASK_TIME_TRIGGER_ONCE:
      return true;
    case TASK_TIME_TRIGGER_DAILY:
      return t.Type.Daily.DaysInterval != 0;
    case TASK_TIME_TRIGGER_WEEKLY:
      return t.Type.Weekly.WeeksInterval != 0 && (t.Type.Weekly.rgfDaysOfTheWeek & 0x7F) != 0;
    case TASK_TIME_TRIGGER_MONTHLYDATE:
      // The masks drop bits beyond day 31 and month 12, so a trigger with only such bits is
      // invalid. A day the chosen months lack, such as 30 in February alone, still passes; NextRun
      // then searches its whole window and returns none.
      return (t.Type.MonthlyDate.rgfDays & 0x7FFFFFFF) != 0 && (t.Type.MonthlyDate.rgfMonths & 0xFFF) != 0;
    case TASK_TIME_TRIGGER_MONTHLYDOW:
      return t.Type.MonthlyDOW.wWhichWeek >= 1 && t.Type.MonthlyDOW.wWhichWeek <= TASK_LAST_WEEK &&
             (t.Type.MonthlyDOW.rgfDaysOfTheWeek & 0x7F) != 0 && (t.Type.MonthlyDOW.rgfMonths & 0xFFF) != 0;
    default:
      return false;
  }
}

std::optional<TriggerRun> NextRun(const TASK_TRIGGER& t, std::time_t after) {
  if (!IsValidTrigger(t) || IsEventTrigger(t) || (t.rgFlags & TASK_TRIGGER_FLAG_DISABLED) != 0) return std::nullopt;
  const std::int64_t spanMinutes = Repeats(t) ? t.MinutesDuration : 0;
  // A repetition begun on an earlier day may still be running at `after`.
  const std::int64_t lookBack = spanMinutes / 1440 + 2;
  const std::int64_t afterDay = DaysFromCivil(ToLocal(after).Date());
  // A span of 3000 minutes looks back 3000 / 1440 + 2 = 4 days; the extra two cover the remainder
  // lost in the division and the time of day.
  const std::int64_t first = std::max(BeginDay(t), afterDay - lookBack);
  // Counted from the later of the two days, so a begin date far ahead is still reached.
  std::int64_t last = std::max(BeginDay(t), afterDay) + kSearchDays;
  if (t.TriggerType == TASK_TIME_TRIGGER_ONCE) last = BeginDay(t);
  if (HasEndDate(t)) last = std::min(last, EndDay(t));

  std::optional<TriggerRun> best;
  for (std::int64_t day = first; day <= last; ++day) {
    if (!OccursOn(t, day)) continue;
    const std::time_t start = StartOn(t, day);
    // A long repetition can overlap the next day's start, so the first hit isn't always the
    // answer. For a daily 09:00 start repeating every 1000 minutes for 2000, asked at 09:30,
    // yesterday's start gives 18:20 today, while today's own start gives only 01:40 tomorrow.
    if (best && start >= best->at) break;  // later days start later still
    if (auto run = FirstRunAfter(t, start, after); run && (!best || *run < best->at)) {
      best = TriggerRun{*run, start, static_cast<std::time_t>(start + spanMinutes * 60)};
    }
  }
  return best;
}

// Since NextRun is strictly later each time, overlapping repetitions that meet at one instant
// yield it once.
std::vector<std::time_t> RunsBetween(const TASK_TRIGGER& t, std::time_t from, std::time_t to, std::size_t limit) {
  std::vector<std::time_t> runs;
  for (std::time_t at = from; runs.size() < limit;) {
    const auto run = NextRun(t, at);
    if (!run || run->at > to) break;
    runs.push_back(run->at);
    at = run->at;
  }
  return runs;
}

}  // namespace nr::tasks
