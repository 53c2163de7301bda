#pragma once
// Texts bound in the stores' encoding, UTF-8, so that SQLite need not convert each one.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace nr::standin {

// UTF-16 encoded as UTF-8 at the start of `out` and followed by a zero byte; the number of
// bytes before it. A surrogate without its partner is written as the three bytes of its own
// value, so that every text reads back unit for unit (DecodeUtf8); SQLite's own conversion
// would pair it with the next unit, whatever that is. `out` only ever grows, so a buffer kept
// for the next text is not filled again first.
std::ptrdiff_t EncodeUtf8(std::u16string_view text, std::string& out);

// Binds `text` as UTF-8 encoded into `kept`, which SQLite reads in place: it must stay
// unchanged until the statement is reset or bound again.
int BindTextUtf8(sqlite3_stmt* stmt, int index1, std::u16string_view text, std::string& kept);

// What EncodeUtf8 wrote, back into UTF-16 at the start of `out` (resized to fit): well-formed
// UTF-8, U+FFFE and U+FFFF and a lone surrogate's three bytes each give back their unit
// (SQLite's decoding turns them all into U+FFFD). False for any other bytes (`out` then holds
// nothing useful): such a text is left to SQLite's decoding.
bool DecodeUtf8(std::string_view utf8, std::u16string& out);

// A stored text into `out`, which keeps its allocation: as DecodeUtf8 reads it, or as SQLite
// converts it when the bytes are not what EncodeUtf8 writes.
void ReadText(sqlite3_value* value, std::u16string& out);

}  // namespace nr::standin
