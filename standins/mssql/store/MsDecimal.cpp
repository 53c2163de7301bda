#include "standins/mssql/store/MsDecimal.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>

namespace nr::mssql {

namespace {
// A decimal as sign, digits without leading zeros, and the power of ten of the last digit.
struct Parsed {
  bool negative = false;
  std::string digits;  // empty for zero
  long exponent = 0;
};

std::optional<Parsed> Parse(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  Parsed p;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) p.negative = s[i++] == '-';
  bool any = false, point = false;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c >= '0' && c <= '9') {
      any = true;
      if (point) --p.exponent;
      if (!(p.digits.empty() && c == '0')) p.digits += c;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (!any) return std::nullopt;
  if (i < s.size()) {
    if (s[i] != 'e' && s[i] != 'E') return std::nullopt;
    ++i;
    bool negExp = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negExp = s[i++] == '-';
    if (i >= s.size()) return std::nullopt;
    long e = 0;
    for (; i < s.size(); ++i) {
      if (s[i] < '0' || s[i] > '9') return std::nullopt;
      if (e < 100000) e = e * 10 + (s[i] - '0');
    }
    p.exponent += negExp ? -e : e;
  }
  if (p.digits.empty()) p.negative = false;
  return p;
}

// Digits of the value scaled to `scale` fraction digits, rounded half away from zero.
std::string Scaled(const Parsed& p, int scale) {
  std::string d = p.digits;
  long shift = p.exponent + scale;  // power of ten of the last digit after scaling
  if (shift >= 0) {
    d.append(static_cast<std::size_t>(std::min<long>(shift, 100000)), '0');
    return d;
  }
  std::size_t drop = static_cast<std::size_t>(-shift);
  if (drop > d.size()) return "0";
  bool roundUp = drop > 0 && d[d.size() - drop] >= '5';
  d.resize(d.size() - drop);
  if (d.empty()) d = "0";
  if (roundUp) {
    std::size_t k = d.size();
    while (k > 0) {
      if (d[k - 1] == '9') {
        d[k - 1] = '0';
        --k;
      } else {
        ++d[k - 1];
        break;
      }
    }
    if (k == 0) d.insert(d.begin(), '1');
  }
  return d;
}

std::string Format(bool negative, std::string digits, int scale) {
  std::size_t nz = digits.find_first_not_of('0');
  digits = nz == std::string::npos ? std::string() : digits.substr(nz);
  if (digits.size() <= static_cast<std::size_t>(scale)) digits.insert(0, scale + 1 - digits.size(), '0');
  std::string out = negative && digits.find_first_not_of('0') != std::string::npos ? "-" : "";
  out += digits.substr(0, digits.size() - scale);
  if (scale > 0) out += "." + digits.substr(digits.size() - scale);
  return out;
}

std::string ValueText(sqlite3_value* v) {
  const unsigned char* t = sqlite3_value_text(v);
  return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

void DecText(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
  std::string text = ValueText(argv[0]);
  auto out = CanonicalDecimal(text, sqlite3_value_int(argv[1]));
  if (!out) return sqlite3_result_text(ctx, text.c_str(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  sqlite3_result_text(ctx, out->c_str(), static_cast<int>(out->size()), SQLITE_TRANSIENT);
}

void DecCheck(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_int(ctx, 1);
  std::string text = ValueText(argv[0]);
  if (!Parse(text)) return sqlite3_result_error(ctx, "Error converting data type nvarchar to numeric.", -1);
  if (!FitsDecimal(text, sqlite3_value_int(argv[1]), sqlite3_value_int(argv[2])))
    return sqlite3_result_error(ctx, "Arithmetic overflow error converting numeric to data type numeric.", -1);
  sqlite3_result_int(ctx, 1);
}

int Collate(void*, int na, const void* a, int nb, const void* b) {
  return CompareDecimal(std::string_view(static_cast<const char*>(a), static_cast<std::size_t>(na)),
                        std::string_view(static_cast<const char*>(b), static_cast<std::size_t>(nb)));
}
}  // namespace

std::optional<std::string> CanonicalDecimal(std::string_view text, int scale) {
  auto p = Parse(text);
  if (!p) return std::nullopt;
  if (scale < 0) scale = 0;
  return Format(p->negative, Scaled(*p, scale), scale);
}

bool FitsDecimal(std::string_view text, int precision, int scale) {
  auto p = Parse(text);
  if (!p) return false;
  std::string d = Scaled(*p, scale);
  std::size_t nz = d.find_first_not_of('0');
  std::size_t significant = nz == std::string::npos ? 0 : d.size() - nz;
  return significant <= static_cast<std::size_t>(std::max(precision, 1));
}

int CompareDecimal(std::string_view a, std::string_view b) {
  auto pa = Parse(a), pb = Parse(b);
  if (!pa || !pb) {
    if (pa) return -1;
    if (pb) return 1;
    int c = a.compare(b);
    return c < 0 ? -1 : c > 0;
  }
  int sa = pa->digits.empty() ? 0 : pa->negative ? -1 : 1;
  int sb = pb->digits.empty() ? 0 : pb->negative ? -1 : 1;
  if (sa != sb) return sa < sb ? -1 : 1;
  if (sa == 0) return 0;
  // Same sign: compare magnitudes by the position of the leading digit, then digit by digit.
  long lead_a = pa->exponent + static_cast<long>(pa->digits.size());
  long lead_b = pb->exponent + static_cast<long>(pb->digits.size());
  int magnitude = 0;
  if (lead_a != lead_b) {
    magnitude = lead_a < lead_b ? -1 : 1;
  } else {
    std::string da = pa->digits, db = pb->digits;
    while (!da.empty() && da.back() == '0') da.pop_back();
    while (!db.empty() && db.back() == '0') db.pop_back();
    std::size_t n = std::max(da.size(), db.size());
    da.resize(n, '0');
    db.resize(n, '0');
    int c = da.compare(db);
    magnitude = c < 0 ? -1 : c > 0;
  }
  return sa > 0 ? magnitude : -magnitude;
}

void RegisterDecimalFunctions(sqlite3* db) {
  sqlite3_create_function_v2(db, "nr_dec_text", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DecText, nullptr,
                             nullptr, nullptr);
  sqlite3_create_function_v2(db, "nr_dec_check", 3, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, DecCheck, nullptr,
                             nullptr, nullptr);
  sqlite3_create_collation_v2(db, "nr_decimal", SQLITE_UTF8, nullptr, Collate, nullptr);
}

}  // namespace nr::mssql
