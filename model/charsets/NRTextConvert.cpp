// ConvertText: the conversions between UTF-8, UTF-16 and the single-byte sets.

#include <cstring>
#include <string>

#include "model/NRModelTypes.h"
#include "model/charsets/NRCharsets.h"

namespace {

// Turns one zero-terminated text into a freshly allocated buffer in another encoding. ConvertText
// picks one routine per kind of source and target, and each measures its input, allocates for the
// worst case and bails out with the null buffer if that fails. The routines then go character by
// character through a code point, which NextCodePoint or DecodeUtf8 reads and PutUtf8 or
// ToSingleByte writes. Where the output can come out shorter than the allocation, Truncate sets
// the real length at the end. The only state shared between calls is the cache behind
// GetReverseCharsetTable.
constexpr char16_t kUnknown = u'?';
// Up to this many units the UTF-8 output is sized without a counting pass.
constexpr std::size_t kUtf8SizingLimit = 20'000'000;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The code point at text[i] and the number of units it takes: a surrogate pair is one code
// point; a lone surrogate stands for itself.
char32_t NextCodePoint(const char16_t* text, std::size_t count, std::size_t i, std::size_t& used) {
  // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600 with `used` 2. A high
  // surrogate in the last position fails the `i + 1 < count` test and is returned as it is.
  // Callers advance by `used`, so it must be set on both paths.
  const char32_t unit = text[i];
  if (IsHighSurrogate(unit) && i + 1 < count && IsLowSurrogate(text[i + 1])) {
    used = 2;
    return 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00);
  }
  used = 1;
  return unit;
}

// The limits must match those in PutUtf8: for very long texts the output buffer is sized from
// these sums exactly.
std::size_t Utf8Length(char32_t cp) { return cp <= 0x7F ? 1 : cp <= 0x7FF ? 2 : cp <= 0xFFFF ? 3 : 4; }

