#pragma once
// The forms in which the server keeps the values of some types, and the limits of a
// declared type it holds every stored value to:
//  - a uniqueidentifier is one value whatever its spelling (upper or lower case, braces);
//    the store keeps it in upper case without braces and compares it by value;
//  - texts compare without their trailing blanks ('c' = 'c '), char(n) and nchar(n) are
//    padded to n;
//  - a text or binary value longer than its column's length, or a number outside its
//    integer type, is refused.

#include <optional>
#include <string>

#include "standins/mssql/store/MsTypes.h"

struct sqlite3;

namespace nr::mssql {

// Registers nr_guid(value), nr_pad(value, length), nr_fits(value, kind, length) and the
// collation nr_guid on a connection of the store.
void RegisterValueForms(sqlite3* db);

// "6F9619FF-8B86-D011-B42D-00C04FC964FF" for any spelling the server reads; nothing for a
// text that is no uniqueidentifier.
std::optional<std::u16string> CanonicalGuid(std::u16string_view text);

// The collation a column of the type compares with ("RTRIM", "nr_guid"); empty for none.
std::u16string ColumnCollation(const MsType& type);
// The store's check of a column's values against its type's limits, "CHECK (nr_fits(...))";
// empty when the type has none to check.
std::u16string FitCheck(std::u16string_view quotedColumn, const MsType& type);
// The length char(n) and nchar(n) pad their values to; 0 for other types.
int PaddedLength(const MsType& type);
// Pads a text to `length` UTF-16 units with blanks, as char(n) keeps it.
std::u16string PadText(std::u16string text, int length);

// The server's number for a message of the store's own checks; 0 for any other message.
int ValueFormErrorNumber(std::u16string_view message);

}  // namespace nr::mssql
