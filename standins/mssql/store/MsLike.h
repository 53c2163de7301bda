#pragma once
// LIKE as the server reads it: % and _ as usual, character classes [abc], [a-z] and [^a-z],
// an optional escape character, and letters compared without regard to case.

#include <string>

struct sqlite3;

namespace nr::mssql {

bool LikeMatches(std::u16string_view pattern, std::u16string_view text, char16_t escape = 0);

// Replaces SQLite's like() on a connection, so that LIKE in checks, views and queries means this.
void RegisterLike(sqlite3* db);

}  // namespace nr::mssql
