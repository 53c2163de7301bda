/*
 * Keeps decimals as a string of digits plus a count of fraction digits, so no value passes through
 * binary floating point. Parse and Rescale both finish in Normalize, which leaves at least one
 * integer digit, no further leading zeros and no negative zero. Compare, IntegerDigits, ToText and
 * Rescale itself depend on that form, so a Decimal filled in by hand must keep it too. IsPlain
 * recognises text already in this form without building a Decimal.
 */
#include "platform/text/Decimal.h"

#include <algorithm>

namespace nr {
namespace {

void Normalize(Decimal& d) {
  // Makes room for an integer digit: digits "5" with scale 3 become "0005", which reads as 0.005.
  if (static_cast<int>(d.digits.size()) <= d.scale) d.digits.insert(0, d.scale + 1 - d.digits.size(), '0');
  std::size_t integerLength = d.digits.size() - d.scale;
  // The last integer digit survives even when it is 0, so 0.5 keeps its leading zero.
  std::size_t strip = 0;
  while (strip + 1 < integerLength && d.digits[strip] == '0') ++strip;
  d.digits.erase(0, strip);
  if (d.IsZero()) d.negative = false;
}

template <class Char>
std::optional<Decimal> Parse(std::basic_string_view<Char> text) {
  std::size_t i = 0, n = text.size();
  while (i < n && (text[i] == Char(' ') || text[i] == Char('\t'))) ++i;
  while (n > i && (text[n - 1] == Char(' ') || text[n - 1] == Char('\t'))) --n;
  Decimal d;
  // The default "0" would otherwise stand in front of the digits read.
  d.digits.clear();
  if (i < n && (text[i] == Char('-') || text[i] == Char('+'))) d.negative = text[i++] == Char('-');
  bool anyDigit = false, point = false;
  for (; i < n; ++i) {
    const Char c = text[i];
    if (c >= Char('0') && c <= Char('9')) {
      d.digits.push_back(static_cast<char>(c));
      if (point) ++d.scale;
      anyDigit = true;
    } else if (c == Char('.') && !point) {
      point = true;
    } else {
      break;
    }
  }
  // A point without digits is refused, while "5." and ".5" both pass.
  if (!anyDigit) return std::nullopt;
  if (i < n) {
    if (text[i] != Char('e') && text[i] != Char('E')) return std::nullopt;
    ++i;
    bool negativeExponent = false;
    if (i < n && (text[i] == Char('-') || text[i] == Char('+'))) negativeExponent = text[i++] == Char('-');
    if (i >= n) return std::nullopt;
    int exponent = 0;
    for (; i < n; ++i) {
      // Tested before the multiplication, so the exponent ends at 100009 at most; that also bounds
      // how many zeros are added below.
      if (text[i] < Char('0') || text[i] > Char('9') || exponent > 10000) return std::nullopt;
      exponent = exponent * 10 + (text[i] - Char('0'));
    }
    // An exponent moves the point by changing the scale, and zeros are added when the fraction
    // digits run out: "1.25e1" becomes 125 with scale 1, "1.2e3" becomes 1200 with scale 0.
    if (negativeExponent) {
      d.scale += exponent;
    } else if (exponent <= d.scale) {
      d.scale -= exponent;
    } else {
      d.digits.append(exponent - d.scale, '0');
      d.scale = 0;
    }
  }
  Normalize(d);
  return d;
}

template <class Char>
bool IsPlain(std::basic_string_view<Char> text, int scale) {
  const std::size_t n = text.size();
  auto digit = [](Char c) { return c >= Char('0') && c <= Char('9'); };
  std::size_t i = 0;
  const bool negative = n > 0 && text[0] == Char('-');
  if (negative) ++i;
  const std::size_t integerStart = i;
  while (i < n && digit(text[i])) ++i;
  const std::size_t integerLength = i - integerStart;
  if (integerLength == 0 || (integerLength > 1 && text[integerStart] == Char('0'))) return false;
  std::size_t fraction = 0;
  if (i < n) {
    if (text[i] != Char('.')) return false;
    const std::size_t fractionStart = ++i;
    while (i < n && digit(text[i])) ++i;
    fraction = i - fractionStart;
    if (i < n || fraction == 0) return false;
  }
  if (scale >= 0 && fraction != static_cast<std::size_t>(scale)) return false;
  // "-" only before a value other than zero.
  if (!negative) return true;
  // "-0.00" is refused here because normalizing drops the sign of zero.
  for (std::size_t k = integerStart; k < n; ++k)
    if (text[k] != Char('0') && text[k] != Char('.')) return true;
  return false;
}

}  // namespace

bool IsPlainDecimal(std::u16string_view text, int scale) { return IsPlain(text, scale); }
bool IsPlainDecimal(std::string_view text, int scale) { return IsPlain(text, scale); }

std::optional<Decimal> ParseDecimal(std::u16string_view text) { return Parse(text); }
std::optional<Decimal> ParseDecimal(std::string_view text) { return Parse(text); }

int Decimal::IntegerDigits() const {
  int integerLength = static_cast<int>(digits.size()) - scale;
  if (integerLength == 1 && digits[0] == '0') return 0;
  return integerLength;
}

bool Decimal::IsZero() const { return std::all_of(digits.begin(), digits.end(), [](char c) { return c == '0'; }); }

// Rounding looks at the first dropped digit alone: 12.345 to scale 2 keeps "1234", sees '5' and
// gives 12.35. The scale must not be negative.
Decimal Rescale(const Decimal& value, int scale, DecimalRounding rounding) {
  Decimal d = value;
  if (scale < d.scale) {
    const std::size_t keep = d.digits.size() - (d.scale - scale);
    const bool roundUp = rounding == DecimalRounding::HalfAwayFromZero && d.digits[keep] >= '5';
    d.digits.resize(keep);
    if (roundUp) {
      std::size_t k = d.digits.size();
      // The carry runs left through the nines: 9.99 to scale 1 keeps "99", turns it into "00" and
      // puts a 1 in front, giving 10.0.
      for (; k > 0 && d.digits[k - 1] == '9'; --k) d.digits[k - 1] = '0';
      if (k == 0) d.digits.insert(d.digits.begin(), '1');
      else ++d.digits[k - 1];
    }
  } else {
    d.digits.append(scale - d.scale, '0');
  }
  d.scale = scale;
  Normalize(d);
  return d;
}

int SignificantDigits(const Decimal& value) {
  const std::size_t first = value.digits.find_first_not_of('0');
  return first == std::string::npos ? 0 : static_cast<int>(value.digits.size() - first);
}

std::u16string ToText(const Decimal& value) {
  std::u16string out;
  if (value.negative) out.push_back(u'-');
  std::size_t integerLength = value.digits.size() - value.scale;
  for (std::size_t i = 0; i < value.digits.size(); ++i) {
    // With scale 0 the index never reaches integerLength, so no point is written.
    if (i == integerLength) out.push_back(u'.');
    out.push_back(static_cast<char16_t>(value.digits[i]));
  }
  return out;
}

int Compare(const Decimal& a, const Decimal& b) {
  // Zero is never negative, so differing signs settle the order.
  if (a.negative != b.negative) return a.negative ? -1 : 1;
  int scale = std::max(a.scale, b.scale);
  // Taking the larger scale pads and never cuts. Without leading zeros the longer string is then
  // the larger number: 9.5 and 10 compare as "95" and "100".
  Decimal x = Rescale(a, scale), y = Rescale(b, scale);
  int magnitude;
  if (x.digits.size() != y.digits.size()) {
    magnitude = x.digits.size() < y.digits.size() ? -1 : 1;
  } else {
    int c = x.digits.compare(y.digits);
    magnitude = c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return a.negative ? -magnitude : magnitude;
}

}  // namespace nr
