// The date-time text parser as a table of cases: parts, numbers, validity and reading order.

#include <gtest/gtest.h>

#include <string>

#include "core/copy/NRDateTimeParser.h"
#include "platform/text/Text.h"

namespace {

// Runs date-time texts through CNRDateTimeParser and NRParseCalendarText. The parser first splits
// a text into date, time, fraction and zone, then reads numbers from the pieces and judges
// validity, so the table checks the text parts even for rejected input. The later tests cover the
// rejoined text, reuse through Reset and the part getters. The last one covers the calendar
// function, which is stricter about year zero and fills in a missing date or time.
struct ParseCase {
  const char* name;
  std::u16string text;
  bool valid;
  bool hasDate;
  std::u16string date, time, fraction, zone;
  int year, month, day, hour, minute, second;
};

// GoogleTest prints a failing parameter through this operator, so a failure shows the case name.
std::ostream& operator<<(std::ostream& out, const ParseCase& c) { return out << c.name; }

class DateTimeParserCase : public testing::TestWithParam<ParseCase> {};

TEST_P(DateTimeParserCase, SplitsAndReadsTheText) {
  const ParseCase& c = GetParam();
  const CNRDateTimeParser parser(c.text);
  EXPECT_EQ(parser.IsValid(), c.valid ? 1 : 0);
  EXPECT_EQ(parser.HasDate(), c.hasDate ? 1 : 0);
  EXPECT_EQ(parser.GetDate(), c.date);
  EXPECT_EQ(parser.GetTime(), c.time);
  EXPECT_EQ(parser.GetFractionPart(), c.fraction);
  EXPECT_EQ(parser.GetZone(), c.zone);
  // For rejected text only the split is compared; the zeros in the number columns of those rows
  // are placeholders and are not checked.
  if (!c.valid) return;
  EXPECT_EQ(parser.m_nYear, c.year);
  EXPECT_EQ(parser.m_nMonth, c.month);
  EXPECT_EQ(parser.m_nDay, c.day);
  EXPECT_EQ(parser.m_nHour, c.hour);
  EXPECT_EQ(parser.m_nMinute, c.minute);
  EXPECT_EQ(parser.m_nSecond, c.second);
}

// A four-digit first piece fixes the order year, month, day. With the year last, the month is read
// first unless that piece is above 12: 05-07-2024 is 7 May, but 31/12/2024 is 31 December.
// 2024-13-14 fails because neither piece can be a month. Zero months and days pass and stay 0, so
// valid does not mean that the date exists in a calendar, although 2023-02-30 is refused. HasDate
// tells only that a date piece was found, even an unreadable one.
INSTANTIATE_TEST_SUITE_P(
    Cases, DateTimeParserCase,
    testing::Values(
        ParseCase{"IsoWithFractionAndZone", u"2024-02-29 13:45:10.123+02:00", true, true, u"2024-02-29", u"13:45:10",
                  u".123", u"+02:00", 2024, 2, 29, 13, 45, 10},
        ParseCase{"NegativeZone", u"2024-02-29 08:00:01-05:00", true, true, u"2024-02-29", u"08:00:01", u"",
                  u"-05:00", 2024, 2, 29, 8, 0, 1},
        ParseCase{"TimeFirst", u"13:45:10 2024-02-29", true, true, u"2024-02-29", u"13:45:10", u"", u"", 2024, 2, 29,
                  13, 45, 10},
        ParseCase{"YearOneOutsideTheCalendar", u"0001-01-01 00:00:00", true, true, u"0001-01-01", u"00:00:00", u"",
                  u"", 1, 1, 1, 0, 0, 0},
        ParseCase{"AllZeroDate", u"0000-00-00", true, true, u"0000-00-00", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"TimeAlone", u"12:30", true, false, u"", u"12:30", u"", u"", 0, 0, 0, 12, 30, 0},
        ParseCase{"BothPiecesAboveTwelve", u"2024-13-14", false, true, u"2024-13-14", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"LettersInTheDate", u"2024-05-AB", false, true, u"2024-05-AB", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"LettersInTheFraction", u"2024-05-01 10:00:00.12x", false, true, u"2024-05-01", u"10:00:00",
                  u".12x", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"Empty", u"", false, false, u"", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"Blank", u"   ", false, false, u"", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"AmbiguousReadMonthFirst", u"05-07-2024", true, true, u"05-07-2024", u"", u"", u"", 2024, 5, 7, 0,
                  0, 0},
        ParseCase{"FirstPieceCannotBeAMonth", u"31/12/2024", true, true, u"31/12/2024", u"", u"", u"", 2024, 12, 31,
                  0, 0, 0},
        ParseCase{"DottedDayFirstBeforeTheCalendar", u"31.12.0001 23:59:59", true, true, u"31.12.0001", u"23:59:59",
                  u"", u"", 1, 12, 31, 23, 59, 59},
        ParseCase{"YearFirstAlwaysYearMonthDay", u"2024-01-12", true, true, u"2024-01-12", u"", u"", u"", 2024, 1, 12,
                  0, 0, 0},
        ParseCase{"ZeroMonthKeptAsZero", u"0001-00-05", true, true, u"0001-00-05", u"", u"", u"", 1, 0, 5, 0, 0, 0},
        ParseCase{"ZeroDayKeptAsZero", u"0001-11-00", true, true, u"0001-11-00", u"", u"", u"", 1, 11, 0, 0, 0, 0},
        ParseCase{"DayThatNoMonthHas", u"2023-02-30", false, true, u"2023-02-30", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"TwoPieces", u"2024-05", false, true, u"2024-05", u"", u"", u"", 0, 0, 0, 0, 0, 0},
        ParseCase{"LongestFraction", u"9999-12-31 23:59:59.9999999", true, true, u"9999-12-31", u"23:59:59",
                  u".9999999", u"", 9999, 12, 31, 23, 59, 59}),
    [](const testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

TEST(DateTimeParser, NormalisedTextJoinsDateAndTime) {
  EXPECT_EQ(CNRDateTimeParser(u"0001-01-01 00:00:00").GetText(), u"0001-01-01 00:00:00");
  // The date comes first whatever the input order, and the fraction is left out; callers that need
  // it must ask for it separately.
  EXPECT_EQ(CNRDateTimeParser(u"13:45:10.5 2024-02-29").GetText(), u"2024-02-29 13:45:10");
  EXPECT_EQ(CNRDateTimeParser(u"  2024-02-29  ").GetText(), u"2024-02-29");
  EXPECT_EQ(CNRDateTimeParser(u"12:30").GetText(), u"12:30");
}

TEST(DateTimeParser, ResetForgetsTheEarlierText) {
  CNRDateTimeParser parser(u"2024-02-29 13:45:10.123+02:00");
  // Reset returns the validity of the new text, 1 or 0, as IsValid does afterwards.
  EXPECT_EQ(parser.Reset(u"12:30"), 1);
  EXPECT_EQ(parser.GetDate(), u"");
  EXPECT_EQ(parser.GetFractionPart(), u"");
  EXPECT_EQ(parser.GetZone(), u"");
  // A time alone has to clear the date numbers too, or the year 2024 of the earlier text would
  // remain beside the new hour.
  EXPECT_EQ(parser.m_nYear, 0);
  EXPECT_EQ(parser.m_nHour, 12);
  EXPECT_EQ(parser.Reset(u"2024-05-AB"), 0);
  EXPECT_EQ(parser.IsValid(), 0);
}

TEST(DateTimeParser, FractionAndPaddedPartTexts) {
  const CNRDateTimeParser parser(u"0987-03-04 05:06:07.123456");
  EXPECT_EQ(parser.GetFractionText(3), u".123");
  // Zero asks for all digits, and asking for 9 when there are 6 adds no padding.
  EXPECT_EQ(parser.GetFractionText(0), u".123456");
  EXPECT_EQ(parser.GetFractionText(9), u".123456");
  // The number holds just the digits asked for, so its scale depends on the argument: 12 here
  // means hundredths, while 123456 below means millionths.
  EXPECT_EQ(parser.GetFraction(2), 12);
  EXPECT_EQ(parser.GetFraction(0), 123456);
  EXPECT_EQ(parser.GetYearText(4), u"0987");
  EXPECT_EQ(parser.GetMonthText(2), u"03");
  EXPECT_EQ(parser.GetDayText(2), u"04");
  EXPECT_EQ(parser.GetHourText(2), u"05");
  EXPECT_EQ(parser.GetMinuteText(2), u"06");
  EXPECT_EQ(parser.GetSecondText(2), u"07");
  // The padded form of year 987 is 000987. Asking for 4 keeps its last four digits, 0987, while 10
  // returns all six, so the argument is an upper limit and not a minimum width.
  EXPECT_EQ(parser.GetYearText(10), u"000987");  // nothing cut when n is not smaller
}

TEST(CalendarParse, ReadsTheFormsTheParserHandsIt) {
  CNRDateTime value;
  ASSERT_TRUE(NRParseCalendarText(u"2024-02-29 13:45:10", value));
  EXPECT_EQ(value.Format(), u"2024-02-29 13:45:10");
  // The time may come first here as well. 02/03 is read month first, giving 3 February, and
  // missing seconds become 0.
  ASSERT_TRUE(NRParseCalendarText(u"13:45 02/03/2024", value));
  EXPECT_EQ(value.Format(), u"2024-02-03 13:45:00");
  ASSERT_TRUE(NRParseCalendarText(u"23:59:59", value));
  // A time without a date lands on 30 December 1899, day zero of OLE Automation dates.
  EXPECT_EQ(value.Format(), u"1899-12-30 23:59:59");
  ASSERT_TRUE(NRParseCalendarText(u"0099-01-01", value));  // years 1 to 9999, as the servers take them
  EXPECT_EQ(value.Format(), u"0099-01-01 00:00:00");
  // Year 0 is refused here, whereas CNRDateTimeParser accepts 0000-00-00 as valid; a text that
  // passed the parser can still fail this call.
  EXPECT_FALSE(NRParseCalendarText(u"0000-01-01", value));
  EXPECT_FALSE(NRParseCalendarText(u"01-02-24", value));    // two-digit years are not guessed
  // Hours end at 23, so midnight cannot be written as 24:00.
  EXPECT_FALSE(NRParseCalendarText(u"24:00", value));
  // A second time piece makes the whole text fail instead of being ignored.
  EXPECT_FALSE(NRParseCalendarText(u"2024-02-29 10:00 11:00", value));
}

}  // namespace
