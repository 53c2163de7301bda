#pragma once
// Key fragments of the history store: one element "<column>value</column>" per key
// column, in key-index order, with &, < and > in values written as character references.
// The copy engine builds them with BuildKeyFragment from the texts the engine reads; the
// triggers build the same text in SQL with KeyFragmentSql over the same value texts.

#include <string>
#include <utility>
#include <vector>

namespace nr::mssql {

struct MsType;

std::u16string EscapeKeyValue(std::u16string_view value);
std::u16string KeyFragmentElement(std::u16string_view column, std::u16string_view valueText);
// Pairs of column name and value text (a null value has an empty text).
std::u16string BuildKeyFragment(const std::vector<std::pair<std::u16string, std::u16string>>& columns);

struct KeyColumnSql {
  std::u16string name;
  std::u16string declaredType;  // as the store keeps it
};
// SQL expression giving the fragment of the row `rowAlias` (NEW or OLD in a trigger).
std::u16string KeyFragmentSql(const std::vector<KeyColumnSql>& columns, std::u16string_view rowAlias);

}  // namespace nr::mssql
