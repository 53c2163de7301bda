#pragma once
// The trigger editor's rules, apart from its widgets: the default trigger of each kind, the
// kind a trigger shows as, the day, week and month bits behind the pages' controls, the
// trigger an edit writes, and the advanced dialog's end date and repetition.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/tasks/LocalTime.h"
#include "platform/tasks/TaskTrigger.h"

namespace trigger_rules {

using nr::tasks::TASK_TRIGGER;

// The editor's kinds (the kind combo offers 1 to 4 at indexes 0 to 3).
enum Kind : int { kNone = 0, kDaily = 1, kWeekly = 2, kMonthly = 3, kOnce = 4, kAtStart = 5, kAtLogOn = 6, kOnIdle = 7 };

// A date or time read from a picker; parts that can't be read are missing.
struct PickedTime {
  int hour = -1, minute = -1;
};
struct PickedDate {
  int year = -1, month = -1, day = -1;
};

Kind KindOfTrigger(const TASK_TRIGGER& trigger);  // kNone for a type the editor doesn't know
int ComboIndexOfKind(Kind kind);                   // -1 for the event kinds
Kind KindOfComboIndex(int index);                  // no selection (-1) gives once

// The default trigger of a kind: begin and end today, start at the picked time (0xFFFF for
// parts that can't be read), no end date in force, no repetition.
TASK_TRIGGER MakeDefaultTrigger(Kind kind, const nr::tasks::CivilDate& today, PickedTime start);

// The trigger a page describes, as the editor writes it (begin date today for the repeating
// kinds, the page's date for a once trigger, the picked start time).
TASK_TRIGGER EditedTrigger(Kind kind, const TASK_TRIGGER& fromPage, PickedTime start,
                           const nr::tasks::CivilTime& now);

// Day of the month: bit 0 is day 1; day 0 counts as 1.
std::uint32_t MonthDayBit(int day);
int LowestMonthDay(std::uint32_t bits);  // 1 when no bit is set

// "First".."Last" <-> 1..5; "Mon".."Sun" <-> their bits (Sunday 0x1 ... Saturday 0x40).
extern const char16_t* const kWeekNames[5];
extern const char16_t* const kDayNames[7];  // in the combo's order, Monday first
std::uint16_t WeekNumberOfName(const std::u16string& name);  // 0 when none matches
std::uint16_t DayBitOfName(const std::u16string& name);      // 0 when none matches
std::u16string WeekNameOfNumber(std::uint16_t week);          // "First" for numbers out of range
std::u16string FirstDayNameOfBits(std::uint16_t bits);        // searched Sun..Sat; "Sun" when none

// The advanced dialog's fields.
struct AdvancedFields {
  bool endDate = false;
  PickedDate end;
  bool repeat = false;
  std::u16string every, forMinutes;  // as typed
  bool killAtEnd = false;
};
AdvancedFields AdvancedFieldsOf(const TASK_TRIGGER& trigger);
// Applies the fields to the trigger; false (trigger unchanged) when the repetition is shorter
// than its interval. An unticked repetition switches repetition off.
bool ApplyAdvanced(const AdvancedFields& fields, TASK_TRIGGER& trigger);

}  // namespace trigger_rules