// Writes without a bounds check, so the caller needs room for up to four bytes at `out`. U+20AC
// takes the three-byte branch and becomes E2 82 AC.
std::size_t PutUtf8(std::uint8_t* out, char32_t cp) {
  if (cp <= 0x7F) {
    out[0] = static_cast<std::uint8_t>(cp);
    return 1;
  }
  if (cp <= 0x7FF) {
    out[0] = static_cast<std::uint8_t>(0xC0 + (cp >> 6));
    out[1] = static_cast<std::uint8_t>(0x80 + (cp & 0x3F));
    return 2;
  }
  if (cp <= 0xFFFF) {
    out[0] = static_cast<std::uint8_t>(0xE0 + (cp >> 12));
    out[1] = static_cast<std::uint8_t>(0x80 + ((cp >> 6) & 0x3F));
    out[2] = static_cast<std::uint8_t>(0x80 + (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<std::uint8_t>(0xF0 + (cp >> 18));
  out[1] = static_cast<std::uint8_t>(0x80 + ((cp >> 12) & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 + ((cp >> 6) & 0x3F));
  out[3] = static_cast<std::uint8_t>(0x80 + (cp & 0x3F));
  return 4;
}

// Walks UTF-8 text and hands each decoded character to `sink` as a code point. Continuation
// bytes are not checked; stray bytes and truncated sequences are skipped. A sequence that
// decodes to nothing usable (zero, or beyond U+10FFFF) is passed on as "?".
template <typename Sink>
void DecodeUtf8(const std::uint8_t* in, std::size_t length, Sink&& sink) {
  // The arithmetic is signed because a following byte below 0x80 makes its term negative. The two-
  // and three-byte forms are masked to 16 bits, so C2 41 yields 128 - 63 = 65, and C0 41 wraps to
  // 0xFFC1. The four-byte form is not masked, so a negative result reaches this test and becomes
  // "?".
  auto emit = [&](std::int32_t cp) { sink(cp > 0 && cp <= 0x10FFFF ? static_cast<char32_t>(cp) : kUnknown); };
  std::size_t i = 0;
  while (i < length) {
    const std::int32_t lead = in[i];
    if (lead < 0x80) {
      sink(static_cast<char32_t>(lead));
      i += 1;
    } else if (lead >= 0xC0 && lead <= 0xDF && i + 1 < length) {
      emit(((lead - 0xC0) * 0x40 + (in[i + 1] - 0x80)) & 0xFFFF);
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && i + 2 < length) {
      emit(((lead - 0xE0) * 0x1000 + (in[i + 1] - 0x80) * 0x40 + (in[i + 2] - 0x80)) & 0xFFFF);
      i += 3;
    } else if (lead >= 0xF0 && lead <= 0xF7 && i + 3 < length) {
      emit((lead - 0xF0) * 0x40000 + (in[i + 1] - 0x80) * 0x1000 + (in[i + 2] - 0x80) * 0x40 + (in[i + 3] - 0x80));
      i += 4;
    } else {
      // Skips one byte only, so after a lead byte cut off by the end of the text the bytes behind
      // it are still examined one by one.
      i += 1;
    }
  }
}

CNRTextBuffer Utf16ToUtf8(const char16_t* in) {
  const std::size_t count = std::char_traits<char16_t>::length(in);
  // Four bytes per unit is always enough: a single unit needs at most three, and a surrogate pair
  // needs four for its two units.
  std::size_t capacity = 4 * count;
  if (count > kUtf8SizingLimit) {
    capacity = 0;
    for (std::size_t i = 0, used = 0; i < count; i += used) capacity += Utf8Length(NextCodePoint(in, count, i, used));
  }
  CNRTextBuffer out = CNRTextBuffer::Allocate(capacity);
  if (out.IsNull()) return out;
  std::size_t written = 0;
  for (std::size_t i = 0, used = 0; i < count; i += used)
    written += PutUtf8(out.Bytes() + written, NextCodePoint(in, count, i, used));
  out.Truncate(written);
  return out;
}

CNRTextBuffer Utf8ToUtf16(const std::uint8_t* in) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(in));
  // One 16-bit unit per input byte suffices, since even a four-byte sequence yields only two
  // units.
  CNRTextBuffer out = CNRTextBuffer::Allocate(2 * length);
  if (out.IsNull()) return out;
  std::size_t written = 0;
  DecodeUtf8(in, length, [&](char32_t cp) {
    if (cp > 0xFFFF) {
      // Splits the code point into a surrogate pair: 0x1F600 leaves 0xF600, whose upper bits 0x3D
      // give D83D and lower ten bits 0x200 give DE00.
      out.Units()[written++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
      out.Units()[written++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      out.Units()[written++] = static_cast<char16_t>(cp);
    }
  });
  out.Truncate(2 * written);
  return out;
}

std::uint8_t ToSingleByte(const CNRReverseCharsetTable& reverse, char32_t cp) {
  // The reverse table has 65536 entries, so a larger code point must be stopped before the lookup.
  if (cp > 0xFFFF) return kUnknown;
  const std::uint8_t byte = reverse[cp];
  // A zero byte would end the zero-terminated result early.
  return byte ? byte : kUnknown;
}

CNRTextBuffer Utf8ToSingleByte(const std::uint8_t* in, int to) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(in));
  CNRTextBuffer out = CNRTextBuffer::Allocate(length);
  if (out.IsNull()) return out;
  // Holding the shared pointer keeps the table alive even if another thread's request reuses its
  // cache slot meanwhile.
  const auto reverse = GetReverseCharsetTable(to);
  std::size_t written = 0;
  DecodeUtf8(in, length, [&](char32_t cp) { out.Bytes()[written++] = ToSingleByte(*reverse, cp); });
  out.Truncate(written);
  return out;
}

CNRTextBuffer Utf16ToSingleByte(const char16_t* in, int to) {
  const std::size_t count = std::char_traits<char16_t>::length(in);
  CNRTextBuffer out = CNRTextBuffer::Allocate(count);
  if (out.IsNull()) return out;
  const auto reverse = GetReverseCharsetTable(to);
  std::size_t written = 0;
  // A surrogate pair is read as one code point, so it leaves a single "?" and the output may be
  // shorter than `count`.
  for (std::size_t i = 0, used = 0; i < count; i += used)
    out.Bytes()[written++] = ToSingleByte(*reverse, NextCodePoint(in, count, i, used));
  out.Truncate(written);
  return out;
}

// ANSI text is the Windows code page (windows-1252) whichever way it is converted.
const CNRCharsetTable& TextTable(int encoding) {
  // Must choose the same table as BuildReverseTable does for ANSI, or text would not survive a
  // round trip.
  return encoding == teANSI ? GetAnsiCodePageTable() : GetCharsetTable(encoding);
}

char32_t Widen(const CNRCharsetTable& table, std::uint8_t byte) { return table[byte] ? table[byte] : kUnknown; }

CNRTextBuffer SingleByteToUtf8(const std::uint8_t* in, int from) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(in));
  CNRTextBuffer out = CNRTextBuffer::Allocate(4 * length);
  if (out.IsNull()) return out;
  const CNRCharsetTable& table = TextTable(from);
  std::size_t written = 0;
  for (std::size_t i = 0; i < length; ++i) written += PutUtf8(out.Bytes() + written, Widen(table, in[i]));
  out.Truncate(written);
  return out;
}

