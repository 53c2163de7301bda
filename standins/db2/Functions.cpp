#include "standins/db2/Functions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/text/Db2DateTime.h"
#include "standins/db2/Db2Error.h"
#include "platform/text/Decimal.h"
#include "standins/common/SqliteText.h"
#include "standins/db2/Sqlite.h"
#include "standins/db2/Types.h"

namespace db2 {
namespace {

// Texts in and out of the functions as the server writes them (nr::standin::EncodeUtf8), so a
// value that passes through one (a column's new type) keeps every unit.
std::u16string ArgText(sqlite3_value* v) {
  std::u16string text;
  nr::standin::ReadText(v, text);
  return text;
}

void ResultText(sqlite3_context* ctx, const std::u16string& text) {
  std::string utf8;
  const std::ptrdiff_t bytes = nr::standin::EncodeUtf8(text, utf8);
  sqlite3_result_text64(ctx, utf8.data(), static_cast<sqlite3_uint64>(bytes), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void ResultError(sqlite3_context* ctx, const std::u16string& message) {
  sqlite3_result_error16(ctx, message.data(), static_cast<int>(message.size() * 2));
}

Value ArgValue(sqlite3_value* v, bool exact) {
  switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return Value::Null();
    case SQLITE_INTEGER: return Value::Integer(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return Value::Double(sqlite3_value_double(v));
    case SQLITE_BLOB: {
      auto p = static_cast<const std::uint8_t*>(sqlite3_value_blob(v));
      return Value::Blob(Bytes(p, p + sqlite3_value_bytes(v)));
    }
    default: return exact ? Value::Decimal(ArgText(v)) : Value::Text(ArgText(v));
  }
}

int CompareDecimalText(void*, int lengthA, const void* a, int lengthB, const void* b) {
  // The collation works on UTF-8 (the databases' encoding).
  std::string_view x(static_cast<const char*>(a), static_cast<std::size_t>(lengthA));
  std::string_view y(static_cast<const char*>(b), static_cast<std::size_t>(lengthB));
  auto dx = nr::ParseDecimal(nr::FromAscii(x));
  auto dy = nr::ParseDecimal(nr::FromAscii(y));
  if (dx && dy) return Compare(*dx, *dy);
  if (dx.has_value() != dy.has_value()) return dx ? -1 : 1;
  int c = x.compare(y);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// A VARCHAR_FORMAT format read into its elements; a statement reads its format once.
struct FormatElement {
  enum Kind : std::uint8_t { Literal, Year, Hour24, Hour12, Month, Day, Minute, Second, Fraction } kind = Literal;
  char16_t literal = 0;  // Literal
  int digits = 0;        // Fraction: 1 to 12
};
using CompiledFormat = std::vector<FormatElement>;

CompiledFormat CompileFormat(std::u16string_view format) {
  const std::u16string upper = nr::ToUpper(format);
  CompiledFormat out;
  std::size_t i = 0;
  auto at = [&](std::u16string_view element) { return std::u16string_view(upper).substr(i, element.size()) == element; };
  while (i < upper.size()) {
    FormatElement e;
    if (at(u"YYYY")) {
      e.kind = FormatElement::Year;
      i += 4;
    } else if (at(u"HH24")) {
      e.kind = FormatElement::Hour24;
      i += 4;
    } else if (at(u"HH12") || at(u"HH")) {
      e.kind = FormatElement::Hour12;
      i += at(u"HH12") ? 4 : 2;
    } else if (at(u"MM")) {
      e.kind = FormatElement::Month;
      i += 2;
    } else if (at(u"DD")) {
      e.kind = FormatElement::Day;
      i += 2;
    } else if (at(u"MI")) {
      e.kind = FormatElement::Minute;
      i += 2;
    } else if (at(u"SS")) {
      e.kind = FormatElement::Second;
      i += 2;
    } else if (at(u"FF")) {
      e.kind = FormatElement::Fraction;
      e.digits = 6;  // FF1 to FF12; FF alone is FF6
      i += 2;
      if (i + 1 < upper.size() && upper[i] == u'1' && upper[i + 1] >= u'0' && upper[i + 1] <= u'2') {
        e.digits = 10 + (upper[i + 1] - u'0');
        i += 2;
      } else if (i < upper.size() && upper[i] >= u'1' && upper[i] <= u'9') {
        e.digits = upper[i++] - u'0';
      }
    } else {
      e.literal = format[i++];
    }
    out.push_back(e);
  }
  return out;
}

// Writes `value` as exactly `width` digits (leading zeros; the lowest digits when wider).
char16_t* PutDigits(char16_t* out, std::int64_t value, int width) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// The length of the text a format writes: every element has its fixed width.
std::size_t FormattedLimit(const CompiledFormat& format) {
  std::size_t length = 0;
  for (const FormatElement& e : format)
    length += e.kind == FormatElement::Literal ? 1 : e.kind == FormatElement::Year ? 4 : e.kind == FormatElement::Fraction ? e.digits : 2;
  return length;
}

// Writes the formatted value at `out` (room for FormattedLimit units); returns its end.
char16_t* ApplyFormat(const CompiledFormat& format, const DateTimeParts& p, char16_t* out) {
  for (const FormatElement& e : format) {
    switch (e.kind) {
      case FormatElement::Literal: *out++ = e.literal; break;
      case FormatElement::Year: out = PutDigits(out, p.year, 4); break;
      case FormatElement::Hour24: out = PutDigits(out, p.hour, 2); break;
      case FormatElement::Hour12: out = PutDigits(out, p.hour % 12 == 0 ? 12 : p.hour % 12, 2); break;
      case FormatElement::Month: out = PutDigits(out, p.month, 2); break;
      case FormatElement::Day: out = PutDigits(out, p.day, 2); break;
      case FormatElement::Minute: out = PutDigits(out, p.minute, 2); break;
      case FormatElement::Second: out = PutDigits(out, p.second, 2); break;
      case FormatElement::Fraction: {
        char16_t picos[12];
        PutDigits(picos, p.picos, 12);
        out = std::copy_n(picos, e.digits, out);
        break;
      }
    }
  }
  return out;
}

const CompiledFormat& DefaultFormat() {
  static const CompiledFormat format = CompileFormat(u"YYYY-MM-DD HH24:MI:SS.FF");
  return format;
}

bool IsDefaultFormat(const CompiledFormat& format) {
  const CompiledFormat& standard = DefaultFormat();
  return std::equal(format.begin(), format.end(), standard.begin(), standard.end(), [](const FormatElement& a, const FormatElement& b) {
    return a.kind == b.kind && a.literal == b.literal && a.digits == b.digits;
  });
}

// A format as a statement keeps it between its rows.
struct PreparedFormat {
  CompiledFormat elements;
  bool isDefault = false;
};

bool ParseStoredForm(const unsigned char* text, int length, std::optional<DateTimeParts>& parts) {
  return ParseStoredTimestamp(std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)), parts);
}

// Runs once per row of a whole-table read: the format is read once per statement, the
// value's text is read where SQLite holds it, and the result is built without allocating.
void VarcharFormatFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  const CompiledFormat* format = &DefaultFormat();
  bool isDefault = true;
  CompiledFormat given;
  if (argc > 1) {
    const auto* kept = static_cast<const PreparedFormat*>(sqlite3_get_auxdata(ctx, 1));
    if (kept) {
      format = &kept->elements;
      isDefault = kept->isDefault;
    } else {
      given = CompileFormat(ArgText(argv[1]));
      format = &given;
      isDefault = IsDefaultFormat(given);
      // Kept for the statement's next rows when the format is a constant.
      sqlite3_set_auxdata(ctx, 1, std::make_unique<PreparedFormat>(PreparedFormat{given, isDefault}).release(),
                          [](void* p) { delete static_cast<PreparedFormat*>(p); });
    }
  }
  // A timestamp as stored is read where SQLite keeps it; asked for in the default format,
  // it is its own result. Another short ASCII datetime text is read from the UTF-8 bytes
  // SQLite keeps; anything else takes the general way.
  std::optional<DateTimeParts> parts;
  const auto* bytes = sqlite3_value_text(argv[0]);
  const int length = sqlite3_value_bytes(argv[0]);
  if (bytes && sqlite3_value_type(argv[0]) == SQLITE_TEXT && ParseStoredForm(bytes, length, parts)) {
    if (parts && isDefault) {
      // Copied into the result's own buffer, which SQLite keeps from row to row; measured
      // by SQLite (-1), so that the result is marked as terminated and read without a copy.
      sqlite3_result_text(ctx, reinterpret_cast<const char*>(bytes), -1, SQLITE_TRANSIENT);
      return;
    }
  } else {
    char16_t wide[64];
    bool ascii = bytes && length <= static_cast<int>(std::size(wide));
    for (int i = 0; ascii && i < length; ++i) {
      if (bytes[i] >= 0x80) ascii = false;
      else wide[i] = static_cast<char16_t>(bytes[i]);
    }
    if (ascii) parts = ParseDateTime(std::u16string_view(wide, static_cast<std::size_t>(length)));
    else parts = ParseDateTime(ArgText(argv[0]));
  }
  if (!parts) {
    ResultError(ctx, MakeError(-171, "42815", u"The statement was not processed because the data type, length or value "
                                              u"of the argument for the parameter in position \"1\" of routine "
                                              u"\"VARCHAR_FORMAT\" is incorrect.").Message());
    return;
  }
  char16_t small[128];
  std::u16string large;
  char16_t* out = small;
  if (FormattedLimit(*format) > std::size(small)) {
    large.resize(FormattedLimit(*format));
    out = large.data();
  }
  const char16_t* end = ApplyFormat(*format, *parts, out);
  // Handed over in the database's encoding when it is ASCII, as it nearly always is.
  char narrow[std::size(small)];
  bool plain = end - out <= static_cast<std::ptrdiff_t>(std::size(narrow));
  for (const char16_t* c = out; plain && c != end; ++c) {
    if (*c >= 0x80) plain = false;
    else narrow[c - out] = static_cast<char>(*c);
  }
  if (plain) sqlite3_result_text(ctx, narrow, static_cast<int>(end - out), SQLITE_TRANSIENT);
  else sqlite3_result_text16(ctx, out, static_cast<int>((end - out) * 2), SQLITE_TRANSIENT);
}

void CurrentTimestampFunction(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, FormatTimestamp(Now())); }

void ResultValue(sqlite3_context* ctx, const Value& value) {
  switch (value.kind()) {
    case Value::Kind::Integer: sqlite3_result_int64(ctx, value.AsInteger()); break;
    case Value::Kind::Double: sqlite3_result_double(ctx, value.AsDouble()); break;
    case Value::Kind::Text: ResultText(ctx, value.AsText()); break;
    case Value::Kind::Decimal: ResultText(ctx, value.AsDecimal()); break;
    case Value::Kind::Blob:
      // A null data pointer would give NULL: an empty value stays an empty BLOB.
      if (value.AsBlob().empty()) sqlite3_result_zeroblob(ctx, 0);
      else sqlite3_result_blob64(ctx, value.AsBlob().data(), value.AsBlob().size(), SQLITE_TRANSIENT);
      break;
    default: sqlite3_result_null(ctx);
  }
}

// db2_stored(value, type, length, scale, column): the value as an assignment to such a column
// stores it (a DATE given a timestamp text keeps its date), or the DB2 error of the assignment.
void StoredFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  try {
    const Db2Type type = TypeFromCatalog(ArgText(argv[1]), sqlite3_value_int64(argv[2]), sqlite3_value_int(argv[3]));
    ResultValue(ctx, AssignToColumn(type, ArgValue(argv[0], type.Family() == TypeFamily::Exact), ArgText(argv[4])));
  } catch (const Db2Error& e) {
    ResultError(ctx, e.Message());
  }
}

