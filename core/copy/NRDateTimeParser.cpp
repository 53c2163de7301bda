// Date-time text parser: splitting, character checks, the calendar parse and the own date
// analysis for dates outside the calendar.

#include "core/copy/NRDateTimeParser.h"

#include <array>
#include <optional>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Takes a date-time text apart and turns it into numbers. Parse splits date from time, cuts zone
// and fraction off the time, checks that only digits and separators remain, and hands the rejoined
// text to NRParseCalendarText. A date refused there goes to ParseOwnDate, which finds the year by
// its four digits and settles month and day on a substitute year. The text getters then format the
// stored numbers, so they give zeros for parts that were not found.
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

bool AllDigits(std::u16string_view text) {
  if (text.empty()) return false;
  for (char16_t c : text)
    if (!IsDigit(c)) return false;
  return true;
}

// Has no overflow check: callers must limit the length first, and here they pass at most four
// digits.
int DigitsValue(std::u16string_view digits) {
  int value = 0;
  for (char16_t c : digits) value = value * 10 + (c - u'0');
  return value;
}

// Blanks, an optional sign and the digits that follow, as the C run time reads an int; the
// position after the number, or 0 when there is no number.
std::size_t NumberEnd(std::u16string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && nr::IsSpace(text[pos])) ++pos;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) ++pos;
  const std::size_t digits = pos;
  while (pos < text.size() && IsDigit(text[pos])) ++pos;
  // A sign or blanks without a digit after them count as no number.
  return pos == digits ? 0 : pos;
}

// True when the text is one number and nothing after it (an empty text passes as well).
bool IsWholeNumber(std::u16string_view text) { return text.empty() || NumberEnd(text) == text.size(); }

// The int the text begins with, 0 when none; digits beyond the int range saturate.
int LeadingInt(std::u16string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && nr::IsSpace(text[pos])) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == u'+' || text[pos] == u'-')) negative = text[pos++] == u'-';
  long long value = 0;
  // Digits past the limit are skipped rather than added, so the long long cannot overflow, yet the
  // value is already beyond the int range and gets clamped below.
  for (; pos < text.size() && IsDigit(text[pos]); ++pos)
    if (value < 10000000000LL) value = value * 10 + (text[pos] - u'0');
  if (negative) value = -value;
  if (value > 2147483647LL) return 2147483647;
  if (value < -2147483647LL - 1) return static_cast<int>(-2147483647LL - 1);
  return static_cast<int>(value);
}

std::u16string RemoveAll(std::u16string text, std::u16string_view characters) {
  std::erase_if(text, [&](char16_t c) { return characters.find(c) != std::u16string_view::npos; });
  return text;
}

std::u16string TrimCharacters(std::u16string_view text, std::u16string_view characters) {
  const auto first = text.find_first_not_of(characters);
  // Without this return, substr would throw for a text made up only of the given characters.
  if (first == std::u16string_view::npos) return std::u16string();
  return std::u16string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

// `start` is the piece's index in the date, so the separator before it sits at start - 1; the
// first piece has none.
struct DatePiece {
  std::size_t start;
  std::u16string text;
};

// The pieces of a date between "-", "/" and "." (empty pieces included).
std::vector<DatePiece> SplitDate(std::u16string_view date) {
  // Starting with one empty piece gives one piece more than there are separators: "2024-" yields
  // "2024" and "".
  std::vector<DatePiece> pieces{{0, {}}};
  for (std::size_t i = 0; i < date.size(); ++i) {
    if (date[i] == u'-' || date[i] == u'/' || date[i] == u'.')
      pieces.push_back({i + 1, {}});
    else
      pieces.back().text += date[i];
  }
  return pieces;
}

// Checks only the shape: "10:5" gives {10, 5, 0}, and the range of the numbers is left to
// SetDateTime.
std::optional<std::array<int, 3>> CalendarTime(std::u16string_view text) {
  const auto parts = nr::Split(text, u':');
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  std::array<int, 3> values{0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!AllDigits(parts[i]) || parts[i].size() > 2) return std::nullopt;
    values[i] = DigitsValue(parts[i]);
  }
  return values;
}

// Year, month and day of a calendar date text.
std::optional<std::array<int, 3>> CalendarDate(std::u16string_view text) {
  const auto pieces = SplitDate(text);
  if (pieces.size() != 3) return std::nullopt;
  for (const auto& piece : pieces)
    if (!AllDigits(piece.text)) return std::nullopt;
  if (pieces[0].text.size() == 4) {
    if (pieces[1].text.size() > 2 || pieces[2].text.size() > 2) return std::nullopt;
    return std::array<int, 3>{DigitsValue(pieces[0].text), DigitsValue(pieces[1].text), DigitsValue(pieces[2].text)};
  }
  if (pieces[2].text.size() != 4 || pieces[0].text.size() > 2 || pieces[1].text.size() > 2) return std::nullopt;
  const int first = DigitsValue(pieces[0].text), second = DigitsValue(pieces[1].text);
  const int year = DigitsValue(pieces[2].text);
  // 04/09/2024 gives April 9, while 25/09/2024 fails this test and gives September 25; with both
  // numbers above 12 there is no date.
  if (first <= 12) return std::array<int, 3>{year, first, second};  // month first
  if (second <= 12) return std::array<int, 3>{year, second, first};
  return std::nullopt;
}

}  // namespace

