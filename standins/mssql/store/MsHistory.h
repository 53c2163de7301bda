#pragma once
// The history store and the change triggers "a_i_", "a_u_", "a_d_" + table name. Each
// change leaves one record per table and destination key: record_state 1 insert,
// 2 update, 3 delete; pk_date_src the key of the row as it now is, pk_date_dest the key
// the other database knows; timemark the local time "YYYY-MM-DD HH:MM:SS.fff".

#include <string>
#include <vector>

#include "standins/mssql/api/KeyFragment.h"
#include "standins/mssql/api/MsServer.h"

namespace nr::mssql {

class MsSession;

// Key columns of a table: its primary key, else its first unique index, in index order.
std::vector<KeyColumnSql> KeyColumnsOf(MsSession& session, std::u16string_view schema, std::u16string_view table);

bool TriggerExists(MsSession& session, std::u16string_view schema, std::u16string_view name);
// Creates the trigger; with modify set an existing trigger of that name is replaced.
void CreateHistoryTrigger(MsSession& session, std::u16string_view schema, std::u16string_view table,
                          MsTriggerKind kind, std::u16string_view name, bool modify);
void DropTrigger(MsSession& session, std::u16string_view schema, std::u16string_view name);

}  // namespace nr::mssql