// db2_assign(value, type, length, scale, old type, old length, old scale, table, column):
// the value converted for ALTER ... SET DATA TYPE, which must not lose anything.
void AssignFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  std::u16string table = ArgText(argv[7]), column = ArgText(argv[8]);
  try {
    Db2Type to = TypeFromCatalog(ArgText(argv[1]), sqlite3_value_int64(argv[2]), sqlite3_value_int(argv[3]));
    Db2Type from = TypeFromCatalog(ArgText(argv[4]), sqlite3_value_int64(argv[5]), sqlite3_value_int(argv[6]));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
      sqlite3_result_null(ctx);
      return;
    }
    Value original = ArgValue(argv[0], from.Family() == TypeFamily::Exact);
    Value converted = AssignToColumn(to, original, column);
    if (AssignToColumn(from, converted, column) != AssignToColumn(from, original, column)) throw std::runtime_error("lossy");
    ResultValue(ctx, converted);
  } catch (const std::exception&) {
    ResultError(ctx, MakeError(-190, "42837", u"ALTER TABLE " + Quoted(table) + u" specified attributes for column " +
                                                  Quoted(column) + u" that are not compatible with the existing column.")
                         .Message());
  }
}

// A DECIMAL text already in its stored form (the column's scale, no leading zeros) with
// no more integer digits than the column allows: assigning it would change nothing.
// A short ASCII text argument widened into `wide`, read from the UTF-8 bytes SQLite keeps:
// asking for UTF-16 would convert the value where it lies, and the row would be converted
// back to be stored.
bool ShortAscii(sqlite3_value* value, char16_t (&wide)[64], std::u16string_view& text) {
  const auto* bytes = sqlite3_value_text(value);
  const int length = sqlite3_value_bytes(value);
  if (!bytes || length > static_cast<int>(std::size(wide))) return false;
  for (int i = 0; i < length; ++i) {
    if (bytes[i] >= 0x80) return false;
    wide[i] = static_cast<char16_t>(bytes[i]);
  }
  text = std::u16string_view(wide, static_cast<std::size_t>(length));
  return true;
}

