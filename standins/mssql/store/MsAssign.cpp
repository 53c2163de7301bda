/*
 * Rewrites INSERT and UPDATE token lists so that values reach SQLite in the stored form of their
 * column, and supplies the SQL function nr_date that handles the date-time part while the
 * statement runs. RewriteAssignments chooses the path by the first word; both paths look up the
 * target's columns through the session and wrap values in a call picked by column type. Date texts
 * are therefore not read during the rewrite: nr_date later hands them to StoredDateText, which
 * parses, checks and reformats them. A connection needs nr_date, nr_real, nr_guid and nr_pad
 * registered before it prepares a rewritten statement that calls them.
 */
#include "standins/mssql/store/MsAssign.h"

#include <sqlite3.h>

#include <array>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTranslate.h"
#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/store/MsValueForm.h"

namespace nr::mssql {

namespace {
using Tokens = std::vector<MsToken>;

// Being noreturn, it lets callers dereference an optional right after the check that would have
// ended here.
[[noreturn]] void ConversionFailed() {
  throw MsStoreError(u"Conversion failed when converting date and/or time from character string.", 241);
}

// The defaults matter: a text with only a time keeps 1900-01-01 as its date, so "10:30" for a
// datetime is stored as "1900-01-01 10:30:00".
struct DateParts {
  int year = 1900, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  std::u16string fraction;  // digits after the point, as written
  std::u16string offset;    // "+hh:mm" of a datetimeoffset
  bool hasDate = false, hasTime = false;
};

// Compares only the first three letters, without regard to case, so "Jul", "july" and "JULY" all
// give 7. A result of 0 means no month, which callers must test before use.
int MonthOf(std::u16string_view word) {
  static constexpr std::array<std::u16string_view, 12> kMonths = {u"jan", u"feb", u"mar", u"apr", u"may", u"jun",
                                                                  u"jul", u"aug", u"sep", u"oct", u"nov", u"dec"};
  const std::u16string w = nr::ToLower(word);
  if (w.size() < 3) return 0;
  for (std::size_t m = 0; m < kMonths.size(); ++m)
    if (w.compare(0, 3, kMonths[m]) == 0) return static_cast<int>(m) + 1;
  return 0;
}

// Goes by the number of digits written, not by the value: "49" gives 2049 and "50" gives 1950,
// while "0096" stays year 96.
int FullYear(int year, std::size_t digits) {
  if (digits > 2) return year;
  return year < 50 ? 2000 + year : 1900 + year;  // the server's two-digit year cut-off, 2049
}

// A cursor that moves over one text once. Neither pos_ nor parts_ is reset, so each text needs a
// reader of its own.
class DateReader {
 public:
  DateReader(std::u16string_view text, std::u16string_view order, bool isoDashes)
      : s_(nr::Trim(text)), order_(order), isoDashes_(isoDashes) {}

  // The order is fixed: date, optional T, time, offset, with blanks allowed between them. ReadDate
  // returns false without consuming anything when the text starts with a time, so ReadTime then
  // starts at the hour.
  DateParts Read() {
    Blanks();
    if (!ReadDate()) parts_.hasDate = false;
    Blanks();
    // The T is accepted only as the mark between a date and a time, never in front of a time
    // alone.
    if (pos_ < s_.size() && (s_[pos_] == u'T' || s_[pos_] == u't') && parts_.hasDate) ++pos_;
    Blanks();
    if (pos_ < s_.size() && IsDigit(s_[pos_])) ReadTime();
    Blanks();
    ReadOffset();
    Blanks();
    // Text left over after the last part is an error, so "1996-07-04 abc" is refused instead of
    // being cut to its date.
    if (pos_ != s_.size() || (!parts_.hasDate && !parts_.hasTime)) ConversionFailed();
    return parts_;
  }

