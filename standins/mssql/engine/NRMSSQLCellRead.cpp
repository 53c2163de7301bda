#include "standins/mssql/engine/NRMSSQLCellRead.h"

#include <sqlite3.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/text/Decimal.h"
#include "platform/text/Format.h"
#include "platform/text/ShortestDouble.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsDecimal.h"
#include "standins/mssql/store/MsTypes.h"

namespace nr::mssql {
namespace {

// ASCII into UTF-16 with a terminator; false when it does not fit.
bool Widen(std::string_view ascii, char16_t* out, std::size_t room) {
  if (ascii.size() >= room) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(ascii[i]));
  out[ascii.size()] = 0;
  return true;
}

void SetAscii(std::string_view ascii, DataTypes type, CNRVariant& out) {
  char16_t wide[128];
  if (Widen(ascii, wide, std::size(wide))) out.SetWideString(wide, type);
  else out.SetWideString(nr::FromAscii(ascii), type);
}

bool IsTail(unsigned char byte) { return (byte & 0xC0) == 0x80; }

static_assert(std::endian::native == std::endian::little, "the ASCII runs are read as little-endian words");

// Flags, in the top bit of its byte, each of the 8 bytes that is zero or not ASCII; the
// lowest flag marks the first such byte exactly (flags above it may be spurious).
std::uint64_t NotPlainAscii(const unsigned char* p) {
  constexpr std::uint64_t kHigh = 0x8080808080808080ull, kOnes = 0x0101010101010101ull;
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return (word | ((word - kOnes) & ~word)) & kHigh;
}

// Eight bytes into eight UTF-16 units, each byte as it is.
void WidenEight(const unsigned char* bytes, char16_t* out) {
#if defined(__SSE2__)
  const __m128i eight = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bytes));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(eight, _mm_setzero_si128()));
#else
  for (int i = 0; i < 8; ++i) out[i] = bytes[i];
#endif
}

