#pragma once
// The demo order-entry database: keys, indexes, identity, nulls, dates, decimals, text
// in several scripts and binary data.

#include <string>

namespace nr::mssql {
class MsConnection;

std::u16string DemoSchemaScript();
void CreateDemoSchema(MsConnection& session);  // into the session's current database
}  // namespace nr::mssql
