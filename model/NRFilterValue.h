#pragma once
// What a row filter's condition may put into an engine's WHERE text. Conditions come back from
// session files as well as from the copy engine, so each engine checks them the same way
// before writing them: the comparison must be one the model knows, and a number is written
// without quotes only when it is a plain number. A typed value is data; it never adds SQL.

#include <string_view>

#include "model/NRModelTypes.h"

// One of the six comparisons of FilterConditions.
bool NRIsFilterCondition(FilterConditions condition);

// [sign] digits [. digits] [e [sign] digits], with at least one digit before the exponent: a
// number that can stand in a statement as it is. A decimal comma must already be a point.
bool NRIsPlainNumber(std::u16string_view text);