 private:
  static bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
  void Blanks() {
    while (pos_ < s_.size() && (s_[pos_] == u' ' || s_[pos_] == u'\t')) ++pos_;
  }
  // Digits at pos_; their count in `digits`.
  std::optional<int> Number(std::size_t& digits) {
    // Stopping after nine digits keeps the value within an int; further digits stay unread at pos_
    // for the caller to meet.
    digits = 0;
    int value = 0;
    while (pos_ < s_.size() && IsDigit(s_[pos_]) && digits < 9) value = value * 10 + (s_[pos_++] - u'0'), ++digits;
    if (!digits) return std::nullopt;
    return value;
  }
  // Takes ASCII letters only and may return an empty word, which MonthOf turns into 0 and ReadTime
  // takes as no am or pm.
  std::u16string Word() {
    std::size_t start = pos_;
    while (pos_ < s_.size() && ((s_[pos_] >= u'a' && s_[pos_] <= u'z') || (s_[pos_] >= u'A' && s_[pos_] <= u'Z'))) ++pos_;
    return std::u16string(s_.substr(start, pos_ - start));
  }

  // The character after the first number decides the form: a colon means a time, a blank a month
  // name, the end or T an unseparated date, and a separator a three-part date. False means there
  // is no date here; a malformed date throws.
  bool ReadDate() {
    const std::size_t start = pos_;
    if (pos_ < s_.size() && !IsDigit(s_[pos_])) return ReadAlphaDate();
    // A time alone: digits then ':'.
    std::size_t digits = 0;
    auto first = Number(digits);
    if (!first) return false;
    // Steps back to the first digit because ReadTime has to read the hour itself.
    if (pos_ < s_.size() && s_[pos_] == u':') {
      pos_ = start;
      return false;
    }
    if (digits <= 2 && pos_ < s_.size() && s_[pos_] == u' ') {  // 4 Jul 1996
      Blanks();
      const int month = MonthOf(Word());
      Blanks();
      std::size_t yd = 0;
      auto year = Number(yd);
      if (!month || !year) ConversionFailed();
      SetDate(FullYear(*year, yd), month, *first);
      return true;
    }
    if (pos_ >= s_.size() || s_[pos_] == u' ' || s_[pos_] == u'T') {
      // Unseparated: yyyymmdd or yymmdd.
      const std::u16string d = s_.substr(start, digits);
      // The width alone fixes the layout, whatever the date format says: "19960704" splits as
      // 1996, 07, 04 and "960704" as 96, 07, 04, the 96 becoming 1996.
      if (digits != 8 && digits != 6) ConversionFailed();
      const std::size_t y = digits == 8 ? 4 : 2;
      parts_.year = FullYear(Parse(d.substr(0, y)), y);
      parts_.month = Parse(d.substr(y, 2));
      parts_.day = Parse(d.substr(y + 2, 2));
      parts_.hasDate = true;
      return true;
    }
    if (s_[pos_] != u'/' && s_[pos_] != u'-' && s_[pos_] != u'.') ConversionFailed();
    // The same separator must come again before the third part, so "1996-07/04" is refused.
    const char16_t separator = s_[pos_++];
    if (pos_ < s_.size() && !IsDigit(s_[pos_])) {  // 4-Jul-1996
      const int month = MonthOf(Word());
      if (!month || pos_ >= s_.size() || s_[pos_] != separator) ConversionFailed();
      ++pos_;
      std::size_t yd = 0;
      auto year = Number(yd);
      if (!year) ConversionFailed();
      SetDate(FullYear(*year, yd), month, *first);
      return true;
    }
    std::size_t d2 = 0, d3 = 0;
    auto second = Number(d2);
    if (!second || pos_ >= s_.size() || s_[pos_] != separator) ConversionFailed();
    ++pos_;
    auto third = Number(d3);
    if (!third) ConversionFailed();
    int values[3] = {*first, *second, *third};
    // Each number keeps its own digit count, because only the one that turns out to be the year
    // goes through FullYear, which needs its width.
    std::size_t digitsOf[3] = {digits, d2, d3};
    // With "mdy", "07/04/96" gives month 7, day 4, year 1996; with "dmy" the first two swap. With
    // "dmy" and a leading year, "1996-07-04" is 7 April for a datetime but 4 July for a date.
    // Nothing is checked against the calendar here; Valid does that later.
    std::u16string order = order_;
    // Year first: year, month, day; but datetime and smalldatetime read it year, day, month
    // when the date format puts the day before the month.
    if (digits == 4) order = !isoDashes_ && (order_ == u"dmy" || order_ == u"ydm") ? u"ydm" : u"ymd";
    for (std::size_t k = 0; k < 3 && k < order.size(); ++k) {
      if (order[k] == u'y') parts_.year = FullYear(values[k], digitsOf[k]);
      if (order[k] == u'm') parts_.month = values[k];
      if (order[k] == u'd') parts_.day = values[k];
    }
    parts_.hasDate = true;
    return true;
  }

