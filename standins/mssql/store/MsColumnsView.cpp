/*
 * Turns a declared column type, and the text of a column default, into the values the
 * INFORMATION_SCHEMA.COLUMNS view shows for them. ColumnTypeValues works by type name: each family
 * of types sets the fields that apply to it and the others keep their initial value.
 * ServerDefaultText works on text, stripping the parentheses it was given before adding the
 * server's own. Neither keeps state between calls.
 */
#include "standins/mssql/store/MsColumnsView.h"

#include "platform/text/Text.h"
#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

// The order matters: the seven columns up to IS_NULLABLE are followed by sixteen that
// ColumnTypeValues returns by position, so a column added, dropped or moved here needs the same
// change in that list.
const char16_t* const kColumnsViewDefinition =
    u"CREATE TABLE INFORMATION_SCHEMA.COLUMNS (TABLE_CATALOG TEXT COLLATE NOCASE, TABLE_SCHEMA TEXT COLLATE NOCASE,"
    u" TABLE_NAME TEXT COLLATE NOCASE, COLUMN_NAME TEXT COLLATE NOCASE, ORDINAL_POSITION INTEGER, COLUMN_DEFAULT TEXT,"
    u" IS_NULLABLE TEXT, DATA_TYPE TEXT, CHARACTER_MAXIMUM_LENGTH INTEGER, CHARACTER_OCTET_LENGTH INTEGER,"
    u" NUMERIC_PRECISION INTEGER, NUMERIC_PRECISION_RADIX INTEGER, NUMERIC_SCALE INTEGER, DATETIME_PRECISION INTEGER,"
    u" CHARACTER_SET_CATALOG TEXT, CHARACTER_SET_SCHEMA TEXT, CHARACTER_SET_NAME TEXT, COLLATION_CATALOG TEXT,"
    u" COLLATION_SCHEMA TEXT, COLLATION_NAME TEXT, DOMAIN_CATALOG TEXT, DOMAIN_SCHEMA TEXT, DOMAIN_NAME TEXT)";

namespace {
MsValue Int(std::int64_t v) { return MsValue::Int(v); }
MsValue Null() { return MsValue::Null(); }

bool OneOf(std::u16string_view name, std::initializer_list<std::u16string_view> names) {
  for (auto n : names)
    if (name == n) return true;
  return false;
}
}  // namespace

std::vector<MsValue> ColumnTypeValues(const MsType& type) {
  std::u16string name = type.name;
  if (name == u"sysname") name = u"nvarchar";
  MsValue maxLength, octets, precision, radix, scale, datetime, charset, collation;
  const bool unicode = OneOf(name, {u"nchar", u"nvarchar", u"ntext"});
  if (OneOf(name, {u"char", u"varchar", u"nchar", u"nvarchar", u"binary", u"varbinary"})) {
    // sysname is reported as nvarchar, but its length is fixed here at 128, which gives 256
    // octets.
    const std::int32_t length = type.name == u"sysname" ? 128 : type.length;
    maxLength = Int(length);
    // A negative length marks a (max) type and is reported as -1 for octets too. Otherwise
    // nvarchar(60) gives 60 characters and 120 octets; the product is taken in 64 bits so that
    // doubling cannot overflow.
    octets = Int(length < 0 ? -1 : std::int64_t{length} * (unicode ? 2 : 1));
  } else if (OneOf(name, {u"text", u"image"})) {
    maxLength = octets = Int(2147483647);
  } else if (name == u"ntext") {
    maxLength = Int(1073741823);
    octets = Int(2147483647);
  } else if (name == u"xml") {
    maxLength = octets = Int(-1);
  }
  if (OneOf(name, {u"char", u"varchar", u"text", u"nchar", u"nvarchar", u"ntext"})) {
    charset = MsValue::Text(unicode ? u"UNICODE" : u"iso_1");
    collation = MsValue::Text(u"SQL_Latin1_General_CP1_CI_AS");
  }
  static const struct {
    std::u16string_view name;
    int precision;
  } kIntegers[] = {{u"tinyint", 3}, {u"smallint", 5}, {u"int", 10}, {u"bigint", 19}};
  for (const auto& i : kIntegers)
    if (name == i.name) precision = Int(i.precision), radix = Int(10), scale = Int(0);
  if (IsExactNumber(type)) precision = Int(ExactPrecision(type)), radix = Int(10), scale = Int(ExactScale(type));
  // float(n) of up to 24 bits is real on the server.
  if (name == u"float" && type.length <= 24) name = u"real";
  // These tests must follow the rename above: float(24) takes precision 24 and is also returned
  // under the name real, while float(53) keeps 53. The radix is 2 because the precision counts
  // bits.
  if (name == u"float") precision = Int(53), radix = Int(2);
  if (name == u"real") precision = Int(24), radix = Int(2);
  if (name == u"datetime") datetime = Int(3);
  if (name == u"smalldatetime" || name == u"date") datetime = Int(0);
  if (OneOf(name, {u"time", u"datetime2", u"datetimeoffset"})) datetime = Int(type.scale);
  return {MsValue::Text(name), maxLength, octets, precision, radix, scale, datetime, Null(), Null(), charset,
          Null(), Null(), collation, Null(), Null(), Null()};
}

std::u16string ServerDefaultText(std::u16string_view written) {
  std::u16string inner = nr::Trim(written);
  // Outer parentheses that hold the whole expression go; the server writes its own.
  for (;;) {
    if (inner.size() < 2 || inner.front() != u'(' || inner.back() != u')') break;
    int depth = 0;
    bool whole = true;
    // The outer pair can go only if it closes at the very end. In "(a)+(b)" the depth falls to
    // zero at the third character with text still to come, so both pairs stay.
    for (std::size_t k = 0; k < inner.size(); ++k) {
      if (inner[k] == u'(') ++depth;
      if (inner[k] == u')' && --depth == 0 && k + 1 < inner.size()) whole = false;
    }
    if (!whole) break;
    inner = nr::Trim(inner.substr(1, inner.size() - 2));
  }
  const auto tokens = Significant(Tokenize(inner));
  const bool number = !tokens.empty() && tokens.back().kind == MsToken::Kind::Number &&
                (tokens.size() == 1 || (tokens.size() == 2 && (tokens[0].Is(u"-") || tokens[0].Is(u"+"))));
  // Binary literals arrive as number tokens in the form X'00FF', so they are handled before plain
  // numbers. Dropping the two leading characters and the closing quote gives (0x00FF).
  if (tokens.size() == 1 && tokens[0].kind == MsToken::Kind::Number && tokens[0].text.rfind(u"X'", 0) == 0)
    return u"(0x" + tokens[0].text.substr(2, tokens[0].text.size() - 3) + u")";
  // Numbers, with or without a sign, get two pairs: -5 becomes ((-5)), while getdate() becomes
  // (getdate()).
  return number ? u"((" + inner + u"))" : u"(" + inner + u")";
}

}  // namespace nr::mssql
