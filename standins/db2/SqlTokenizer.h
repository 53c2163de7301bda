#pragma once
// Splits DB2 SQL text into tokens, keeping blanks and comments so that a statement
// can be written back out unchanged apart from the parts a rewrite replaces.

#include <string>
#include <string_view>
#include <vector>

namespace db2 {

enum class TokenKind { Space, Word, QuotedName, String, HexString, Number, Parameter, Symbol, End };

struct Token {
  TokenKind kind = TokenKind::End;
  std::u16string raw;    // exactly as in the source
  std::u16string value;  // Word: upper case; QuotedName/String: unquoted content; otherwise raw

  bool IsWord(std::u16string_view upper) const { return kind == TokenKind::Word && value == upper; }
  bool IsSymbol(std::u16string_view s) const { return kind == TokenKind::Symbol && raw == s; }
  bool IsName() const { return kind == TokenKind::Word || kind == TokenKind::QuotedName; }
  // The identifier as DB2 resolves it: unquoted names fold to upper case.
  const std::u16string& Name() const { return value; }
};

// All tokens including Space; throws a DB2 syntax error for an unterminated quote.
std::vector<Token> Tokenize(std::u16string_view sql);
// The same without Space tokens, ending with an End token.
std::vector<Token> SignificantTokens(std::u16string_view sql);

// A name as DB2 SQL writes it between double quotes.
std::u16string QuoteName(std::u16string_view name);
// A string literal between apostrophes.
std::u16string QuoteString(std::u16string_view text);

}  // namespace db2