  // "Jul 4 1996", "July 4, 1996", "4 Jul 1996", "1996 Jul 4".
  bool ReadAlphaDate() {
    const int month = MonthOf(Word());
    if (!month) ConversionFailed();
    Blanks();
    std::size_t dd = 0, yd = 0;
    auto day = Number(dd);
    if (!day) ConversionFailed();
    Blanks();
    // The comma is optional, so "July 4, 1996" and "July 4 1996" read alike.
    if (pos_ < s_.size() && s_[pos_] == u',') ++pos_;
    Blanks();
    auto year = Number(yd);
    if (!year) ConversionFailed();
    parts_.year = FullYear(*year, yd);
    parts_.month = month;
    parts_.day = *day;
    parts_.hasDate = true;
    return true;
  }

  // Hours and minutes are required, seconds and fraction optional. Upper limits such as hour 23
  // are left to Valid, since am and pm may still change the hour.
  void ReadTime() {
    std::size_t digits = 0;
    auto hour = Number(digits);
    if (!hour || pos_ >= s_.size() || s_[pos_] != u':') ConversionFailed();
    ++pos_;
    auto minute = Number(digits);
    if (!minute || digits > 2) ConversionFailed();
    parts_.hour = *hour;
    parts_.minute = *minute;
    if (pos_ < s_.size() && s_[pos_] == u':') {
      ++pos_;
      auto second = Number(digits);
      if (!second || digits > 2) ConversionFailed();
      parts_.second = *second;
      if (pos_ < s_.size() && (s_[pos_] == u'.' || s_[pos_] == u':')) {
        ++pos_;
        std::size_t start = pos_;
        while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
        // The digits are kept as text, not as a number, so leading and trailing zeros survive:
        // ".050" is stored as ".050".
        parts_.fraction = std::u16string(s_.substr(start, pos_ - start));
        if (parts_.fraction.empty() || parts_.fraction.size() > 7) ConversionFailed();
      }
    }
    Blanks();
    const std::u16string meridiem = nr::ToLower(Word());
    if (!meridiem.empty()) {
      // With am or pm the hour must be 1 to 12, so "13:00 pm" is refused. "12:15 am" becomes
      // 00:15, "12:15 pm" stays 12:15 and "3:05 pm" becomes 15:05.
      if ((meridiem != u"am" && meridiem != u"pm") || parts_.hour < 1 || parts_.hour > 12) ConversionFailed();
      if (meridiem == u"am" && parts_.hour == 12) parts_.hour = 0;
      if (meridiem == u"pm" && parts_.hour != 12) parts_.hour += 12;
    }
    parts_.hasTime = true;
  }

  // Absence of an offset is no error; Read then checks whether text remains. The offset is only
  // recorded, and the date and time are not shifted by it.
  void ReadOffset() {
    if (pos_ >= s_.size()) return;
    if (s_[pos_] == u'Z' || s_[pos_] == u'z') {
      ++pos_;
      parts_.offset = u"+00:00";
      return;
    }
    if (s_[pos_] != u'+' && s_[pos_] != u'-') return;
    const char16_t sign = s_[pos_++];
    std::size_t d1 = 0, d2 = 0;
    auto h = Number(d1);
    // Both halves need exactly two digits, so "+02:00" is read but "+2:00" is refused.
    if (!h || d1 != 2 || pos_ >= s_.size() || s_[pos_] != u':') ConversionFailed();
    ++pos_;
    auto m = Number(d2);
    if (!m || d2 != 2 || *h > 14 || *m > 59) ConversionFailed();
    parts_.offset = nr::Format(u"%s%02d:%02d", std::u16string(1, sign), *h, *m);
  }

