/*
 * Gives SQLite exact decimal arithmetic on values kept as text, through SQL functions and a
 * collation. The SQL callbacks unpack their arguments and rely on the same parsing, rescaling and
 * comparing helpers that the C++ functions use. Checking has two paths: plain texts are counted in
 * place without building a decimal, and everything else is parsed and rounded first.
 * RegisterDecimalFunctions ties the callbacks to a connection and has to run before statements
 * there use their names.
 */
#include "standins/mssql/store/MsDecimal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

#include "platform/text/Decimal.h"
#include "platform/text/Text.h"

namespace nr::mssql {

namespace {

// FitsDecimal for the plain form ("-"/"+", digits, "." and at most `scale` fraction digits):
// such a value is only padded, never rounded, so its digits are counted where they lie.
// Nothing for any other text.
std::optional<bool> FitsPlainDecimal(std::string_view text, int precision, int scale) {
  std::size_t i = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
  const std::size_t integerStart = i;
  while (i < text.size() && text[i] == '0') ++i;
  const std::size_t significantStart = i;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
  const std::size_t integerDigits = i - significantStart;
  // At least one digit must stand before the point, so ".5", a lone sign and empty text are left
  // to the full parser.
  if (i == integerStart) return std::nullopt;
  std::size_t fractionZeros = 0, fraction = 0;
  bool nonZeroFraction = false;
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++fraction) {
      if (text[i] != '0') nonZeroFraction = true;
      if (!nonZeroFraction) ++fractionZeros;
    }
  }
  scale = std::max(scale, 0);
  // More fraction digits than the scale would need rounding, which can add a digit: 9.99 at scale
  // 1 becomes 10.0. Such text goes to the slower path.
  if (i != text.size() || fraction > static_cast<std::size_t>(scale)) return std::nullopt;
  std::size_t significant = 0;
  // Counts digits as they would be after padding to the scale. At scale 2, "007.5" counts as 7.50
  // and needs 3 digits, "0.05" needs 1 and "0.00" needs none.
  if (integerDigits > 0) significant = integerDigits + static_cast<std::size_t>(scale);
  else if (nonZeroFraction) significant = static_cast<std::size_t>(scale) - fractionZeros;
  return significant <= static_cast<std::size_t>(std::max(precision, 1));
}

std::string ValueText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

// NULL stays NULL, and text that does not parse as a decimal is returned unchanged instead of
// failing the query. SQLITE_TRANSIENT makes SQLite copy the result, since the local string ends
// with the call.
void DecText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string text = ValueText(argv[0]);
  auto out = CanonicalDecimal(text, sqlite3_value_int(argv[1]));
  if (!out) return sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  sqlite3_result_text(ctx, out->c_str(), static_cast<int>(out->size()), SQLITE_TRANSIENT);
}

// Returns 1 for a value that may be stored, NULL included, and otherwise raises an SQL error, so
// the result is never 0.
void DecCheck(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
  // Values as they are bound (the plain form) are checked where SQLite keeps them.
  const auto* raw = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  // The byte count is asked for after the text, because fetching the text may convert the value
  // and change its length. The view borrows SQLite's memory and copies nothing.
  const std::string_view stored(raw ? raw : "", raw ? static_cast<std::size_t>(sqlite3_value_bytes(argv[0])) : 0);
  if (const auto fits = FitsPlainDecimal(stored, sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2]))) {
    if (*fits) return sqlite3_result_int(ctx, 1);
    return sqlite3_result_error(ctx, "Arithmetic overflow error converting numeric to data type numeric.", -1);
  }
  std::string text(stored);
  if (!ParseDecimal(text)) return sqlite3_result_error(ctx, "Error converting data type nvarchar to numeric.", -1);
  if (!FitsDecimal(text, sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2])))
    return sqlite3_result_error(ctx, "Arithmetic overflow error converting numeric to data type numeric.", -1);
  sqlite3_result_int(ctx, 1);
}

// The shortest text that reads back as the same double: SQLite's own text keeps 15 digits.
void RealText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) != SQLITE_FLOAT) {
    std::string text = ValueText(argv[0]);
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    return sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  const std::string text = ToUtf8(ToText(sqlite3_value_double(argv[0])));
  sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// SQLite passes lengths with the texts and does not promise a terminating zero, so the views are
// built from both.
int Collate(void*, int na, const void* a, int nb, const void* b) {
  return CompareDecimal(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}
}  // namespace

// Halves round away from zero: 2.345 at scale 2 gives 2.35, and -2.345 gives -2.35. A negative
// scale counts as 0.
std::optional<std::string> CanonicalDecimal(std::string_view text, int scale) {
  auto value = ParseDecimal(text);
  if (!value) return std::nullopt;
  return ToUtf8(ToText(Rescale(*value, std::max(scale, 0), DecimalRounding::HalfAwayFromZero)));
}

bool FitsDecimal(std::string_view text, int precision, int scale) {
  if (const auto fits = FitsPlainDecimal(text, precision, scale)) return *fits;
  auto value = ParseDecimal(text);
  if (!value) return false;
  // Rounding comes before counting: 99.995 for precision 4 and scale 2 becomes 100.00, which has
  // five digits and does not fit.
  return SignificantDigits(Rescale(*value, std::max(scale, 0), DecimalRounding::HalfAwayFromZero)) <=
         std::max(precision, 1);
}

int CompareDecimal(std::string_view a, std::string_view b) {
  auto va = ParseDecimal(a), vb = ParseDecimal(b);
  if (va && vb) return Compare(*va, *vb);
  // Placing every number before every other text keeps the order consistent, which a collation
  // needs for sorting and for index lookups.
  if (va) return -1;
  if (vb) return 1;
  const int c = a.compare(b);
  return c < 0 ? -1 : c > 0;
}

void RegisterDecimalFunctions(sqlite3* db) {
  // SQLITE_DETERMINISTIC promises equal results for equal arguments, which lets SQLite reuse
  // results and accept the functions in index expressions. The fixed argument counts let the
  // callbacks ignore theirs.
  sqlite3_create_function_v2(db, "nr_dec_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DecText, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_dec_check", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DecCheck, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_real_text", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, RealText, nullptr,
                             nullptr, nullptr);
  sqlite3_create_collation_v2(db, "nr_decimal", SQLITE_UTF8, nullptr, Collate, nullptr);
}

}  // namespace nr::mssql
