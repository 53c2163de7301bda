/*
 * Converts a tagged value between the kinds of the ADO layer and does the calendar arithmetic for
 * OLE dates. The tag tells which of the integer, double, text or byte members holds the content;
 * the To functions switch on it, and ChangeType picks the matching one, checks narrower integer
 * ranges and wraps the result in a new variant. Decimals and currency reach integers and text
 * without passing through binary floating point, and halves round to even on the way to an
 * integer. A null converts only to itself, and failed conversions leave by exception.
 */
#include "platform/ado/Variant.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/ado/AdoError.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/text/Db2DateTime.h"
#include "platform/text/Decimal.h"

namespace ado {
namespace {

// Being noreturn, these two may end a function or a switch that otherwise has to return a value.
[[noreturn]] void Mismatch() { throw Error(kErrTypeMismatch, u"Type mismatch."); }
[[noreturn]] void Overflow() { throw Error(kErrOverflow, u"Overflow."); }

// VT_BOOL and VT_CY also live in i_ but are left out, because their raw number is not their plain
// integer value.
bool IsIntegerType(std::uint16_t vt) {
  switch (vt) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT: return true;
    default: return false;
  }
}

bool IsUnsigned(std::uint16_t vt) { return vt == VT_UI1 || vt == VT_UI2 || vt == VT_UI4 || vt == VT_UI8 || vt == VT_UINT; }

// Unsigned values are kept as the bit pattern of a signed integer, so a raw -1 reads as
// 18446744073709551615.
std::u16string UnsignedText(std::int64_t raw) { return nr::FromAscii(std::to_string(static_cast<std::uint64_t>(raw))); }

// Days from 1970-01-01 of a civil date.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, which puts the leap day last. For 1970-01-01 the year becomes
  // 1969, giving era 4, year 369 of the era, day 306 of the year and day 135080 of the era; 4 *
  // 146097 + 135080 - 719468 is 0.
  y -= m <= 2;
  // Division truncates toward zero, so negative years are shifted first: year -1 belongs to era
  // -1, as its year 399.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // Maps March to 0 and February to 11; (153 * n + 2) / 5 is then the number of days before month
  // n, 31 for April and 61 for May.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of DaysFromCivil, with the same years starting in March.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives (146096
  // - 100 + 4 - 1) / 365 = 399, where a plain division would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // January and February close a March-based year, so they belong to the next civil one. This
  // reads m and must follow its assignment.
  y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// -25569: the OLE day 0 lies that many days before 1970-01-01.
const std::int64_t kOleEpoch = DaysFromCivil(1899, 12, 30);

std::int64_t RoundHalfEven(double v) {
  // The bound is 2 to the 63rd, which a double holds exactly: that value is refused, its negative
  // still fits. The cast below would be undefined for anything outside, NaN included.
  if (!std::isfinite(v) || v >= 9.2233720368547758e18 || v < -9.2233720368547758e18) Overflow();
  double r = std::nearbyint(v);  // the default rounding mode rounds half to even
  return static_cast<std::int64_t>(r);
}

// Shortest digits that read back as the same float, so 0.1f gives 0.1 and not the longer digits of
// its double value.
std::u16string FloatText(float f) {
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, f);
  return nr::FromAscii(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
}

nr::Decimal ParseOrMismatch(std::u16string_view text) {
  auto d = nr::ParseDecimal(text);
  if (!d) Mismatch();
  return *d;
}

}  // namespace

Variant Variant::Null() {
  Variant v;
  v.vt_ = VT_NULL;
  return v;
}

Variant Variant::Integer(VarType vt, std::int64_t value) {
  Variant v;
  v.vt_ = vt;
  v.i_ = value;
  return v;
}

Variant Variant::Single(float value) {
  Variant v;
  v.vt_ = VT_R4;
  v.d_ = value;
  return v;
}

Variant Variant::Currency(std::int64_t tenThousandths) {
  Variant v;
  v.vt_ = VT_CY;
  v.i_ = tenThousandths;
  return v;
}

Variant Variant::Decimal(std::u16string_view text) {
  Variant v;
  v.vt_ = VT_DECIMAL;
  // Plain text is kept as given; other number forms are parsed and rewritten, so text_ holds plain
  // decimal text either way.
  v.text_ = nr::IsPlainDecimal(text, -1) ? std::u16string(text) : nr::ToText(ParseOrMismatch(text));
  return v;
}

