#pragma once
// ALTER TABLE forms SQLite cannot run in place: ADD CONSTRAINT (primary key, unique,
// foreign key, check), ALTER COLUMN, DROP CONSTRAINT and DROP COLUMN. They rebuild the table.

#include <vector>

#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

class MsSession;

// Runs the statement when it is one of these forms; false leaves it to the translator.
bool RunTableRebuild(MsSession& session, const std::vector<MsToken>& statement);
// ALTER TABLE t [WITH CHECK | NOCHECK] {CHECK | NOCHECK} CONSTRAINT {ALL | name, ...}: NOCHECK
// switches the foreign keys and checks off, CHECK switches them on without looking at the
// rows already there, WITH CHECK CHECK also checks every row and fails on one that breaks them.
bool RunConstraintSwitch(MsSession& session, const std::vector<MsToken>& significant);
// ALTER TABLE t WITH CHECK | NOCHECK ADD ... without the WITH option: the store checks the
// rows a new constraint finds.
std::vector<MsToken> WithoutCheckOption(const std::vector<MsToken>& statement);
// Replaces column `column` by the T-SQL column definition `definition` (name, type,
// identity, nullability, default), keeping the values under the new name.
void ReplaceColumn(MsSession& session, std::u16string_view schema, std::u16string_view table, std::u16string_view column,
                   std::u16string_view definition);

}  // namespace nr::mssql
