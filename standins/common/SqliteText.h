#pragma once
// Texts bound in the stores' encoding, UTF-8, so that SQLite need not convert each one.

#include <sqlite3.h>

#include <string>
#include <string_view>

namespace nr::standin {

// UTF-16 whose surrogates all come in pairs, encoded as UTF-8 at the start of `out` and
// followed by a zero byte; the number of bytes before it, or -1 for any other text. `out` only ever grows, so a buffer
// kept for the next text is not filled again first.
std::ptrdiff_t EncodeUtf8(std::u16string_view text, std::string& out);

// Binds `text` as UTF-8 encoded into `kept`, which SQLite reads in place: it must stay
// unchanged until the statement is reset or bound again. A text with an unpaired surrogate
// is left to SQLite's own conversion, so every text is stored exactly as SQLite would store it.
int BindTextUtf8(sqlite3_stmt* stmt, int index1, std::u16string_view text, std::string& kept);

}  // namespace nr::standin
