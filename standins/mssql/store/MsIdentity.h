#pragma once
// Identity columns: the declared type keeps "identity(seed,step)"; an AFTER INSERT
// trigger of the store fills a column left empty from a per-schema counter, and any
// explicit value moves the counter on as the server does. As on the server, an explicit
// value is taken only while the connection has IDENTITY_INSERT on for the table (one
// table per connection at a time), a value is then required, and an identity column is
// never updated.

#include <string>
#include <vector>

#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

class MsSession;

std::u16string IdentityTriggerName(std::u16string_view table);
// (Re)creates or removes the identity trigger of a table to match its columns.
void InstallIdentity(MsSession& session, std::u16string_view schema, std::u16string_view table);
// Forgets the counter of a table (dropped or truncated).
void ResetIdentity(MsSession& session, std::u16string_view schema, std::u16string_view table);
void RenameIdentity(MsSession& session, std::u16string_view schema, std::u16string_view from, std::u16string_view to);
// The identity column of a table, or empty.
std::u16string IdentityColumnOf(MsSession& session, std::u16string_view schema, std::u16string_view table);

// The table a connection has IDENTITY_INSERT on for; empty while it is off everywhere.
struct IdentityInsert {
  std::u16string schema, table;
};
// Runs SET IDENTITY_INSERT name ON|OFF (`significant`: the statement's tokens without blanks);
// false for any other statement.
bool RunIdentityInsert(MsSession& session, const std::vector<MsToken>& significant, IdentityInsert& state);
// The server's number for an error the identity triggers raise, else 0.
int IdentityErrorNumber(std::u16string_view message);

}  // namespace nr::mssql
