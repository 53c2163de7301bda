#pragma once
// Identity columns: the declared type keeps "identity(seed,step)"; an AFTER INSERT
// trigger of the store fills a column left empty from a per-schema counter, and any
// explicit value moves the counter on as the server does.

#include <string>

namespace nr::mssql {

class MsSession;

std::u16string IdentityTriggerName(std::u16string_view table);
// (Re)creates or removes the identity trigger of a table to match its columns.
void InstallIdentity(MsSession& session, std::u16string_view schema, std::u16string_view table);
// Forgets the counter of a table (dropped or truncated).
void ResetIdentity(MsSession& session, std::u16string_view schema, std::u16string_view table);
void RenameIdentity(MsSession& session, std::u16string_view schema, std::u16string_view from, std::u16string_view to);

}  // namespace nr::mssql
