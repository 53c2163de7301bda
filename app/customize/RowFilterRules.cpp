/*
 * Maps a column's value class to its operators and their text numbers, and checks typed values
 * against a strict grammar for the class. ReadConditionValue is the entry for typed text: it sorts
 * out the null tests by operator index, hands the text to the parser of the class and turns a null
 * result into a message number. The parsers keep the text as typed and check only its form.
 * Nothing is stored between calls.
 */
#include "app/customize/RowFilterRules.h"

namespace row_filter_rules {

namespace {
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

CNRVariant Valued(std::u16string_view text, DataTypes type) { return CNRVariant(std::u16string(text), type); }
// The null still carries its class, so callers can return it in place of a value of that class.
CNRVariant Null(DataTypes type) {
  CNRVariant value;
  value.SetWideString(nullptr, type);
  return value;
}

// Digits from `i` on; returns how many.
std::size_t SkipDigits(std::u16string_view text, std::size_t& i) {
  const std::size_t start = i;
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i - start;
}
}  // namespace

std::vector<OperatorEntry> OperatorsFor(int dataType) {
  // Both null tests must stay at positions 0 and 1 in each list, because ReadConditionValue takes
  // an index below kFirstValueOperator for a null test.
  const std::vector<OperatorEntry> nullTests{{5104, fcNotEqual}, {5103, fcEqual}};
  switch (dataType) {
    case dtBinary:
      return nullTests;
    case dtBoolean:
      // Conditions repeat within a list: fcEqual stands for both 5103 and 5105. Only the text
      // number, or whether the value is null, tells them apart, which is why OperatorTextId needs
      // valueIsNull.
      return {{5104, fcNotEqual}, {5103, fcEqual}, {5105, fcEqual}, {5106, fcNotEqual}};
    case dtText:
    case dtNumber:
    case dtDateTime:
      return {{5104, fcNotEqual}, {5103, fcEqual},   {5105, fcEqual},       {5106, fcNotEqual},
              {5107, fcLess},     {5108, fcLessOrEqual}, {5109, fcGreater}, {5110, fcGreaterOrEqual}};
    default:
      return {};
  }
}

std::uint32_t OperatorTextId(int condition, bool valueIsNull) {
  switch (condition) {
    case fcEqual: return valueIsNull ? 5103 : 5105;
    case fcNotEqual: return valueIsNull ? 5104 : 5106;
    case fcLess: return 5107;
    case fcLessOrEqual: return 5108;
    case fcGreater: return 5109;
    case fcGreaterOrEqual: return 5110;
    default: return 0;
  }
}

std::uint32_t JoinTextId(int join) { return join == fjOr ? 5151 : 5150; }

CNRVariant ParseNumberValue(std::u16string_view text) {
  // [+-] digits [. [digits]] | [+-] . digits, then [eE [+-] digits]
  std::size_t i = 0;
  if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
  std::size_t digits = SkipDigits(text, i);
  if (i < text.size() && text[i] == u'.') {
    ++i;
    digits += SkipDigits(text, i);
  }
  // Digits on both sides of the point are added up, so "5." and ".5" pass while "." and "+" fail.
  if (digits == 0) return Null(dtNumber);
  if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
    ++i;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) ++i;
    if (SkipDigits(text, i) == 0) return Null(dtNumber);
  }
  // Anything left over refuses the text: for "1--" the scan stops at 1 of 3 characters.
  return i == text.size() ? Valued(text, dtNumber) : Null(dtNumber);
}

CNRVariant ParseBooleanValue(std::u16string_view text) {
  return text == u"0" || text == u"1" ? Valued(text, dtBoolean) : Null(dtBoolean);
}

CNRVariant ParseDateValue(std::u16string_view text) {
  const bool date = text.find(u'-') != std::u16string_view::npos;
  const bool time = text.find(u':') != std::u16string_view::npos;
  const std::size_t n = text.size();
  if (!date && !time) return Null(dtDateTime);
  // The longest forms are 19 for date and time, 10 for a date and 8 for a time.
  if (n > (date && time ? 19u : date ? 10u : 8u)) return Null(dtDateTime);
  if (date) {
    // YYYY-MM-DD
    if (n < 10) return Null(dtDateTime);
    for (std::size_t p = 0; p < 10; ++p) {
      const bool ok = p == 4 || p == 7 ? text[p] == u'-' : IsDigit(text[p]);
      if (!ok) return Null(dtDateTime);
    }
    if (!time) return Valued(text, dtDateTime);
    // Index 10 exists here: the first ten characters were digits and dashes, so the colon found
    // earlier lies behind them.
    if (text[10] != u' ') return Null(dtDateTime);
  }
  // [h]h:mm[:ss], read from its end: every third character from the end is a colon.
  const std::size_t first = date ? 11 : 0;
  // The shortest forms are "9:30" with 4 characters and, behind a date and a blank, 10 + 1 + 4 =
  // 15.
  if (n < (date ? 15u : 4u)) return Null(dtDateTime);
  // Counting from the end lets the hour have one or two digits. In "9:30:15" (n = 7) the colons at
  // 4 and 1 give n - p = 3 and 6, and the other positions must be digits.
  for (std::size_t p = n; p-- > first;) {
    const bool ok = (n - p) % 3 == 0 ? text[p] == u':' : IsDigit(text[p]);
    if (!ok) return Null(dtDateTime);
  }
  return Valued(text, dtDateTime);
}

CNRVariant ReadConditionValue(int dataType, int operatorIndex, std::u16string_view text, std::uint32_t* refusal) {
  if (refusal) *refusal = 0;
  const DataTypes type = static_cast<DataTypes>(dataType);
  if (operatorIndex < kFirstValueOperator) return Null(type);
  CNRVariant value;
  std::uint32_t message = 0;
  switch (dataType) {
    case dtText:
      return Valued(text, dtText);
    case dtNumber:
      value = ParseNumberValue(text);
      message = kBadNumber;
      break;
    case dtBoolean:
      value = ParseBooleanValue(text);
      message = kBadBoolean;
      break;
    case dtDateTime:
      value = ParseDateValue(text);
      message = kBadDateTime;
      break;
    default:
      return Null(type);
  }
  // Null tests and classes without a grammar have already returned, so a null value here can only
  // mean that the text did not fit.
  if (value.IsNULL() && refusal) *refusal = message;
  return value;
}

}  // namespace row_filter_rules