Variant Variant::Date(double oleDate) {
  Variant v;
  v.vt_ = VT_DATE;
  v.d_ = oleDate;
  return v;
}

std::u16string Variant::ToText() const {
  if (IsIntegerType(vt_)) return IsUnsigned(vt_) ? UnsignedText(i_) : nr::ToText(i_);
  switch (vt_) {
    case VT_EMPTY: return u"";
    case VT_R4: return FloatText(static_cast<float>(d_));
    case VT_R8: return nr::ToText(d_);
    case VT_CY:
    case VT_DECIMAL: return ToDecimalText();
    case VT_DATE: return FormatOleDate(d_);
    case VT_BOOL: return i_ ? u"True" : u"False";
    case VT_BSTR: return text_;
    case VT_BYTES: {
      // As OLE converts a byte array to a string: the bytes become the string's own
      // UTF-16 units (little-endian), not a text form of them.
      std::u16string text((bytes_.size() + 1) / 2, u'\0');
      // Bytes 41 00 42 become the units 0x0041 and 0x0042. With an odd count the last unit's high
      // byte stays zero.
      for (std::size_t i = 0; i < bytes_.size(); ++i)
        text[i / 2] = static_cast<char16_t>(text[i / 2] | (bytes_[i] << (i % 2 ? 8 : 0)));
      return text;
    }
    default: Mismatch();
  }
}

std::int64_t Variant::ToInt64() const {
  if (IsIntegerType(vt_)) {
    // A negative raw value here stands for an unsigned one above the signed maximum.
    if (vt_ == VT_UI8 && i_ < 0) Overflow();
    return i_;
  }
  switch (vt_) {
    case VT_EMPTY: return 0;
    case VT_BOOL: return i_ ? -1 : 0;
    case VT_R4:
    case VT_R8:
    case VT_DATE: return RoundHalfEven(d_);
    case VT_CY: {
      // Integer arithmetic on ten-thousandths: 25000 is 2 rest 5000 and stays 2, 35000 is 3 rest
      // 5000 and becomes 4, and -35000 becomes -4.
      std::int64_t whole = i_ / 10000, rest = i_ % 10000;
      if (rest > 5000 || (rest == 5000 && (whole & 1))) ++whole;
      if (rest < -5000 || (rest == -5000 && (whole & 1))) --whole;
      return whole;
    }
    case VT_DECIMAL:
    case VT_BSTR: {
      nr::Decimal d = ParseOrMismatch(vt_ == VT_BSTR ? nr::Trim(text_) : text_);
      nr::Decimal whole = nr::Rescale(d, 0);
      // Half to even on the first dropped digit and what follows.
      std::string fraction = d.scale > 0 ? d.digits.substr(d.digits.size() - static_cast<std::size_t>(d.scale)) : "";
      // 2.5 stays 2 because the kept digit is even, 3.5 becomes 4, and 2.51 becomes 3 because a
      // nonzero digit follows the 5.
      bool up = !fraction.empty() && (fraction[0] > '5' || (fraction[0] == '5' && (fraction.find_first_not_of('0', 1) != std::string::npos ||
                                                                                   ((whole.digits.back() - '0') & 1))));
      if (whole.digits.size() > 19) Overflow();
      auto n = nr::ParseInt(nr::ToText(whole));
      if (!n) Overflow();
      if (up) {
        if (*n == std::numeric_limits<std::int64_t>::max() || *n == std::numeric_limits<std::int64_t>::min()) Overflow();
        // The sign comes from d, not from *n: for -0.6 the whole part is 0 and no longer shows it,
        // yet the result must be -1.
        return d.negative ? *n - 1 : *n + 1;
      }
      return *n;
    }
    default: Mismatch();
  }
}

std::int32_t Variant::ToInt32() const {
  std::int64_t v = ToInt64();
  // Checked after rounding, so a double of 2147483647.4 fits while 2147483647.5 overflows.
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) Overflow();
  return static_cast<std::int32_t>(v);
}

double Variant::ToDouble() const {
  if (IsIntegerType(vt_)) return IsUnsigned(vt_) ? static_cast<double>(static_cast<std::uint64_t>(i_)) : static_cast<double>(i_);
  switch (vt_) {
    case VT_EMPTY: return 0;
    case VT_BOOL: return i_ ? -1 : 0;
    case VT_R4:
    case VT_R8:
    case VT_DATE: return d_;
    case VT_CY: return static_cast<double>(i_) / 10000.0;
    case VT_DECIMAL:
    case VT_BSTR: {
      auto d = nr::ParseDouble(text_);
      if (!d) Mismatch();
      return *d;
    }
    default: Mismatch();
  }
}

