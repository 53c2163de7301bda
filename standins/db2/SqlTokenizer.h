#pragma once
// Splits DB2 SQL text into tokens, keeping blanks and comments so that a statement
// can be written back out unchanged apart from the parts a rewrite replaces. Comments are
// DB2's two kinds: "--" to the end of the line, and bracketed "/* ... */", which may nest.

#include <string>
#include <string_view>
#include <vector>

#include "standins/db2/Db2Error.h"

namespace db2 {

enum class TokenKind { Space, Word, QuotedName, String, HexString, Number, Parameter, Symbol, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::u16string raw;    // exactly as in the source
  // Word: upper case; QuotedName/String: unquoted content (of a graphic constant N'', G'' or
  // GX'' too, whose hex digits give UTF-16 code units); otherwise raw.
  std::u16string value;
  std::size_t offset = 0;  // where raw starts in the statement; the end token's is the statement's length

  bool IsWord(std::u16string_view upper) const { return kind == TokenKind::Word && value == upper; }
  bool IsSymbol(std::u16string_view s) const { return kind == TokenKind::Symbol && raw == s; }
  bool IsName() const { return kind == TokenKind::Word || kind == TokenKind::QuotedName; }
  // The identifier as DB2 resolves it: unquoted names fold to upper case.
  const std::u16string& Name() const { return value; }
  // A comment, which a Space token may be: SQLite knows no nested one.
  bool IsComment() const { return kind == TokenKind::Space && raw.size() >= 2 && (raw[0] == u'-' || raw[0] == u'/'); }
  // A string constant written other than between plain apostrophes (N'', G'', GX'').
  bool IsGraphicString() const { return kind == TokenKind::String && !raw.empty() && raw[0] != u'\''; }
};

// All tokens including Space; throws a DB2 syntax error for an unterminated quote.
std::vector<Token> Tokenize(std::u16string_view sql);
// The same without Space tokens, ending with an End token.
std::vector<Token> SignificantTokens(std::u16string_view sql);

// A name as DB2 SQL writes it between double quotes.
std::u16string QuoteName(std::u16string_view name);
// A string literal between apostrophes.
std::u16string QuoteString(std::u16string_view text);

// What DB2's SQL0104N names as the text before the token at `at` of `significant` (as
// SignificantTokens gives them): "BEGIN-OF-STATEMENT" before the first token, else the last
// 20 characters of the statement before it, blanks and comments between tokens as one blank.
std::u16string PrecedingText(const std::vector<Token>& significant, std::size_t at);
// SQL0104N for the token at `at` of `significant`; the end token is "END-OF-STATEMENT". A
// statement that begins with no statement DB2 knows names its first words, as DB2 does.
Db2Error UnexpectedToken(const std::vector<Token>& significant, std::size_t at);

}  // namespace db2
