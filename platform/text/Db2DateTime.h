#pragma once
// DB2 date, time and timestamp values as text: the string forms DB2 accepts, and the
// canonical forms the DB2 server stores ("YYYY-MM-DD", "HH:MM:SS",
// "YYYY-MM-DD HH:MM:SS.ffffff", with the column's 0 to 12 fractional digits).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace db2 {

struct DateTimeParts {
  int year = 1, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  std::int64_t picos = 0;  // the fraction of a second in 12 digits, DB2's finest
  bool hasDate = false;
  bool hasTime = false;
};

// Accepts ISO ("2024-01-31 12:30:45.123456", "T" too), DB2's "2024-01-31-12.30.45.123456",
// a date alone, a time alone ("12:30:45", "12.30.45", "12:30") and USA dates ("01/31/2024").
std::optional<DateTimeParts> ParseDateTime(std::u16string_view text);
// A text in the form timestamps are stored in ("YYYY-MM-DD HH:MM:SS.ffffff"), read as
// ParseDateTime reads it, only faster: false when the text has another shape; otherwise
// `parts` holds what ParseDateTime gives (empty when that date or time does not exist).
bool ParseStoredTimestamp(std::string_view text, std::optional<DateTimeParts>& parts);
bool ParseStoredTimestamp(std::u16string_view text, std::optional<DateTimeParts>& parts);

std::u16string FormatDate(const DateTimeParts& p);
std::u16string FormatTime(const DateTimeParts& p);
// With `digits` fractional digits (0 to 12; none and no point for 0).
std::u16string FormatTimestamp(const DateTimeParts& p, int digits = 6);
// Local time now, for CURRENT TIMESTAMP / DATE / TIME.
DateTimeParts Now();
int DaysInMonth(int year, int month);
// Appends the value with exactly `width` digits (leading zeros), for the fixed forms above.
void AppendDigits(std::u16string& out, std::int64_t value, int width);

}  // namespace db2