bool Variant::ToBool() const {
  if (vt_ == VT_BSTR) {
    std::u16string t = nr::Trim(text_);
    if (nr::EqualsNoCase(t, u"True")) return true;
    if (nr::EqualsNoCase(t, u"False")) return false;
    auto d = nr::ParseDouble(t);
    if (!d) Mismatch();
    return *d != 0;
  }
  // Decided on the decimal itself, so a tiny nonzero value cannot turn into zero on the way
  // through a double.
  if (vt_ == VT_DECIMAL) return !ParseOrMismatch(text_).IsZero();
  if (vt_ == VT_BOOL || IsIntegerType(vt_) || vt_ == VT_CY) return i_ != 0;
  return ToDouble() != 0;
}

double Variant::ToDate() const {
  if (vt_ == VT_DATE) return d_;
  if (vt_ == VT_BSTR) {
    auto p = db2::ParseDateTime(text_);
    if (!p) Mismatch();
    // A time without a date falls on day 0, so 06:00 becomes 0.25. Dividing picoseconds by a
    // million drops what is finer than a microsecond.
    if (!p->hasDate) return OleDate(1899, 12, 30, p->hour, p->minute, p->second, static_cast<int>(p->picos / 1000000));
    return OleDate(p->year, p->month, p->day, p->hour, p->minute, p->second, static_cast<int>(p->picos / 1000000));
  }
  if (vt_ == VT_BYTES || vt_ == VT_NULL) Mismatch();
  return ToDouble();
}

std::u16string Variant::ToDecimalText() const {
  if (IsIntegerType(vt_)) return IsUnsigned(vt_) ? UnsignedText(i_) : nr::ToText(i_);
  switch (vt_) {
    case VT_EMPTY: return u"0";
    case VT_BOOL: return i_ ? u"-1" : u"0";
    case VT_CY: {
      // The raw integer is read as digits and the point is then set by the scale: 12500 becomes
      // 1.25 after its trailing zeros go.
      nr::Decimal d = ParseOrMismatch(nr::ToText(i_));
      d.scale = 4;  // the currency's fixed four decimals
      std::u16string text = nr::ToText(*nr::ParseDecimal(nr::ToText(d)));
      // Without a point the trailing zeros are significant, and stripping them would turn 100 into
      // 1.
      if (text.find(u'.') != std::u16string::npos) {
        while (text.back() == u'0') text.pop_back();
        if (text.back() == u'.') text.pop_back();
      }
      return text;
    }
    case VT_R4:
    case VT_R8:
    case VT_DATE:
      // Infinity and NaN have no decimal form.
      if (!std::isfinite(d_)) Overflow();
      return nr::ToText(ParseOrMismatch(vt_ == VT_R4 ? FloatText(static_cast<float>(d_)) : nr::ToText(d_)));
    case VT_DECIMAL: return text_;
    case VT_BSTR: return nr::ToText(ParseOrMismatch(text_));
    default: Mismatch();
  }
}

std::vector<std::uint8_t> Variant::ToBytes() const {
  if (vt_ == VT_BYTES) return bytes_;
  if (vt_ == VT_EMPTY) return {};
  if (vt_ == VT_BSTR) {  // the string's UTF-16 units as bytes, as OLE converts it
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text_.size() * 2);
    // Low byte first, matching ToText: the letter A gives 41 00.
    for (char16_t unit : text_) bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF)), bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    return bytes;
  }
  Mismatch();
}

