/*
 * Turns type names and catalog rows into Db2Type, and values into the form a column of that type
 * stores. A DDL name goes through kSynonyms to a kind, whose row in kKinds supplies the fixed,
 * default and largest sizes that MakeType applies; TypeFromCatalog takes the way back from the
 * catalog spelling. AssignToColumn first converts a value with the To... helpers, which throw DB2
 * errors, and then enforces the type's own limits. AssignsAsIs predicts when that would change
 * nothing, so a new rule in one of the two needs its counterpart in the other.
 */
#include "standins/db2/Types.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/text/Db2DateTime.h"
#include "standins/db2/Db2Error.h"
#include "platform/text/Decimal.h"

namespace db2 {
namespace {

struct KindInfo {
  TypeKind kind;
  const char16_t* catalogName;
  std::int64_t fixedLength;  // 0: the length is declared
  // Taken when the DDL gives no length. A 0 in a row of declared length makes MakeType refuse the
  // bare name, as for VARCHAR.
  std::int64_t defaultLength;
  // MakeType checks DECIMAL and DECFLOAT against literals of its own, not against this field.
  std::int64_t maxLength;
};

// The rows stand in the order of TypeKind, since Info uses the enum value as the index. A kind
// added to only one of the two would shift the lookups behind it.
const KindInfo kKinds[] = {
    {TypeKind::SmallInt, u"SMALLINT", 2, 0, 0},
    {TypeKind::Integer, u"INTEGER", 4, 0, 0},
    {TypeKind::BigInt, u"BIGINT", 8, 0, 0},
    {TypeKind::Decimal, u"DECIMAL", 0, 5, 31},
    {TypeKind::Real, u"REAL", 4, 0, 0},
    {TypeKind::Double, u"DOUBLE", 8, 0, 0},
    {TypeKind::DecFloat, u"DECFLOAT", 0, 34, 34},
    {TypeKind::Char, u"CHARACTER", 0, 1, 254},
    {TypeKind::VarChar, u"VARCHAR", 0, 0, 32672},
    {TypeKind::LongVarChar, u"LONG VARCHAR", 32700, 0, 0},
    {TypeKind::Clob, u"CLOB", 0, 1048576, 2147483647},
    {TypeKind::Graphic, u"GRAPHIC", 0, 1, 127},
    {TypeKind::VarGraphic, u"VARGRAPHIC", 0, 0, 16336},
    {TypeKind::LongVarGraphic, u"LONG VARGRAPHIC", 16350, 0, 0},
    {TypeKind::DbClob, u"DBCLOB", 0, 1048576, 1073741823},
    {TypeKind::Binary, u"BINARY", 0, 1, 255},
    {TypeKind::VarBinary, u"VARBINARY", 0, 0, 32672},
    {TypeKind::Blob, u"BLOB", 0, 1048576, 2147483647},
    {TypeKind::Date, u"DATE", 4, 0, 0},
    {TypeKind::Time, u"TIME", 3, 0, 0},
    {TypeKind::Timestamp, u"TIMESTAMP", 10, 0, 0},
    {TypeKind::Xml, u"XML", 0, 0, 0},
    {TypeKind::Boolean, u"BOOLEAN", 1, 0, 0},
};

const KindInfo& Info(TypeKind kind) { return kKinds[static_cast<int>(kind)]; }

struct Synonym {
  const char16_t* name;
  TypeKind kind;
};

// Names are compared exactly, so they must arrive in upper case with single spaces. FLOAT maps to
// DOUBLE here, and MakeType narrows it to REAL when its argument allows.
const Synonym kSynonyms[] = {
    {u"SMALLINT", TypeKind::SmallInt}, {u"INTEGER", TypeKind::Integer}, {u"INT", TypeKind::Integer},
    {u"BIGINT", TypeKind::BigInt}, {u"DECIMAL", TypeKind::Decimal}, {u"DEC", TypeKind::Decimal},
    {u"NUMERIC", TypeKind::Decimal}, {u"NUM", TypeKind::Decimal}, {u"REAL", TypeKind::Real},
    {u"DOUBLE", TypeKind::Double}, {u"DOUBLE PRECISION", TypeKind::Double}, {u"FLOAT", TypeKind::Double},
    {u"DECFLOAT", TypeKind::DecFloat}, {u"CHAR", TypeKind::Char}, {u"CHARACTER", TypeKind::Char},
    {u"VARCHAR", TypeKind::VarChar}, {u"CHARACTER VARYING", TypeKind::VarChar},
    {u"CHAR VARYING", TypeKind::VarChar}, {u"LONG VARCHAR", TypeKind::LongVarChar},
    {u"CLOB", TypeKind::Clob}, {u"CHARACTER LARGE OBJECT", TypeKind::Clob},
    {u"CHAR LARGE OBJECT", TypeKind::Clob}, {u"GRAPHIC", TypeKind::Graphic},
    {u"VARGRAPHIC", TypeKind::VarGraphic}, {u"GRAPHIC VARYING", TypeKind::VarGraphic},
    {u"LONG VARGRAPHIC", TypeKind::LongVarGraphic}, {u"DBCLOB", TypeKind::DbClob},
    {u"BINARY", TypeKind::Binary}, {u"VARBINARY", TypeKind::VarBinary},
    {u"BINARY VARYING", TypeKind::VarBinary}, {u"BLOB", TypeKind::Blob},
    {u"BINARY LARGE OBJECT", TypeKind::Blob}, {u"DATE", TypeKind::Date}, {u"TIME", TypeKind::Time},
    {u"TIMESTAMP", TypeKind::Timestamp}, {u"XML", TypeKind::Xml}, {u"BOOLEAN", TypeKind::Boolean},
};

// Takes the type with the refused sizes still in it, because Text() puts them into the message:
// DECIMAL(40,2) is named just so.
Db2Error InvalidAttribute(const Db2Type& t) {
  return MakeError(-604, "42611",
                   u"The length, precision, or scale attribute for column, distinct type, structured type, array "
                   u"type, attribute of structured type, routine, cast target type, type mapping, or global "
                   u"variable " + Quoted(t.Text()) + u" is not valid.");
}

Db2Error Overflow() { return MakeError(-413, "22003", u"Overflow occurred during numeric data type conversion."); }

Db2Error TooLong() {
  return MakeError(-302, "22001",
                   u"The value of a host variable in the EXECUTE or OPEN statement is out of range for its "
                   u"corresponding use.");
}

Db2Error Incompatible(std::u16string_view column) {
  return MakeError(-408, "42821",
                   u"A value is not compatible with the data type of its assignment target. Target name is " +
                       Quoted(column) + u".");
}

Db2Error BadNumber() {
  return MakeError(-420, "22018", u"Invalid character found in a character string argument of the function \"DECIMAL\".");
}

Db2Error BadDateTime() {
  return MakeError(-180, "22007", u"The syntax of the string representation of a datetime value is incorrect.");
}

// Characters as a database with character string units counts them: one per code point, so
// a text of n characters fits VARCHAR(n) whatever the characters are.
std::int64_t CharacterLength(std::u16string_view text) {
  std::int64_t n = 0;
  // A high surrogate followed by a low one advances two units but counts once; an unpaired one
  // counts as a character of its own. A letter and an emoji outside the BMP are 3 units and 2
  // characters.
  for (std::size_t i = 0; i < text.size(); ++i, ++n)
    if (text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
  return n;
}

// Any value as exact decimal, or a DB2 error.
nr::Decimal ToDecimal(const Value& v, std::u16string_view column) {
  std::optional<nr::Decimal> d;
  switch (v.kind()) {
    // Numbers go through their text, so that one parser builds the Decimal whatever the kind.
    case Value::Kind::Integer: d = nr::ParseDecimal(nr::ToText(v.AsInteger())); break;
    case Value::Kind::Double:
      // NaN and infinity have no decimal digits, so they are turned away before the conversion to
      // text.
      if (!std::isfinite(v.AsDouble())) throw Overflow();
      d = nr::ParseDecimal(nr::ToText(v.AsDouble()));
      break;
    case Value::Kind::Decimal: d = nr::ParseDecimal(v.AsDecimal()); break;
    case Value::Kind::Text:
      d = nr::ParseDecimal(v.AsText());
      if (!d) throw BadNumber();
      break;
    default: throw Incompatible(column);
  }
  if (!d) throw BadNumber();
  return *d;
}

// Both bounds are inclusive. Integers are only compared, doubles lose their fraction, and the
// other kinds go through exact decimal, so that large values keep all their digits on the way.
std::int64_t ToInteger(const Value& v, std::u16string_view column, std::int64_t lo, std::int64_t hi) {
  if (v.kind() == Value::Kind::Integer) {
    if (v.AsInteger() < lo || v.AsInteger() > hi) throw Overflow();
    return v.AsInteger();
  }
  if (v.kind() == Value::Kind::Double) {
    // The fraction goes before the range test: 32767.9 becomes 32767 and still fits a SMALLINT.
    double d = std::trunc(v.AsDouble());
    // Written as a negated "in range" because NaN fails both comparisons and must end in the
    // throw.
    if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi))) throw Overflow();
    return static_cast<std::int64_t>(d);
  }
  nr::Decimal d = Rescale(ToDecimal(v, column), 0);
  // INT64_MAX has 19 digits, so a longer run cannot fit. One of exactly 19 may still be too large,
  // which the parse and the bounds below decide.
  if (d.digits.size() > 19) throw Overflow();
  auto parsed = nr::ParseInt(ToText(d));
  if (!parsed || *parsed < lo || *parsed > hi) throw Overflow();
  return *parsed;
}

