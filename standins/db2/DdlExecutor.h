#pragma once
// Carries out DB2 DDL on the SQLite store and keeps the DB2 catalog in step, in one
// transaction per statement. Changes SQLite cannot make in place rebuild the table
// with its rows, indexes and keys.

#include "standins/db2/DdlParser.h"

namespace db2 {

class Session;

void ExecuteDdl(Session& session, const ddl::Command& command);

}  // namespace db2