  void SetDate(int year, int month, int day) {
    parts_.year = year;
    parts_.month = month;
    parts_.day = day;
    parts_.hasDate = true;
  }

  // Does no checking of its own: the caller passes slices of a run that Number has already found
  // to be digits.
  static int Parse(std::u16string_view digits) {
    int v = 0;
    for (char16_t c : digits) v = v * 10 + (c - u'0');
    return v;
  }

  std::u16string s_;
  std::u16string order_;
  bool isoDashes_;
  std::size_t pos_ = 0;
  DateParts parts_;
};

// The month is checked before it indexes kDays; without that order month 0 or 13 would read
// outside the table. The leap rule gives 29 February to 1996 and 2000 but not to 1900.
bool Valid(const DateParts& p) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (p.month < 1 || p.month > 12 || p.day < 1 || p.year < 1 || p.year > 9999) return false;
  const bool leap = (p.year % 4 == 0 && p.year % 100 != 0) || p.year % 400 == 0;
  const int days = p.month == 2 && leap ? 29 : kDays[p.month - 1];
  return p.day <= days && p.hour <= 23 && p.minute <= 59 && p.second <= 59;
}
}  // namespace

namespace {
// Matches the exact lower-case names; AppendValue uses it to decide which columns get the check on
// quoted numbers.
bool IsIntegerTypeName(std::u16string_view type) {
  return type == u"tinyint" || type == u"smallint" || type == u"int" || type == u"bigint";
}
}  // namespace

bool IsDateTimeTypeName(std::u16string_view type) {
  for (auto t : {u"date", u"time", u"datetime", u"smalldatetime", u"datetime2", u"datetimeoffset"})
    if (type == t) return true;
  return false;
}

std::u16string StoredDateText(std::u16string_view text, std::u16string_view type, std::u16string_view dateFormat) {
  // Only the newer types read "yyyy-mm-dd" as ISO whatever the date format says.
  const bool isoDashes = type != u"datetime" && type != u"smalldatetime";
  // DateReader throws on its own for a text it cannot take apart; what comes back has the right
  // shape but may still name an impossible day or hour.
  DateParts p = DateReader(text, dateFormat, isoDashes).Read();
  if (!Valid(p)) {
    // Tells two failures apart: month 13 or hour 25 gives error 241, while a day past the end of
    // its month, such as 1996-02-30, gives 242.
    if (p.month < 1 || p.month > 12 || p.day < 1 || p.hour > 23 || p.minute > 59 || p.second > 59) ConversionFailed();
    throw MsStoreError(nr::Format(u"The conversion of a varchar data type to a %s data type resulted in an out-of-range value.",
                                  std::u16string(type)),
                       242);
  }
  // A datetime begins with 1753. A smalldatetime runs from 1900 to 6 June 2079, so 2079-06-06
  // passes and 2079-06-07 does not. The default date of a lone time, 1900-01-01, lies inside both
  // ranges.
  const bool outOfRange = (type == u"datetime" && p.year < 1753) ||
                          (type == u"smalldatetime" && (p.year < 1900 || p.year > 2079 ||
                                                        (p.year == 2079 && (p.month > 6 || (p.month == 6 && p.day > 6)))));
  if (outOfRange)
    throw MsStoreError(nr::Format(u"The conversion of a varchar data type to a %s data type resulted in an out-of-range value.",
                                  std::u16string(type)),
                       242);
  if (!p.offset.empty() && type != u"datetimeoffset") ConversionFailed();
  // Zero-padded fields with the largest unit first make plain text comparison in SQLite follow
  // calendar order.
  const std::u16string date = nr::Format(u"%04d-%02d-%02d", p.year, p.month, p.day);
  std::u16string time = nr::Format(u"%02d:%02d:%02d", p.hour, p.minute, p.second);
  if (!p.fraction.empty() && type != u"smalldatetime" && type != u"date") time += u"." + p.fraction;
  if (type == u"date") return date;
  if (type == u"time") return time;
  std::u16string out = date + u" " + time;
  if (type == u"datetimeoffset") out += u" " + (p.offset.empty() ? std::u16string(u"+00:00") : p.offset);
  return out;
}

