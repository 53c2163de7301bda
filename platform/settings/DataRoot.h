#pragma once
#include <filesystem>

namespace nr {
// Root folder of the embedded stand-in servers' data: $NR_DATA_ROOT when set, else
// $XDG_DATA_HOME/velmora, else ~/.local/share/velmora. DB2 databases live under
// <root>/db2, MS SQL Server and Azure SQL servers under <root>/mssql.
std::filesystem::path StandinDataRoot();
}  // namespace nr
