#pragma once
// A calendar date and time of day to the second, with the valid / invalid / null states that
// typed values and row comparison rely on. Text forms are fixed, never locale dependent.

#include <cstdint>
#include <string>
#include <string_view>

class CNRDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  CNRDateTime() = default;  // valid: 1899-12-30 00:00:00, day zero of the system's date numbering
  CNRDateTime(int year, int month, int day, int hour, int minute, int second) {
    SetDateTime(year, month, day, hour, minute, second);
  }
  static CNRDateTime Null() {
    CNRDateTime value;
    value.status_ = null;
    return value;
  }

  // Sets the value and returns true; an out-of-range part (years 1 to 9999, the range of DB2
  // and of MS SQL Server DATE and DATETIME2) makes it invalid.
  bool SetDateTime(int year, int month, int day, int hour, int minute, int second) {
    const bool ok = year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 &&
                    day <= DaysInMonth(year, month) && hour >= 0 && hour <= 23 && minute >= 0 && minute <= 59 &&
                    second >= 0 && second <= 59;
    status_ = ok ? valid : invalid;
    if (ok) year_ = year, month_ = month, day_ = day, hour_ = hour, minute_ = minute, second_ = second;
    return ok;
  }

  DateTimeStatus GetStatus() const { return status_; }
  void SetStatus(DateTimeStatus status) { status_ = status; }
  int GetYear() const { return year_; }
  int GetMonth() const { return month_; }
  int GetDay() const { return day_; }
  int GetHour() const { return hour_; }
  int GetMinute() const { return minute_; }
  int GetSecond() const { return second_; }

  // Reads "Y-M-D", "Y-M-D H:M[:S[.fraction]]" (also with "T", or "/" or "." between date parts)
  // or a time "H:M[:S]" alone (on day zero). Blanks around the text are ignored; a fraction of a
  // second is dropped. Unreadable text leaves the value invalid and returns false.
  bool ParseDateTime(std::u16string_view text);

  // %Y %m %d %H %M %S and %% are replaced; every other character stays. Empty unless valid.
  std::u16string Format(std::u16string_view format = u"%Y-%m-%d %H:%M:%S") const;

  bool operator==(const CNRDateTime& other) const = default;

  static int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
  }

 private:
  DateTimeStatus status_ = valid;
  int year_ = 1899, month_ = 12, day_ = 30, hour_ = 0, minute_ = 0, second_ = 0;
};

inline bool CNRDateTime::ParseDateTime(std::u16string_view text) {
  std::size_t pos = 0;
  auto skipBlanks = [&] {
    while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
  };
  // Reads 1 to `maxDigits` digits; -1 when there are none.
  auto number = [&](int maxDigits) {
    int value = 0, digits = 0;
    while (pos < text.size() && digits < maxDigits && text[pos] >= u'0' && text[pos] <= u'9')
      value = value * 10 + (text[pos++] - u'0'), ++digits;
    return digits ? value : -1;
  };
  auto accept = [&](std::u16string_view separators) {
    if (pos < text.size() && separators.find(text[pos]) != std::u16string_view::npos) return ++pos, true;
    return false;
  };
  auto readTime = [&](int& hour, int& minute, int& second) {
    hour = number(2);
    if (hour < 0 || !accept(u":")) return false;
    minute = number(2);
    second = 0;
    if (minute < 0) return false;
    if (accept(u":")) {
      second = number(2);
      if (second < 0) return false;
      if (accept(u".,"))
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') ++pos;
    }
    return true;
  };

  status_ = invalid;
  skipBlanks();
  const std::size_t start = pos;
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0;
  const int first = number(4);
  if (first >= 0 && pos < text.size() && text[pos] == u':') {
    pos = start;
    if (!readTime(hour, minute, second)) return false;
  } else {
    year = first;
    if (year < 0 || !accept(u"-/.")) return false;
    month = number(2);
    if (month < 0 || !accept(u"-/.")) return false;
    day = number(2);
    if (day < 0) return false;
    const std::size_t beforeTime = pos;
    if (accept(u" T")) {
      skipBlanks();
      if (pos == text.size()) {
        pos = beforeTime;
      } else if (!readTime(hour, minute, second)) {
        return false;
      }
    }
  }
  skipBlanks();
  if (pos != text.size()) return false;
  return SetDateTime(year, month, day, hour, minute, second);
}

inline std::u16string CNRDateTime::Format(std::u16string_view format) const {
  std::u16string out;
  if (status_ != valid) return out;
  auto put = [&](int value, int width) {
    std::u16string digits;
    for (; value > 0 || static_cast<int>(digits.size()) < width; value /= 10)
      digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
    out += digits;
  };
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != u'%' || i + 1 == format.size()) {
      out += format[i];
      continue;
    }
    switch (format[++i]) {
      case u'Y': put(year_, 4); break;
      case u'm': put(month_, 2); break;
      case u'd': put(day_, 2); break;
      case u'H': put(hour_, 2); break;
      case u'M': put(minute_, 2); break;
      case u'S': put(second_, 2); break;
      case u'%': out += u'%'; break;
      default: out += u'%', out += format[i]; break;
    }
  }
  return out;
}
