#pragma once
// Key fragments of the history store built from the values a recordset hands out, as the
// server's triggers build them from the stored rows (standins/mssql/api/KeyFragment.h).

#include <string>
#include <utility>
#include <vector>

#include "model/NRVariant.h"
#include "standins/mssql/api/KeyFragment.h"

namespace nr::mssql {

// The text of one key value as the triggers write it: hexadecimal for a binary value, else its
// UTF-16 text (empty for null, which the fragment writes in its own form).
std::u16string KeyValueText(const CNRVariant* value);
// Pairs of column name and the value as the recordset hands it out.
std::u16string BuildKeyFragment(const std::vector<std::pair<std::u16string, const CNRVariant*>>& columns);

}  // namespace nr::mssql
