/*
 * Reads a declared SQL Server type such as decimal(10,2) into an MsType, writes it back as text,
 * and answers what the store asks about it: limits, value class, precision, and the SQL that reads
 * a column as text. ParseMsType looks at the form and leaves the name and numbers unjudged;
 * CheckMsType judges those afterwards. Parsing also fills in default lengths, so the check and the
 * later questions expect a type that has been through it. They compare type names exactly, relying
 * on the lower case that parsing gives.
 */
#include "standins/mssql/api/MsTypes.h"

#include <array>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsDecimal.h"

namespace nr::mssql {

namespace {
// The size must match the list: a larger one would leave empty names at the end, and IsKnownMsType
// would then accept an empty name.
constexpr std::array<std::u16string_view, 35> kKnown = {
    u"bigint", u"int", u"smallint", u"tinyint", u"bit", u"decimal", u"numeric", u"money", u"smallmoney",
    u"float", u"real", u"date", u"time", u"datetime", u"datetime2", u"smalldatetime", u"datetimeoffset",
    u"char", u"varchar", u"text", u"nchar", u"nvarchar", u"ntext", u"binary", u"varbinary", u"image",
    u"uniqueidentifier", u"xml", u"sql_variant", u"timestamp", u"rowversion", u"hierarchyid", u"geometry",
    u"geography", u"sysname"};

// An exact comparison, so a name in upper case matches nothing here, unlike in IsKnownMsType.
bool OneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) {
  for (auto n : names)
    if (name == n) return true;
  return false;
}

void SkipBlanks(std::u16string_view s, std::size_t& i) {
  while (i < s.size() && nr::IsSpace(s[i])) ++i;
}

// Stops at the first character that is not an ASCII letter, digit or underscore. "VarChar(20)"
// gives "varchar" and leaves i at the parenthesis; with no word there the result is empty and i
// stays.
std::u16string ReadWord(std::u16string_view s, std::size_t& i) {
  std::size_t start = i;
  auto wordChar = [](char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
  };
  while (i < s.size() && wordChar(s[i])) ++i;
  return nr::ToLower(s.substr(start, i - start));
}

// Reads "( a [, b] )"; a may be max. Returns false on malformed text.
bool ReadArgs(std::u16string_view s, std::size_t& i, std::optional<std::int64_t>& a, std::optional<std::int64_t>& b,
              bool& max) {
  SkipBlanks(s, i);
  // Arguments are optional: without a parenthesis a and b stay empty, which is how the caller
  // tells "int" from "int(…)".
  if (i >= s.size() || s[i] != u'(') return true;
  auto close = s.find(u')', i);
  if (close == std::u16string_view::npos) return false;
  auto inner = s.substr(i + 1, close - i - 1);
  i = close + 1;
  auto parts = nr::Split(inner, u',');
  if (parts.empty() || parts.size() > 2) return false;
  if (nr::EqualsNoCase(nr::Trim(parts[0]), u"max")) {
    // A length of -1 stands for max from here on; StoredDeclaration writes the same number.
    max = true;
    a = -1;
  } else {
    a = nr::ParseInt(parts[0]);
    if (!a) return false;
  }
  if (parts.size() == 2) {
    b = nr::ParseInt(parts[1]);
    if (!b) return false;
  }
  return true;
}
}  // namespace

bool IsKnownMsType(std::u16string_view name) {
  for (auto k : kKnown)
    if (nr::EqualsNoCase(k, name)) return true;
  return false;
}

bool TakesLength(std::u16string_view n) {
  return OneOf(n, {u"char", u"varchar", u"nchar", u"nvarchar", u"binary", u"varbinary"});
}
bool TakesPrecision(std::u16string_view n) { return OneOf(n, {u"decimal", u"numeric"}); }

