/*
 * A value is kept here as one run of bytes with an encoding and a data type, and numbers and dates
 * are turned into text on the way in and parsed back on the way out. The setters for text, wide
 * text and raw data all end in Store, which replaces value_ and drops the cached conversion;
 * readers go through TextIn, which converts on demand and keeps the latest result in converted_.
 * Numeric getters read the leading number of the text and yield 0 where there is none. binary_ is
 * a second payload with its own setter, which Store leaves alone and the comparisons take into
 * account. Pointers handed out belong to the value and last until it is set again or converted to
 * another encoding.
 */
#include "model/NRVariant.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "model/NRSerializer.h"
#include "platform/text/Decimal.h"

namespace {

// The blank set is fixed, so the locale plays no part, and negative char values are acceptable,
// unlike with the <cctype> functions.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::size_t SkipBlanks(std::string_view text, std::size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// Leading blanks, an optional sign and the leading digits, saturating at the 64-bit limits.
std::int64_t ReadLeadingInteger(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  std::uint64_t magnitude = 0;
  // A negative number may reach 2^63, one more than a positive one, so the limit depends on the
  // sign.
  const std::uint64_t limit = negative ? std::uint64_t{1} << 63 : (std::uint64_t{1} << 63) - 1;
  for (; i < text.size() && IsDigit(text[i]); ++i) {
    // With the positive limit 9223372036854775807 and 922337203685477580 read so far, a next digit
    // 7 still passes and gives the limit exactly; an 8 lowers the bound to 922337203685477579 and
    // saturates.
    const unsigned digit = static_cast<unsigned>(text[i] - '0');
    // Checked before multiplying: a 20-digit text would otherwise wrap round to a small number.
    if (magnitude > (limit - digit) / 10) {
      magnitude = limit;
      break;
    }
    magnitude = magnitude * 10 + digit;
  }
  if (!negative) return static_cast<std::int64_t>(magnitude);
  // 2^63 has no positive 64-bit counterpart to negate, so the minimum is returned directly.
  return magnitude == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
}

// Clamps rather than wraps: "3000000000" gives 2147483647.
std::int32_t ReadLeadingInt32(std::string_view text) {
  const std::int64_t value = ReadLeadingInteger(text);
  if (value > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
  if (value < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(value);
}

// For a number that does not fit a double: whether it is too large (rather than too small).
bool Overflows(std::string_view number) {
  std::int64_t magnitude = 0;  // decimal position of the first significant digit
  bool significant = false, afterPoint = false;
  std::size_t i = 0;
  for (; i < number.size(); ++i) {
    const char c = number[i];
    if (c == '.') {
      afterPoint = true;
    } else if (IsDigit(c)) {
      // This must precede the two counts: the first nonzero digit counts before the point but not
      // after it, where just the zeros leading up to it lower the magnitude.
      if (!significant && c != '0') significant = true;
      if (!afterPoint && significant) ++magnitude;
      if (afterPoint && !significant) --magnitude;
    } else {
      break;
    }
  }
  // The exponent reader saturates, so an exponent of any length keeps its direction instead of
  // wrapping to the other sign.
  const std::int64_t exponent =
      i < number.size() && (number[i] == 'e' || number[i] == 'E') ? ReadLeadingInteger(number.substr(i + 1)) : 0;
  return significant && exponent > -magnitude;
}

// Leading blanks, an optional sign and the longest number that follows, as strtod reads it.
double ReadLeadingDouble(std::string_view text) {
  std::size_t i = SkipBlanks(text, 0);
  bool negative = false;
  // from_chars rejects a leading plus, so the sign is taken off here and applied at the end.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  const std::string_view number = text.substr(i);
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars would accept a minus of its own, so a second sign is refused here: "--5" reads as
  // 0, not as 5.
  if (error == std::errc::invalid_argument || (!number.empty() && (number[0] == '+' || number[0] == '-')))
    return 0;
  // from_chars leaves the value untouched when out of range, so infinity or zero is chosen here
  // from the matched characters alone.
  if (error == std::errc::result_out_of_range)
    value = Overflows(number.substr(0, static_cast<std::size_t>(end - number.data())))
                ? std::numeric_limits<double>::infinity()
                : 0.0;
  return negative ? -value : value;
}

// A comma is a decimal sign here, not a thousands separator: "1,5" becomes "1.5", and "1,234"
// reads as 1.234.
std::string WithDecimalPoint(std::string text) {
  for (char& c : text)
    if (c == ',') c = '.';
  return text;
}

std::string_view TrimBlanks(std::string_view text) {
  const std::size_t begin = SkipBlanks(text, 0);
  // Stopping at begin makes an all-blank text come out empty.
  std::size_t end = text.size();
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool HasExponent(std::string_view text) { return text.find_first_of("Ee") != std::string_view::npos; }

// Numbers without an exponent compare exactly as decimals, so large integers and long decimals
// that share a double still differ; anything else compares as doubles.
bool SameNumber(const std::string& a, const std::string& b) {
  // 9007199254740993 and 9007199254740992 share a double, so the decimal path is what tells them
  // apart; "1e3" against "1000" takes the double path and is equal.
  if (!HasExponent(a) && !HasExponent(b)) {
    const std::string pointA = WithDecimalPoint(a), pointB = WithDecimalPoint(b);
    const auto decimalA = nr::ParseDecimal(TrimBlanks(pointA)), decimalB = nr::ParseDecimal(TrimBlanks(pointB));
    if (decimalA && decimalB) return nr::Compare(*decimalA, *decimalB) == 0;
  }
  return ReadLeadingDouble(WithDecimalPoint(a)) == ReadLeadingDouble(WithDecimalPoint(b));
}

// For these types the bytes are text in the value's encoding, so they may be converted before
// comparing; other types compare byte for byte.
bool IsTextLike(DataTypes type) {
  return type == dtText || type == dtNumber || type == dtBoolean || type == dtDateTime;
}

bool SameBytes(const std::uint8_t* a, std::size_t lengthA, const std::uint8_t* b, std::size_t lengthB) {
  // The length test keeps memcmp from being called with null pointers when both sides are empty.
  return lengthA == lengthB && (lengthA == 0 || std::memcmp(a, b, lengthA) == 0);
}

// The units before the first zero among `length`, eight (or four) at a time where there is none.
std::size_t UnitsBeforeZero(const char16_t* text, std::size_t length) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  // Each block lies wholly within length, so nothing past it is read. A block holding a zero ends
  // the loop and the narrower loops below find its exact place.
  for (; i + 8 <= length; i += 8) {
    const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)) != 0) break;
  }
#endif
  for (; i + 4 <= length; i += 4) {
    std::uint64_t word;
    // memcpy allows any alignment of the text. A zero lane becomes 0xFFFF after the subtraction
    // and keeps its top bit through ~word, while a lane of 0x8000 or more loses it there.
    std::memcpy(&word, text + i, sizeof word);
    // Nonzero exactly when one of the four 16-bit lanes is zero.
    if ((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) break;
  }
  for (; i < length; ++i)
    if (text[i] == 0) return i;
  return length;
}

template <typename Number>
std::string DecimalText(Number value) {
  char text[128];
  const auto result = std::to_chars(text, text + sizeof text, value);
  // to_chars writes no terminator, so the end pointer bounds the text.
  return std::string(text, result.ptr);
}

std::string FixedText(double value) {  // as "%f"
  // The largest double has 309 digits before the point; with sign, point and six decimals that is
  // 317 characters, well within the buffer.
  char text[512];
  const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 6);
  return std::string(text, result.ptr);
}

}  // namespace

