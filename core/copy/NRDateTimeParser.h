#pragma once
// Splits a date, time or date-and-time text, as an engine delivers it, into its date, time,
// fraction and zone parts and its numbers. The row comparison uses it to bring the date
// texts of different engines to one form; the bidirectional synchronization reads the time
// marks of history rows with it.
//
// Reading order: a year-first date (2024-02-29) always parses; a date whose day and month
// could be swapped (05-07-2024) is read month first; one whose first number cannot be a month
// (13-05-2024) is read day first. Dates that no calendar holds (0001-01-01, 0000-00-00) still
// parse through the parser's own analysis, with zeros where a part is missing.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/factory/NRCoreModule.h"
#include "model/NRDateTime.h"

class NRCORE_EXPORT CNRDateTimeParser {
 public:
  explicit CNRDateTimeParser(std::u16string_view text);

  std::uint8_t IsValid() const { return m_bValid; }
  std::uint8_t HasDate() const { return m_bHasDate; }
  std::uint8_t HasTime() const { return m_bHasTime; }
  std::u16string GetText() const { return m_strNormalized; }  // date part, blank, time part
  std::u16string GetDate() const { return m_strDate; }
  std::u16string GetTime() const { return m_strTime; }       // without fraction and zone
  std::u16string GetFractionPart() const { return m_strFraction; }  // from its "." on
  std::u16string GetZone() const { return m_strZone; }              // from its sign on

  // Parses another text from scratch; the result of the parse.
  std::uint8_t Reset(std::u16string_view text);

  // The fraction cut to its "." and n digits (0 < n < its length), else the whole fraction.
  std::u16string GetFractionText(int digits) const;
  int GetFraction(int digits) const;
  // The number zero-padded, then only its last n characters kept.
  std::u16string GetYearText(int digits) const;
  std::u16string GetMonthText(int digits) const;
  std::u16string GetDayText(int digits) const;
  std::u16string GetHourText(int digits) const;
  std::u16string GetMinuteText(int digits) const;
  std::u16string GetSecondText(int digits) const;

  // Read directly by the row comparison.
  int m_nYear = 0, m_nMonth = 0, m_nDay = 0, m_nHour = 0, m_nMinute = 0, m_nSecond = 0;

 private:
  std::uint8_t Parse();
  // The date analysis for dates that the calendar parse did not take; 0 when none is found.
  std::uint8_t ParseOwnDate();

  std::u16string m_strText;
  std::u16string m_strNormalized;
  std::u16string m_strDate;
  std::u16string m_strTime;
  std::u16string m_strFraction;
  std::u16string m_strZone;
  std::uint8_t m_bValid = 0;
  std::uint8_t m_bHasDate = 0;
  std::uint8_t m_bHasTime = 0;
  CNRDateTime m_dtValue;
};

// The calendar parse the parser relies on: a date (year first, or day and month in either
// order with a four-digit year last, parts joined by "-", "/" or "."), a time "H:M[:S]", or both
// in either order. A time alone lands on the system's day zero, 1899-12-30. Years 100 to 9999.
NRCORE_EXPORT bool NRParseCalendarText(std::u16string_view text, CNRDateTime& value);
