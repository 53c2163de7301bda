#include "standins/mssql/engine/NRMSSQLCellRead.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>

#include "platform/text/Decimal.h"
#include "platform/text/Format.h"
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

// UTF-8 text up to its first zero as UTF-16 with a terminator, decoded as SQLite decodes
// it. Only well-formed sequences are taken; false for anything else (and for the two
// code points SQLite reads as U+FFFD), and when the text does not fit.
bool DecodeUtf8(std::string_view utf8, char16_t* out, std::size_t room) {
  std::size_t n = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(utf8.data());
  const unsigned char* const end = p + utf8.size();
  while (p < end && *p) {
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

// The stored value as text, as SQLite turns it into text. Short texts are decoded here
// from the stored UTF-8, without SQLite converting them into a copy of its own.
void SetStoredText(sqlite3_stmt* stmt, int index, DataTypes type, CNRVariant& out) {
  const int storage = sqlite3_column_type(stmt, index);
  if (storage == SQLITE_INTEGER) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_column_int64(stmt, index)).ptr;
    SetAscii(std::string_view(digits, static_cast<std::size_t>(end - digits)), type, out);
    return;
  }
  if (storage == SQLITE_TEXT) {
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
    const std::string_view utf8(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
    char16_t wide[256];
    if (DecodeUtf8(utf8, wide, std::size(wide))) {
      out.SetWideString(wide, type);
      return;
    }
  }
  const auto* text = static_cast<const char16_t*>(sqlite3_column_text16(stmt, index));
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
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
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
  const int storage = sqlite3_column_type(stmt, index);
  if (storage == SQLITE_NULL) {
    out = CNRVariant();
    return;
  }
  switch (reader.way) {
    case CellReader::Way::Text: SetStoredText(stmt, index, reader.type, out); return;
    case CellReader::Way::Real:
      if (storage == SQLITE_FLOAT) SetDoubleText(sqlite3_column_double(stmt, index), reader.type, out);
      else SetStoredText(stmt, index, reader.type, out);
      return;
    case CellReader::Way::Decimal: {
      const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
      const std::string_view text(bytes ? bytes : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, index)));
      if (IsPlainDecimal(text, std::max(reader.scale, 0))) SetAscii(text, reader.type, out);
      else if (auto canonical = CanonicalDecimal(text, reader.scale)) SetAscii(*canonical, reader.type, out);
      else SetStoredText(stmt, index, reader.type, out);  // no number: the stored text as it is
      return;
    }
    case CellReader::Way::Selected: break;
  }
  if (storage == SQLITE_BLOB) {
    const void* data = sqlite3_column_blob(stmt, index);
    const int length = sqlite3_column_bytes(stmt, index);
    static const std::uint8_t kNone = 0;  // an empty blob is a value, not a null
    out.SetData(data ? data : &kNone, static_cast<std::uint32_t>(length), dtBinary);
    return;
  }
  if (storage == SQLITE_FLOAT) {
    // The same digits SQLite gives when it turns a REAL into text.
    char buffer[64];
    sqlite3_snprintf(sizeof buffer, buffer, "%!.15g", sqlite3_column_double(stmt, index));
    SetAscii(buffer, reader.type, out);
    return;
  }
  SetStoredText(stmt, index, reader.type, out);
}

}  // namespace nr::mssql