CNRVariant::CNRVariant() = default;
CNRVariant::~CNRVariant() = default;

CNRVariant::CNRVariant(const CNRVariant& other) { *this = other; }

// The cached conversion is not copied but rebuilt on demand. The binary payload is replaced or
// dropped to match the source, since Store does not touch it.
CNRVariant& CNRVariant::operator=(const CNRVariant& other) {
  if (this == &other) return *this;
  Store(other.value_.Bytes(), other.value_.Length(), other.encoding_, other.type_);
  if (!other.binary_.IsNull()) binary_ = CNRTextBuffer::CopyOf(other.binary_.Bytes(), other.binary_.Length());
  else if (!binary_.IsNull()) binary_ = CNRTextBuffer();
  return *this;
}

// The setters' results are dropped in these constructors, so a failed copy shows only as an object
// without a value.
CNRVariant::CNRVariant(const void* data, std::uint32_t length, DataTypes type) { SetData(data, length, type); }
CNRVariant::CNRVariant(const char* text, TextEncodings encoding, DataTypes type) { SetString(text, encoding, type); }
CNRVariant::CNRVariant(const char16_t* text, DataTypes type) { SetWideString(text, type); }
CNRVariant::CNRVariant(const std::u16string& text, DataTypes type) { SetWideString(text, type); }
CNRVariant::CNRVariant(char value, DataTypes type) { SetChar(value, type); }
CNRVariant::CNRVariant(short value, DataTypes type) { SetShort(value, type); }
CNRVariant::CNRVariant(int value, DataTypes type) { SetInt(value, type); }
CNRVariant::CNRVariant(float value, DataTypes type) { SetFloat(value, type); }
CNRVariant::CNRVariant(double value, DataTypes type) { SetDouble(value, type); }
CNRVariant::CNRVariant(const CNRDateTime& value, DataTypes type) { SetDateTime(value, type); }

