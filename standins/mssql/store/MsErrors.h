#pragma once
// Errors of the store told in the server's words: a failed statement names its own fault
// (the constraint it broke, the object it missed) as the server would, never the store's
// internal message or another constraint's name.

#include <vector>

#include "standins/mssql/store/MsSqlite.h"
#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

class MsSession;

MsStoreError ServerError(MsSession& session, const MsStoreError& error, const std::vector<MsToken>& significant);

}  // namespace nr::mssql
