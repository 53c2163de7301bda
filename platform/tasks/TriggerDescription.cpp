/*
 * Turns a trigger record into one line of English, built as a narrow string and converted to
 * UTF-16 at the end. TriggerType decides which member of the Type union is read, so each branch
 * touches its own member and no other. Event kinds return early; the timed kinds share a fixed
 * order of time, recurrence, start date, repetition, end date and disabled mark. Nothing is
 * validated here: odd values are printed as they stand or as a placeholder.
 */
#include "platform/tasks/TriggerDescription.h"

#include <cstdio>
#include <string>

#include "platform/text/Text.h"

namespace nr::tasks {
namespace {

constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeeks[] = {"first", "second", "third", "fourth", "last"};

std::string Date(unsigned y, unsigned m, unsigned d) {
  char text[32];
  std::snprintf(text, sizeof text, "%04u-%02u-%02u", y, m, d);
  return text;
}

// Bit i stands for kDays[i], so 0x22 (bits 1 and 5) gives "Mon, Fri"; bits above 6 are ignored,
// and an empty mask still yields readable text.
std::string Days(unsigned bits) {
  std::string out;
  for (int i = 0; i < 7; ++i)
    if (bits & (1u << i)) out += (out.empty() ? "" : ", ") + std::string(kDays[i]);
  return out.empty() ? "no day" : out;
}

std::string Months(unsigned bits) {
  // The mask drops bits past December, so a full year is recognised whatever the upper bits hold.
  if ((bits & 0xFFF) == 0xFFF) return "every month";
  std::string out;
  for (int i = 0; i < 12; ++i)
    if (bits & (1u << i)) out += (out.empty() ? "" : ", ") + std::string(kMonths[i]);
  return out.empty() ? "no month" : out;
}

std::string Plural(unsigned n, const char* unit) {
  return n == 1 ? std::string("every ") + unit : "every " + std::to_string(n) + " " + unit + "s";
}

}  // namespace

std::u16string DescribeTrigger(const TASK_TRIGGER& t) {
  switch (t.TriggerType) {
    case TASK_EVENT_TRIGGER_ON_IDLE: return u"Run when idle";
    case TASK_EVENT_TRIGGER_AT_SYSTEMSTART: return u"Run at system startup";
    case TASK_EVENT_TRIGGER_AT_LOGON: return u"Run at user logon";
    default: break;
  }
  char time[16];
  std::snprintf(time, sizeof time, "%02u:%02u", unsigned{t.wStartHour}, unsigned{t.wStartMinute});
  std::string text = std::string("At ") + time + " ";
  const std::string begin = Date(t.wBeginYear, t.wBeginMonth, t.wBeginDay);
  switch (t.TriggerType) {
    case TASK_TIME_TRIGGER_ONCE:
      text += "on " + begin;
      break;
    case TASK_TIME_TRIGGER_DAILY:
      text += Plural(t.Type.Daily.DaysInterval, "day");
      break;
    case TASK_TIME_TRIGGER_WEEKLY:
      text += Plural(t.Type.Weekly.WeeksInterval, "week") + " on " + Days(t.Type.Weekly.rgfDaysOfTheWeek);
      break;
    case TASK_TIME_TRIGGER_MONTHLYDATE: {
      std::string days;
      for (int i = 0; i < 31; ++i)
        if (t.Type.MonthlyDate.rgfDays & (1u << i)) days += (days.empty() ? "" : ", ") + std::to_string(i + 1);
      text += "on day " + (days.empty() ? std::string("none") : days) + " of " + Months(t.Type.MonthlyDate.rgfMonths);
      break;
    }
    case TASK_TIME_TRIGGER_MONTHLYDOW: {
      // Weeks count from 1 and the table from 0, so 3 picks kWeeks[2], "third"; the range check
      // keeps 0 or 6 from indexing outside the table.
      const unsigned week = t.Type.MonthlyDOW.wWhichWeek;
      text += std::string("on the ") + (week >= 1 && week <= 5 ? kWeeks[week - 1] : "?") + " " +
              Days(t.Type.MonthlyDOW.rgfDaysOfTheWeek) + " of " + Months(t.Type.MonthlyDOW.rgfMonths);
      break;
    }
    default:
      return u"Unknown trigger";
  }
  // A one-time trigger has already given this date as its day.
  if (t.TriggerType != TASK_TIME_TRIGGER_ONCE) text += ", starting " + begin;
  if (t.MinutesInterval != 0)
    text += ", repeating every " + std::to_string(t.MinutesInterval) + " minutes for " +
            std::to_string(t.MinutesDuration) + " minutes";
  if (t.rgFlags & TASK_TRIGGER_FLAG_HAS_END_DATE) text += ", until " + Date(t.wEndYear, t.wEndMonth, t.wEndDay);
  if (t.rgFlags & TASK_TRIGGER_FLAG_DISABLED) text += " (disabled)";
  return FromUtf8(text);
}

}  // namespace nr::tasks
