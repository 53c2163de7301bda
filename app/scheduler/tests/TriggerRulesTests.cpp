/*
 * Checks the pure rules that turn the trigger controls' values into TASK_TRIGGER structures and
 * back, without any dialog or task store. Dates and times are passed in as arguments, which keeps
 * the results independent of the day the tests run. The cases cover new triggers, the mapping
 * between kinds, combo entries and bit masks, the merge of an edited page with the start time, and
 * the advanced fields. Several of them feed in unset or unknown values to pin down the fallback.
 */
#include <gtest/gtest.h>

#include "app/scheduler/TriggerRules.h"

namespace {
using namespace nr::tasks;
using namespace trigger_rules;

const CivilDate kToday{2026, 12, 17};

TEST(TriggerRules, DefaultTriggersOfEachKind) {
  const TASK_TRIGGER weekly = MakeDefaultTrigger(kWeekly, kToday, {9, 30});
  EXPECT_EQ(weekly.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
  EXPECT_EQ(weekly.Type.Weekly.WeeksInterval, 1);
  EXPECT_EQ(weekly.Type.Weekly.rgfDaysOfTheWeek, 0x7F) << "every day of every week";
  const TASK_TRIGGER monthly = MakeDefaultTrigger(kMonthly, kToday, {9, 30});
  // Bit 0 stands for day 1, and 0xFFF has the twelve month bits set.
  EXPECT_EQ(monthly.Type.MonthlyDate.rgfDays, 1u);
  EXPECT_EQ(monthly.Type.MonthlyDate.rgfMonths, 0xFFF);
  // An hour of -1 means that none was picked. Stored in a 16-bit member it becomes 0xFFFF, while
  // the minute is kept.
  const TASK_TRIGGER once = MakeDefaultTrigger(KindOfComboIndex(-1), kToday, {-1, 5});
  EXPECT_EQ(once.TriggerType, TASK_TIME_TRIGGER_ONCE) << "no kind chosen adds a one-time trigger";
  EXPECT_EQ(once.wStartHour, 0xFFFF);
  EXPECT_EQ(once.wStartMinute, 5);
  EXPECT_EQ(once.wBeginDay, 17);
  EXPECT_EQ(once.wEndDay, 17);
  EXPECT_EQ(once.rgFlags, 0u);
  EXPECT_EQ(once.cbTriggerSize, 48);
}

TEST(TriggerRules, KindsAndComboIndexes) {
  TASK_TRIGGER t = ZeroTrigger();
  // Both monthly trigger types map to the one monthly kind, so the kind alone can't tell a day of
  // the month from a weekday of the month.
  const std::pair<TASK_TRIGGER_TYPE, Kind> table[] = {
      {TASK_TIME_TRIGGER_ONCE, kOnce},           {TASK_TIME_TRIGGER_DAILY, kDaily},
      {TASK_TIME_TRIGGER_WEEKLY, kWeekly},       {TASK_TIME_TRIGGER_MONTHLYDATE, kMonthly},
      {TASK_TIME_TRIGGER_MONTHLYDOW, kMonthly},  {TASK_EVENT_TRIGGER_ON_IDLE, kOnIdle},
      {TASK_EVENT_TRIGGER_AT_SYSTEMSTART, kAtStart}, {TASK_EVENT_TRIGGER_AT_LOGON, kAtLogOn},
  };
  for (const auto& [type, kind] : table) {
    t.TriggerType = type;
    EXPECT_EQ(KindOfTrigger(t), kind) << type;
  }
  EXPECT_EQ(ComboIndexOfKind(kAtLogOn), -1) << "the event kinds have no entry";
  EXPECT_EQ(ComboIndexOfKind(kOnce), 3);
}

TEST(TriggerRules, MonthDaysWeeksAndWeekdays) {
  // Day n is bit n - 1, so day 3 is 1 << 2 = 0x4. In the mask 0x4 | 0x100 below, days 3 and 9 are
  // set and the lower one is returned.
  EXPECT_EQ(MonthDayBit(3), 0x4u);
  EXPECT_EQ(MonthDayBit(0), 0x1u) << "day 0 counts as 1";
  EXPECT_EQ(LowestMonthDay(0x4 | 0x100), 3);
  EXPECT_EQ(WeekNameOfNumber(3), u"Third");
  // A week number outside the known ones falls back to First, whereas an unknown name gives 0.
  // Names are matched with their letter case, so "third" isn't found.
  EXPECT_EQ(WeekNameOfNumber(9), u"First");
  EXPECT_EQ(WeekNumberOfName(u"Last"), 5);
  EXPECT_EQ(WeekNumberOfName(u"third"), 0);
  EXPECT_EQ(DayBitOfName(u"Fri"), TASK_FRIDAY);
  EXPECT_EQ(FirstDayNameOfBits(TASK_FRIDAY | TASK_SUNDAY), u"Sun");
  EXPECT_EQ(FirstDayNameOfBits(0), u"Sun");
}

TEST(TriggerRules, EditedTriggerTakesTodayAndTheStartTime) {
  // The page's trigger carries an old date and time on purpose: had the edit kept them, the year
  // 2020 or the hour 1 would show up in the results.
  TASK_TRIGGER page = MakeDefaultTrigger(kDaily, {2020, 1, 1}, {1, 1});
  page.Type.Daily.DaysInterval = 4;
  page.MinutesInterval = 10;
  page.MinutesDuration = 60;
  const TASK_TRIGGER daily = EditedTrigger(kDaily, page, {22, 15}, {2026, 12, 17, 8, 0, 0});
  EXPECT_EQ(daily.wBeginYear, 2026);
  EXPECT_EQ(daily.wStartHour, 22);
  EXPECT_EQ(daily.Type.Daily.DaysInterval, 4);
  EXPECT_EQ(daily.MinutesInterval, 10u) << "members the page doesn't show survive";
  const TASK_TRIGGER weekly = EditedTrigger(kWeekly, page, {22, 15}, {2026, 12, 17, 8, 0, 0});
  EXPECT_EQ(weekly.TriggerType, TASK_TIME_TRIGGER_WEEKLY);
  EXPECT_EQ(weekly.Type.Weekly.WeeksInterval, 4) << "a daily trigger's members read as weekly";
  // A log-on trigger takes its time from the current moment, 8:05, and not from the picked 22:15.
  // It also starts from a cleared structure, so the page's repetition of 10 minutes is gone.
  const TASK_TRIGGER logOn = EditedTrigger(kAtLogOn, page, {22, 15}, {2026, 12, 17, 8, 5, 0});
  EXPECT_EQ(logOn.TriggerType, TASK_EVENT_TRIGGER_AT_LOGON);
  EXPECT_EQ(logOn.wStartHour, 8);
  EXPECT_EQ(logOn.MinutesInterval, 0u);
}

TEST(TriggerRules, AdvancedEndDateRepetitionAndStop) {
  TASK_TRIGGER t = MakeDefaultTrigger(kDaily, kToday, {9, 0});
  AdvancedFields f = AdvancedFieldsOf(t);
  EXPECT_FALSE(f.repeat);
  f.killAtEnd = true;
  ASSERT_TRUE(ApplyAdvanced(f, t));
  EXPECT_EQ(t.rgFlags, TASK_TRIGGER_FLAG_KILL_AT_DURATION_END) << "only the stop box gives 2";

  f = AdvancedFieldsOf(t);
  f.repeat = true;
  f.every = u"30";
  f.forMinutes = u"20";
  EXPECT_FALSE(ApplyAdvanced(f, t)) << "every 30 for 20 minutes is refused";
  // A refused set of fields leaves the trigger's interval as it was.
  EXPECT_EQ(t.MinutesInterval, 0u);

  f.forMinutes = u"90";
  f.endDate = true;
  // The day of -1 is an unset part of the date and is stored as 0xFFFF, like the unset hour of a
  // start time.
  f.end = {2027, 1, -1};
  ASSERT_TRUE(ApplyAdvanced(f, t));
  EXPECT_EQ(t.MinutesInterval, 30u);
  EXPECT_EQ(t.MinutesDuration, 90u);
  EXPECT_EQ(t.wEndYear, 2027);
  EXPECT_EQ(t.wEndDay, 0xFFFF);
  EXPECT_EQ(t.rgFlags, TASK_TRIGGER_FLAG_HAS_END_DATE | TASK_TRIGGER_FLAG_KILL_AT_DURATION_END);

  // Reading the fields back from the written trigger has to give the same repetition, since the
  // dialog fills its controls this way when it opens again.
  f = AdvancedFieldsOf(t);
  EXPECT_TRUE(f.repeat);
  EXPECT_EQ(f.every, u"30");
  f.repeat = false;
  ASSERT_TRUE(ApplyAdvanced(f, t));
  EXPECT_EQ(t.MinutesInterval, 0u) << "unticking switches repetition off";
  EXPECT_EQ(t.MinutesDuration, 0u);
}

}  // namespace
