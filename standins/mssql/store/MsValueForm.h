#pragma once
// The forms in which the server keeps the values of some types, and the limits of a
// declared type it holds every stored value to:
//  - a uniqueidentifier is one value whatever its spelling (upper or lower case, braces);
//    the store keeps it in upper case without braces and compares it by value;
//  - texts compare without their trailing blanks ('c' = 'c '), char(n) and nchar(n) are
//    padded to n (CanonicalGuid, PaddedLength and PadText are in api/MsServer.h);
//  - a text or binary value longer than its column's length, or a number outside its
//    integer type, is refused.

#include <optional>
#include <string>

#include "standins/mssql/api/MsServer.h"

struct sqlite3;

namespace nr::mssql {

// Registers nr_guid(value), nr_pad(value, length), nr_fits(value, kind, length) and the
// collation nr_guid on a connection of the store.
void RegisterValueForms(sqlite3* db);
// The collation a column of the type compares with ("RTRIM", "nr_guid"); empty for none.
std::u16string ColumnCollation(const MsType& type);
// The store's check of a column's values against its type's limits, "CHECK (nr_fits(...))";
// empty when the type has none to check.
std::u16string FitCheck(std::u16string_view quotedColumn, const MsType& type);
// The server's number for a message of the store's own checks; 0 for any other message.
int ValueFormErrorNumber(std::u16string_view message);

}  // namespace nr::mssql
