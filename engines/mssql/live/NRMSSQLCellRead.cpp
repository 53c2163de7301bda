#include "engines/mssql/live/NRMSSQLCellRead.h"

#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "platform/text/Decimal.h"
#include "platform/text/Format.h"
#include "platform/text/ShortestDouble.h"
#include "platform/text/Text.h"
#include "standins/common/SqliteText.h"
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

// The value as UTF-8 text.
std::string_view StoredUtf8(sqlite3_value* value) {
  const auto* bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {bytes ? bytes : "", static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// The stored value as text; a text as the store wrote it (SQLite's own decoding would turn
// U+FFFE, U+FFFF and a lone surrogate into U+FFFD).
void SetStoredText(sqlite3_value* value, int storage, DataTypes type, CNRVariant& out) {
  if (storage == SQLITE_INTEGER) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, sqlite3_value_int64(value)).ptr;
    SetAscii(std::string_view(digits, static_cast<std::size_t>(end - digits)), type, out);
    return;
  }
  thread_local std::u16string text;  // keeps its allocation from text to text
  nr::standin::ReadText(value, text);
  out.SetWideString(text.data(), text.size(), type);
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
