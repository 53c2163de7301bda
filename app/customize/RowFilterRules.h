#pragma once
// The rules of the row filter editor, apart from its widgets: the operators offered for a
// column's value class, the texts of operators and joins, and the value grammars a condition's
// value must meet. Numbers and booleans reach the engines' condition text unquoted, so their
// grammars are strict: "1--" or "1 OR 1=1" is no number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/NRModelTypes.h"
#include "model/NRVariant.h"

namespace row_filter_rules {

// Texts shown for a value that does not fit its column.
enum Message : std::uint32_t {
  kBadDateTime = 4153,
  kBadNumber = 4154,
  kBadBoolean = 4155,
  kPreviewMissing = 4160,
};

struct OperatorEntry {
  std::uint32_t textId;
  FilterConditions condition;
};
// The operators of a value class in list order; the first two are the null tests.
std::vector<OperatorEntry> OperatorsFor(int dataType);
// Entries from this index on compare the column with a value.
inline constexpr int kFirstValueOperator = 2;

// The text of a condition's operator: 0 when the code is unknown ("unknown operation").
std::uint32_t OperatorTextId(int condition, bool valueIsNull);
inline constexpr char16_t kUnknownOperation[] = u"unknown operation";
// 5150 AND, 5151 OR.
std::uint32_t JoinTextId(int join);

// Each gives the text as a value of its class, or a null value of the class when it does not fit.
CNRVariant ParseNumberValue(std::u16string_view text);
CNRVariant ParseBooleanValue(std::u16string_view text);
CNRVariant ParseDateValue(std::u16string_view text);

// Reads a condition's value for a column class: a null value for the null tests and for classes
// without a grammar; `refusal` receives the message of a value that does not fit (0 when it fits).
CNRVariant ReadConditionValue(int dataType, int operatorIndex, std::u16string_view text, std::uint32_t* refusal);

}  // namespace row_filter_rules