// UTF-8 text up to its first zero as UTF-16 with a terminator, decoded as SQLite decodes
// it. Only well-formed sequences are taken; false for anything else (and for the two
// code points SQLite reads as U+FFFD), and when the text does not fit.
bool DecodeUtf8(std::string_view utf8, char16_t* out, std::size_t room) {
  std::size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  while (p < end) {
    // ASCII, most of most texts, eight bytes at a time: all eight are widened, and those
    // before the first zero or non-ASCII byte are kept.
    if (end - p >= 8 && n + 8 + 2 < room) {
      const std::uint64_t flags = NotPlainAscii(p);
      const int plain = flags ? std::countr_zero(flags) / 8 : 8;
      WidenEight(p, out + n);
      n += static_cast<std::size_t>(plain);
      p += plain;
      if (plain == 8) continue;
    }
    if (!*p) break;
    if (n + 2 >= room) return false;
    const unsigned char lead = *p;
    if (lead < 0x80) {
      out[n++] = lead;
      ++p;
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (lead >= 0xC2 && lead <= 0xDF && left >= 2 && IsTail(p[1])) {
      out[n++] = static_cast<char16_t>(((lead & 0x1F) << 6) | (p[1] & 0x3F));
      p += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF && left >= 3 && IsTail(p[1]) && IsTail(p[2])) {
      const char32_t c = ((lead & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
      if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF) || c >= 0xFFFE) return false;
      out[n++] = static_cast<char16_t>(c);
      p += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4 && left >= 4 && IsTail(p[1]) && IsTail(p[2]) && IsTail(p[3])) {
      const char32_t c = ((lead & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
      if (c < 0x10000 || c > 0x10FFFF) return false;
      out[n++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
      out[n++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
      p += 4;
    } else {
      return false;
    }
  }
  out[n] = 0;
  return true;
}

// The value as UTF-8 text.
std::string_view StoredUtf8(sqlite3_value* value) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// The stored value as text, as SQLite turns it into text. Short texts are decoded here
// from the stored UTF-8, without SQLite converting them into a copy of its own.
void SetStoredText(sqlite3_value* value, int storage, DataTypes type, CNRVariant& out) {
  if (storage == SQLITE_INTEGER) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(value)).ptr;
    SetAscii(std::string_view(digits, static_cast<std::size_t>(end - digits)), type, out);
    return;
  }
  if (storage == SQLITE_TEXT) {
    char16_t wide[256];
    if (DecodeUtf8(StoredUtf8(value), wide, std::size(wide))) {
      out.SetWideString(wide, type);
      return;
    }
  }
  const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(value));
  out.SetWideString(text ? text : u"", type);
}

// A double as nr::ToText writes it.
void SetDoubleText(double value, DataTypes type, CNRVariant& out) {
  if (std::isnan(value)) {
    out.SetWideString(u"NaN", type);
  } else if (std::isinf(value)) {
    out.SetWideString(value < 0 ? u"-Infinity" : u"Infinity", type);
  } else {
    char digits[64];
    const char* end = nr::WriteShortestDouble(value, digits, digits + sizeof digits);
    SetAscii(std::string_view(digits, static_cast<std::size_t>(end - digits)), type, out);
  }
}

}  // namespace

CellReader ReaderFor(const MsType& type, const std::u16string& column, DataTypes fieldType, std::u16string& selectItem) {
  CellReader reader;
  if (ValueClassOf(type) == MsValueClass::Binary) {
    selectItem = column;
    reader.type = dtBinary;
    return reader;
  }
  reader.type = fieldType == dtBinary || fieldType == dtNone ? dtText : fieldType;
  selectItem = ValueTextSql(type, column);
  if (selectItem == u"CAST(" + column + u" AS TEXT)") {
    reader.way = CellReader::Way::Text;
  } else if (IsExactNumber(type) && selectItem == nr::Format(u"nr_dec_text(%s, %d)", column, ExactScale(type))) {
    reader.way = CellReader::Way::Decimal;
    reader.scale = ExactScale(type);
  } else if (selectItem == u"nr_real_text(" + column + u")") {
    reader.way = CellReader::Way::Real;
  } else {
    return reader;
  }
  selectItem = column;
  return reader;
}

void ReadCell(sqlite3_stmt* stmt, int index, const CellReader& reader, CNRVariant& out) {
  // One call into the statement per cell; the value's own accessors cost next to nothing.
  sqlite3_value* value = sqlite3_column_value(stmt, index);
  const int storage = sqlite3_value_type(value);
  if (storage == SQLITE_NULL) {
    out = CNRVariant();
    return;
  }
  switch (reader.way) {
    case CellReader::Way::Text: SetStoredText(value, storage, reader.type, out); return;
    case CellReader::Way::Real:
      if (storage == SQLITE_FLOAT) SetDoubleText(sqlite3_value_double(value), reader.type, out);
      else SetStoredText(value, storage, reader.type, out);
      return;
    case CellReader::Way::Decimal: {
      const std::string_view text = StoredUtf8(value);
      if (IsPlainDecimal(text, std::max(reader.scale, 0))) SetAscii(text, reader.type, out);
      else if (auto canonical = CanonicalDecimal(text, reader.scale)) SetAscii(*canonical, reader.type, out);
      else SetStoredText(value, sqlite3_value_type(value), reader.type, out);  // no number: the stored text as it is
      return;
    }
    case CellReader::Way::Selected: break;
  }
  if (storage == SQLITE_BLOB) {
    const void* data = sqlite3_value_blob(value);
    const int length = sqlite3_value_bytes(value);
    static const std::uint8_t kNone = 0;  // an empty blob is a value, not a null
    out.SetData(data ? data : &kNone, static_cast<std::uint32_t>(length), dtBinary);
    return;
  }
  if (storage == SQLITE_FLOAT) {
    // The same digits SQLite gives when it turns a REAL into text.
    char buffer[64];
    sqlite3_snprintf(sizeof buffer, buffer, "%!.15g", sqlite3_value_double(value));
    SetAscii(buffer, reader.type, out);
    return;
  }
  SetStoredText(value, storage, reader.type, out);
}

}  // namespace nr::mssql