std::u16string_view WideArg(sqlite3_value* value, char16_t (&wide)[64]) {
  std::u16string_view text;
  if (ShortAscii(value, wide, text)) return text;
  auto units = static_cast<const char16_t*>(sqlite3_value_text16(value));
  return units ? std::u16string_view(units, static_cast<std::size_t>(sqlite3_value_bytes16(value)) / 2) : std::u16string_view();
}

bool FitsAsStored(const Db2Type& type, sqlite3_value* value) {
  char16_t wide[64];
  if (!sqlite3_value_text(value)) return false;
  const std::u16string_view digits = WideArg(value, wide);
  if (!nr::IsPlainDecimal(digits, type.scale)) return false;
  std::u16string_view integer = digits.substr(0, digits.find(u'.'));
  if (!integer.empty() && integer.front() == u'-') integer.remove_prefix(1);
  const std::int64_t integerDigits = integer == u"0" ? 0 : static_cast<std::int64_t>(integer.size());
  return integerDigits <= type.length - type.scale;
}

bool IsDateTimeFamily(TypeFamily family) {
  return family == TypeFamily::Date || family == TypeFamily::Time || family == TypeFamily::Timestamp;
}

// A text that assigning to a date, time or timestamp column takes: one of DB2's forms with
// the part the column needs.
bool ReadsAsDateTime(const Db2Type& type, sqlite3_value* value) {
  const auto* bytes = sqlite3_value_text(value);
  if (!bytes) return false;
  std::optional<DateTimeParts> parts;
  if (!ParseStoredForm(bytes, sqlite3_value_bytes(value), parts)) {
    char16_t wide[64];
    parts = ParseDateTime(WideArg(value, wide));
  }
  return parts && (type.kind == TypeKind::Time ? parts->hasTime : parts->hasDate);
}

