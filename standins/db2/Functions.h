#pragma once
// DB2 functions and the DECIMAL collation that every server connection registers.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace db2 {

void RegisterFunctions(sqlite3* db);

// VARCHAR_FORMAT of a datetime text with DB2's format elements (YYYY, MM, DD, HH24,
// HH, MI, SS, FF, FFn); an empty result for a text that is no datetime.
std::u16string VarcharFormat(std::u16string_view value, std::u16string_view format);

}  // namespace db2