// REAL and DOUBLE hold finite numbers only: DB2 has no NaN or infinity outside DECFLOAT.
double ToDouble(const Value& v, std::u16string_view column) {
  switch (v.kind()) {
    case Value::Kind::Integer: return static_cast<double>(v.AsInteger());
    case Value::Kind::Double:
      if (!std::isfinite(v.AsDouble())) throw Overflow();
      return v.AsDouble();
    case Value::Kind::Decimal:
    case Value::Kind::Text: {
      // A text that gives no finite double is reported as a bad number (-420), whereas a
      // non-finite Double is an overflow (-413).
      auto d = nr::ParseDouble(v.kind() == Value::Kind::Text ? v.AsText() : v.AsDecimal());
      if (!d || !std::isfinite(*d)) throw BadNumber();
      return *d;
    }
    default: throw Incompatible(column);
  }
}

// Gives the bare text without padding or a length check, which are left to AssignToColumn. A
// Decimal already travels as text and keeps its digits as they are.
std::u16string ToCharacter(const Value& v, std::u16string_view column) {
  switch (v.kind()) {
    case Value::Kind::Text: return v.AsText();
    case Value::Kind::Integer: return nr::ToText(v.AsInteger());
    case Value::Kind::Double: return nr::ToText(v.AsDouble());
    case Value::Kind::Decimal: return v.AsDecimal();
    default: throw Incompatible(column);
  }
}

