/*
 * Writes key values as text and joins them, in the order given, into one key fragment.
 */
#include "engines/mssql/live/NRMSSQLKeyFragment.h"

namespace nr::mssql {

std::u16string KeyValueText(const CNRVariant* value) {
  if (!value || value->IsNULL()) return {};
  if (value->GetType() == dtBinary) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    std::u16string out;
    out.reserve(2 * std::size_t{length});
    for (std::uint32_t i = 0; i < length; ++i) {
      // High half first, so the byte 0x3A becomes "3A" and each byte takes exactly two characters.
      out += kHex[bytes[i] >> 4];
      out += kHex[bytes[i] & 15];
    }
    return out;
  }
  const char16_t* text = value->GetWideString();
  return text ? std::u16string(text) : std::u16string();
}

std::u16string BuildKeyFragment(const std::vector<std::pair<std::u16string, const CNRVariant*>>& columns) {
  std::u16string out;
  // Null is tested here because KeyValueText gives the same empty text for null and for an empty
  // string, and the fragment must tell them apart.
  for (const auto& [name, value] : columns)
    out += !value || value->IsNULL() ? KeyFragmentNullElement(name) : KeyFragmentElement(name, KeyValueText(value));
  return out;
}

}  // namespace nr::mssql
