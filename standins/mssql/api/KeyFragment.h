#pragma once
// Key fragments of the history store: one element "<column>value</column>" per key
// column, in key-index order, with &, < and > in names and values written as character
// references; a NULL is "<column/>", so that it never shares a fragment with an empty text.
// The triggers build the text in SQL with KeyFragmentSql; a client must build it from the
// values it reads (not from their GetWideString texts), so that the same value gives the same
// text on both sides. A binary value is raw bytes, which have no faithful UTF-16 text (a zero
// byte ends it, bytes above 0x7E have none), so both sides write it as upper-case hexadecimal
// digits without a prefix: 0x00FF is "00FF".

#include <string>
#include <utility>
#include <vector>

namespace nr::mssql {

struct MsType;

std::u16string EscapeKeyValue(std::u16string_view value);
std::u16string KeyFragmentElement(std::u16string_view column, std::u16string_view valueText);
std::u16string KeyFragmentNullElement(std::u16string_view column);
// Pairs of column name and value text.
std::u16string BuildKeyFragment(const std::vector<std::pair<std::u16string, std::u16string>>& columns);

struct KeyColumnSql {
  std::u16string name;
  std::u16string declaredType;  // as the store keeps it
};
// SQL expression giving the fragment of the row `rowAlias` (NEW or OLD in a trigger).
std::u16string KeyFragmentSql(const std::vector<KeyColumnSql>& columns, std::u16string_view rowAlias);

}  // namespace nr::mssql