// The parts may hold a date, a time or both; the caller must check hasDate or hasTime for what its
// type needs.
DateTimeParts ToDateTime(const Value& v, std::u16string_view column) {
  if (v.kind() != Value::Kind::Text) throw Incompatible(column);
  auto p = ParseDateTime(v.AsText());
  if (!p) throw BadDateTime();
  return *p;
}

}  // namespace

std::u16string Db2Type::CatalogName() const { return Info(kind).catalogName; }

std::int64_t Db2Type::CatalogLength() const {
  // DECFLOAT keeps its precision in length, but the catalog shows bytes: 16 digits give 8, 34
  // digits give 16.
  if (kind == TypeKind::DecFloat) return length == 16 ? 8 : 16;
  const KindInfo& info = Info(kind);
  // Kinds of fixed size leave length at 0, so their size has to come from the table: LONG VARCHAR
  // gives 32700.
  return info.fixedLength ? info.fixedLength : length;
}

// TypeFromCatalog copies the row's scale for whatever kind it finds, so a scale on other kinds is
// masked here.
int Db2Type::CatalogScale() const { return kind == TypeKind::Decimal || kind == TypeKind::Timestamp ? scale : 0; }

std::u16string Db2Type::Text() const {
  std::u16string name = CatalogName();
  if (kind == TypeKind::Decimal) return nr::Format(u"%s(%d,%d)", name, static_cast<int>(length), scale);
  // Must precede the fixed-length test, which TIMESTAMP would also meet and so lose its digits.
  // Six is what MakeType assumes without an argument, so it is not written.
  if (kind == TypeKind::Timestamp) return scale == 6 ? name : nr::Format(u"%s(%d)", name, scale);
  if (Info(kind).fixedLength || kind == TypeKind::Xml) return name;
  return nr::Format(u"%s(%s)", name, nr::ToText(length));
}

