/*
 * Converts between UTF-8 and UTF-16, maps case, trims, searches and splits text, and turns numbers
 * into text and back. The public functions keep no state; they take views and return new values,
 * except ReplaceAll, which rewrites its argument. The case-blind searches and tests all come down
 * to CompareNoCase, which lowers one unit at a time. ParseDouble reads through ReadAscii, and
 * ParseInt falls back to it when its quick path does not apply. Numbers go through std::to_chars
 * and std::from_chars, which ignore the locale.
 */
#include "platform/text/Text.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace nr {
namespace {

struct CasePair {
  char16_t from;
  char16_t to;
};
#include "platform/text/case_tables.inc"

// Binary search, so each table must stay sorted by ascending from. A unit that has no entry maps
// to itself.
template <std::size_t N>
char16_t MapCase(const CasePair (&table)[N], char16_t c) {
  const auto* end = table + N;
  const auto* it = std::lower_bound(table, end, c, [](const CasePair& p, char16_t v) { return p.from < v; });
  return (it != end && it->from == c) ? it->to : c;
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
  } else {
    // The 20 bits left after the subtraction are split ten and ten: U+1F600 becomes 0xF600, which
    // gives the pair D83D DE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  }
}

}  // namespace

std::u16string FromUtf8(std::string_view in) {
  std::u16string out;
  // No sequence yields more UTF-16 units than it has bytes (four bytes give two units), so this
  // reserve is enough.
  out.reserve(in.size());
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    int extra = 0;
    // min is the smallest code point that needs the sequence's length. It rejects overlong forms:
    // C0 80 decodes to 0, which is below 0x80.
    char32_t cp = 0, min = 0;
    if (b0 < 0x80) {
      out.push_back(b0);
      ++i;
      continue;
    } else if ((b0 & 0xE0) == 0xC0) {
      extra = 1, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      extra = 2, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      extra = 3, cp = b0 & 0x07, min = 0x10000;
    } else {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    // Stops at the first byte that is not a continuation, leaving j on it.
    for (; j < in.size() && j <= i + extra; ++j) {
      const auto b = static_cast<unsigned char>(in[j]);
      if ((b & 0xC0) != 0x80) break;
      cp = (cp << 6) | (b & 0x3F);
    }
    if (j != i + 1 + extra || cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Resumes at the byte that broke the sequence, so a valid character there is kept: E2 82 41
      // gives one U+FFFD and then "A".
      i = std::max(j, i + 1);
      continue;
    }
    AppendUtf16(out, cp);
    i = j;
  }
  return out;
}

std::string ToUtf8(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    // Only a high surrogate directly followed by a low one is joined; a surrogate in any other
    // position falls to the next branch.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FromAscii(std::string_view ascii) {
  return std::u16string(ascii.begin(), ascii.end());
}

// ASCII is answered without the table search, here and in ToLower.
char16_t ToUpper(char16_t c) { return c < 0x80 ? (c >= u'a' && c <= u'z' ? c - 32 : c) : MapCase(kUpperPairs, c); }
char16_t ToLower(char16_t c) { return c < 0x80 ? (c >= u'A' && c <= u'Z' ? c + 32 : c) : MapCase(kLowerPairs, c); }

std::u16string ToUpper(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = ToUpper(c);
  return out;
}

