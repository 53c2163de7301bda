#include "core/copy/NRCoreKeyFragment.h"

#include <cstdint>

#include "model/NRVariant.h"

namespace nr::keyfragment {
namespace {

// Undoes Escape; none for a reference it never writes or a bare markup character.
std::optional<std::u16string> Unescape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const char16_t c = text[i];
    if (c == u'<' || c == u'>') return std::nullopt;
    if (c != u'&') {
      out += c;
      ++i;
      continue;
    }
    const std::u16string_view rest = text.substr(i);
    if (rest.starts_with(u"&amp;")) {
      out += u'&';
      i += 5;
    } else if (rest.starts_with(u"&lt;")) {
      out += u'<';
      i += 4;
    } else if (rest.starts_with(u"&gt;")) {
      out += u'>';
      i += 4;
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::u16string Escape(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::u16string WriteElement(std::u16string_view name, const std::u16string* value) {
  const std::u16string tag = Escape(name);
  if (!value) return u"<" + tag + u"/>";
  return u"<" + tag + u">" + Escape(*value) + u"</" + tag + u">";
}

std::optional<std::u16string> ValueText(const CNRVariant* value) {
  if (!value || value->IsNULL()) return std::nullopt;
  if (value->GetType() == dtBinary) {
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    std::u16string out;
    out.reserve(2 * std::size_t{length});
    for (std::uint32_t i = 0; i < length; ++i) {
      out += kHex[bytes[i] >> 4];
      out += kHex[bytes[i] & 15];
    }
    return out;
  }
  const char16_t* text = value->GetWideString();
  return text ? std::u16string(text) : std::u16string();
}

// Escaped names and values hold no "<" or ">", so the first ">" ends an opening tag and the
// first "<" ends a value. An opening tag whose text ends in "/" is the NULL form unless the
// value and the closing tag of that very text follow (a column whose name ends in "/").
std::optional<std::vector<Element>> Read(std::u16string_view fragment) {
  if (fragment.empty()) return std::nullopt;  // a key without columns would find every row
  std::vector<Element> elements;
  std::size_t at = 0;
  while (at < fragment.size()) {
    if (fragment[at] != u'<') return std::nullopt;
    const std::size_t tagEnd = fragment.find(u'>', at + 1);
    if (tagEnd == std::u16string_view::npos) return std::nullopt;
    const std::u16string_view tag = fragment.substr(at + 1, tagEnd - at - 1);
    const std::size_t valueEnd = fragment.find(u'<', tagEnd + 1);
    const std::u16string closing = u"</" + std::u16string(tag) + u">";
    if (!tag.empty() && valueEnd != std::u16string_view::npos &&
        fragment.substr(valueEnd).starts_with(closing)) {
      auto name = Unescape(tag);
      auto value = Unescape(fragment.substr(tagEnd + 1, valueEnd - tagEnd - 1));
      if (!name || !value) return std::nullopt;
      elements.push_back({std::move(*name), std::move(*value), false});
      at = valueEnd + closing.size();
      continue;
    }
    if (tag.size() < 2 || tag.back() != u'/') return std::nullopt;
    auto name = Unescape(tag.substr(0, tag.size() - 1));
    if (!name) return std::nullopt;
    elements.push_back({std::move(*name), std::u16string(), true});
    at = tagEnd + 1;
  }
  return elements;
}

}  // namespace nr::keyfragment