void CNRVariant::Reset(TextEncodings encoding, DataTypes type) {
  value_ = CNRTextBuffer();
  converted_ = CNRTextBuffer();
  encoding_ = encoding;
  type_ = type;
}

// The new bytes are copied before the old value goes, so a value can be set from its own text.
// A value refilled row after row keeps its allocation while the new text fits.
int CNRVariant::Store(const void* bytes, std::size_t length, TextEncodings encoding, DataTypes type) {
  if (bytes && value_.Refill(bytes, length)) {
    // The cache must go with the old text: TextIn checks just its encoding and would otherwise
    // return the previous value's conversion.
    converted_ = CNRTextBuffer();
    encoding_ = encoding;
    type_ = type;
    return 1;
  }
  if (!bytes) {
    // No value: the allocation stays for the next value this one is refilled with.
    value_.Clear();
    converted_ = CNRTextBuffer();
    encoding_ = encoding;
    type_ = type;
    return 1;
  }
  CNRTextBuffer copy = CNRTextBuffer::CopyOf(bytes, length);
  Reset(encoding, type);
  value_ = std::move(copy);
  // On a failed copy the old value is already gone and the new encoding and type are in place.
  return value_.IsNull() ? 0 : 1;
}

// The length is taken as given, so zero bytes inside the data are stored too, unlike in the string
// setters.
int CNRVariant::SetData(const void* data, std::uint32_t length, DataTypes type) {
  return Store(data, length, teASCII, type);
}

// A null pointer clears the value, while "" is stored as a text of length 0. The wide setters make
// the same distinction.
int CNRVariant::SetString(const char* text, TextEncodings encoding, DataTypes type) {
  return Store(text, text ? std::strlen(text) : 0, encoding, type);
}

int CNRVariant::SetWideString(const char16_t* text, DataTypes type) {
  // Store counts bytes, hence two per unit.
  return Store(text, text ? 2 * std::char_traits<char16_t>::length(text) : 0, teUTF16, type);
}

int CNRVariant::SetWideString(const std::u16string& text, DataTypes type) {
  return SetWideString(text.data(), text.size(), type);
}

// The length is an upper bound and the text needs no terminator: five units "ab", zero, "cd" store
// two units, 4 bytes.
int CNRVariant::SetWideString(const char16_t* text, std::size_t length, DataTypes type) {
  return Store(text, text ? 2 * UnitsBeforeZero(text, length) : 0, teUTF16, type);
}
int CNRVariant::SetChar(char value, DataTypes type) {
  // Going through signed char makes the byte 0xFF "-1" on every platform, whether plain char is
  // signed or not.
  return StoreAscii(DecimalText(static_cast<int>(static_cast<signed char>(value))).c_str(), type);
}
int CNRVariant::SetShort(short value, DataTypes type) { return StoreAscii(DecimalText(value).c_str(), type); }
int CNRVariant::SetInt(int value, DataTypes type) { return StoreAscii(DecimalText(value).c_str(), type); }
int CNRVariant::SetLong(std::int32_t value, DataTypes type) { return StoreAscii(DecimalText(value).c_str(), type); }
int CNRVariant::SetInt64(std::int64_t value, DataTypes type) { return StoreAscii(DecimalText(value).c_str(), type); }
// Six decimals are kept, so 0.1 is stored as "0.100000" and 0.0000001 as "0.000000".
int CNRVariant::SetFloat(float value, DataTypes type) { return StoreAscii(FixedText(value).c_str(), type); }
int CNRVariant::SetDouble(double value, DataTypes type) { return StoreAscii(FixedText(value).c_str(), type); }

