#pragma once
// A small T-SQL tokenizer and writer: enough to split scripts into statements and to
// rewrite the forms SQLite does not read ([brackets] with ]] inside, N'..', (max) ...).

#include <string>
#include <vector>

namespace nr::mssql {

struct MsToken {
  enum class Kind { Space, Comment, Word, Ident, String, Number, Symbol };
  Kind kind = Kind::Symbol;
  std::u16string text;  // Word/Number/Symbol/Space/Comment: as written; Ident/String: unquoted value
  std::size_t offset = 0;  // where the token begins in the tokenized text

  bool Is(std::u16string_view word) const;  // a word or symbol equal to `word`, case-insensitive
  bool IsName() const { return kind == Kind::Word || kind == Kind::Ident; }
  bool IsBlank() const { return kind == Kind::Space || kind == Kind::Comment; }
};

std::vector<MsToken> Tokenize(std::u16string_view sql);
// Writes the tokens back as SQLite reads them: identifiers in double quotes, strings in
// apostrophes, everything else as written.
std::u16string WriteTokens(const std::vector<MsToken>& tokens);

// The same tokens without blanks and comments.
std::vector<MsToken> Significant(const std::vector<MsToken>& tokens);
// Index of the first significant token at or after `i`; the size when there is none.
std::size_t NextSig(const std::vector<MsToken>& tokens, std::size_t i);
// Index just past the group that opens at tokens[i] == "(" (the size when it stays open).
std::size_t GroupEnd(const std::vector<MsToken>& tokens, std::size_t i);

// Quoting for generated statements.
std::u16string QuoteName(std::u16string_view name);     // "name" with " doubled (SQLite)
std::u16string BracketName(std::u16string_view name);   // [name] with ] doubled (T-SQL)
std::u16string QuoteString(std::u16string_view value);  // 'value' with ' doubled

}  // namespace nr::mssql