// Only the pointer is handed to SQLite, with no destructor, so the string must outlive the
// connection's use of nr_date. The const_cast is there because SQLite takes user data as void*;
// the function only reads through it.
void RegisterDateFunction(sqlite3* db, const std::u16string* dateFormat) {
  // The lambda captures nothing, since SQLite needs a plain function pointer; the date format
  // comes in through the user data instead.
  auto convert = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    const auto* format = static_cast<const std::u16string*>(sqlite3_user_data(ctx));
    const int kind = sqlite3_value_type(argv[0]);
    if (kind == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (kind != SQLITE_TEXT) return sqlite3_result_value(ctx, argv[0]);  // numbers and bytes as the store kept them
    auto p = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    // The byte count is asked for after the text, because fetching the text as UTF-16 may convert
    // the value and change its length. Half the bytes is the number of char16_t units.
    std::u16string text(p ? p : u"", static_cast<std::size_t>(sqlite3_value_bytes16(argv[0])) / 2);
    auto t = static_cast<const char16_t*>(sqlite3_value_text16(argv[1]));
    std::u16string type(t ? t : u"");
    // The exception is caught here because it must not pass through SQLite's C code. It becomes an
    // SQL error that carries the message alone, without the error number.
    try {
      std::u16string stored = StoredDateText(text, type, *format);
      // SQLITE_TRANSIENT makes SQLite copy the text, which is needed as `stored` ends with this
      // block.
      sqlite3_result_text16(ctx, stored.data(), static_cast<int>(stored.size() * 2), SQLITE_TRANSIENT);
    } catch (const MsStoreError& e) {
      sqlite3_result_error16(ctx, e.Message().data(), static_cast<int>(e.Message().size() * 2));
    }
  };
  // Registered without SQLITE_DETERMINISTIC, in keeping with a result that changes when the date
  // format does.
  sqlite3_create_function_v2(db, "nr_date", 2, SQLITE_UTF16, const_cast<std::u16string*>(dateFormat), convert,
                             nullptr, nullptr, nullptr);
}

