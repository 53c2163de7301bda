#pragma once
// The names the server makes for constraints declared without one: "PK__Customer__" and 16
// hex digits for keys, "FK__Orders__Custo__" and 8 hex digits for references, checks and
// defaults (the table's name cut to 8 or 9 characters, the column's to 5). The name is
// written into the stored definition once, so every later read and DROP CONSTRAINT finds it.

#include <string>
#include <vector>

#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

// The name for a constraint of kind `prefix` ("PK", "UQ", "FK", "CK", "DF") on `table`,
// for the column `column` (may be empty); a new random number each call.
std::u16string MadeConstraintName(std::u16string_view prefix, std::u16string_view table, std::u16string_view column);

// CREATE TABLE and ALTER TABLE ... ADD with "CONSTRAINT <made name>" before each constraint
// declared without a name; any other statement as it is.
std::vector<MsToken> NameUnnamedConstraints(const std::vector<MsToken>& statement);

}  // namespace nr::mssql
