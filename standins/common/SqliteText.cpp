#include "standins/common/SqliteText.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace nr::standin {

std::ptrdiff_t EncodeUtf8(std::u16string_view text, std::string& out) {
  const std::size_t room = text.size() * 3 + 1;  // never more than three bytes per UTF-16 unit, and the end
  if (out.size() < room) out.resize(room);
  char* const begin = out.data();
  char* to = begin;
  const char16_t* from = text.data();
  const char16_t* const end = from + text.size();
  while (from < end) {
    // ASCII, the bulk of most texts, four units at a time.
    while (end - from >= 4) {
      std::uint64_t units;
      std::memcpy(&units, from, sizeof units);
      if (units & 0xFF80FF80FF80FF80u) break;
      to[0] = static_cast<char>(from[0]);
      to[1] = static_cast<char>(from[1]);
      to[2] = static_cast<char>(from[2]);
      to[3] = static_cast<char>(from[3]);
      from += 4;
      to += 4;
    }
    if (from == end) break;
    const char32_t c = *from++;
    if (c < 0x80) {
      *to++ = static_cast<char>(c);
    } else if (c < 0x800) {
      *to++ = static_cast<char>(0xC0 | (c >> 6));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0xD800 || c > 0xDFFF) {
      *to++ = static_cast<char>(0xE0 | (c >> 12));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      if (c > 0xDBFF || from == end || *from < 0xDC00 || *from > 0xDFFF) return -1;
      const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (*from++ - 0xDC00);
      *to++ = static_cast<char>(0xF0 | (u >> 18));
      *to++ = static_cast<char>(0x80 | ((u >> 12) & 0x3F));
      *to++ = static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  *to = '\0';
  return to - begin;
}

int BindTextUtf8(sqlite3_stmt* stmt, int index1, std::u16string_view text, std::string& kept) {
  const std::ptrdiff_t bytes = EncodeUtf8(text, kept);
  // Bound up to its end mark, SQLite knows the text is terminated and need not copy it to
  // terminate it when a function (a CHECK) reads it; a text holding U+0000 goes by its length.
  if (bytes >= 0 && bytes < INT_MAX && !std::memchr(kept.data(), 0, static_cast<std::size_t>(bytes)))
    return sqlite3_bind_text(stmt, index1, kept.data(), -1, SQLITE_STATIC);
  if (bytes >= 0) return sqlite3_bind_text64(stmt, index1, kept.data(), static_cast<sqlite3_uint64>(bytes), SQLITE_STATIC, SQLITE_UTF8);
  return sqlite3_bind_text16(stmt, index1, text.data(), static_cast<int>(text.size() * 2), SQLITE_TRANSIENT);
}

}  // namespace nr::standin