namespace {
struct TargetColumn {
  std::u16string name;
  MsType type;
};

// A possibly qualified name at t[i]: its parts, and i moved past it.
std::vector<std::u16string> NameAt(const Tokens& t, std::size_t& i) {
  std::vector<std::u16string> parts;
  i = NextSig(t, i);
  while (i < t.size() && t[i].IsName()) {
    parts.push_back(t[i].text);
    // Blanks may surround the dot. After the last part i stands directly behind the name, not
    // behind the blanks that follow, so callers copying from i lose nothing.
    std::size_t dot = NextSig(t, i + 1);
    if (dot < t.size() && t[dot].Is(u".")) {
      i = NextSig(t, dot + 1);
      continue;
    }
    ++i;
    break;
  }
  return parts;
}

// An empty result means the table could not be found, and both callers then leave the values
// unconverted.
std::vector<TargetColumn> ColumnsOf(MsSession& s, const std::vector<std::u16string>& name) {
  std::vector<TargetColumn> out;
  if (name.empty() || name.size() > 3 || s.Database().empty()) return out;
  const std::u16string schema = s.ResolveSchema(name.size() > 1 ? name[name.size() - 2] : std::u16string());
  if (!s.HasSchema(schema)) return out;
  // The order by cid matters: an INSERT without a column list matches values to columns by
  // position. Generated columns, which cannot be written, have a nonzero hidden value and drop
  // out.
  auto rows = s.Sql(u"SELECT name, type FROM pragma_table_xinfo(?, ?) WHERE hidden = 0 ORDER BY cid",
                    {MsValue::Text(name.back()), MsValue::Text(schema)});
  for (const auto& row : rows.rows) {
    auto type = ParseMsType(row[1].text);
    // A declared type that does not parse still yields an entry, so later columns keep their
    // positions.
    out.push_back({row[0].text, type.value_or(MsType{u"sql_variant"})});
  }
  return out;
}

// The pointer refers into the vector passed in, which must stay alive and unchanged while it is
// used. Null, for an unknown name, makes AppendValue copy the value as it stands.
const TargetColumn* Find(const std::vector<TargetColumn>& columns, std::u16string_view name) {
  for (const auto& c : columns)
    if (nr::EqualsNoCase(c.name, name)) return &c;
  return nullptr;
}

// `expression` converted as a value of `column`: date-times read in the session's date
// format, reals in single precision, uniqueidentifiers in their one stored form, char(n) and
// nchar(n) padded to n.
void AppendValue(Tokens& out, const Tokens& expression, const TargetColumn* column) {
  // DEFAULT is a keyword and not an expression, so it cannot become the argument of a function
  // call.
  const bool keyword = Significant(expression).size() == 1 && Significant(expression)[0].Is(u"DEFAULT");
  if (!column || Significant(expression).empty() || keyword) {
    out.insert(out.end(), expression.begin(), expression.end());
    return;
  }
  const MsType& type = column->type;
  const auto significant = Significant(expression);
  if (significant.size() == 1 && significant[0].kind == MsToken::Kind::String && IsIntegerTypeName(type.name)) {
    // A text the server cannot read as a number of the column ends the batch.
    const std::u16string text = nr::Trim(significant[0].text);
    // Only a value that is a single quoted text is checked, since any other expression has no
    // value before it runs. For an int column 'abc' throws during the rewrite, before the
    // statement is executed; a blank text passes.
    if (!text.empty() && !nr::ParseInt(text))
      throw MsStoreError(nr::Format(u"Conversion failed when converting the varchar value '%s' to data type %s.",
                                    significant[0].text, type.name),
                         245);
  }
  if (IsDateTimeTypeName(type.name)) {
    // For a datetime column '7/4/96' becomes nr_date('7/4/96','datetime'). The function name and
    // its opening bracket go out as one Word token, so the output does not pair "(" and ")" tokens
    // one for one.
    out.push_back({MsToken::Kind::Word, u"nr_date("});
    out.insert(out.end(), expression.begin(), expression.end());
    out.push_back({MsToken::Kind::Symbol, u","});
    out.push_back({MsToken::Kind::String, type.name});
    out.push_back({MsToken::Kind::Symbol, u")"});
  } else if (IsSingleFloat(type)) {
    out.push_back({MsToken::Kind::Word, u"nr_real("});
    out.insert(out.end(), expression.begin(), expression.end());
    out.push_back({MsToken::Kind::Symbol, u")"});
  } else if (type.name == u"uniqueidentifier") {
    out.push_back({MsToken::Kind::Word, u"nr_guid("});
    out.insert(out.end(), expression.begin(), expression.end());
    out.push_back({MsToken::Kind::Symbol, u")"});
  } else if (const int length = PaddedLength(type)) {
    out.push_back({MsToken::Kind::Word, u"nr_pad("});
    out.insert(out.end(), expression.begin(), expression.end());
    out.push_back({MsToken::Kind::Symbol, u","});
    out.push_back({MsToken::Kind::Number, nr::ToText(std::int64_t{length})});
    out.push_back({MsToken::Kind::Symbol, u")"});
  } else {
    out.insert(out.end(), expression.begin(), expression.end());
  }
}

// The row tuples of VALUES from t[i] on, each value converted for its column.
Tokens ConvertRows(const Tokens& t, std::size_t i, const std::vector<const TargetColumn*>& columns) {
  Tokens out;
  while (i < t.size()) {
    // Whatever stands between the tuples, such as commas and blanks, is copied unchanged.
    if (!t[i].Is(u"(")) {
      out.push_back(t[i++]);
      continue;
    }
    const std::size_t end = GroupEnd(t, i);
    out.push_back(t[i]);
    Tokens value;
    std::size_t position = 0;
    int depth = 0;
    // The loop stops short of the closing bracket. Counting depth keeps commas of inner calls from
    // splitting a value: (1, coalesce(a, b)) has two values, not three.
    for (std::size_t k = i + 1; k + 1 < end; ++k) {
      if (t[k].Is(u"(")) ++depth;
      if (t[k].Is(u")")) --depth;
      if (depth == 0 && t[k].Is(u",")) {
        // A value beyond the known columns gets no conversion but is still written out, which
        // leaves a wrong count for SQLite to report.
        AppendValue(out, value, position < columns.size() ? columns[position] : nullptr);
        out.push_back(t[k]);
        value.clear();
        ++position;
        continue;
      }
      value.push_back(t[k]);
    }
    // No comma follows the last value, so it is still waiting when the loop ends.
    AppendValue(out, value, position < columns.size() ? columns[position] : nullptr);
    if (end <= t.size() && end > i + 1 && t[end - 1].Is(u")")) out.push_back(t[end - 1]);
    i = end;
  }
  return out;
}

// Whether a value written into one of the columns takes a stored form of its type.
bool TakesStoredForm(const std::vector<const TargetColumn*>& columns) {
  for (const TargetColumn* c : columns)
    if (c && (c->type.name == u"uniqueidentifier" || PaddedLength(c->type) || IsSingleFloat(c->type))) return true;
  return false;
}

// Throughout, i marks the first input token not yet copied to out. Each step copies up to a new i
// or writes extra tokens, so blanks and comments of the statement survive; moving i without
// copying would lose text.
Tokens RewriteInsert(MsSession& s, const Tokens& t) {
  std::size_t i = NextSig(t, 0) + 1;  // past INSERT
  Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
  std::size_t into = NextSig(t, i);
  if (into < t.size() && t[into].Is(u"INTO")) {
    i = into + 1;
    // Copies again from the start, so that blanks or comments between INSERT and INTO are kept.
    out.assign(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(i));
  } else {
    out.push_back({MsToken::Kind::Space, u" "});
    out.push_back({MsToken::Kind::Word, u"INTO"});
  }
  const std::size_t nameStart = i;
  auto name = NameAt(t, i);
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(nameStart), t.begin() + static_cast<std::ptrdiff_t>(i));
  const auto columns = ColumnsOf(s, name);
  // An unknown table still gets its INTO; the rest goes through untouched.
  if (columns.empty()) {
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
    return out;
  }
  // These point into `columns`, which therefore must not change below. An unknown name adds a null
  // entry, so that later values still meet their own column.
  std::vector<const TargetColumn*> targets;
  std::size_t next = NextSig(t, i);
  if (next < t.size() && t[next].Is(u"(")) {
    const std::size_t end = GroupEnd(t, next);
    for (std::size_t k = next + 1; k + 1 < end; ++k)
      if (t[k].IsName()) targets.push_back(Find(columns, t[k].text));
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
    next = NextSig(t, i);
  } else if (next < t.size() && (t[next].Is(u"VALUES") || t[next].Is(u"SELECT"))) {
    // Without a column list the values fill every column but the identity.
    out.push_back({MsToken::Kind::Space, u" "});
    out.push_back({MsToken::Kind::Symbol, u"("});
    for (const auto& c : columns) {
      // For a table with an identity id and columns a and b, INSERT t VALUES (1, 2) becomes INSERT
      // INTO t (a,b) VALUES (1, 2).
      if (c.type.identity) continue;
      if (!targets.empty()) out.push_back({MsToken::Kind::Symbol, u","});
      out.push_back({MsToken::Kind::Ident, c.name});
      targets.push_back(&c);
    }
    out.push_back({MsToken::Kind::Symbol, u")"});
  }
  if (next < t.size() && t[next].Is(u"VALUES")) {
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.begin() + static_cast<std::ptrdiff_t>(next + 1));
    auto rows = ConvertRows(t, next + 1, targets);
    out.insert(out.end(), rows.begin(), rows.end());
    return out;
  }
  if (next < t.size() && (t[next].Is(u"SELECT") || t[next].Is(u"WITH")) && TakesStoredForm(targets)) {
    // The selected rows, named by position, each value converted for its column.
    std::size_t end = t.size();
    while (end > next && (t[end - 1].IsBlank() || t[end - 1].Is(u";"))) --end;
    // Wrapping the select leaves its own text alone, whatever joins or unions it holds. With a
    // plain int column a and a uniqueidentifier g, INSERT INTO t (a, g) SELECT x, y FROM u ends in
    // WITH nr_rows(nr_c0, nr_c1) AS (SELECT x, y FROM u) SELECT nr_c0,nr_guid(nr_c1) FROM nr_rows.
    // A trailing semicolon was cut off above because it would land inside the brackets.
    std::u16string names;
    Tokens select = {{MsToken::Kind::Word, u"SELECT"}, {MsToken::Kind::Space, u" "}};
    for (std::size_t k = 0; k < targets.size(); ++k) {
      const std::u16string name = u"nr_c" + nr::ToText(static_cast<std::int64_t>(k));
      names += (k ? u", " : u"") + name;
      if (k) select.push_back({MsToken::Kind::Symbol, u","});
      AppendValue(select, {{MsToken::Kind::Ident, name}}, targets[k]);
    }
    out.push_back({MsToken::Kind::Space, u" "});
    out.push_back({MsToken::Kind::Word, u"WITH nr_rows(" + names + u") AS ("});
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(next), t.begin() + static_cast<std::ptrdiff_t>(end));
    out.push_back({MsToken::Kind::Word, u") "});
    out.insert(out.end(), select.begin(), select.end());
    out.push_back({MsToken::Kind::Word, u" FROM nr_rows"});
    return out;
  }
  // Reached by forms such as DEFAULT VALUES and by selects whose targets need no stored form.
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(i), t.end());
  return out;
}