std::optional<MsType> ParseMsType(std::u16string_view declared) {
  MsType t;
  std::size_t i = 0;
  SkipBlanks(declared, i);
  t.name = ReadWord(declared, i);
  // StoredDeclaration puts this marker before exact numbers. It is dropped here so that a stored
  // declaration gives the type's own name.
  if (t.name == kExactTextMarker) {
    SkipBlanks(declared, i);
    t.name = ReadWord(declared, i);
  }
  if (t.name.empty()) return std::nullopt;
  std::optional<std::int64_t> a, b;
  bool max = false;
  if (!ReadArgs(declared, i, a, b, max)) return std::nullopt;
  if (a) {
    // The first number goes to length whatever it means for the type: decimal(10,2) gets length 10
    // as its precision and scale 2.
    t.hasLength = true;
    t.length = static_cast<std::int32_t>(*a);
    if (b) t.scale = static_cast<std::int32_t>(*b);
  }
  if (i < declared.size()) {
    std::u16string word = ReadWord(declared, i);
    if (word != u"identity") return std::nullopt;
    t.identity = true;
    std::optional<std::int64_t> seed, step;
    bool unused = false;
    if (!ReadArgs(declared, i, seed, step, unused)) return std::nullopt;
    if (seed) t.seed = *seed;
    if (step) t.step = *step;
    SkipBlanks(declared, i);
    if (i < declared.size()) return std::nullopt;
  }
  // Lengths the server gives when the declaration has none.
  if (!t.hasLength) {
    // hasLength stays false for these defaults, so Declared still writes a bare datetime2 or float
    // without a number.
    if (TakesLength(t.name)) t.length = 1;
    if (TakesPrecision(t.name)) t.length = 18;
    if (t.name == u"datetime2" || t.name == u"time" || t.name == u"datetimeoffset") t.scale = 7;
    if (t.name == u"float") t.length = 53;
  } else if (t.name == u"datetime2" || t.name == u"time" || t.name == u"datetimeoffset") {
    // The single number of these types is a scale: datetime2(3) was read as length 3 and becomes
    // scale 3, length 0.
    t.scale = t.length;
    t.length = 0;
  }
  return t;
}

// Text lengths and decimal precisions are written even when they came from a default, so "varchar"
// comes back as "varchar(1)". Time types and float show a number if one was declared.
std::u16string MsType::Declared() const {
  std::u16string out = name;
  if (TakesLength(name)) {
    out += length < 0 ? std::u16string(u"(max)") : nr::Format(u"(%d)", length);
  } else if (TakesPrecision(name)) {
    out += nr::Format(u"(%d,%d)", length, scale);
  } else if (hasLength && (name == u"datetime2" || name == u"time" || name == u"datetimeoffset")) {
    out += nr::Format(u"(%d)", scale);
  } else if (hasLength && name == u"float") {
    out += nr::Format(u"(%d)", length);
  }
  return out;
}

std::u16string MsType::StoredDeclaration() const {
  std::u16string out = Declared();
  // ParseMsType reads (-1) and (max) to the same length, so the change loses nothing.
  nr::ReplaceAll(out, u"(max)", u"(-1)");
  if (IsExactNumber(*this)) out = std::u16string(kExactTextMarker) + u" " + out;
  if (identity) out += nr::Format(u" identity(%s,%s)", nr::ToText(seed), nr::ToText(step));
  return out;
}