Variant Variant::ChangeType(VarType vt) const {
  if (vt == vt_) return *this;
  if (vt_ == VT_NULL) {
    if (vt == VT_NULL) return *this;
    Mismatch();
  }
  switch (vt) {
    case VT_EMPTY: return Variant();
    case VT_NULL: return Null();
    case VT_BSTR: return Variant(ToText());
    case VT_I1: case VT_I2: case VT_I4: case VT_INT: case VT_UI1: case VT_UI2: case VT_UI4: case VT_UINT: {
      std::int64_t v = ToInt64();
      // Limits of the target kind; the unsigned ones keep lo at 0, so negative values overflow.
      std::int64_t lo = 0, hi = 0;
      switch (vt) {
        case VT_I1: lo = -128; hi = 127; break;
        case VT_I2: lo = -32768; hi = 32767; break;
        case VT_UI1: hi = 255; break;
        case VT_UI2: hi = 65535; break;
        case VT_UI4: case VT_UINT: hi = 4294967295LL; break;
        default: lo = std::numeric_limits<std::int32_t>::min(); hi = std::numeric_limits<std::int32_t>::max();
      }
      if (v < lo || v > hi) Overflow();
      return Integer(vt, v);
    }
    case VT_I8: case VT_UI8: return Integer(vt, ToInt64());
    case VT_R4: return Single(static_cast<float>(ToDouble()));
    case VT_R8: return Variant(ToDouble());
    case VT_CY: {
      // With four decimals the digits are the count of ten-thousandths: 12.5 gives 125000. They
      // carry no sign, so it is applied at the end.
      nr::Decimal d = nr::Rescale(ParseOrMismatch(ToDecimalText()), 4);
      if (d.digits.size() > 19) Overflow();
      auto n = nr::ParseInt(nr::FromAscii(d.digits));
      if (!n) Overflow();
      return Currency(d.negative ? -*n : *n);
    }
    case VT_DECIMAL: return Decimal(ToDecimalText());
    case VT_DATE: return Date(ToDate());
    case VT_BOOL: return Variant(ToBool());
    default:
      // VT_BYTES is a combined constant and not an enumerator of VarType, so it is tested apart
      // from the cases.
      if (vt == VT_BYTES) return Variant(ToBytes());
      Mismatch();
  }
}

// Kind and content must both match: an integer 1 differs between VT_I4 and VT_I8, and decimals
// compare as text, so 1.0 differs from 1.00. NaN equals NaN, which lets a value equal its own
// copy.
bool Variant::operator==(const Variant& other) const {
  return vt_ == other.vt_ && i_ == other.i_ && (d_ == other.d_ || (std::isnan(d_) && std::isnan(other.d_))) && text_ == other.text_ &&
         bytes_ == other.bytes_;
}

double OleDate(int year, int month, int day, int hour, int minute, int second, int micros) {
  double days = static_cast<double>(DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kOleEpoch);
  double fraction = (hour * 3600.0 + minute * 60.0 + second + micros / 1e6) / 86400.0;
  // In an OLE date the fraction counts forward from midnight even before day 0, so 1899-12-29
  // 06:00 is -1.25 and not -0.75.
  return days >= 0 ? days + fraction : days - fraction;
}

OleDateParts SplitOleDate(double oleDate) {
  double whole = std::trunc(oleDate);
  double fraction = std::fabs(oleDate - whole);
  std::int64_t micros = std::llround(fraction * 86400e6);
  std::int64_t days = static_cast<std::int64_t>(whole);
  // Rounding to whole microseconds can reach a full day; the carry keeps the hour within 0 to 23.
  if (micros >= 86400LL * 1000000) {
    micros -= 86400LL * 1000000;
    days += oleDate < 0 ? -1 : 1;
  }
  OleDateParts p{};
  CivilFromDays(days + kOleEpoch, p.year, p.month, p.day);
  p.hour = static_cast<int>(micros / 3600000000LL);
  p.minute = static_cast<int>(micros / 60000000LL % 60);
  p.second = static_cast<int>(micros / 1000000 % 60);
  p.micros = static_cast<int>(micros % 1000000);
  return p;
}

std::u16string FormatOleDate(double oleDate) {
  // Whole seconds, as the platform's conversion to text writes them.
  OleDateParts p = SplitOleDate(oleDate);
  // The second is added to the date value, not to p.second, so it carries into minutes, hours and
  // the day: 10:00:59.6 becomes 10:01:00.
  if (p.micros >= 500000) p = SplitOleDate(OleDate(p.year, p.month, p.day, p.hour, p.minute, p.second) + (oleDate < 0 ? -1.0 : 1.0) / 86400.0);
  bool hasTime = p.hour || p.minute || p.second;
  std::u16string date = nr::Format(u"%04d-%02d-%02d", p.year, p.month, p.day);
  std::u16string time = nr::Format(u"%02d:%02d:%02d", p.hour, p.minute, p.second);
  // 0.25 gives 06:00:00 alone and 1.5 gives 1899-12-31 12:00:00, while exactly 0 has no time and
  // gives 1899-12-30.
  if (std::trunc(oleDate) == 0 && hasTime) return time;
  return hasTime ? date + u" " + time : date;
}

}  // namespace ado