// UPDATE name SET a = expression, ... [FROM ...] [WHERE ...]
Tokens RewriteUpdate(MsSession& s, const Tokens& t) {
  std::size_t i = NextSig(t, 0) + 1;
  auto name = NameAt(t, i);
  std::size_t set = NextSig(t, i);
  // If SET does not directly follow the name, the statement is returned unchanged.
  if (set >= t.size() || !t[set].Is(u"SET")) return t;
  const auto columns = ColumnsOf(s, name);
  if (columns.empty()) return t;
  Tokens out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(set + 1));
  std::size_t k = set + 1;
  while (k < t.size()) {
    // target [= expression] up to a top-level comma, FROM, WHERE or OPTION
    std::size_t target = NextSig(t, k);
    std::size_t equals = target < t.size() ? NextSig(t, target + 1) : t.size();
    const TargetColumn* column = nullptr;
    if (equals < t.size() && t[equals].Is(u"=") && t[target].IsName()) column = Find(columns, t[target].text);
    // With a known column the scan starts behind the equals sign; otherwise it starts at k, so
    // that the whole assignment is copied as written.
    std::size_t end = column ? equals + 1 : k;
    int depth = 0;
    while (end < t.size()) {
      if (t[end].Is(u"(")) ++depth;
      if (t[end].Is(u")")) --depth;
      // Only words outside brackets end the value. In SET a = (SELECT max(x) FROM u), b = 2 the
      // inner FROM is passed over and the first value ends at the comma after the bracket.
      if (depth == 0 && (t[end].Is(u",") || t[end].Is(u"FROM") || t[end].Is(u"WHERE") || t[end].Is(u"OPTION"))) break;
      if (depth < 0) break;
      ++end;
    }
    if (column) {
      out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(k), t.begin() + static_cast<std::ptrdiff_t>(equals + 1));
      AppendValue(out, Tokens(t.begin() + static_cast<std::ptrdiff_t>(equals + 1), t.begin() + static_cast<std::ptrdiff_t>(end)),
                  column);
    } else {
      out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(k), t.begin() + static_cast<std::ptrdiff_t>(end));
    }
    if (end < t.size() && t[end].Is(u",")) {
      out.push_back(t[end]);
      k = end + 1;
      continue;
    }
    // FROM, WHERE and what follows are copied as written, so values compared there get no
    // conversion.
    out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(end), t.end());
    break;
  }
  return out;
}
}  // namespace

// Goes by the first token that is not blank. Blank input and statements opening with another word,
// WITH included, come back unchanged.
std::vector<MsToken> RewriteAssignments(MsSession& s, const std::vector<MsToken>& statement) {
  std::size_t first = NextSig(statement, 0);
  if (first >= statement.size()) return statement;
  if (statement[first].Is(u"INSERT")) return RewriteInsert(s, statement);
  if (statement[first].Is(u"UPDATE")) return RewriteUpdate(s, statement);
  return statement;
}

}  // namespace nr::mssql
