#pragma once
// Reading the cells of a table's rows into row values. The text a value carries is the one
// the store's value-text expression of its column gives; where that expression only turns
// the stored value into text, the stored value is read and turned into the same text here,
// without the server converting and copying it on the way.

#include <string>
#include <string_view>

#include "model/NRVariant.h"

namespace nr::mssql {

struct MsType;
class MsRows;

struct CellReader {
  enum class Way {
    Selected,  // the select item's own result, as the store gives it
    Text,      // CAST(column AS TEXT) of the stored value
    Decimal,   // nr_dec_text(column, scale) of the stored value
    Real,      // nr_real_text(column) of the stored value
  };
  Way way = Way::Selected;
  int scale = 0;        // Decimal
  DataTypes type = dtText;  // of the row value
};

// The select item that reads a column of type `type` (its name `column` already bracketed)
// and how its result becomes a row value of the field's type.
CellReader ReaderFor(const MsType& type, const std::u16string& column, DataTypes fieldType, std::u16string& selectItem);

// Sets `out` to cell `index` of the statement's current row.
void ReadCell(const MsRows& rows, int index, const CellReader& reader, CNRVariant& out);

}  // namespace nr::mssql
