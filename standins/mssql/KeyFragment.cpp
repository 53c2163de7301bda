/*
 * Turns key columns into text by two routes that must agree: BuildKeyFragment joins ready texts,
 * while KeyFragmentSql writes an SQL expression that yields the text per row. EscapeKeyValue
 * escapes names in both, but SQL values go through nested replace calls. A change to the escaping
 * must therefore be made twice.
 */
#include "standins/mssql/api/KeyFragment.h"

#include "platform/text/Text.h"
#include "standins/mssql/api/MsTokens.h"
#include "standins/mssql/api/MsTypes.h"

namespace nr::mssql {

std::u16string EscapeKeyValue(std::u16string_view value) {
  std::u16string out;
  out.reserve(value.size());
  for (char16_t c : value) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::u16string KeyFragmentElement(std::u16string_view column, std::u16string_view valueText) {
  const std::u16string c = EscapeKeyValue(column);
  return u"<" + c + u">" + EscapeKeyValue(valueText) + u"</" + c + u">";
}

std::u16string KeyFragmentNullElement(std::u16string_view column) { return u"<" + EscapeKeyValue(column) + u"/>"; }

// An empty value gives "<c></c>"; pairs cannot express NULL, which needs KeyFragmentNullElement.
std::u16string BuildKeyFragment(const std::vector<std::pair<std::u16string, std::u16string>>& columns) {
  std::u16string out;
  for (const auto& [name, value] : columns) out += KeyFragmentElement(name, value);
  return out;
}

// SQLite's hex() writes upper-case digits, as a client writes a binary value's text.
std::u16string KeyFragmentSql(const std::vector<KeyColumnSql>& columns, std::u16string_view rowAlias) {
  std::u16string out;
  for (const auto& column : columns) {
    // A declared type that does not parse is treated as nvarchar.
    MsType type = ParseMsType(column.declaredType).value_or(MsType{u"nvarchar"});
    const std::u16string cell = std::u16string(rowAlias) + u"." + QuoteName(column.name);
    std::u16string value = ValueTextSql(type, cell);
    // The innermost replace must handle & first: "a<b" becomes "a&lt;b", whereas a later pass
    // would give "a&amp;lt;b".
    std::u16string escaped = u"replace(replace(replace(" + value + u", '&', '&amp;'), '<', '&lt;'), '>', '&gt;')";
    const std::u16string name = EscapeKeyValue(column.name);
    if (!out.empty()) out += u" || ";
    // Joining NULL with || gives NULL, so without CASE and COALESCE one column would wipe out the
    // whole fragment.
    out += u"(CASE WHEN " + cell + u" IS NULL THEN " + QuoteString(KeyFragmentNullElement(column.name)) + u" ELSE " +
           QuoteString(u"<" + name + u">") + u" || COALESCE(" + escaped + u", '') || " +
           QuoteString(u"</" + name + u">") + u" END)";
  }
  // No columns still yield a valid SQL expression, the empty literal.
  return out.empty() ? u"''" : out;
}

}  // namespace nr::mssql
