#pragma once
// Errors of the store told in the server's words: a failed statement names its own fault
// (the constraint it broke, the object it missed) as the server would, never the store's
// internal message or another constraint's name.

#include <string_view>
#include <vector>

#include "standins/mssql/store/MsSqlite.h"
#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

class MsSession;

// Msg 191: a statement nested deeper than the server reads.
inline constexpr std::u16string_view kNestedTooDeeply =
    u"Some part of your SQL statement is nested too deeply. Rewrite the query or break it up into smaller queries.";

MsStoreError ServerError(MsSession& session, const MsStoreError& error, const std::vector<MsToken>& significant);

}  // namespace nr::mssql
