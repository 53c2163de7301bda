/*
 * Gives a SQLite connection the functions and the collation that bring values into the server's
 * form or refuse them with the server's message. FitCheck and ColumnCollation write SQL that names
 * them, so RegisterValueForms must have run on a connection before it uses a table built with that
 * SQL. An error raised inside SQLite carries just its text; ValueFormErrorNumber finds the
 * server's number again from how that text begins. CanonicalGuid, PadText and StoredFloat apply
 * the same forms to values held in C++.
 */
#include "standins/mssql/store/MsValueForm.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdint>
#include <string_view>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace nr::mssql {

namespace {
// The kinds of limit nr_fits checks; the numbers are written into the stored tables.
enum FitKind { kFitText = 1, kFitBinary = 2, kFitTinyint = 3, kFitSmallint = 4, kFitInt = 5, kFitBigint = 6 };

// These texts are both raised as errors and compared in ValueFormErrorNumber. Sharing the
// constants keeps the two in step when a wording changes.
constexpr std::string_view kTruncated = "String or binary data would be truncated.";
constexpr std::string_view kOverflow = "Arithmetic overflow error converting expression to data type ";
constexpr std::string_view kNoGuid = "Conversion failed when converting from a character string to uniqueidentifier.";
constexpr std::string_view kNotConverted = "Conversion failed when converting the varchar value '";
constexpr std::string_view kNotNumeric = "Error converting data type varchar to ";
constexpr std::string_view kFloatOverflow = "Arithmetic overflow error for type ";

bool IsHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The 36 characters of a uniqueidentifier in `text` (braces taken off), or nothing.
std::optional<std::string_view> GuidBody(std::string_view text) {
  // Braces count as a pair: 36 characters plus two makes 38. With a single brace the length is 37
  // and the text is refused below.
  if (text.size() == 38 && text.front() == '{' && text.back() == '}') text = text.substr(1, 36);
  if (text.size() != 36) return std::nullopt;
  for (std::size_t i = 0; i < 36; ++i) {
    // The dashes that part the groups of 8, 4, 4, 4 and 12 digits.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? text[i] != '-' : !IsHex(text[i])) return std::nullopt;
  }
  // A view into the caller's characters with their case unchanged, so it must not outlive them.
  return text;
}

// The text is fetched before its size because fetching may convert the value, which changes the
// byte count. The view points into SQLite's memory; NULL gives an empty one.
std::string_view TextOf(sqlite3_value* value) {
  auto p = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return p ? std::string_view(p, static_cast<std::size_t>(sqlite3_value_bytes(value))) : std::string_view();
}

// Changes ASCII letters alone, whatever the locale, and leaves the bytes of other UTF-8 characters
// as they are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// The bytes of a uniqueidentifier as the server lays them out: the first three groups in
// the opposite byte order.
std::string GuidFromBytes(const std::uint8_t* b) {
  // Which input byte each output place takes: bytes 00 11 22 33 at the front are written
  // "33221100". From the ninth byte on the order is kept. The input must hold 16 bytes.
  static const int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  static const char kDigits[] = "0123456789ABCDEF";
  std::string out;
  for (int i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    out += kDigits[b[kOrder[i]] >> 4];
    out += kDigits[b[kOrder[i]] & 15];
  }
  return out;
}

// nr_guid(value): NULL stays NULL, a blob of 16 bytes is written out as text, and other values are
// read as text and put in upper case without braces. A blob of another size, or a text GuidBody
// refuses, breaks out of the switch to the error at the end.
void GuidFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    case SQLITE_BLOB:
      if (sqlite3_value_bytes(argv[0]) == 16) {
        const std::string text = GuidFromBytes(static_cast<const std::uint8_t*>(sqlite3_value_blob(argv[0])));
        // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because the string dies
        // when this function returns.
        return sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
      }
      break;
    default: {
      const auto body = GuidBody(TextOf(argv[0]));
      if (!body) break;
      std::string text(*body);
      for (char& c : text) c = Upper(c);
      return sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
  }
  sqlite3_result_error(ctx, kNoGuid.data(), static_cast<int>(kNoGuid.size()));
}

