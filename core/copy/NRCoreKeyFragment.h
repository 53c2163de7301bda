#pragma once
// Key fragments of the change logs: one element per key column, in key-index order, that
// ties a change record to its row. A value is "<name>text</name>"; a SQL NULL is "<name/>",
// so that it never shares a fragment with an empty text. In names and values "&", "<" and ">"
// are written as "&amp;", "&lt;" and "&gt;". A binary value is written as upper-case
// hexadecimal digits, as the triggers write it. The reader gives every name and value back
// exactly, whatever characters they hold.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CNRVariant;

namespace nr::keyfragment {

struct Element {
  std::u16string name;
  std::u16string value;
  bool isNull = false;
};

std::u16string Escape(std::u16string_view text);
// One element; null writes the NULL form.
std::u16string WriteElement(std::u16string_view name, const std::u16string* value);
// The text of a key value as the triggers write it; none for a NULL.
std::optional<std::u16string> ValueText(const CNRVariant* value);
// The elements in order; none when the text is not a well-formed fragment.
std::optional<std::vector<Element>> Read(std::u16string_view fragment);

}  // namespace nr::keyfragment