std::u16string Db2Type::SqliteDeclaration() const {
  switch (Family()) {
    case TypeFamily::Integer:
    case TypeFamily::Boolean: return u"INTEGER";
    // Text keeps the decimal digits exact, where SQLite's numeric affinity could turn them into a
    // binary double. DB2DECIMAL is not built into SQLite, so a connection must register it before
    // it compares such columns.
    case TypeFamily::Exact: return u"TEXT COLLATE DB2DECIMAL";
    case TypeFamily::Float: return u"REAL";
    case TypeFamily::Character:
    // SQLite's RTRIM ignores trailing blanks in comparisons, so a CHAR(4) holding "ab" and two
    // blanks equals "ab".
    case TypeFamily::Graphic: return u"TEXT COLLATE RTRIM";
    case TypeFamily::Binary: return u"BLOB";
    default: return u"TEXT";
  }
}

// The switch has no default label, so a compiler that warns about unhandled enumerators points
// here when a kind is added.
TypeFamily Db2Type::Family() const {
  switch (kind) {
    case TypeKind::SmallInt:
    case TypeKind::Integer:
    case TypeKind::BigInt: return TypeFamily::Integer;
    case TypeKind::Decimal:
    case TypeKind::DecFloat: return TypeFamily::Exact;
    case TypeKind::Real:
    case TypeKind::Double: return TypeFamily::Float;
    case TypeKind::Char:
    case TypeKind::VarChar:
    case TypeKind::LongVarChar:
    case TypeKind::Clob: return TypeFamily::Character;
    case TypeKind::Graphic:
    case TypeKind::VarGraphic:
    case TypeKind::LongVarGraphic:
    case TypeKind::DbClob: return TypeFamily::Graphic;
    case TypeKind::Binary:
    case TypeKind::VarBinary:
    case TypeKind::Blob: return TypeFamily::Binary;
    case TypeKind::Date: return TypeFamily::Date;
    case TypeKind::Time: return TypeFamily::Time;
    case TypeKind::Timestamp: return TypeFamily::Timestamp;
    case TypeKind::Xml: return TypeFamily::Xml;
    case TypeKind::Boolean: return TypeFamily::Boolean;
  }
  return TypeFamily::Character;
}

// BOOLEAN has a family of its own and is not counted, although SQLite stores it as INTEGER too.
bool Db2Type::IsIntegerKind() const { return Family() == TypeFamily::Integer; }

// FLOAT(n), TIMESTAMP and the kinds of fixed size return early, because their argument means
// something else or is not allowed. What is left has a declared length, which is checked at the
// end.
Db2Type MakeType(std::u16string_view upperName, std::optional<std::int64_t> length, std::optional<int> scale,
                 bool multiplied) {
  const Synonym* found = nullptr;
  for (const Synonym& s : kSynonyms) {
    if (upperName == s.name) found = &s;
  }
  if (!found) throw MakeError(-204, "42704", Quoted(upperName) + u" is an undefined name.");
  Db2Type t;
  t.kind = found->kind;
  const KindInfo& info = Info(t.kind);
  // Has to run before the fixed-length test, which would refuse the argument. The length is not
  // kept, so FLOAT(53) compares equal to DOUBLE; a bare FLOAT falls through and stays DOUBLE.
  if (upperName == u"FLOAT" && length) {
    // FLOAT(n): single precision up to 24 binary digits, else double.
    if (*length < 1 || *length > 53) throw InvalidAttribute(Db2Type{TypeKind::Double, *length, 0});
    t.kind = *length <= 24 ? TypeKind::Real : TypeKind::Double;
    return t;
  }
  // The single argument is the number of fraction digits, so it goes into scale and length stays
  // 0: TIMESTAMP(3) has scale 3. A second argument is an error.
  if (t.kind == TypeKind::Timestamp) {
    t.scale = length ? static_cast<int>(*length) : 6;
    if (t.scale < 0 || t.scale > 12 || scale) throw InvalidAttribute(t);
    return t;
  }
  // XML is named apart because its table row has no fixed length; without this it would fail the
  // check for a length of at least 1.
  if (info.fixedLength || t.kind == TypeKind::Xml) {
    if (length || scale) {
      throw MakeError(-104, "42601", u"An unexpected token \"(\" was found following " + Quoted(upperName) + u".");
    }
    return t;
  }
  // A bare DECIMAL becomes DECIMAL(5,0) and a bare CHAR becomes CHAR(1).
  t.length = length ? *length : info.defaultLength;
  t.scale = scale ? *scale : 0;
  const bool largeObject = t.kind == TypeKind::Clob || t.kind == TypeKind::DbClob || t.kind == TypeKind::Blob;
  // 2G is 2147483648, one more than a CLOB or BLOB can hold, and is lowered to 2147483647. The
  // same number written out in digits is not lowered and fails below.
  if (multiplied && largeObject && t.length == info.maxLength + 1) t.length = info.maxLength;
  if (t.kind == TypeKind::Decimal) {
    if (t.length < 1 || t.length > 31 || t.scale < 0 || t.scale > t.length) throw InvalidAttribute(t);
  } else if (t.kind == TypeKind::DecFloat) {
    if ((t.length != 16 && t.length != 34) || scale) throw InvalidAttribute(t);
  } else {
    if (scale || t.length < 1 || t.length > info.maxLength) throw InvalidAttribute(t);
  }
  return t;
}

