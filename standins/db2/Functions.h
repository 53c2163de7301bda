#pragma once
// DB2 functions and the DECIMAL collation that every server connection registers.

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace db2 {

// The columns that the statement stepping now fills from its parameters alone, every value
// already assigned to its column (checked, and in the column's stored form): their column check
// passes the values without checking them again. Values written by SQL text are always checked.
struct AssignedColumns {
  const std::vector<std::u16string>* names = nullptr;  // none while no such statement steps
  bool every = false;     // `names` holds every column of the table that has a check
  std::uint64_t run = 1;  // changes whenever `names` does
};

// `assigned` (may be null) must outlive the connection.
void RegisterFunctions(sqlite3* db, const AssignedColumns* assigned = nullptr);

// VARCHAR_FORMAT of a datetime text with DB2's format elements (YYYY, MM, DD, HH24,
// HH, MI, SS, FF, FFn); an empty result for a text that is no datetime.
std::u16string VarcharFormat(std::u16string_view value, std::u16string_view format);

}  // namespace db2
