#pragma once
// Exact decimal numbers as text: parsing, rescaling and comparison without ever
// passing through a binary floating-point value.

#include <optional>
#include <string>
#include <string_view>

namespace db2 {

struct Decimal {
  bool negative = false;
  std::string digits = "0";  // integer and fraction digits, no leading zeros beyond one
  int scale = 0;              // how many of the digits are fraction digits

  int IntegerDigits() const;  // significant digits before the point (0 for 0.xx)
  bool IsZero() const;
};

// Accepts optional blanks, sign, digits with an optional "." and an optional exponent.
std::optional<Decimal> ParseDecimal(std::u16string_view text);
// Truncates (as DB2 assignment does) or pads fraction digits to the given scale.
Decimal Rescale(const Decimal& value, int scale);
// Plain text: "-12.50", "0.5"; no exponent.
std::u16string ToText(const Decimal& value);
int Compare(const Decimal& a, const Decimal& b);

}  // namespace db2
