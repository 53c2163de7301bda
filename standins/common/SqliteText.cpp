#include "standins/common/SqliteText.h"

#include <climits>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace nr::standin {
namespace {

#if defined(__SSE2__)
// Writes the sixteen (or the first eight) bytes at `s` widened to `to`, whatever they are, and
// gives how many of them begin as ASCII: the caller keeps those and writes over the rest.
inline std::size_t WidenSixteen(const unsigned char* s, char16_t* to) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, zero));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 8), _mm_unpackhi_epi8(bytes, zero));
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes));
  return mask ? static_cast<std::size_t>(__builtin_ctz(mask)) : 16;
}
inline bool AllAscii(const unsigned char* eight) {
  return (_mm_movemask_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(eight))) & 0xFF) == 0;
}
inline std::size_t WidenEight(const unsigned char* s, char16_t* to) {
  const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi8(bytes, _mm_setzero_si128()));
  const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(bytes)) & 0xFFu;
  return mask ? static_cast<std::size_t>(__builtin_ctz(mask)) : 8;
}
#endif

}  // namespace

bool DecodeUtf8(std::string_view utf8, std::u16string& out) {
  const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
  const std::size_t n = utf8.size();
  // Never more UTF-16 units than UTF-8 bytes; a text refilled row after row mostly has the
  // room already, so little or nothing is filled first.
  if (out.size() < n) out.resize(n);
  char16_t* to = out.data();
  const unsigned char* const end = s + n;
  auto continuation = [](unsigned char c) { return (c & 0xC0) == 0x80; };
  while (s < end) {
    const unsigned char c = *s;
    if (c < 0x80) {
      // An ASCII run, sixteen or eight bytes at a time: whole blocks are widened, and only the
      // units of the run's own bytes are kept. Writing a block never passes the room: up to
      // here there are no more units than bytes, and the block's bytes are all in the text.
      std::size_t ascii;
#if defined(__SSE2__)
      const std::size_t left = static_cast<std::size_t>(end - s);
      if (left >= 16) ascii = WidenSixteen(s, to);
      else if (left >= 8) ascii = WidenEight(s, to);
      else if (n >= 8 && AllAscii(end - 8)) {
        // The text's last eight bytes, read again from its end: those before `s` are ASCII
        // too, so each gave the one unit just before `to`.
        WidenEight(end - 8, to + left - 8);
        ascii = left;
      } else {
        ascii = 0;
        while (ascii < left && s[ascii] < 0x80) {
          to[ascii] = s[ascii];
          ++ascii;
        }
      }
#else
      ascii = 0;
      while (s + ascii < end && s[ascii] < 0x80) {
        to[ascii] = s[ascii];
        ++ascii;
      }
#endif
      s += ascii;
      to += ascii;
    } else if (c >= 0xC2 && c <= 0xDF) {
      if (end - s < 2 || !continuation(s[1])) return false;
      *to++ = static_cast<char16_t>(((c & 0x1F) << 6) | (s[1] & 0x3F));
      s += 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      if (end - s < 3 || !continuation(s[1]) || !continuation(s[2])) return false;
      const char32_t u = static_cast<char32_t>(((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F));
      if (u < 0x800) return false;  // a surrogate stands for itself: EncodeUtf8 wrote it alone
      *to++ = static_cast<char16_t>(u);
      s += 3;
    } else if (c >= 0xF0 && c <= 0xF4) {
      if (end - s < 4 || !continuation(s[1]) || !continuation(s[2]) || !continuation(s[3])) return false;
      const char32_t u = static_cast<char32_t>(((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F));
      if (u < 0x10000 || u > 0x10FFFF) return false;
      *to++ = static_cast<char16_t>(0xD800 + ((u - 0x10000) >> 10));
      *to++ = static_cast<char16_t>(0xDC00 + ((u - 0x10000) & 0x3FF));
      s += 4;
    } else {
      return false;
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return true;
}

void ReadText(sqlite3_value* value, std::u16string& out) {
  const auto* utf8 = reinterpret_cast<const char*>(sqlite3_value_text(value));
  if (utf8 && DecodeUtf8({utf8, static_cast<std::size_t>(sqlite3_value_bytes(value))}, out)) return;
  const auto* units = static_cast<const char16_t*>(sqlite3_value_text16(value));
  out.assign(units ? units : u"", units ? static_cast<std::size_t>(sqlite3_value_bytes16(value)) / 2 : 0);
}

std::ptrdiff_t EncodeUtf8(std::u16string_view text, std::string& out) {
  const std::size_t room = text.size() * 3 + 1;  // never more than three bytes per UTF-16 unit, and the end
  if (out.size() < room) out.resize(room);
  char* const begin = out.data();
  char* to = begin;
  const char16_t* from = text.data();
  const char16_t* const end = from + text.size();
  while (from < end) {
    // ASCII, the bulk of most texts, eight units at a time, then four.
#if defined(__SSE2__)
    const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80)), zero = _mm_setzero_si128();
    while (end - from >= 8) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
      if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, high), zero)) != 0xFFFF) break;
      _mm_storel_epi64(reinterpret_cast<__m128i*>(to), _mm_packus_epi16(units, units));
      from += 8;
      to += 8;
    }
#endif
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
    } else if (c < 0xD800 || c > 0xDBFF || from == end || *from < 0xDC00 || *from > 0xDFFF) {
      // Three bytes: any other unit of the plane, and a surrogate without its partner, which
      // keeps its own value this way (SQLite would pair it with whatever unit comes next).
      *to++ = static_cast<char>(0xE0 | (c >> 12));
      *to++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      *to++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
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
  if (bytes < INT_MAX && !std::memchr(kept.data(), 0, static_cast<std::size_t>(bytes)))
    return sqlite3_bind_text(stmt, index1, kept.data(), -1, SQLITE_STATIC);
  return sqlite3_bind_text64(stmt, index1, kept.data(), static_cast<sqlite3_uint64>(bytes), SQLITE_STATIC, SQLITE_UTF8);
}

}  // namespace nr::standin