// Knows the catalog spelling only, so INTEGER is found and INT is not. The sizes are taken from
// the row without checking them against the limits.
Db2Type TypeFromCatalog(std::u16string_view typeName, std::int64_t length, int scale) {
  for (const KindInfo& info : kKinds) {
    if (typeName == info.catalogName) {
      Db2Type t;
      t.kind = info.kind;
      if (t.kind == TypeKind::DecFloat) {
        // Undoes CatalogLength, which turned the precision into bytes.
        t.length = length == 8 ? 16 : 34;
      } else if (!info.fixedLength) {
        t.length = length;
      }
      t.scale = scale;
      return t;
    }
  }
  throw MakeError(-204, "42704", Quoted(typeName) + u" is an undefined name.");
}

// The graphic types count UTF-16 units and the others code points, so a surrogate pair takes 2
// places in a VARGRAPHIC and 1 in a VARCHAR.
std::int64_t TextLength(const Db2Type& type, std::u16string_view text) {
  return type.Family() == TypeFamily::Graphic ? static_cast<std::int64_t>(text.size()) : CharacterLength(text);
}

Value AssignToColumn(const Db2Type& type, const Value& value, std::u16string_view column) {
  // Null passes for any type; whether the column is nullable is not looked at here.
  if (value.IsNull()) return value;
  switch (type.kind) {
    case TypeKind::SmallInt: return Value::Integer(ToInteger(value, column, -32768, 32767));
    case TypeKind::Integer: return Value::Integer(ToInteger(value, column, INT32_MIN, INT32_MAX));
    case TypeKind::BigInt: return Value::Integer(ToInteger(value, column, INT64_MIN, INT64_MAX));
    case TypeKind::Boolean: {
      if (value.kind() == Value::Kind::Text) {
        std::u16string t = nr::ToUpper(nr::Trim(value.AsText()));
        if (t == u"TRUE" || t == u"T" || t == u"Y" || t == u"YES" || t == u"ON") return Value::Integer(1);
        if (t == u"FALSE" || t == u"F" || t == u"N" || t == u"NO" || t == u"OFF") return Value::Integer(0);
      }
      // Text that is none of the words above must be a number, so "1" is true and other words
      // fail. A Double of 0.5 is truncated to 0 and gives false.
      return Value::Integer(ToInteger(value, column, INT64_MIN, INT64_MAX) != 0 ? 1 : 0);
    }
    case TypeKind::Decimal: {
      nr::Decimal d = Rescale(ToDecimal(value, column), type.scale);
      // Checked after rescaling, on the value that will be stored. DECIMAL(5,2) leaves 3 integer
      // digits, so 1234.5 with its 4 overflows.
      if (d.IntegerDigits() > type.length - type.scale) throw Overflow();
      return Value::Decimal(ToText(d));
    }
    case TypeKind::DecFloat: {
      nr::Decimal d = ToDecimal(value, column);
      // Leading zeros take no precision but trailing ones do: digits 0001200 count as 4. An
      // all-zero number finds no such digit and fits.
      std::size_t significant = d.digits.find_first_not_of('0');
      if (significant != std::string::npos && d.digits.size() - significant > static_cast<std::size_t>(type.length)) {
        throw Overflow();
      }
      return Value::Decimal(ToText(d));
    }
    case TypeKind::Real: {
      // The range is judged after rounding to single precision: the shortest text of the
      // largest REAL (3.4028235e+38) lies above it before rounding and must still fit.
      double d = ToDouble(value, column);
      const float single = static_cast<float>(d);
      if (std::isinf(single)) throw Overflow();
      // Widened back, the value keeps its single rounding, so 0.1 is stored as about
      // 0.100000001490116.
      return Value::Double(static_cast<double>(single));
    }
    case TypeKind::Double: return Value::Double(ToDouble(value, column));
    case TypeKind::Char:
    case TypeKind::VarChar:
    case TypeKind::LongVarChar:
    case TypeKind::Clob:
    case TypeKind::Graphic:
    case TypeKind::VarGraphic:
    case TypeKind::LongVarGraphic:
    case TypeKind::DbClob: {
      std::u16string text = ToCharacter(value, column);
      // CatalogLength and not length, which is 0 for LONG VARCHAR and LONG VARGRAPHIC.
      std::int64_t max = type.CatalogLength();
      std::int64_t length = TextLength(type, text);
      if (length > max) {
        // DB2 drops trailing blanks that do not fit rather than failing.
        std::size_t keep = text.find_last_not_of(u' ');
        keep = keep == std::u16string::npos ? 0 : keep + 1;
        std::int64_t blanks = static_cast<std::int64_t>(text.size() - keep);
        // Fails only if the text is too long even without its trailing blanks. For VARCHAR(3),
        // "ab" with 3 blanks has length 5; 5 - 3 = 2 fits, and cutting 2 units leaves "ab" and one
        // blank.
        if (length - blanks > max) throw TooLong();
        // The cut removes blanks only, each one unit and one character, so the excess in
        // characters can be taken off the unit count even if the text holds surrogate pairs.
        text.resize(text.size() - static_cast<std::size_t>(length - max));
        length = max;
      }
      // Fixed-length types are stored at full length, which AssignsAsIs relies on when it asks for
      // an equal length.
      if (type.kind == TypeKind::Char || type.kind == TypeKind::Graphic) text.append(static_cast<std::size_t>(max - length), u' ');
      return Value::Text(std::move(text));
    }
    case TypeKind::Binary:
    case TypeKind::VarBinary:
    case TypeKind::Blob: {
      Bytes bytes;
      if (value.kind() == Value::Kind::Blob) {
        bytes = value.AsBlob();
      } else if (value.kind() != Value::Kind::Text || !value.AsText().empty()) {
        throw Incompatible(column);
      }
      if (static_cast<std::int64_t>(bytes.size()) > type.length) throw TooLong();
      // Short values are filled up with zero bytes: 2 bytes in a BINARY(4) gain two zeros.
      if (type.kind == TypeKind::Binary) bytes.resize(static_cast<std::size_t>(type.length), 0);
      return Value::Blob(std::move(bytes));
    }
    case TypeKind::Date: {
      DateTimeParts p = ToDateTime(value, column);
      // Only the date is required, so a text that also carries a time is accepted.
      if (!p.hasDate) throw BadDateTime();
      return Value::Text(FormatDate(p));
    }
    case TypeKind::Time: {
      DateTimeParts p = ToDateTime(value, column);
      if (!p.hasTime) throw BadDateTime();
      return Value::Text(FormatTime(p));
    }
    case TypeKind::Timestamp: {
      // A text already in the stored form of a TIMESTAMP(6) is stored as it is.
      std::optional<DateTimeParts> stored;
      if (type.scale == 6 && value.kind() == Value::Kind::Text && ParseStoredTimestamp(value.AsText(), stored) && stored) return value;
      DateTimeParts p = ToDateTime(value, column);
      if (!p.hasDate) throw BadDateTime();
      std::int64_t unit = 1;
      // The fraction is held in units of 10^-12 and cut, not rounded, to the column's digits. At
      // scale 6 the unit is 1000000, so 123456789012 becomes 123456000000.
      for (int i = type.scale; i < 12; ++i) unit *= 10;
      p.picos -= p.picos % unit;
      return Value::Text(FormatTimestamp(p, type.scale));
    }
    case TypeKind::Xml: return Value::Text(ToCharacter(value, column));
  }
  throw Incompatible(column);
}

