#pragma once
// Alias types (sp_addtype, CREATE TYPE ... FROM): a name for a base type with its length
// and nullability. A column declared with one is stored with the base type, so the catalog
// reports the base type, length and nullability as the server's catalog views do.

#include <string>
#include <vector>

#include "standins/mssql/api/MsTokens.h"

namespace nr::mssql {

class MsSession;

struct MsAliasType {
  std::u16string name;
  std::u16string base;  // declared base type: "varchar(11)"
  bool notNull = false;
};

std::vector<MsAliasType> ReadAliasTypes(MsSession& session);
void AddAliasType(MsSession& session, std::u16string_view name, std::u16string_view base, bool notNull);
void DropAliasType(MsSession& session, std::u16string_view name);

// Handles CREATE TYPE, DROP TYPE, EXEC sp_addtype and EXEC sp_droptype; false for other statements.
bool RunAliasTypeStatement(MsSession& session, const std::vector<MsToken>& statement);

// CREATE TABLE and ALTER TABLE ADD / ALTER COLUMN with alias types replaced by their base types.
std::vector<MsToken> ExpandAliasTypes(const std::vector<MsToken>& statement, const std::vector<MsAliasType>& aliases);

}  // namespace nr::mssql
