/*
 * Turns what the trigger editor's pages and its advanced dialog hold into TASK_TRIGGER values and
 * back. A new trigger comes from MakeDefaultTrigger and an edited one from EditedTrigger, while
 * the end date and repetition are read with AdvancedFieldsOf and written with ApplyAdvanced.
 * Nothing is remembered between calls and the clock isn't read here: the caller passes in today or
 * now, so a result depends on the arguments alone.
 */
#include "app/scheduler/TriggerRules.h"

#include "platform/text/Text.h"

using namespace nr::tasks;

namespace trigger_rules {

// The position plus one is the week number, so "Last" is 5 and the order must not change.
const char16_t* const kWeekNames[5] = {u"First", u"Second", u"Third", u"Fourth", u"Last"};
const char16_t* const kDayNames[7] = {u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat", u"Sun"};

namespace {
// Runs parallel to kDayNames: DayBitOfName uses one index for both, so they must keep the same
// Monday-first order. The bits start at Sunday, so shifting by that index would give the wrong
// day.
constexpr std::uint16_t kDayBits[7] = {TASK_MONDAY, TASK_TUESDAY, TASK_WEDNESDAY, TASK_THURSDAY,
                                       TASK_FRIDAY, TASK_SATURDAY, TASK_SUNDAY};
constexpr std::uint16_t kUnread = 0xFFFF;

// 0 passes as a real value, which keeps midnight (hour 0) apart from an hour that couldn't be read
// (-1, stored as 0xFFFF).
std::uint16_t Part(int value) { return value < 0 ? kUnread : static_cast<std::uint16_t>(value); }

void SetBeginToday(TASK_TRIGGER& t, const CivilDate& today) {
  t.wBeginYear = Part(today.year);
  t.wBeginMonth = Part(today.month);
  t.wBeginDay = Part(today.day);
}
}  // namespace

Kind KindOfTrigger(const TASK_TRIGGER& t) {
  switch (t.TriggerType) {
    case TASK_TIME_TRIGGER_ONCE: return kOnce;
    case TASK_TIME_TRIGGER_DAILY: return kDaily;
    case TASK_TIME_TRIGGER_WEEKLY: return kWeekly;
    // Both monthly forms show as one kind; only TriggerType still tells them apart.
    case TASK_TIME_TRIGGER_MONTHLYDATE:
    case TASK_TIME_TRIGGER_MONTHLYDOW: return kMonthly;
    case TASK_EVENT_TRIGGER_ON_IDLE: return kOnIdle;
    case TASK_EVENT_TRIGGER_AT_SYSTEMSTART: return kAtStart;
    case TASK_EVENT_TRIGGER_AT_LOGON: return kAtLogOn;
    default: return kNone;
  }
}

// Weekly (2) sits at index 1, and KindOfComboIndex(1) gives 2 back. kNone and the event kinds have
// no place in the combo.
int ComboIndexOfKind(Kind kind) { return kind >= kDaily && kind <= kOnce ? kind - 1 : -1; }

Kind KindOfComboIndex(int index) { return index >= 0 && index <= 3 ? static_cast<Kind>(index + 1) : kOnce; }

TASK_TRIGGER MakeDefaultTrigger(Kind kind, const CivilDate& today, PickedTime start) {
  TASK_TRIGGER t = ZeroTrigger();
  t.cbTriggerSize = sizeof(TASK_TRIGGER);
  SetBeginToday(t, today);
  // The end fields are filled although no end date is in force, so AdvancedFieldsOf hands over a
  // real date even while its box is unticked.
  t.wEndYear = t.wBeginYear;
  t.wEndMonth = t.wBeginMonth;
  t.wEndDay = t.wBeginDay;
  t.wStartHour = Part(start.hour);
  t.wStartMinute = Part(start.minute);
  switch (kind) {
    case kDaily:
      t.TriggerType = TASK_TIME_TRIGGER_DAILY;
      t.Type.Daily.DaysInterval = 1;
      break;
    case kWeekly:
      t.TriggerType = TASK_TIME_TRIGGER_WEEKLY;
      t.Type.Weekly.WeeksInterval = 1;
      // All seven day bits, from Sunday (0x1) to Saturday (0x40).
      t.Type.Weekly.rgfDaysOfTheWeek = 0x7F;
      break;
    case kMonthly:
      t.TriggerType = TASK_TIME_TRIGGER_MONTHLYDATE;
      // Bit 0 is day 1, so this means the first of the month; the mask below it sets all twelve
      // months.
      t.Type.MonthlyDate.rgfDays = 1;
      t.Type.MonthlyDate.rgfMonths = 0xFFF;
      break;
    default:
      t.TriggerType = TASK_TIME_TRIGGER_ONCE;
      break;
  }
  return t;
}

TASK_TRIGGER EditedTrigger(Kind kind, const TASK_TRIGGER& page, PickedTime start, const CivilTime& now) {
  TASK_TRIGGER t = ZeroTrigger();
  switch (kind) {
    case kDaily:
    case kWeekly:
    case kMonthly:
      t = page;
      // Monthly gets no type here: the page's trigger already says whether it goes by date or by
      // weekday, and setting one would lose that choice.
      if (kind == kDaily) t.TriggerType = TASK_TIME_TRIGGER_DAILY;
      if (kind == kWeekly) t.TriggerType = TASK_TIME_TRIGGER_WEEKLY;
      SetBeginToday(t, now.Date());
      t.wStartHour = Part(start.hour);
      t.wStartMinute = Part(start.minute);
      break;
    case kOnce:
      // The page's begin date stays, since for a once trigger it is the day of the run.
      t = page;
      t.TriggerType = TASK_TIME_TRIGGER_ONCE;
      t.wStartHour = Part(start.hour);
      t.wStartMinute = Part(start.minute);
      break;
    case kAtStart:
    case kAtLogOn:
    case kOnIdle:
      // Event triggers start from the zeroed trigger, so nothing of the page is carried over, its
      // flags and repetition included.
      t.TriggerType = kind == kAtStart  ? TASK_EVENT_TRIGGER_AT_SYSTEMSTART
                      : kind == kAtLogOn ? TASK_EVENT_TRIGGER_AT_LOGON
                                         : TASK_EVENT_TRIGGER_ON_IDLE;
      t.wStartHour = Part(now.hour);
      t.wStartMinute = Part(now.minute);
      SetBeginToday(t, now.Date());
      break;
    default:
      break;
  }
  return t;
}

// The clamp keeps the shift within 0 to 30: day 15 gives 1u << 14 (0x4000), and day 40 counts as
// 31.
std::uint32_t MonthDayBit(int day) { return 1u << ((day < 1 ? 1 : day > 31 ? 31 : day) - 1); }

int LowestMonthDay(std::uint32_t bits) {
  for (int i = 0; i < 31; ++i)
    if (bits & (1u << i)) return i + 1;
  return 1;
}

std::uint16_t WeekNumberOfName(const std::u16string& name) {
  for (int i = 0; i < 5; ++i)
    if (name == kWeekNames[i]) return static_cast<std::uint16_t>(i + 1);
  return 0;
}

std::uint16_t DayBitOfName(const std::u16string& name) {
  for (int i = 0; i < 7; ++i)
    if (name == kDayNames[i]) return kDayBits[i];
  return 0;
}

std::u16string WeekNameOfNumber(std::uint16_t week) { return week >= 1 && week <= 5 ? kWeekNames[week - 1] : kWeekNames[0]; }

std::u16string FirstDayNameOfBits(std::uint16_t bits) {
  // Sunday first, as the bits go.
  static const char16_t* const kSundayFirst[7] = {u"Sun", u"Mon", u"Tue", u"Wed", u"Thu", u"Fri", u"Sat"};
  // The lowest bit wins: 0x42 holds Monday and Saturday and gives "Mon".
  for (int i = 0; i < 7; ++i)
    if (bits & (1u << i)) return kSundayFirst[i];
  return u"Sun";
}

AdvancedFields AdvancedFieldsOf(const TASK_TRIGGER& t) {
  AdvancedFields f;
  f.endDate = (t.rgFlags & TASK_TRIGGER_FLAG_HAS_END_DATE) != 0;
  f.end = {t.wEndYear, t.wEndMonth, t.wEndDay};
  // The interval alone decides; a duration without an interval is no repetition.
  f.repeat = t.MinutesInterval != 0;
  f.every = nr::ToText(static_cast<std::int64_t>(t.MinutesInterval));
  f.forMinutes = nr::ToText(static_cast<std::int64_t>(t.MinutesDuration));
  f.killAtEnd = (t.rgFlags & TASK_TRIGGER_FLAG_KILL_AT_DURATION_END) != 0;
  return f;
}

bool ApplyAdvanced(const AdvancedFields& f, TASK_TRIGGER& t) {
  std::uint32_t every = 0, forMinutes = 0;
  if (f.repeat) {
    const auto e = nr::ParseInt(f.every), d = nr::ParseInt(f.forMinutes);
    // Text that doesn't parse, zero, negative and too large numbers all become 0. An unreadable
    // interval with a duration of 60 therefore passes the check below and leaves the repetition
    // off.
    every = e && *e > 0 && *e <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*e) : 0;
    forMinutes = d && *d > 0 && *d <= 0xFFFFFFFF ? static_cast<std::uint32_t>(*d) : 0;
    // Refused before the trigger is touched. Every 60 minutes for 30 fails, while 60 for 60
    // passes.
    if (forMinutes < every) return false;
  }
  // Without an end date the old end fields stay, and the missing flag alone puts them out of
  // force.
  if (f.endDate) {
    t.wEndYear = Part(f.end.year);
    t.wEndMonth = Part(f.end.month);
    t.wEndDay = Part(f.end.day);
  }
  // Built from the two boxes and not merged with the old value, so unticking a box clears its
  // flag.
  t.rgFlags = (f.endDate ? TASK_TRIGGER_FLAG_HAS_END_DATE : 0) | (f.killAtEnd ? TASK_TRIGGER_FLAG_KILL_AT_DURATION_END : 0);
  // Unticked, the repetition is switched off (it used to stay as it was, so it could never go).
  t.MinutesInterval = every;
  t.MinutesDuration = forMinutes;
  return true;
}

}  // namespace trigger_rules
