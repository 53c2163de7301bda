/*
 * Turns date and time text into DateTimeParts and back. ParseDateTime moves a Scanner over the
 * trimmed text, and the character after the first number picks the form: a hyphen for year first,
 * a slash for month first, otherwise a time read again from the start. ParseStored is a shortcut
 * for the fixed 26-character form and repeats the same range rules, so a change to one must be
 * made in the other. The formatting functions write fixed widths and do not check ranges.
 */
#include "platform/text/Db2DateTime.h"

#include <algorithm>
#include <iterator>
#include <type_traits>

#include <chrono>
#include <ctime>


#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db2 {
namespace {

// A cursor over text it does not own, so the viewed characters must outlive it. A failed Number
// may already have moved the position: callers give up then, or go back with Reset.
class Scanner {
 public:
  explicit Scanner(std::u16string_view t) : t_(t) {}
  // Digits past maxDigits stay unread for the next call: with a maximum of 2, "123" gives 12 and
  // leaves "3", which then fails as a separator.
  bool Number(int minDigits, int maxDigits, int& out) {
    int count = 0;
    out = 0;
    while (pos_ < t_.size() && count < maxDigits && t_[pos_] >= u'0' && t_[pos_] <= u'9') {
      out = out * 10 + (t_[pos_++] - u'0');
      ++count;
    }
    return count >= minDigits;
  }
  bool Eat(char16_t c) {
    if (pos_ < t_.size() && t_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }
  bool AtEnd() const { return pos_ == t_.size(); }
  char16_t Peek() const { return pos_ < t_.size() ? t_[pos_] : 0; }
  std::size_t pos() const { return pos_; }
  void Reset(std::size_t p) { pos_ = p; }

 private:
  std::u16string_view t_;
  std::size_t pos_ = 0;
};

// A hint of '.' refuses colons, so "2024-01-31-12:30:45" fails; 0 takes either separator.
// Whichever comes first must also stand before the seconds. Seconds may be left out, as in
// "12:30", and stay 0.
bool ParseTimePart(Scanner& s, DateTimeParts& p, char16_t separatorHint) {
  if (!s.Number(1, 2, p.hour)) return false;
  char16_t sep = s.Peek();
  if (sep != u':' && sep != u'.') return false;
  if (separatorHint && sep != separatorHint && separatorHint == u'.') return false;
  s.Eat(sep);
  if (!s.Number(2, 2, p.minute)) return false;
  if (s.Eat(sep)) {
    if (!s.Number(2, 2, p.second)) return false;
    if (s.Eat(u'.') || s.Eat(u',')) {
      std::int64_t picos = 0;
      int digits = 0;
      while (!s.AtEnd() && s.Peek() >= u'0' && s.Peek() <= u'9') {
        int d = s.Peek() - u'0';
        s.Eat(s.Peek());
        picos = picos * 10 + d;
        ++digits;
        // A thirteenth digit refuses the text instead of being dropped.
        if (digits > 12) return false;
      }
      // Scales the fraction to 12 digits: ".5" is 5 times 10 to the 11th, or 500000000000.
      for (int i = digits; i < 12; ++i) picos *= 10;
      p.picos = picos;
    }
  }
  p.hasTime = true;
  if (p.hour == 24 && p.minute == 0 && p.second == 0 && p.picos == 0) return true;  // DB2 allows 24:00:00
  return p.hour < 24 && p.minute < 60 && p.second < 60;
}

// The month is checked before DaysInMonth, which uses it as a table index.
bool ValidDate(const DateTimeParts& p) {
  return p.year >= 1 && p.year <= 9999 && p.month >= 1 && p.month <= 12 && p.day >= 1 &&
         p.day <= DaysInMonth(p.year, p.month);
}

}  // namespace

int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // 2000 is a leap year by the 400 rule; 1900 is not.
  bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<DateTimeParts> ParseDateTime(std::u16string_view text) {
  while (!text.empty() && text.front() == u' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == u' ') text.remove_suffix(1);
  DateTimeParts p;
  Scanner s(text);
  int first = 0;
  // This number may turn out to be a year, a month or an hour, so up to four digits are taken
  // before its meaning is known.
  if (!s.Number(1, 4, first)) return std::nullopt;
  if (s.Eat(u'-')) {
    p.year = first;
    if (!s.Number(1, 2, p.month) || !s.Eat(u'-') || !s.Number(1, 2, p.day)) return std::nullopt;
    p.hasDate = true;
    if (!ValidDate(p)) return std::nullopt;
    if (s.AtEnd()) return p;
    if (s.Eat(u'-')) {
      if (!ParseTimePart(s, p, u'.')) return std::nullopt;
    } else if (s.Eat(u' ') || s.Eat(u'T')) {
      while (s.Eat(u' ')) {
      }
      if (!ParseTimePart(s, p, 0)) return std::nullopt;
    } else {
      return std::nullopt;
    }
    return s.AtEnd() ? std::optional(p) : std::nullopt;
  }
  if (s.Eat(u'/')) {
    p.month = first;
    if (!s.Number(1, 2, p.day) || !s.Eat(u'/') || !s.Number(4, 4, p.year)) return std::nullopt;
    p.hasDate = true;
    return ValidDate(p) && s.AtEnd() ? std::optional(p) : std::nullopt;
  }
  // The number read above was only a probe; the time parser needs the hour again from position 0.
  // The date fields keep their defaults and hasDate stays false.
  s.Reset(0);
  if (!ParseTimePart(s, p, 0) || !s.AtEnd()) return std::nullopt;
  return p;
}

namespace {

#if defined(__SSE2__)
// Whether the 26 bytes at `s` have the shape "dddd-dd-dd dd:dd:dd.dddddd", sixteen at a time
// (bytes 0 to 15, then 10 to 25): a digit where the pattern has "0", its own byte elsewhere.
bool StoredShape(const char* s) {
  const __m128i zeroDigit = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  auto matches = [&](const char* at, const char* pattern) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i want = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern));
    const __m128i digitLane = _mm_cmpeq_epi8(want, zeroDigit);
    const __m128i value = _mm_sub_epi8(bytes, zeroDigit);
    // Bytes below '0' wrap to large values in the subtraction, so one unsigned test covers both
    // ends: '7' gives 7 and min(7, 9) is 7, while '/' gives 255 and min(255, 9) is 9, no match.
    const __m128i digit = _mm_cmpeq_epi8(_mm_min_epu8(value, nine), value);
    const __m128i same = _mm_cmpeq_epi8(bytes, want);
    return _mm_movemask_epi8(_mm_or_si128(_mm_and_si128(digitLane, digit), _mm_andnot_si128(digitLane, same))) == 0xFFFF;
  };
  return matches(s, "0000-00-00 00:00") && matches(s + 10, " 00:00:00.000000");
}
#endif