// UTF-16 units of UTF-8 text: one per character, two for one outside the Basic Multilingual Plane.
std::int64_t Utf16Units(std::string_view utf8) {
  std::int64_t units = 0;
  // A continuation byte (10xxxxxx) adds nothing, and a lead byte from F0 up starts a character
  // that needs a surrogate pair. "é" (C3 A9) counts 1, a four-byte emoji counts 2.
  for (unsigned char c : utf8) units += (c & 0xC0) != 0x80 ? (c >= 0xF0 ? 2 : 1) : 0;
  return units;
}

// nr_pad(value, length): 'ab' with length 5 gets three blanks. The length is counted in UTF-16
// units as the server counts it, so a two-byte "é" still takes one place. NULL, numbers and blobs
// pass unchanged.
void PadFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  const std::string_view text = TextOf(argv[0]);
  const std::int64_t length = sqlite3_value_int64(argv[1]);
  const std::int64_t units = Utf16Units(text);
  // A text that is too long is not cut here; refusing it is the work of nr_fits.
  if (units >= length) return sqlite3_result_value(ctx, argv[0]);
  std::string padded(text);
  padded.append(static_cast<std::size_t>(length - units), ' ');
  sqlite3_result_text(ctx, padded.c_str(), static_cast<int>(padded.size()), SQLITE_TRANSIENT);
}

// Sets the error but does not leave the calling function, so the caller has to return right after
// it.
void Overflow(sqlite3_context* ctx, const char* type) {
  const std::string message = std::string(kOverflow) + type + ".";
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// nr_fits(value, kind, limit): gives 1 for a value that fits and raises an error for one that does
// not. Returning 0 would make the CHECK fail with SQLite's own message instead of the server's.
// NULL fits any column.
void FitsFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int type = sqlite3_value_type(argv[0]);
  if (type == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
  const int kind = sqlite3_value_int(argv[1]);
  const std::int64_t limit = sqlite3_value_int64(argv[2]);
  if (kind == kFitText || kind == kFitBinary) {
    // Binary columns and blobs are measured in bytes, texts in UTF-16 units: "é" takes one place
    // of a varchar(1) although it is two bytes long.
    const std::int64_t length =
        kind == kFitBinary || type == SQLITE_BLOB ? sqlite3_value_bytes(argv[0]) : Utf16Units(TextOf(argv[0]));
    if (length > limit) return sqlite3_result_error(ctx, kTruncated.data(), static_cast<int>(kTruncated.size()));
    return sqlite3_result_int(ctx, 1);
  }
  static const struct {
    const char* name;
    double low, high;  // the type's range
  } kRanges[] = {{"tinyint", 0, 255}, {"smallint", -32768, 32767}, {"int", -2147483648.0, 2147483647.0},
                 {"bigint", -9223372036854775808.0, 9223372036854775807.0}};
  if (kind < kFitTinyint || kind > kFitBigint) return sqlite3_result_int(ctx, 1);
  // The table follows the order of FitKind from kFitTinyint on: kind 3 is entry 0, kind 6 is entry
  // 3. A new integer kind has to keep that order.
  const auto& range = kRanges[kind - kFitTinyint];
  if (type == SQLITE_INTEGER) {
    const std::int64_t v = sqlite3_value_int64(argv[0]);
    // Any 64-bit integer is a valid bigint, and a double could not hold the bigint limits exactly,
    // so that kind is not compared.
    if (kind != kFitBigint && (static_cast<double>(v) < range.low || static_cast<double>(v) > range.high))
      return Overflow(ctx, range.name);
  } else if (type == SQLITE_FLOAT) {
    // A real the column kept as it is: beyond 64 bits, or with a fraction the server drops.
    const double v = std::trunc(sqlite3_value_double(argv[0]));
    // The fraction is gone by now, so 255.9 fits a tinyint. The bigint limit is a strict "<"
    // because 9223372036854775807 as a double rounds up to 9223372036854775808, which "<=" would
    // let in.
    if (!(v >= range.low && (kind == kFitBigint ? v < 9223372036854775808.0 : v <= range.high)))
      return Overflow(ctx, range.name);
  }
  sqlite3_result_int(ctx, 1);
}

// Compares two uniqueidentifiers by value: case and braces aside. Anything else compares as it is.
int GuidCollate(void*, int na, const void* a, int nb, const void* b) {
  std::string_view x(static_cast<const char*>(a), static_cast<std::size_t>(na));
  std::string_view y(static_cast<const char*>(b), static_cast<std::size_t>(nb));
  const auto gx = GuidBody(x), gy = GuidBody(y);
  // Both sides must be well-formed; if one is not, the bytes are compared as they stand, and case
  // then matters.
  if (gx && gy) {
    for (std::size_t i = 0; i < 36; ++i) {
      const char cx = Upper((*gx)[i]), cy = Upper((*gy)[i]);
      if (cx != cy) return cx < cy ? -1 : 1;
    }
    return 0;
  }
  const int c = x.compare(y);
  return c < 0 ? -1 : c > 0;
}
}  // namespace