int CNRVariant::SetDateTime(const CNRDateTime& value, DataTypes type) {
  // A null and an invalid date both pass on a null text, so the difference between them is not
  // stored.
  if (value.GetStatus() != CNRDateTime::valid) return StoreAscii(nullptr, type);
  std::string text;
  for (char16_t unit : value.Format()) text += static_cast<char>(unit);  // digits and separators only
  return StoreAscii(text.c_str(), type);
}

int CNRVariant::SetBinary(const void* data, std::uint32_t length) {
  binary_ = data ? CNRTextBuffer::CopyOf(data, length) : CNRTextBuffer();
  // Null data clears the payload and counts as success; 0 means that a copy was wanted and failed.
  return data && binary_.IsNull() ? 0 : 1;
}

// Returns null both for no value and for a failed conversion. Though const, it writes the single
// cache slot, so asking for another encoding replaces the earlier conversion, and threads sharing
// a value need a lock even for reading.
const CNRTextBuffer* CNRVariant::TextIn(TextEncodings encoding) const {
  if (value_.IsNull()) return nullptr;
  if (encoding == encoding_) return &value_;
  if (converted_.IsNull() || convertedEncoding_ != encoding) {
    converted_ = ConvertText(value_.Bytes(), encoding_, encoding);
    convertedEncoding_ = encoding;
  }
  return converted_.IsNull() ? nullptr : &converted_;
}

const char16_t* CNRVariant::GetWideString() const {
  const CNRTextBuffer* text = TextIn(teUTF16);
  return text ? text->Units() : nullptr;
}

// Four bytes give (4 + 1) / 2 = 2 units and five give 3. No value and an empty text both yield an
// empty view, which GetWideString tells apart.
std::u16string_view CNRVariant::GetWideText() const {
  const CNRTextBuffer* text = TextIn(teUTF16);
  if (!text) return {};
  // Whole units of the bytes, and of an odd last byte with the terminator's first zero.
  return {text->Units(), UnitsBeforeZero(text->Units(), (text->Length() + 1) / 2)};
}

const char* CNRVariant::GetString(TextEncodings encoding) const {
  const CNRTextBuffer* text = TextIn(encoding);
  return text ? text->Chars() : nullptr;
}

const std::uint8_t* CNRVariant::GetRawData(std::uint32_t& length) const {
  length = GetLength();
  return value_.Bytes();
}

const std::uint8_t* CNRVariant::GetBinary(std::uint32_t& length) const {
  length = static_cast<std::uint32_t>(binary_.Length());
  return binary_.Bytes();
}

// No value gives an empty text, which the numeric getters read as 0. Narrow text is passed on up
// to its first zero byte.
std::string CNRVariant::NumberText() const {
  if (value_.IsNull()) return {};
  if (encoding_ != teUTF16) return value_.Chars();
  std::string text;
  // Units outside ASCII are never part of a number: they become a byte that stops every reader.
  for (const char16_t* unit = value_.Units(); *unit; ++unit) text += *unit < 0x80 ? static_cast<char>(*unit) : '\x01';
  return text;
}

// The text is first clamped to 32 bits and then narrowed by dropping high bits: "300" gives 44
// here, and "70000" gives 4464 in GetShort.
char CNRVariant::GetChar() const { return static_cast<char>(ReadLeadingInt32(NumberText())); }
short CNRVariant::GetShort() const { return static_cast<short>(ReadLeadingInt32(NumberText())); }
int CNRVariant::GetInt() const { return ReadLeadingInt32(NumberText()); }
std::int32_t CNRVariant::GetLong() const { return ReadLeadingInt32(NumberText()); }
std::int64_t CNRVariant::GetInt64() const { return ReadLeadingInteger(NumberText()); }