// Returns the message for the first rule broken, or an empty text when the type passes. The name
// comes first, as the later limits depend on it.
std::u16string CheckMsType(const MsType& t) {
  if (!IsKnownMsType(t.name)) return nr::Format(u"Column, parameter, or variable: cannot find data type %s.", t.name);
  bool unicode = t.name == u"nchar" || t.name == u"nvarchar";
  if (TakesLength(t.name)) {
    // Unicode characters take two bytes, so the 8000 bytes hold 4000 of them.
    int limit = unicode ? 4000 : 8000;
    bool maxOk = t.name == u"varchar" || t.name == u"nvarchar" || t.name == u"varbinary";
    if (t.length == -1 && !maxOk) return nr::Format(u"The size (max) given to the type '%s' is not valid.", t.name);
    // A length of -1 gets this far for the types that allow max. nvarchar(4000) passes,
    // nvarchar(4001) and varchar(0) do not.
    if (t.length == 0 || t.length < -1 || t.length > limit)
      return nr::Format(u"The size (%d) given to the type '%s' exceeds the maximum allowed for any data type (%d).",
                        t.length, t.name, limit);
  }
  if (TakesPrecision(t.name)) {
    if (t.length < 1 || t.length > 38)
      return nr::Format(u"Column or parameter has an invalid precision %d. Precision must be between 1 and 38.", t.length);
    // All digits may lie after the point: decimal(5,5) passes, decimal(5,6) is refused.
    if (t.scale < 0 || t.scale > t.length)
      return nr::Format(u"The scale (%d) must be less than or equal to the precision (%d).", t.scale, t.length);
  }
  if ((t.name == u"datetime2" || t.name == u"time" || t.name == u"datetimeoffset") && (t.scale < 0 || t.scale > 7))
    return nr::Format(u"Specified scale %d is invalid.", t.scale);
  if (t.name == u"float" && (t.length < 1 || t.length > 53))
    return nr::Format(u"The size (%d) given to the type 'float' exceeds the maximum allowed (53).", t.length);
  if (t.identity) {
    // An identity counts in whole numbers, so decimal(10,0) may have one and decimal(10,2) may
    // not. The step may be negative, but not 0.
    bool integral = OneOf(t.name, {u"bigint", u"int", u"smallint", u"tinyint"}) ||
                    (TakesPrecision(t.name) && t.scale == 0);
    if (!integral) return u"Identity column must be of data type int, bigint, smallint, tinyint, or decimal or numeric with a scale of 0.";
    if (t.step == 0) return u"Identity increment cannot be 0.";
  }
  return {};
}

// Text is the fallback: it takes the character types, uniqueidentifier, xml and sql_variant, and
// also a name that is not known.
MsValueClass ValueClassOf(const MsType& t) {
  const auto& n = t.name;
  if (OneOf(n, {u"binary", u"varbinary", u"image", u"timestamp", u"rowversion", u"geometry", u"geography",
                u"hierarchyid"}))
    return MsValueClass::Binary;
  if (n == u"bit") return MsValueClass::Boolean;
  if (OneOf(n, {u"bigint", u"int", u"smallint", u"tinyint", u"decimal", u"numeric", u"money", u"smallmoney",
                u"float", u"real"}))
    return MsValueClass::Number;
  if (OneOf(n, {u"date", u"time", u"datetime", u"datetime2", u"smalldatetime", u"datetimeoffset"}))
    return MsValueClass::DateTime;
  return MsValueClass::Text;
}

bool IsLargeObject(const MsType& t) {
  return OneOf(t.name, {u"text", u"ntext", u"image", u"xml", u"geometry", u"geography"}) || t.length == -1;
}

// float(1) to float(24) are single precision. A bare float has length 53 from ParseMsType and so
// counts as double.
bool IsSingleFloat(const MsType& t) { return t.name == u"real" || (t.name == u"float" && t.length >= 1 && t.length <= 24); }

bool IsExactNumber(const MsType& t) { return OneOf(t.name, {u"decimal", u"numeric", u"money", u"smallmoney"}); }

// The money types have four fixed decimals. The 4 is also what a type that is not exact would get,
// so ask IsExactNumber first.
int ExactScale(const MsType& t) { return TakesPrecision(t.name) ? t.scale : 4; }

int ExactPrecision(const MsType& t) {
  if (TakesPrecision(t.name)) return t.length;
  // Digits of the largest values: 922337203685477.5807 has 19, 214748.3647 has 10.
  return t.name == u"money" ? 19 : 10;
}

// The column goes into the SQL as given, so the caller passes it already quoted. For decimal(10,2)
// and "p" the result is nr_dec_text("p", 2). Floats and exact numbers get their own functions
// before the plain CAST that integers, dates and texts end in.
std::u16string ValueTextSql(const MsType& t, std::u16string_view column) {
  std::u16string c(column);
  if (ValueClassOf(t) == MsValueClass::Binary) return u"hex(" + c + u")";
  if (IsExactNumber(t)) return nr::Format(u"nr_dec_text(%s, %d)", c, ExactScale(t));
  if (t.name == u"uniqueidentifier") return u"upper(" + c + u")";
  if (t.name == u"float" || t.name == u"real") return u"nr_real_text(" + c + u")";
  return u"CAST(" + c + u" AS TEXT)";
}

}  // namespace nr::mssql