// False means another shape and leaves `parts` untouched, so the caller can turn to ParseDateTime.
// True with empty `parts` means the shape fits but the date or time does not exist, as with
// February 30.
template <typename Char>
bool ParseStored(std::basic_string_view<Char> text, std::optional<DateTimeParts>& parts) {
  if (text.size() != 26) return false;
  // UTF-8 bytes have their shape checked in two blocks; units are checked one by one.
#if defined(__SSE2__)
  constexpr bool kBlocks = sizeof(Char) == 1;
  if constexpr (kBlocks) {
    if (!StoredShape(reinterpret_cast<const char*>(text.data()))) return false;
  } else
#else
  constexpr bool kBlocks = false;
#endif
  if (text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':' || text[16] != ':' || text[19] != '.') {
    return false;
  }
  bool digits = true;
  auto number = [&](std::size_t from, std::size_t count) {
    std::uint32_t n = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      const std::uint32_t digit = static_cast<std::uint32_t>(static_cast<std::make_unsigned_t<Char>>(text[i])) - '0';
      if constexpr (kBlocks) {
        n = n * 10 + digit;
      } else {
        // A bad unit clears the flag and counts as 0, and the flag is tested once after all fields
        // are read.
        digits = digits && digit <= 9;
        n = n * 10 + (digit <= 9 ? digit : 0);
      }
    }
    return static_cast<int>(n);
  };
  DateTimeParts p;
  p.year = number(0, 4), p.month = number(5, 2), p.day = number(8, 2);
  p.hour = number(11, 2), p.minute = number(14, 2), p.second = number(17, 2);
  // Six digits are microseconds: 123456 becomes 123456000000 picoseconds.
  p.picos = static_cast<std::int64_t>(number(20, 6)) * 1000000;
  if (!digits) return false;
  p.hasDate = p.hasTime = true;
  const bool time = (p.hour == 24 && p.minute == 0 && p.second == 0 && p.picos == 0) ||
                    (p.hour < 24 && p.minute < 60 && p.second < 60);
  if (ValidDate(p) && time) parts = p;
  else parts.reset();
  return true;
}

}  // namespace