bool NRParseCalendarText(std::u16string_view text, CNRDateTime& value) {
  std::optional<std::array<int, 3>> date, time;
  for (const std::u16string& token : nr::Split(nr::Trim(text), u' ')) {
    if (token.empty()) continue;
    if (token.find(u':') != std::u16string::npos) {
      // A second time in the text fails, as does a second date below; the assignment inside the
      // condition runs only while none has been found.
      if (time || !(time = CalendarTime(token))) return false;
    } else {
      if (date || !(date = CalendarDate(token))) return false;
    }
  }
  if (!date && !time) return false;
  // Parse relies on this default year 1899 to recognize a time that came without a date.
  const std::array<int, 3> day = date.value_or(std::array<int, 3>{1899, 12, 30});
  const std::array<int, 3> clock = time.value_or(std::array<int, 3>{0, 0, 0});
  return value.SetDateTime(day[0], day[1], day[2], clock[0], clock[1], clock[2]);
}

CNRDateTimeParser::CNRDateTimeParser(std::u16string_view text) : m_strText(text) { Parse(); }

// Parse clears only the valid flag, so a fresh parser is assigned first; otherwise a zone or
// fraction of the previous text would survive into the new result.
std::uint8_t CNRDateTimeParser::Reset(std::u16string_view text) {
  *this = CNRDateTimeParser(std::u16string_view());
  m_strText = std::u16string(text);
  return Parse();
}

std::uint8_t CNRDateTimeParser::Parse() {
  m_bValid = 0;
  m_strText = nr::Trim(m_strText);
  if (m_strText.empty()) return 0;

  const auto blank = m_strText.find(u' ');
  if (blank == std::u16string::npos) {
    (m_strText.find(u':') != std::u16string::npos ? m_strTime : m_strDate) = m_strText;
  } else {
    std::u16string before = m_strText.substr(0, blank), after = m_strText.substr(blank + 1);
    // The colon decides which half is the time, so "10:20 2024-01-05" is split correctly too.
    if (before.find(u':') != std::u16string::npos) {
      m_strTime = std::move(before);
      m_strDate = std::move(after);
    } else {
      m_strDate = std::move(before);
      m_strTime = std::move(after);
    }
  }

  if (!m_strTime.empty()) {
    // Zone, then fraction, each only when its mark stands after the first character.
    for (char16_t zoneMark : {u'+', u'-'}) {
      // The zone has to go before the fraction, which runs to the end of what is left:
      // "10:20:30.125-05:00" gives zone "-05:00", then fraction ".125" and time "10:20:30".
      const auto at = m_strTime.rfind(zoneMark);
      if (at != std::u16string::npos && at > 0) {
        m_strZone = m_strTime.substr(at);
        m_strTime.resize(at);
      }
    }
    const auto point = m_strTime.rfind(u'.');
    if (point != std::u16string::npos && point > 0) {
      m_strFraction = m_strTime.substr(point);
      m_strTime.resize(point);
    }
  }
  // Set before the checks below, so these flags tell what the split found even when the text turns
  // out invalid.
  m_bHasDate = !m_strDate.empty();
  m_bHasTime = !m_strTime.empty();

  // Separators are removed and the rest must be one number, so "10:20 PM" fails; a missing part
  // passes as empty. The fraction also loses blanks, since one may stand between it and the zone.
  if (!IsWholeNumber(RemoveAll(m_strDate, u"./-")) || !IsWholeNumber(RemoveAll(m_strTime, u":")) ||
      !IsWholeNumber(TrimCharacters(m_strFraction, u". ")))
    return 0;

  // The date comes first whatever the order in the text, and the trim removes the joining blank
  // when one part is missing.
  m_strNormalized = nr::Trim(m_strDate + u" " + m_strTime);

  if (NRParseCalendarText(m_strNormalized, m_dtValue)) {
    m_nYear = m_dtValue.GetYear(), m_nMonth = m_dtValue.GetMonth(), m_nDay = m_dtValue.GetDay();
    m_nHour = m_dtValue.GetHour(), m_nMinute = m_dtValue.GetMinute(), m_nSecond = m_dtValue.GetSecond();
    // A year that the text does not contain was filled in by the calendar parse: "10:20" comes
    // back with 1899, so the date numbers return to 0 and only the time is kept.
    if (m_strNormalized.find(m_dtValue.Format(u"%Y")) != std::u16string::npos) return m_bValid = 1;
    const bool timeAlone = m_nYear == 1899;
    m_nYear = m_nMonth = m_nDay = 0;
    if (timeAlone) return m_bValid = 1;
  } else if (!m_strTime.empty() && NRParseCalendarText(m_strTime, m_dtValue)) {
    // For "0001-01-01 10:20:30" the whole text fails on its year, so the time is parsed alone and
    // the date is left to ParseOwnDate.
    m_nHour = m_dtValue.GetHour(), m_nMinute = m_dtValue.GetMinute(), m_nSecond = m_dtValue.GetSecond();
  }

  if (m_bHasDate && !ParseOwnDate()) return 0;
  return m_bValid = 1;
}