// db2_valid(value, type, length, scale, column): 1 when DB2 would store the value in
// such a column, else the DB2 error. Guards values written by SQL text, which do not
// pass through the parameter conversion.
bool FitsInteger(sqlite3_value* value, std::int64_t low, std::int64_t high) {
  const std::int64_t n = sqlite3_value_int64(value);
  return n >= low && n <= high;
}

// A text no longer in UTF-16 units than a graphic column holds. A text takes at least one
// UTF-8 byte per UTF-16 unit, so one that is short in bytes fits without being converted.
bool GraphicFits(sqlite3_value* text, std::int64_t length) {
  return sqlite3_value_bytes(text) <= length || sqlite3_value_bytes16(text) / 2 <= length;
}

// What a column check keeps for the statement: the column's type, parsed once, and whether
// the column is among the assigned ones of the statement's run `run`.
struct ColumnCheck {
  Db2Type type;
  std::uint64_t run = 0;
  bool assigned = false;
};

void ValidFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  int storage = sqlite3_value_type(argv[0]);
  if (storage == SQLITE_NULL) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  const auto* assigned = static_cast<const AssignedColumns*>(sqlite3_user_data(ctx));
  if (assigned && assigned->names && assigned->every) {
    sqlite3_result_int(ctx, 1);
    return;
  }
  try {
    // The column's type is the same on every row: parse it once per statement.
    auto* check = static_cast<ColumnCheck*>(sqlite3_get_auxdata(ctx, 1));
    std::optional<ColumnCheck> parsed;  // made only on the statement's first row
    if (!check) {
      parsed.emplace();
      parsed->type = TypeFromCatalog(ArgText(argv[1]), sqlite3_value_int64(argv[2]), sqlite3_value_int(argv[3]));
      sqlite3_set_auxdata(ctx, 1, std::make_unique<ColumnCheck>(*parsed).release(),
                          [](void* p) { delete static_cast<ColumnCheck*>(p); });
      check = &*parsed;  // SQLite may have let go of it already
    }
    if (assigned && assigned->names) {
      if (check->run != assigned->run) {
        const std::u16string column = ArgText(argv[4]);
        check->assigned = std::find(assigned->names->begin(), assigned->names->end(), column) != assigned->names->end();
        check->run = assigned->run;
      }
      if (check->assigned) {
        sqlite3_result_int(ctx, 1);
        return;
      }
    }
    const Db2Type* type = &check->type;
    // Values in their stored form, as parameters arrive, pass on their size alone.
    TypeFamily family = type->Family();
    std::int64_t length = type->CatalogLength();
    bool plain = (family == TypeFamily::Float && storage == SQLITE_FLOAT && std::isfinite(sqlite3_value_double(argv[0]))) ||
                 (family == TypeFamily::Character && storage == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) <= length) ||
                 (family == TypeFamily::Graphic && storage == SQLITE_TEXT && GraphicFits(argv[0], length)) ||
                 (family == TypeFamily::Binary && storage == SQLITE_BLOB && sqlite3_value_bytes(argv[0]) <= length) ||
                 (type->kind == TypeKind::BigInt && storage == SQLITE_INTEGER) ||
                 (type->kind == TypeKind::Integer && storage == SQLITE_INTEGER && FitsInteger(argv[0], INT32_MIN, INT32_MAX)) ||
                 (type->kind == TypeKind::SmallInt && storage == SQLITE_INTEGER && FitsInteger(argv[0], -32768, 32767)) ||
                 (type->kind == TypeKind::Decimal && storage == SQLITE_TEXT && FitsAsStored(*type, argv[0])) ||
                 (IsDateTimeFamily(family) && storage == SQLITE_TEXT && ReadsAsDateTime(*type, argv[0]));
    if (!plain) AssignToColumn(*type, ArgValue(argv[0], family == TypeFamily::Exact), ArgText(argv[4]));
    sqlite3_result_int(ctx, 1);
  } catch (const Db2Error& e) {
    ResultError(ctx, e.Message());
  }
}

