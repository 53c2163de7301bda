#pragma once
// The embedded DB2 server's databases: each is a folder <data root>/db2/<NAME> holding
// the catalog (SYSCAT.sqlite, SYSIBM.sqlite) and one SQLite file per schema.

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "standins/db2/Session.h"

namespace db2 {

std::filesystem::path DatabaseFolder(const std::filesystem::path& dataRoot, const std::u16string& name);
bool DatabaseExists(const std::filesystem::path& dataRoot, const std::u16string& name);
// Fails with SQL1005N when the database exists, SQL1001N for a name DB2 would refuse.
void CreateDatabase(const std::filesystem::path& dataRoot, const std::u16string& name);
// Fails with SQL1013N when there is no such database.
void DropDatabase(const std::filesystem::path& dataRoot, const std::u16string& name);
std::vector<std::u16string> ListDatabases(const std::filesystem::path& dataRoot);
// A new connection; the schema is the one unqualified names resolve to.
std::unique_ptr<Session> Connect(const std::filesystem::path& dataRoot, const std::u16string& database, const std::u16string& schema);

}  // namespace db2