namespace {
// nr_number(value, type): a text that meets a number under '+' read as a number of `type`,
// refused as the server refuses it; any other value as it is.
void NumberFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);
  const std::string_view text = TextOf(argv[0]);
  // The type name is compared exactly, so the SQL that calls this has to give it in lower case.
  const std::string type(TextOf(argv[1]));
  const std::u16string written = nr::FromUtf8(text);
  if (type == "tinyint" || type == "smallint" || type == "int" || type == "bigint" || type == "bit") {
    if (auto n = nr::ParseInt(written)) return sqlite3_result_int64(ctx, *n);
    const std::string message = std::string(kNotConverted) + std::string(text) + "' to data type " + type + ".";
    return sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
  }
  // Decimals and money are read as doubles here too, not just float and real. An infinite result
  // is refused like a text that is no number.
  if (auto d = nr::ParseDouble(written); d && std::isfinite(*d)) return sqlite3_result_double(ctx, *d);
  const bool real = type == "float" || type == "real";
  const std::string message = std::string(kNotNumeric) + (real ? "float." : "numeric.");
  sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}
}  // namespace

namespace {
// nr_real(value): a value written into a real column, in single precision as the server keeps
// it; a text read as a number first. Refused as the server refuses it.
void RealFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  // The name is enough: IsSingleFloat takes "real" as single precision without looking at a
  // length.
  static const MsType kReal{u"real"};
  double value = 0;
  switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: return sqlite3_result_null(ctx);
    // NULL and blobs leave before the rounding; what follows needs a number.
    case SQLITE_BLOB: return sqlite3_result_value(ctx, argv[0]);
    case SQLITE_INTEGER: value = static_cast<double>(sqlite3_value_int64(argv[0])); break;
    case SQLITE_FLOAT: value = sqlite3_value_double(argv[0]); break;
    default: {
      const auto read = nr::ParseDouble(nr::FromUtf8(TextOf(argv[0])));
      if (!read || !std::isfinite(*read)) {
        const std::string message = std::string(kNotNumeric) + "real.";
        return sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
      }
      value = *read;
    }
  }
  // StoredFloat throws, and an exception must not pass through SQLite's C code, so it becomes an
  // error result here. The exception's number is lost on the way, and ValueFormErrorNumber
  // recovers it from the text.
  try {
    sqlite3_result_double(ctx, StoredFloat(value, kReal));
  } catch (const MsStoreError& e) {
    const std::string message = nr::ToUtf8(e.Message());
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
  }
}
}  // namespace

// The value as a column of the type holds it. A real or float(24) is rounded to single precision
// and widened again, so 0.1 becomes about 0.10000000149; a longer float is returned unchanged.
double StoredFloat(double value, const MsType& type) {
  const bool single = IsSingleFloat(type);
  const std::string name = single ? "real" : "float";
  // Checked before the rounding, so that an infinity found after it can come just from a value too
  // large for a real.
  if (!std::isfinite(value))
    throw MsStoreError(nr::FromUtf8(std::string(kNotNumeric) + name + "."), 8114);
  if (!single) return value;
  // Rounded to the nearest single; the largest real's shortest text lies above it and still fits.
  const float rounded = static_cast<float>(value);
  // 1e39 becomes infinite and is refused with 232, while 3.4028235e38 rounds down to the largest
  // real.
  if (std::isinf(rounded))
    throw MsStoreError(nr::FromUtf8(std::string(kFloatOverflow) + name + ", value = " +
                                    nr::ToUtf8(nr::Format(u"%f", value)) + "."),
                       232);
  return static_cast<double>(rounded);
}