// A false answer costs only the trip through AssignToColumn, but a wrong true would store a value
// that skipped its checks. When a case is unclear, false is the answer to give.
bool AssignsAsIs(const Db2Type& type, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::Integer: {
      const std::int64_t v = value.AsInteger();
      if (type.kind == TypeKind::SmallInt) return v >= -32768 && v <= 32767;
      if (type.kind == TypeKind::Integer) return v >= INT32_MIN && v <= INT32_MAX;
      // BOOLEAN answers false, since an integer such as 5 would be changed to 1.
      return type.kind == TypeKind::BigInt;
    }
    // REAL is left out because rounding to single precision may change the value.
    case Value::Kind::Double: return type.kind == TypeKind::Double && std::isfinite(value.AsDouble());
    case Value::Kind::Decimal: {
      if (type.kind != TypeKind::Decimal || !nr::IsPlainDecimal(value.AsDecimal(), type.scale)) return false;
      // The plain form has no leading zeros: its integer digits are those before the point.
      const std::u16string_view text = value.AsDecimal();
      const std::size_t sign = text.starts_with(u'-') ? 1 : 0;
      // Without a point find returns npos and min picks the text's end. "-12.50" has its point at
      // 3, less 1 for the sign, which makes 2 integer digits.
      std::size_t integerDigits = std::min(text.find(u'.'), text.size()) - sign;
      // The lone zero of "0.25" takes no integer place, so the value fits DECIMAL(2,2).
      if (integerDigits == 1 && text[sign] == u'0') integerDigits = 0;
      return static_cast<std::int64_t>(integerDigits) <= type.length - type.scale;
    }
    case Value::Kind::Text: {
      const std::u16string& text = value.AsText();
      switch (type.kind) {
        case TypeKind::VarChar:
        case TypeKind::LongVarChar:
        case TypeKind::Clob:
        case TypeKind::VarGraphic:
        case TypeKind::LongVarGraphic:
        case TypeKind::DbClob: return TextLength(type, text) <= type.CatalogLength();
        case TypeKind::Char:
        // Equality is needed because a shorter text would be padded and a longer one cut or
        // refused.
        case TypeKind::Graphic: return TextLength(type, text) == type.CatalogLength();
        case TypeKind::Xml: return true;
        case TypeKind::Timestamp: {
          std::optional<DateTimeParts> stored;
          return type.scale == 6 && ParseStoredTimestamp(text, stored) && stored;
        }
        // Text for a date, time, number, BOOLEAN or binary column may need reformatting or becomes
        // another kind of value, so it takes the full path.
        default: return false;
      }
    }
    case Value::Kind::Blob: {
      const auto size = static_cast<std::int64_t>(value.AsBlob().size());
      if (type.kind == TypeKind::Binary) return size == type.length;
      return (type.kind == TypeKind::VarBinary || type.kind == TypeKind::Blob) && size <= type.length;
    }
  }
  return false;
}

// Decided by family alone, without comparing lengths or scales, and not symmetric: DATE may become
// TIMESTAMP, but not the reverse.
bool IsCompatibleChange(const Db2Type& from, const Db2Type& to) {
  TypeFamily a = from.Family(), b = to.Family();
  // BOOLEAN is not numeric here, so it cannot be changed to INTEGER or back.
  auto numeric = [](TypeFamily f) { return f == TypeFamily::Integer || f == TypeFamily::Exact || f == TypeFamily::Float; };
  if (numeric(a) && numeric(b)) return true;
  if ((a == TypeFamily::Character || a == TypeFamily::Graphic) && (b == TypeFamily::Character || b == TypeFamily::Graphic)) {
    return true;
  }
  if (a == TypeFamily::Date && b == TypeFamily::Timestamp) return true;
  return a == b;
}

}  // namespace db2