float CNRVariant::GetFloat() const {
  const double value = ReadLeadingDouble(NumberText());
  // Converting a finite double outside the float range is undefined, so it becomes an infinity
  // first; NaN and infinities pass through the cast.
  if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

// Reads a copy: the stored value stays as it was.
double CNRVariant::GetDouble() const {
  // As ReadLeadingDouble(WithDecimalPoint(NumberText())), through a buffer on the stack: a
  // number is short, and a value read for every row should not build two strings for it.
  char buffer[64];
  std::size_t n = 0;
  // Refuses the 65th character; the caller then starts over with the string-based path, so a long
  // text is never cut.
  auto put = [&](char c) {
    if (n == sizeof buffer) return false;
    buffer[n++] = c == ',' ? '.' : c;
    return true;
  };
  if (encoding_ == teUTF16) {
    // Without a value the pointer is null, the loop does not run and the empty buffer reads as 0.
    for (const char16_t* unit = value_.Units(); unit && *unit; ++unit)
      if (!put(*unit < 0x80 ? static_cast<char>(*unit) : '\x01')) return ReadLeadingDouble(WithDecimalPoint(NumberText()));
  } else {
    for (const char* c = value_.Chars(); c && *c; ++c)
      if (!put(*c)) return ReadLeadingDouble(WithDecimalPoint(NumberText()));
  }
  return ReadLeadingDouble(std::string_view(buffer, n));
}

// No value gives the null status and unreadable text the invalid one, so callers can tell them
// apart.
CNRDateTime CNRVariant::GetDateTime() const {
  if (IsNULL()) return CNRDateTime::Null();
  CNRDateTime value;
  const char16_t* text = GetWideString();
  if (!text || !value.ParseDateTime(text)) value.SetStatus(CNRDateTime::invalid);
  return value;
}

// This value's type decides how both are compared: "1.0" and "1" match as dtNumber but differ as
// dtText. The other's type is not looked at.
CNRVariant::Match CNRVariant::CompareValues(const CNRVariant& other) const {
  if (type_ == dtNumber) {
    const std::string a = NumberText(), b = other.NumberText();
    // Two texts that are empty or begin with an exponent sign compare as text.
    const bool numberA = !a.empty() && a[0] != 'E' && a[0] != 'e';
    const bool numberB = !b.empty() && b[0] != 'E' && b[0] != 'e';
    if (numberA || numberB) return SameNumber(a, b) ? Match::SameNumber : Match::Different;
  }
  const std::uint8_t* bytes = other.value_.Bytes();
  std::size_t length = other.value_.Length();
  if (IsTextLike(type_) && other.encoding_ != encoding_) {
    // The other side is converted to this side's encoding, filling the other's cache; a failed
    // conversion counts as different.
    const CNRTextBuffer* text = other.TextIn(encoding_);
    if (!text) return Match::Different;
    bytes = text->Bytes();
    length = text->Length();
  }
  return SameBytes(value_.Bytes(), value_.Length(), bytes, length) ? Match::Same : Match::Different;
}

// A null pointer counts as a null value. Types may differ, and the left side's rules apply, so
// swapping the operands can change the result.
bool CNRVariant::IsEqual(const CNRVariant* other) const {
  const bool otherNull = !other || other->IsNULL();
  if (IsNULL() || otherNull) return IsNULL() && otherNull;
  switch (CompareValues(*other)) {
    case Match::Different: return false;
    case Match::SameNumber: return true;
    case Match::Same: break;
  }
  // The payloads matter only when both sides have one, and equal numbers return before reaching
  // this; operator== compares them in both cases.
  if (binary_.IsNull() || other->binary_.IsNull()) return true;
  return SameBytes(binary_.Bytes(), binary_.Length(), other->binary_.Bytes(), other->binary_.Length());
}

bool CNRVariant::operator==(const CNRVariant& other) const {
  // This precedes the type check, so two nulls are equal whatever their types.
  if (IsNULL() || other.IsNULL()) return IsNULL() && other.IsNULL();
  if (type_ != other.type_ || CompareValues(other) == Match::Different) return false;
  return SameBytes(binary_.Bytes(), binary_.Length(), other.binary_.Bytes(), other.binary_.Length());
}

// The value is written as UTF-16 text whatever its encoding, and a null keeps its type. The
// encoding and the binary payload are not written.
void CNRVariant::Serialize(CNRSerializer* serializer) const {
  serializer->WriteInt(u"IsNULL", IsNULL() ? 1 : 0);
  serializer->WriteInt(u"Type", type_);
  if (IsNULL()) return;
  const char16_t* text = GetWideString();
  serializer->WriteString(u"Value", text ? text : u"", 0);
}

void CNRVariant::UnSerialize(CNRSerializer* serializer) {
  const std::int32_t isNull = serializer->ReadInt(u"IsNULL", 0);
  const auto type = static_cast<DataTypes>(serializer->ReadInt(u"Type", dtUnknown));
  // dtNone overrides the null flag: the result is a null of type dtUnknown and the stored text is
  // not read.
  if (type == dtNone) {
    Reset(teANSI, dtUnknown);
  } else if (isNull) {
    Reset(teANSI, type);
  } else {
    SetWideString(serializer->ReadString(u"Value", u"", 0), type);
  }
}