void RegisterValueForms(sqlite3* db) {
  // The functions depend on their arguments alone. Saying so lets SQLite reuse a result for
  // constant arguments instead of calling again.
  const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
  sqlite3_create_function_v2(db, "nr_guid", 1, flags, nullptr, GuidFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_pad", 2, flags, nullptr, PadFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_fits", 3, flags, nullptr, FitsFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_number", 2, flags, nullptr, NumberFunction, nullptr, nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_real", 1, flags, nullptr, RealFunction, nullptr, nullptr, nullptr);
  // The collation may share the name nr_guid with the function, because SQLite keeps the two kinds
  // apart.
  sqlite3_create_collation_v2(db, "nr_guid", SQLITE_UTF8, nullptr, GuidCollate, nullptr);
}

std::optional<std::u16string> CanonicalGuid(std::u16string_view text) {
  std::string ascii;
  for (char16_t c : text) {
    // Must come before the narrowing: U+0141 cut to one byte would be 'A' and would pass as a hex
    // digit.
    if (c >= 0x80) return std::nullopt;
    ascii += static_cast<char>(c);
  }
  const auto body = GuidBody(ascii);
  if (!body) return std::nullopt;
  std::u16string out;
  for (char c : *body) out += static_cast<char16_t>(Upper(c));
  return out;
}

// RTRIM is SQLite's built-in collation that ignores trailing blanks and still tells upper from
// lower case. uniqueidentifier is asked first because ValueClassOf counts it as text.
std::u16string ColumnCollation(const MsType& type) {
  if (type.name == u"uniqueidentifier") return u"nr_guid";
  if (ValueClassOf(type) == MsValueClass::Text && type.name != u"xml" && type.name != u"sql_variant") return u"RTRIM";
  return {};
}

// A varchar(20) column gives CHECK (nr_fits(column, 1, 20)), an int column CHECK (nr_fits(column,
// 5, 0)). The column must come quoted, as it is pasted in unchanged.
std::u16string FitCheck(std::u16string_view column, const MsType& type) {
  int kind = 0;
  std::int64_t limit = type.length;
  const std::u16string& n = type.name;
  if (n == u"char" || n == u"varchar" || n == u"nchar" || n == u"nvarchar") kind = kFitText;
  else if (n == u"sysname") kind = kFitText, limit = 128;
  else if (n == u"binary" || n == u"varbinary") kind = kFitBinary;
  else if (n == u"tinyint") kind = kFitTinyint;
  else if (n == u"smallint") kind = kFitSmallint;
  else if (n == u"int") kind = kFitInt;
  else if (n == u"bigint") kind = kFitBigint;
  // A length of -1 is max, which has no limit to check, so varchar(max) gets no CHECK.
  if (kind == 0 || ((kind == kFitText || kind == kFitBinary) && limit <= 0)) return {};
  // Integer kinds take their range from the table in FitsFunction, so the last argument is written
  // as a plain 0.
  if (kind > kFitBinary) limit = 0;
  return nr::Format(u"CHECK (nr_fits(%s, %d, %s))", std::u16string(column), kind, nr::ToText(limit));
}

// 0 means "do not pad", which is the answer for varchar and for the types that are not text.
int PaddedLength(const MsType& type) {
  return (type.name == u"char" || type.name == u"nchar") && type.length > 0 ? type.length : 0;
}

// Counts UTF-16 units like nr_pad, so both pad a text to the same length. The length must not be
// negative, since the cast would turn it into a huge number.
std::u16string PadText(std::u16string text, int length) {
  std::size_t units = text.size();
  if (units < static_cast<std::size_t>(length)) text.append(static_cast<std::size_t>(length) - units, u' ');
  return text;
}

int ValueFormErrorNumber(std::u16string_view message) {
  const std::string m = nr::ToUtf8(message);
  // Messages that end in a value or type name are known by their beginning; the two fixed ones
  // must match whole.
  if (m.rfind(kNotConverted, 0) == 0) return 245;
  if (m.rfind(kNotNumeric, 0) == 0) return 8114;
  if (m == kTruncated) return 8152;
  if (m.rfind(kOverflow, 0) == 0) return 8115;
  if (m.rfind(kFloatOverflow, 0) == 0) return 232;
  if (m == kNoGuid) return 8169;
  return 0;
}

}  // namespace nr::mssql
