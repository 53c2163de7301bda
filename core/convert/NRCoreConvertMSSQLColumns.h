#pragma once
// How the conversion builds and reads the index columns of the MS SQL Server family: order
// (1 ascending, 0 descending, as the DB2 columns have it), nullable and sub-part length.

#include <cstdint>
#include <memory>
#include <string>

#include "engines/mssql/model/NRMSSQLModel.h"

namespace nr_convert {

template <class Column>
std::unique_ptr<Column> MakeMSSQLIndexColumn(std::u16string fieldID, int order, int nullable, std::int32_t subPart) {
  return std::make_unique<Column>(std::move(fieldID), order, nullable, subPart);
}

// The column's order, nullable flag and sub-part; a column of another engine reads as a
// new MS SQL Server column would (ascending, nullable, whole value).
struct MSSQLIndexColumnTraits {
  int order = 1;
  int nullable = 1;
  std::int32_t subPart = 0;
};

inline MSSQLIndexColumnTraits MSSQLIndexColumnTraitsOf(CNRIndexFieldInfo* column) {
  MSSQLIndexColumnTraits traits;
  if (auto* msColumn = dynamic_cast<CNRMSSQLIndexFieldInfo*>(column)) {
    traits.order = msColumn->GetOrder();
    traits.nullable = msColumn->GetNULLable();
    traits.subPart = msColumn->GetSubPart();
  }
  return traits;
}

}  // namespace nr_convert
