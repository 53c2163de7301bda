#pragma once
// ALTER TABLE forms SQLite cannot run in place: ADD CONSTRAINT (primary key, unique,
// foreign key, check), ALTER COLUMN, DROP CONSTRAINT and DROP COLUMN. They rebuild the table.

#include <vector>

#include "standins/mssql/store/MsTokens.h"

namespace nr::mssql {

class MsSession;

// Runs the statement when it is one of these forms; false leaves it to the translator.
bool RunTableRebuild(MsSession& session, const std::vector<MsToken>& statement);
// Replaces column `column` by the T-SQL column definition `definition` (name, type,
// identity, nullability, default), keeping the values under the new name.
void ReplaceColumn(MsSession& session, std::u16string_view schema, std::u16string_view table, std::u16string_view column,
                   std::u16string_view definition);

}  // namespace nr::mssql