std::uint8_t CNRDateTimeParser::ParseOwnDate() {
  std::vector<DatePiece> pieces = SplitDate(m_strDate);
  if (pieces.size() != 3) return 0;

  std::size_t yearAt = pieces.size();
  // Searched from the end, so the last four-digit piece is the year when several qualify.
  for (std::size_t i = pieces.size(); i-- > 0;)
    if (pieces[i].text.size() == 4) {
      yearAt = i;
      break;
    }
  if (yearAt == pieces.size()) return 0;
  m_nYear = LeadingInt(pieces[yearAt].text);

  std::array<std::size_t, 2> rest{};
  for (std::size_t i = 0, k = 0; i < pieces.size(); ++i)
    if (i != yearAt) rest[k++] = i;
  const int a = LeadingInt(pieces[rest[0]].text), b = LeadingInt(pieces[rest[1]].text);
  if (a > 12 && b > 12) return 0;
  // Equal numbers need no decision about order: this is how 0001-01-01 gets month and day 1, and
  // 0000-00-00 gets zeros.
  if (a == b) {
    m_nMonth = m_nDay = a;
    return 1;
  }

  // Let the calendar parse decide which piece is the month, on a year it can hold; a zero
  // piece is stood in for by a month number and cleared again afterwards.
  std::array<std::u16string, 3> probe{pieces[0].text, pieces[1].text, pieces[2].text};
  probe[yearAt] = u"1999";
  int replacement = 0;
  if (a == 0) replacement = b == 11 ? 12 : 11, probe[rest[0]] = nr::ToText(std::int64_t{replacement});
  if (b == 0) replacement = a == 11 ? 12 : 11, probe[rest[1]] = nr::ToText(std::int64_t{replacement});
  std::u16string probeText;
  for (std::size_t i = 0; i < 3; ++i) {
    // Reuses the separator that stood before this piece in the text.
    if (i > 0) probeText += m_strDate[pieces[i].start - 1];
    probeText += probe[i];
  }
  CNRDateTime parsed;
  if (!NRParseCalendarText(probeText, parsed)) return 0;
  m_nMonth = parsed.GetMonth();
  m_nDay = parsed.GetDay();
  if (replacement != 0) {
    if (m_nMonth == replacement)
      m_nMonth = 0;
    else if (m_nDay == replacement)
      m_nDay = 0;
  }
  return 1;
}

std::u16string CNRDateTimeParser::GetFractionText(int digits) const {
  // The length includes the ".", hence the + 1: ".123456" with 3 digits gives ".123".
  if (digits > 0 && static_cast<std::size_t>(digits) < m_strFraction.size())
    return m_strFraction.substr(0, static_cast<std::size_t>(digits) + 1);
  return m_strFraction;
}

int CNRDateTimeParser::GetFraction(int digits) const {
  std::u16string text = GetFractionText(digits);
  // A fraction that is empty or only "." is erased whole and reads as 0. The digits are read as a
  // plain integer without scaling, so ".050" cut to 2 digits gives 5.
  text.erase(0, text.find_first_not_of(u'.'));
  return LeadingInt(text);
}

namespace {

std::u16string LastCharacters(std::u16string text, int count) {
  // A negative count, or one not below the length, leaves the text whole.
  if (count >= 0 && static_cast<std::size_t>(count) < text.size()) text.erase(0, text.size() - count);
  return text;
}

}  // namespace

std::u16string CNRDateTimeParser::GetYearText(int digits) const {
  // Three zeros are enough to fill four places: year 5 gives "0005", and 2024 becomes "0002024",
  // of which 4 digits keep "2024" and 2 keep "24".
  return LastCharacters(nr::Format(u"000%i", m_nYear), digits);
}
std::u16string CNRDateTimeParser::GetMonthText(int digits) const {
  // One zero fills two places only: month 7 gives "07" for 2 digits and still "07" for 3, while 12
  // is cut from "012" to "12".
  return LastCharacters(nr::Format(u"0%i", m_nMonth), digits);
}
std::u16string CNRDateTimeParser::GetDayText(int digits) const {
  return LastCharacters(nr::Format(u"0%i", m_nDay), digits);
}
// A text without a time leaves the hour at 0, which reads "00" here with 2 digits.
std::u16string CNRDateTimeParser::GetHourText(int digits) const {
  return LastCharacters(nr::Format(u"0%i", m_nHour), digits);
}
std::u16string CNRDateTimeParser::GetMinuteText(int digits) const {
  return LastCharacters(nr::Format(u"0%i", m_nMinute), digits);
}
std::u16string CNRDateTimeParser::GetSecondText(int digits) const {
  return LastCharacters(nr::Format(u"0%i", m_nSecond), digits);
}