bool ParseStoredTimestamp(std::string_view text, std::optional<DateTimeParts>& parts) { return ParseStored(text, parts); }
bool ParseStoredTimestamp(std::u16string_view text, std::optional<DateTimeParts>& parts) { return ParseStored(text, parts); }

// Fills from the right, so higher digits that do not fit are dropped: 12345 at width 4 gives
// "2345". The value must not be negative and the width at most 20.
void AppendDigits(std::u16string& out, std::int64_t value, int width) {
  char16_t digits[20];
  for (int i = width - 1; i >= 0; --i) {
    digits[i] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  }
  out.append(digits, static_cast<std::size_t>(width));
}

std::u16string FormatDate(const DateTimeParts& p) {
  std::u16string out;
  out.reserve(26);
  AppendDigits(out, p.year, 4);
  out.push_back(u'-');
  AppendDigits(out, p.month, 2);
  out.push_back(u'-');
  AppendDigits(out, p.day, 2);
  return out;
}

std::u16string FormatTime(const DateTimeParts& p) {
  std::u16string out;
  AppendDigits(out, p.hour, 2);
  out.push_back(u':');
  AppendDigits(out, p.minute, 2);
  out.push_back(u':');
  AppendDigits(out, p.second, 2);
  return out;
}

// Written in one buffer: every value written to a TIMESTAMP column passes here.
std::u16string FormatTimestamp(const DateTimeParts& p, int digits) {
  // The longest text fills it exactly: 10 for the date, 1 blank, 8 for the time, 1 point and 12
  // fraction digits.
  char16_t text[32];
  char16_t* at = text;
  auto put = [&](std::int64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) {
      at[i] = static_cast<char16_t>(u'0' + value % 10);
      value /= 10;
    }
    at += width;
  };
  put(p.year, 4), *at++ = u'-', put(p.month, 2), *at++ = u'-', put(p.day, 2), *at++ = u' ';
  put(p.hour, 2), *at++ = u':', put(p.minute, 2), *at++ = u':', put(p.second, 2);
  if (digits > 0) {
    *at++ = u'.';
    put(p.picos, 12);
    // Steps back over the unwanted digits, which cuts and does not round: with 6 digits,
    // 999999999999 leaves ".999999".
    at -= 12 - std::min(digits, 12);
  }
  return std::u16string(text, static_cast<std::size_t>(at - text));
}

DateTimeParts Now() {
  auto now = std::chrono::system_clock::now();
  // Seconds and fraction come from the same clock reading; two readings could fall on either side
  // of a second's end.
  std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  DateTimeParts p;
  p.year = local.tm_year + 1900;
  p.month = local.tm_mon + 1;
  p.day = local.tm_mday;
  p.hour = local.tm_hour;
  p.minute = local.tm_min;
  p.second = local.tm_sec;
  p.picos = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000 * 1000000;
  p.hasDate = p.hasTime = true;
  return p;
}

}  // namespace db2
