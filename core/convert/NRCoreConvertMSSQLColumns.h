#pragma once
// How the conversion builds and reads the index columns of the MS SQL Server family. The
// engine's column keeps the direction as a descending flag; the conversion speaks of the order
// (1 ascending, 0 descending), as the DB2 columns do.

#include <cstdint>
#include <memory>
#include <string>

#include "standins/mssql/model/NRMSSQLModel.h"

namespace nr_convert {

template <class Column>
std::unique_ptr<Column> MakeMSSQLIndexColumn(std::u16string fieldID, int order, int /*nullable*/,
                                             std::int32_t /*subPart*/) {
  auto column = std::make_unique<Column>(std::move(fieldID));
  column->SetDescending(order == 0 ? 1 : 0);
  return column;
}

// The order of an MS SQL Server family column; 1 for a column of another engine.
inline int MSSQLIndexColumnOrder(CNRIndexFieldInfo* column) {
  auto* msColumn = dynamic_cast<CNRMSSQLIndexFieldInfo*>(column);
  return msColumn && msColumn->GetDescending() ? 0 : 1;
}

}  // namespace nr_convert
