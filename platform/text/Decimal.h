#pragma once
// Exact decimal numbers as text: parsing, rescaling and comparison without ever
// passing through a binary floating-point value. Both stand-in servers keep their
// DECIMAL values through these.

#include <optional>
#include <string>
#include <string_view>

namespace nr {

struct Decimal {
  bool negative = false;
  std::string digits = "0";  // integer and fraction digits, no leading zeros beyond one
  int scale = 0;              // how many of the digits are fraction digits

  int IntegerDigits() const;  // significant digits before the point (0 for 0.xx)
  bool IsZero() const;
};

// Accepts optional blanks, sign, digits with an optional "." and an optional exponent.
std::optional<Decimal> ParseDecimal(std::u16string_view text);
std::optional<Decimal> ParseDecimal(std::string_view text);

enum class DecimalRounding {
  Truncate,          // as DB2 assignment does
  HalfAwayFromZero,  // as MS SQL Server assignment does
};
// Cuts or pads the fraction digits to the given scale.
Decimal Rescale(const Decimal& value, int scale, DecimalRounding rounding = DecimalRounding::Truncate);
// Plain text: "-12.50", "0.5"; no exponent.
std::u16string ToText(const Decimal& value);
int Compare(const Decimal& a, const Decimal& b);
// True when the text is already in the form ToText gives the value rescaled to `scale`
// (any scale when it is negative): "-" only before a value other than 0, no leading
// zeros, and the fraction digits after a ".". Such a text needs no parsing to pass on.
bool IsPlainDecimal(std::u16string_view text, int scale);
bool IsPlainDecimal(std::string_view text, int scale);
// Digits without leading zeros: how many places of precision the value takes.
int SignificantDigits(const Decimal& value);

}  // namespace nr
