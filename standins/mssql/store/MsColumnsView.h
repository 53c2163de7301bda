#pragma once
// One row of INFORMATION_SCHEMA.COLUMNS as the server fills it for a column of a declared
// type: the type's name, lengths, precision, scale and collation, and the default in the
// parenthesised form the server keeps it in.

#include <optional>
#include <string>
#include <vector>

#include "standins/mssql/api/MsTypes.h"
#include "standins/mssql/api/MsValue.h"

namespace nr::mssql {

// The columns of the view, in order.
extern const char16_t* const kColumnsViewDefinition;

// The row's values from DATA_TYPE on (the view's columns after IS_NULLABLE).
std::vector<MsValue> ColumnTypeValues(const MsType& type);
// "((0))", "('text')", "(getdate())" for a default written in any parentheses.
std::u16string ServerDefaultText(std::u16string_view written);

}  // namespace nr::mssql