CNRTextBuffer SingleByteToUtf16(const std::uint8_t* in, int from) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(in));
  CNRTextBuffer out = CNRTextBuffer::Allocate(2 * length);
  if (out.IsNull()) return out;
  const CNRCharsetTable& table = TextTable(from);
  // Each byte gives exactly one unit, so the length is already right and the zero-filled buffer
  // supplies the terminator.
  for (std::size_t i = 0; i < length; ++i) out.Units()[i] = static_cast<char16_t>(Widen(table, in[i]));
  return out;
}

CNRTextBuffer SingleByteToSingleByte(const std::uint8_t* in, int from, int to) {
  const std::size_t length = std::strlen(reinterpret_cast<const char*>(in));
  CNRTextBuffer out = CNRTextBuffer::Allocate(length);
  if (out.IsNull()) return out;
  const CNRCharsetTable& table = TextTable(from);
  const auto reverse = GetReverseCharsetTable(to);
  for (std::size_t i = 0; i < length; ++i) out.Bytes()[i] = ToSingleByte(*reverse, Widen(table, in[i]));
  return out;
}

CNRTextBuffer CopyText(const void* text, bool wide) {
  const std::size_t length = wide ? 2 * std::char_traits<char16_t>::length(static_cast<const char16_t*>(text))
                                  : std::strlen(static_cast<const char*>(text));
  return CNRTextBuffer::CopyOf(text, length);
}

}  // namespace

CNRTextBuffer ConvertText(const void* text, int from, int to) {
  if (!text) return {};
  const auto* bytes = static_cast<const std::uint8_t*>(text);
  const auto* units = static_cast<const char16_t*>(text);
  // Has to come first: the branches below assume different encodings, and UTF-8 to UTF-8 would
  // otherwise end up in Utf8ToSingleByte. The text is copied unchanged, malformed sequences
  // included.
  if (from == to) return CopyText(text, from == teUTF16);
  if (from == teUTF8) return to == teUTF16 ? Utf8ToUtf16(bytes) : Utf8ToSingleByte(bytes, to);
  if (from == teUTF16) return to == teUTF8 ? Utf16ToUtf8(units) : Utf16ToSingleByte(units, to);
  // From here on `from` is neither UTF-8 nor UTF-16, so it is treated as a single-byte set.
  if (to == teUTF8) return SingleByteToUtf8(bytes, from);
  if (to == teUTF16) return SingleByteToUtf16(bytes, from);
  return SingleByteToSingleByte(bytes, from, to);
}
