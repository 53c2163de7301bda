#include "core/convert/NRCoreConvertRoutes.h"

namespace nr_convert {
namespace {

struct ConvertRoute {
  DBTypes source;
  DBTypes target;
  ConvertPair pair;
  bool databaseOnly;
};

// The MS SQL Server family (on premises, Azure, ODBC) shares one routine towards DB2. A DB2
// structure meant for Azure is converted as for MS SQL Server, and only a whole database.
constexpr ConvertRoute kRoutes[] = {
    {dbMSSQL, dbDB2, ConvertPair::MSSQLToDB2, false},
    {dbMSSQLAzure, dbDB2, ConvertPair::MSSQLToDB2, false},
    {dbMSSQLOdbc, dbDB2, ConvertPair::MSSQLToDB2, false},
    {dbDB2, dbMSSQL, ConvertPair::DB2ToMSSQL, false},
    {dbMSSQL, dbMSSQLAzure, ConvertPair::MSSQLToMSSQLAzure, false},
    {dbMSSQLOdbc, dbMSSQLAzure, ConvertPair::MSSQLToMSSQLAzure, false},
    {dbMSSQLAzure, dbMSSQL, ConvertPair::MSSQLAzureToMSSQL, false},
    {dbDB2, dbMSSQLAzure, ConvertPair::DB2ToMSSQL, true},
};

}  // namespace

std::optional<ConvertPair> FindRoute(DBTypes source, DBTypes target, bool databaseLevel) {
  for (const ConvertRoute& route : kRoutes)
    if (route.source == source && route.target == target && (databaseLevel || !route.databaseOnly))
      return route.pair;
  return std::nullopt;
}

}  // namespace nr_convert
