/*
 * Pins down when triggers fire, which ones count as valid, the civil-date arithmetic, and the
 * one-line description. Run times are compared as local wall-clock text from a table, and
 * separately as differences between instants where a daylight-saving change makes the text
 * ambiguous. The builders return changed copies, so they nest: a daily trigger can be wrapped with
 * an end date, flags or repetition. The schedule tests set the fixed time zone first, as its clock
 * changes in March and October 2026 are part of the expected results.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/tasks/ScheduleCalculator.h"
#include "platform/tasks/tests/TaskTestSupport.h"

namespace nr::tasks {
namespace {
using namespace nr::tasks::testing;

// Runs are sought strictly after `after`, and `count` is a ceiling: an `expected` list shorter
// than `count` says the trigger has no more runs in the window searched.
struct CalcCase {
  const char* name;
  TASK_TRIGGER trigger;
  CivilTime after;
  std::size_t count;                   // how many runs to ask for
  std::vector<std::string> expected;   // local wall-clock times
};

TASK_TRIGGER Weekly(CivilDate begin, int h, int m, std::uint16_t every, std::uint16_t days) {
  TASK_TRIGGER t = MakeTrigger(TASK_TIME_TRIGGER_WEEKLY, begin, h, m);
  t.Type.Weekly.WeeksInterval = every;
  t.Type.Weekly.rgfDaysOfTheWeek = days;
  return t;
}
// Bit 0 of `days` is day 1, so 0x1 | 0x4000 means the 1st and the 15th, and 1u << 30 the 31st.
TASK_TRIGGER MonthlyDate(CivilDate begin, int h, int m, std::uint32_t days, std::uint16_t months = 0xFFF) {
  TASK_TRIGGER t = MakeTrigger(TASK_TIME_TRIGGER_MONTHLYDATE, begin, h, m);
  t.Type.MonthlyDate.rgfDays = days;
  t.Type.MonthlyDate.rgfMonths = months;
  return t;
}
TASK_TRIGGER MonthlyDow(CivilDate begin, int h, int m, std::uint16_t week, std::uint16_t days,
                        std::uint16_t months = 0xFFF) {
  TASK_TRIGGER t = MakeTrigger(TASK_TIME_TRIGGER_MONTHLYDOW, begin, h, m);
  t.Type.MonthlyDOW.wWhichWeek = week;
  t.Type.MonthlyDOW.rgfDaysOfTheWeek = days;
  t.Type.MonthlyDOW.rgfMonths = months;
  return t;
}
// With `flag` false the end date is filled in but not in force, for the case where it must be
// ignored.
TASK_TRIGGER WithEnd(TASK_TRIGGER t, CivilDate end, bool flag = true) {
  t.wEndYear = static_cast<std::uint16_t>(end.year);
  t.wEndMonth = static_cast<std::uint16_t>(end.month);
  t.wEndDay = static_cast<std::uint16_t>(end.day);
  if (flag) t.rgFlags |= TASK_TRIGGER_FLAG_HAS_END_DATE;
  return t;
}
TASK_TRIGGER Flagged(TASK_TRIGGER t, std::uint32_t flags) {
  t.rgFlags |= flags;
  return t;
}
TASK_TRIGGER OfType(TASK_TRIGGER t, TASK_TRIGGER_TYPE type) {
  t.TriggerType = type;
  return t;
}

// Every-second-week counting starts with the week that holds the begin date: May 1, 2026 is a
// Friday, its Monday (April 27) lies before the begin, May 4 falls in a skipped week, and the
// first run is May 11. A repetition span includes its end, so 30 minutes over 90 gives four runs,
// 09:00 to 10:30, and the span may pass midnight or the end date. A monthly day that a month lacks
// is skipped, not moved, while a time skipped by the clock change moves on by an hour: 02:30
// becomes 03:30.
const CalcCase kCases[] = {
    {"OnceOnItsDay", MakeTrigger(TASK_TIME_TRIGGER_ONCE, {2026, 5, 10}, 9, 30), {2026, 5, 1}, 5, {"2026-05-10 09:30"}},
    {"OncePassed", MakeTrigger(TASK_TIME_TRIGGER_ONCE, {2026, 5, 10}, 9, 30), {2026, 5, 10, 9, 30}, 5, {}},
    {"DailyStrictlyAfter", Daily({2026, 5, 1}, 9, 30), {2026, 5, 1, 9, 30}, 3,
     {"2026-05-02 09:30", "2026-05-03 09:30", "2026-05-04 09:30"}},
    {"DailyEveryThirdDayFromBegin", Daily({2026, 5, 1}, 9, 30, 3), {2026, 5, 2}, 3,
     {"2026-05-04 09:30", "2026-05-07 09:30", "2026-05-10 09:30"}},
    {"DailyBeginsLater", Daily({2026, 6, 1}, 7, 0), {2026, 5, 1}, 1, {"2026-06-01 07:00"}},
    {"DailyEndDateInForce", WithEnd(Daily({2026, 5, 1}, 8, 0), {2026, 5, 3}), {2026, 4, 30}, 10,
     {"2026-05-01 08:00", "2026-05-02 08:00", "2026-05-03 08:00"}},
    {"DailyEndDateWithoutFlag", WithEnd(Daily({2026, 5, 1}, 8, 0), {2026, 5, 2}, false), {2026, 4, 30}, 4,
     {"2026-05-01 08:00", "2026-05-02 08:00", "2026-05-03 08:00", "2026-05-04 08:00"}},
    {"WeeklyMondayAndFriday", Weekly({2026, 5, 1}, 18, 0, 1, TASK_MONDAY | TASK_FRIDAY), {2026, 5, 1}, 3,
     {"2026-05-01 18:00", "2026-05-04 18:00", "2026-05-08 18:00"}},
    {"WeeklyEverySecondWeekCountsFromBeginWeek", Weekly({2026, 5, 1}, 6, 15, 2, TASK_MONDAY), {2026, 4, 1}, 3,
     {"2026-05-11 06:15", "2026-05-25 06:15", "2026-06-08 06:15"}},
    {"MonthlyFirstAndFifteenth", MonthlyDate({2026, 1, 1}, 12, 0, 0x1 | 0x4000), {2026, 5, 2}, 3,
     {"2026-05-15 12:00", "2026-06-01 12:00", "2026-06-15 12:00"}},
    {"MonthlyThirtyFirstSkipsShortMonths", MonthlyDate({2026, 1, 1}, 12, 0, 1u << 30), {2026, 4, 1}, 3,
     {"2026-05-31 12:00", "2026-07-31 12:00", "2026-08-31 12:00"}},
    {"MonthlyLeapDayOnlyInLeapYears", MonthlyDate({2026, 1, 1}, 0, 5, 1u << 28, 0x2), {2026, 1, 1}, 2,
     {"2028-02-29 00:05", "2032-02-29 00:05"}},
    {"MonthlyFebruaryThirtiethNever", MonthlyDate({2026, 1, 1}, 0, 5, 1u << 29, 0x2), {2026, 1, 1}, 2, {}},
    {"MonthlyOnlyChosenMonths", MonthlyDate({2026, 1, 1}, 6, 0, 0x1, 0x1 | 0x800), {2026, 2, 1}, 3,
     {"2026-12-01 06:00", "2027-01-01 06:00", "2027-12-01 06:00"}},
    {"ThirdFriday", MonthlyDow({2026, 1, 1}, 20, 0, 3, TASK_FRIDAY), {2026, 5, 1}, 3,
     {"2026-05-15 20:00", "2026-06-19 20:00", "2026-07-17 20:00"}},
    {"LastSunday", MonthlyDow({2026, 1, 1}, 4, 0, TASK_LAST_WEEK, TASK_SUNDAY), {2026, 3, 30}, 3,
     {"2026-04-26 04:00", "2026-05-31 04:00", "2026-06-28 04:00"}},
    {"FirstMondayOfJanuaryAndJuly", MonthlyDow({2026, 1, 1}, 9, 0, 1, TASK_MONDAY, 0x1 | 0x40), {2026, 2, 1}, 2,
     {"2026-07-06 09:00", "2027-01-04 09:00"}},
    {"RepeatEveryHalfHourForNinetyMinutes", Repeating(Daily({2026, 5, 1}, 9, 0), 30, 90), {2026, 5, 1, 8}, 5,
     {"2026-05-01 09:00", "2026-05-01 09:30", "2026-05-01 10:00", "2026-05-01 10:30", "2026-05-02 09:00"}},
    {"RepeatAcrossMidnight", Repeating(Daily({2026, 5, 1}, 23, 0), 60, 120), {2026, 5, 1, 22}, 4,
     {"2026-05-01 23:00", "2026-05-02 00:00", "2026-05-02 01:00", "2026-05-02 23:00"}},
    {"RepeatResumesInsideSpanOfPreviousDay", Repeating(Daily({2026, 5, 1}, 23, 0), 60, 120), {2026, 5, 2, 0, 10}, 2,
     {"2026-05-02 01:00", "2026-05-02 23:00"}},
    {"RepeatOnEndDayRunsToItsEnd", Repeating(WithEnd(Daily({2026, 5, 1}, 23, 0), {2026, 5, 1}), 60, 60),
     {2026, 5, 1}, 5, {"2026-05-01 23:00", "2026-05-02 00:00"}},
    {"SpringForwardMovesSkippedTime", Daily({2026, 3, 27}, 2, 30), {2026, 3, 27, 12}, 3,
     {"2026-03-28 02:30", "2026-03-29 03:30", "2026-03-30 02:30"}},
    {"FallBackRunsOnce", Daily({2026, 10, 24}, 2, 30), {2026, 10, 24, 12}, 2, {"2026-10-25 02:30", "2026-10-26 02:30"}},
    {"RepeatCountsRealMinutesOverFallBack", Repeating(MakeTrigger(TASK_TIME_TRIGGER_ONCE, {2026, 10, 25}, 1, 30), 60, 180),
     {2026, 10, 25}, 5, {"2026-10-25 01:30", "2026-10-25 02:30", "2026-10-25 02:30", "2026-10-25 03:30"}},
    {"DisabledTriggerNever", Flagged(Daily({2026, 5, 1}, 9, 0), TASK_TRIGGER_FLAG_DISABLED), {2026, 4, 1}, 2, {}},
    {"AtLogOnHasNoMoment", OfType(Daily({2026, 5, 1}, 9, 0), TASK_EVENT_TRIGGER_AT_LOGON), {2026, 4, 1}, 2, {}},
};

class ScheduleTable : public ::testing::TestWithParam<CalcCase> {
 protected:
  void SetUp() override { UseFixedTimeZone(); }
};

TEST_P(ScheduleTable, RunsAtTheLocalTimesOfTheTable) {
  const CalcCase& c = GetParam();
  const std::time_t from = FromLocal(c.after);
  std::vector<std::string> runs;
  // Ten years of 366 days bound the search, so a date that never comes, such as February 30, ends
  // with an empty list, while the leap days of 2028 and 2032 still fall inside.
  for (std::time_t t : RunsBetween(c.trigger, from, from + 10LL * 366 * 86400, c.count)) runs.push_back(LocalText(t));
  EXPECT_EQ(runs, c.expected);
}

// The case name becomes part of the test name, so it must be unique and hold only letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Triggers, ScheduleTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ScheduleDaylightSaving : public ::testing::Test {
 protected:
  void SetUp() override { UseFixedTimeZone(); }
};

TEST_F(ScheduleDaylightSaving, WallClockStaysWhileTheInstantsShift) {
  // The window from noon on March 27 to the first minute of March 31 leaves the runs of March 28,
  // 29 and 30. Their count is asserted before the entries are indexed.
  const auto runs = RunsBetween(Daily({2026, 3, 27}, 2, 30), Local(2026, 3, 27, 12), Local(2026, 3, 31), 10);
  ASSERT_EQ(runs.size(), 3u);
  // 02:30 CET is 01:30 UTC; the skipped 02:30 becomes 03:30 CEST, also 01:30 UTC; then 00:30 UTC.
  EXPECT_EQ(runs[1] - runs[0], 86400);
  EXPECT_EQ(runs[2] - runs[1], 23 * 3600);
}

TEST_F(ScheduleDaylightSaving, RepeatedHourHappensTwiceInRealTime) {
  // The span of 180 real minutes starts at 01:30 and crosses the hour that happens twice, giving
  // 01:30, 02:30, 02:30 and 03:30. As text the two middle runs look alike; only the instants show
  // them an hour apart.
  const auto runs = RunsBetween(Repeating(MakeTrigger(TASK_TIME_TRIGGER_ONCE, {2026, 10, 25}, 1, 30), 60, 180),
                                Local(2026, 10, 25), Local(2026, 10, 26), 10);
  ASSERT_EQ(runs.size(), 4u);
  for (std::size_t i = 1; i < runs.size(); ++i) EXPECT_EQ(runs[i] - runs[i - 1], 3600);
}

TEST_F(ScheduleDaylightSaving, NextRunReportsItsRepetitionSpan) {
  // At 09:40 the span begun at 09:00 is still open, so the next run is 10:00, while the occurrence
  // keeps its own bounds: 09:00 plus 90 minutes is 10:30.
  const auto run = NextRun(Repeating(Daily({2026, 5, 1}, 9, 0), 30, 90), Local(2026, 5, 1, 9, 40));
  ASSERT_TRUE(run);
  EXPECT_EQ(LocalText(run->at), "2026-05-01 10:00");
  EXPECT_EQ(LocalText(run->occurrenceStart), "2026-05-01 09:00");
  EXPECT_EQ(LocalText(run->occurrenceEnd), "2026-05-01 10:30");
}

struct ValidityCase {
  const char* name;
  TASK_TRIGGER trigger;
  bool valid;
};

TASK_TRIGGER Set(TASK_TRIGGER t, void (*change)(TASK_TRIGGER&)) {
  change(t);
  return t;
}

// An end date is checked only when its flag is set: 0xFFFF as the day fails with the flag and
// passes without it. A system-start trigger needs no date, so an otherwise all-zero record is
// valid. A repetition interval may not exceed its duration, so 30 over 20 fails. Kind 9 can be
// cast without undefined behaviour because the enum has a fixed underlying type.
const ValidityCase kValidity[] = {
    {"Daily", Daily({2026, 5, 1}, 9, 0), true},
    {"DailyEveryZeroDays", Daily({2026, 5, 1}, 9, 0, 0), false},
    {"MonthThirteen", Daily({2026, 13, 1}, 9, 0), false},
    {"ThirtyFirstOfApril", Daily({2026, 4, 31}, 9, 0), false},
    {"UnreadableDate", Set(Daily({2026, 5, 1}, 9, 0), [](TASK_TRIGGER& t) { t.wBeginYear = 0xFFFF; }), false},
    {"HourTwentyFour", Daily({2026, 5, 1}, 24, 0), false},
    {"UnreadableEndDateInForce", Set(Daily({2026, 5, 1}, 9, 0), [](TASK_TRIGGER& t) {
       t.rgFlags = TASK_TRIGGER_FLAG_HAS_END_DATE;
       t.wEndDay = 0xFFFF;
     }), false},
    {"UnreadableEndDateNotInForce", Set(Daily({2026, 5, 1}, 9, 0), [](TASK_TRIGGER& t) { t.wEndDay = 0xFFFF; }), true},
    {"WeeklyWithoutDays", Weekly({2026, 5, 1}, 9, 0, 1, 0), false},
    {"MonthlyWithoutMonths", MonthlyDate({2026, 5, 1}, 9, 0, 1, 0), false},
    {"SixthWeek", MonthlyDow({2026, 5, 1}, 9, 0, 6, TASK_MONDAY), false},
    {"RepeatLongerThanSpan", Repeating(Daily({2026, 5, 1}, 9, 0), 30, 20), false},
    {"AtSystemStart", OfType(ZeroTrigger(), TASK_EVENT_TRIGGER_AT_SYSTEMSTART), true},
    {"UnknownKind", OfType(Daily({2026, 5, 1}, 9, 0), static_cast<TASK_TRIGGER_TYPE>(9)), false},
};

class TriggerValidity : public ::testing::TestWithParam<ValidityCase> {};

TEST_P(TriggerValidity, MatchesTheTable) { EXPECT_EQ(IsValidTrigger(GetParam().trigger), GetParam().valid); }

INSTANTIATE_TEST_SUITE_P(Triggers, TriggerValidity, ::testing::ValuesIn(kValidity),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CivilDays, RoundTripAndWeekdays) {
  // Samples days about 2190 years to each side of day 0; 997 is prime, so the samples drift
  // through weekdays, months and leap cycles.
  for (std::int64_t day = -800000; day <= 800000; day += 997) EXPECT_EQ(DaysFromCivil(CivilFromDays(day)), day);
  EXPECT_EQ(WeekdayOfDays(DaysFromCivil({2026, 5, 1})), 5);   // Friday
  EXPECT_EQ(WeekdayOfDays(DaysFromCivil({1969, 12, 28})), 0);  // Sunday, before the epoch
  // 2100 divides by 100 but not by 400, so it is no leap year; 2000 divides by 400 and is one.
  EXPECT_EQ(DaysInMonth(2100, 2), 28);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
}

}  // namespace
}  // namespace nr::tasks

#include "platform/tasks/TriggerDescription.h"

namespace nr::tasks {
namespace {
using namespace nr::tasks::testing;

TEST(TriggerDescription, SaysWhenInOneLine) {
  TASK_TRIGGER weekly = MakeTrigger(TASK_TIME_TRIGGER_WEEKLY, {2026, 5, 1}, 9, 5);
  weekly.Type.Weekly = WEEKLY{2, TASK_MONDAY | TASK_FRIDAY};
  EXPECT_EQ(DescribeTrigger(weekly), u"At 09:05 every 2 weeks on Mon, Fri, starting 2026-05-01");
  TASK_TRIGGER dow = MakeTrigger(TASK_TIME_TRIGGER_MONTHLYDOW, {2026, 5, 1}, 20, 0);
  dow.Type.MonthlyDOW = MONTHLYDOW{3, TASK_FRIDAY, 0xFFF};
  // Only the flag is set here; the end date in the text is the one MakeTrigger left, equal to the
  // begin date.
  dow.rgFlags = TASK_TRIGGER_FLAG_HAS_END_DATE;
  EXPECT_EQ(DescribeTrigger(dow), u"At 20:00 on the third Fri of every month, starting 2026-05-01, until 2026-05-01");
  EXPECT_EQ(DescribeTrigger(Repeating(Daily({2026, 5, 1}, 23, 0), 30, 90)),
            u"At 23:00 every day, starting 2026-05-01, repeating every 30 minutes for 90 minutes");
  EXPECT_EQ(DescribeTrigger(MakeTrigger(TASK_TIME_TRIGGER_ONCE, {2026, 12, 24}, 6, 0)), u"At 06:00 on 2026-12-24");
}

}  // namespace
}  // namespace nr::tasks
