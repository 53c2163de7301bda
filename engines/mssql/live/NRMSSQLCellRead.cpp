/*
 * Reads result cells into row values while sparing the store needless text conversion. ReaderFor
 * decides for a column what to select and how to read it, and ReadCell then applies that choice to
 * a cell of the current row. The two results of ReaderFor belong together: with the bare column
 * selected, ReadCell must produce the text itself, and with the store's expression selected it
 * takes the result as it comes.
 */
#include "engines/mssql/live/NRMSSQLCellRead.h"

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
#include "standins/mssql/api/MsServer.h"

namespace nr::mssql {
namespace {

// ASCII into UTF-16 with a terminator; false when it does not fit.
bool Widen(std::string_view ascii, char16_t* out, std::size_t room) {
  // room counts the terminator, so a buffer of 128 holds at most 127 characters.
  if (ascii.size() >= room) return false;
  for (std::size_t i = 0; i < ascii.size(); ++i) out[i] = static_cast<char16_t>(static_cast<unsigned char>(ascii[i]));
  out[ascii.size()] = 0;
  return true;
}

void SetAscii(std::string_view ascii, DataTypes type, CNRVariant& out) {
  // Short texts are widened on the stack; longer ones go through an allocated string.
  char16_t wide[128];
  if (Widen(ascii, wide, std::size(wide))) out.SetWideString(wide, type);
  else out.SetWideString(nr::FromAscii(ascii), type);
}

// The stored value as text; a text as the store wrote it, unit for unit.
void SetStoredText(const MsRows& rows, const MsCell& cell, DataTypes type, CNRVariant& out) {
  if (cell.kind == MsValue::Kind::Int) {
    // The longest 64-bit integer takes 20 characters. to_chars writes no terminator, so the length
    // is passed on.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, cell.integer).ptr;
    SetAscii(std::string_view(digits, static_cast<std::size_t>(end - digits)), type, out);
    return;
  }
  thread_local std::u16string text;  // keeps its allocation from text to text
  rows.CellText(cell, text);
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
  // Binary columns are selected bare and keep the default way, which leads to the blob branch of
  // ReadCell.
  if (ValueClassOf(type) == MsValueClass::Binary) {
    selectItem = column;
    reader.type = dtBinary;
    return reader;
  }
  // A column that is not binary is carried as text, so a field type of binary or none gives way to
  // dtText.
  reader.type = fieldType == dtBinary || fieldType == dtNone ? dtText : fieldType;
  selectItem = ValueTextSql(type, column);
  // The way is found by comparing the expression letter for letter. For [Price] with scale 2,
  // nr_dec_text([Price], 2) selects Decimal and the item shrinks to [Price]. An expression that
  // matches none of the forms stays the select item, so the store does the conversion.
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

void ReadCell(const MsRows& rows, int index, const CellReader& reader, CNRVariant& out) {
  const MsCell cell = rows.Cell(index);
  if (cell.kind == MsValue::Kind::Null) {
    // A fresh variant clears whatever the previous row left in out.
    out = CNRVariant();
    return;
  }
  switch (reader.way) {
    case CellReader::Way::Text: SetStoredText(rows, cell, reader.type, out); return;
    case CellReader::Way::Real:
      // SQLite types each value, not the column, so a cell here may hold an integer or text
      // instead of a double.
      if (cell.kind == MsValue::Kind::Real) SetDoubleText(cell.real, reader.type, out);
      else SetStoredText(rows, cell, reader.type, out);
      return;
    case CellReader::Way::Decimal: {
      const std::string_view text = rows.CellUtf8(cell);
      // Text already in plain form at this scale is used directly; only the rest pays for
      // CanonicalDecimal. A negative scale counts as 0 in this test.
      if (IsPlainDecimal(text, std::max(reader.scale, 0))) SetAscii(text, reader.type, out);
      else if (auto canonical = CanonicalDecimal(text, reader.scale)) SetAscii(*canonical, reader.type, out);
      else SetStoredText(rows, cell, reader.type, out);  // no number: the stored text as it is
      return;
    }
    case CellReader::Way::Selected: break;
  }
  if (cell.kind == MsValue::Kind::Blob) {
    static const std::uint8_t kNone = 0;  // an empty blob is a value, not a null
    // An empty view may have a null data pointer, so kNone supplies a real address with length 0.
    out.SetData(cell.bytes.empty() ? &kNone : reinterpret_cast<const std::uint8_t*>(cell.bytes.data()),
                static_cast<std::uint32_t>(cell.bytes.size()), dtBinary);
    return;
  }
  if (cell.kind == MsValue::Kind::Real) {
    // The digits the store gives when it turns a REAL into text.
    SetAscii(rows.CellUtf8(cell), reader.type, out);
    return;
  }
  // Integers and texts are what remains here.
  SetStoredText(rows, cell, reader.type, out);
}

}  // namespace nr::mssql