// DB2_REAL(value): a number written by SQL text into a REAL column, as the column holds it:
// single precision (the rows of parameters arrive rounded already).
void RealFunction(sqlite3_context* ctx, int, sqlite3_value** argv) {
  const int storage = sqlite3_value_type(argv[0]);
  if (storage != SQLITE_FLOAT && storage != SQLITE_INTEGER) return sqlite3_result_value(ctx, argv[0]);
  static const Db2Type kReal = TypeFromCatalog(u"REAL", 4, 0);
  try {
    const Value single = AssignToColumn(kReal, ArgValue(argv[0], false), u"");
    sqlite3_result_double(ctx, single.AsDouble());
  } catch (const Db2Error& e) {
    ResultError(ctx, e.Message());
  }
}

}  // namespace

std::u16string VarcharFormat(std::u16string_view value, std::u16string_view format) {
  auto parts = ParseDateTime(value);
  if (!parts) return {};
  const CompiledFormat compiled = CompileFormat(format);
  std::u16string out(FormattedLimit(compiled), u'\0');
  out.resize(static_cast<std::size_t>(ApplyFormat(compiled, *parts, out.data()) - out.data()));
  return out;
}

void RegisterFunctions(sqlite3* db, const AssignedColumns* assigned) {
  sqlite3_create_collation_v2(db, "DB2DECIMAL", SQLITE_UTF8, nullptr, CompareDecimalText, nullptr);
  // UTF-8, the databases' encoding: the datetime text arrives without a conversion.
  sqlite3_create_function16(db, u"VARCHAR_FORMAT", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, VarcharFormatFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"VARCHAR_FORMAT", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, VarcharFormatFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"TO_CHAR", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, VarcharFormatFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"DB2_CURRENT_TIMESTAMP", 0, SQLITE_UTF16, nullptr, CurrentTimestampFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"DB2_VALID", 5, SQLITE_UTF16 | SQLITE_DETERMINISTIC, const_cast<AssignedColumns*>(assigned),
                            ValidFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"DB2_STORED", 5, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, StoredFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"DB2_ASSIGN", 9, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, AssignFunction, nullptr, nullptr);
  sqlite3_create_function16(db, u"DB2_REAL", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, RealFunction, nullptr, nullptr);
}

}  // namespace db2
