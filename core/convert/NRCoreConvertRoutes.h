#pragma once
// Which routine converts an object of one kind for another kind. One table serves all five
// levels; one row holds only at the database level.

#include <optional>

#include "model/NRModelTypes.h"

namespace nr_convert {

enum class ConvertPair {
  MSSQLToDB2,
  DB2ToMSSQL,
  MSSQLToMSSQLAzure,
  MSSQLAzureToMSSQL,
};

// The routine of the pair, or nothing when the pair has none.
std::optional<ConvertPair> FindRoute(DBTypes source, DBTypes target, bool databaseLevel);

}  // namespace nr_convert