std::u16string ToLower(std::u16string_view text) {
  std::u16string out(text);
  for (auto& c : out) c = ToLower(c);
  return out;
}

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The order is by lower-cased unit value, not by any language's rules. Lowering matters for
    // the signs between "Z" and "a": "_" (0x5F) sorts before every ASCII letter.
    const char16_t x = ToLower(a[i]), y = ToLower(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
  // Case mapping keeps the number of units, so texts of different length cannot be equal and need
  // no comparison.
  return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string::size_type FindNoCase(std::u16string_view text, std::u16string_view what,
                                     std::u16string::size_type from) {
  // Without this test the unsigned subtraction in the loop condition would wrap to a huge bound.
  if (what.size() > text.size()) return std::u16string::npos;
  for (std::size_t i = from; i <= text.size() - what.size(); ++i) {
    if (EqualsNoCase(text.substr(i, what.size()), what)) return i;
  }
  return std::u16string::npos;
}

bool StartsWithNoCase(std::u16string_view text, std::u16string_view prefix) {
  return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsSpace(char16_t c) {
  return c == u' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::u16string TrimLeft(std::u16string_view text) {
  std::size_t b = 0;
  while (b < text.size() && IsSpace(text[b])) ++b;
  return std::u16string(text.substr(b));
}

std::u16string TrimRight(std::u16string_view text) {
  std::size_t e = text.size();
  while (e > 0 && IsSpace(text[e - 1])) --e;
  return std::u16string(text.substr(0, e));
}

// TrimLeft views the temporary string from TrimRight, which lives until the end of the full
// expression; the result is a copy of its own.
std::u16string Trim(std::u16string_view text) { return TrimLeft(TrimRight(text)); }

std::size_t ReplaceAll(std::u16string& text, std::u16string_view from, std::u16string_view to) {
  // An empty pattern would match without moving done forward, and the loop below would never end.
  if (from.empty()) return 0;
  std::size_t pos = text.find(from);
  if (pos == std::u16string::npos) return 0;
  // One pass into a new text: replacing in place moves the rest of the text at every match,
  // which made a text of megabytes with many quotes take minutes to quote.
  std::u16string out;
  out.reserve(text.size());
  // done is the end of the last match in the old text. Inserted text is never searched: "aaa" with
  // "aa" replaced by "b" gives "ba" and a count of 1.
  std::size_t count = 0, done = 0;
  for (; pos != std::u16string::npos; pos = text.find(from, done)) {
    out.append(text, done, pos - done).append(to);
    done = pos + from.size();
    ++count;
  }
  out.append(text, done, std::u16string::npos);
  text = std::move(out);
  return count;
}

// Gives one part more than there are separators and keeps empty parts: "a,,b" gives "a", "" and
// "b", and an empty text gives one empty part.
std::vector<std::u16string> Split(std::u16string_view text, char16_t separator) {
  std::vector<std::u16string> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t pos = text.find(separator, start);
    parts.emplace_back(text.substr(start, pos == std::u16string_view::npos ? std::u16string_view::npos : pos - start));
    if (pos == std::u16string_view::npos) break;
    start = pos + 1;
  }
  return parts;
}

std::u16string ToText(std::int64_t value) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return FromAscii(std::string_view(buf, res.ptr - buf));
}

std::u16string ToText(double value) {
  // Handled first because std::to_chars would write "nan" and "inf" instead of these spellings.
  if (std::isnan(value)) return u"NaN";
  if (std::isinf(value)) return value < 0 ? u"-Infinity" : u"Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value);
  return FromAscii(std::string_view(buf, res.ptr - buf));
}

namespace {
// Reads `text` with `read` as ASCII: blanks trimmed, one leading "+" dropped; nothing for
// other text. Short texts (every number) are read from a buffer on the stack.
template <typename T, typename Read>
std::optional<T> ReadAscii(std::u16string_view text, Read read) {
  std::size_t b = 0, e = text.size();
  while (e > b && IsSpace(text[e - 1])) --e;
  while (b < e && IsSpace(text[b])) ++b;
  // std::from_chars accepts a leading "-" but not a "+".
  if (b < e && text[b] == u'+') ++b;
  if (b == e) return std::nullopt;
  char small[64];
  std::string large;
  char* ascii = small;
  if (e - b > sizeof small) {
    large.resize(e - b);
    ascii = large.data();
  }
  for (std::size_t i = b; i < e; ++i) {
    // Must come before the narrowing cast, which would turn U+0131 into 0x31, the digit "1".
    if (text[i] >= 0x80) return std::nullopt;
    ascii[i - b] = static_cast<char>(text[i]);
  }
  T value{};
  const char* last = ascii + (e - b);
  auto res = read(ascii, last, value);
  // Stopping short of last means trailing text, as in "12x"; such input and out-of-range numbers
  // give no value.
  if (res.ec != std::errc() || res.ptr != last) return std::nullopt;
  return value;
}
}  // namespace

std::optional<std::int64_t> ParseInt(std::u16string_view text) {
  // The usual case, at most 18 digits with an optional "-" and nothing around them, is read
  // in place: no such number overflows.
  const std::size_t sign = !text.empty() && text[0] == u'-' ? 1 : 0;
  if (text.size() > sign && text.size() - sign <= 18) {
    std::int64_t value = 0;
    std::size_t i = sign;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) value = value * 10 + (text[i] - u'0');
    // Any other character, such as a blank or "+", ends the loop early and leaves the whole text
    // to ReadAscii.
    if (i == text.size()) return sign ? -value : value;
  }
  return ReadAscii<std::int64_t>(text, [](const char* first, const char* last, std::int64_t& v) { return std::from_chars(first, last, v); });
}

std::optional<double> ParseDouble(std::u16string_view text) {
  return ReadAscii<double>(text, [](const char* first, const char* last, double& v) { return std::from_chars(first, last, v); });
}

}  // namespace nr
