/*
 * Splits T-SQL text into tokens and writes tokens back as text for SQLite. Much of the dialect
 * change happens while reading: Tokenize already stores comments, binary literals and money
 * literals in the form SQLite takes, while quoted names and strings are stored unescaped and get
 * their quotes back in WriteTokens. Blanks and comments stay in the list as tokens, so code that
 * looks for grammar steps over them with NextSig or Significant. No state is kept between calls;
 * the readers share only the position i, which they move past what they consumed.
 */
#include "standins/mssql/api/MsTokens.h"

#include "platform/text/Text.h"

namespace nr::mssql {

// Quoted names and strings never match, so a column written [select] or "from" is not taken for a
// keyword.
bool MsToken::Is(std::u16string_view word) const {
  return (kind == Kind::Word || kind == Kind::Symbol) && nr::EqualsNoCase(text, word);
}

namespace {
bool IsWordStart(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u'@' || c == u'#' || c >= 0x80;
}
bool IsWordPart(char16_t c) { return IsWordStart(c) || (c >= u'0' && c <= u'9') || c == u'$'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
// Three of these signs lie above 0x80 and so also pass IsWordStart; Tokenize must test for money
// before words, or £5 would become a word.
bool IsCurrency(char16_t c) { return c == u'$' || c == u'\u00a3' || c == u'\u00a5' || c == u'\u20ac'; }

// Reads a quoted run closed by `close`, where a doubled `close` stands for one. An
// unclosed run stays as written, so that SQLite refuses it rather than run the rest
// of the script as its text.
MsToken ReadQuoted(std::u16string_view sql, std::size_t& i, char16_t close, MsToken::Kind kind) {
  const std::size_t start = i;
  std::u16string value;
  ++i;
  while (i < sql.size()) {
    if (sql[i] == close) {
      // Looks one ahead, so 'it''s' yields it's and only a lone quote ends the run.
      if (i + 1 < sql.size() && sql[i + 1] == close) {
        value += close;
        i += 2;
        continue;
      }
      ++i;
      return {kind, std::move(value)};
    }
    value += sql[i++];
  }
  // Here i has reached the end of the input, so this is the last token. As a Symbol it is written
  // back unchanged, opening quote included.
  return {MsToken::Kind::Symbol, std::u16string(sql.substr(start))};
}

// A block comment, nested as the server nests them, written so that SQLite (which does
// not nest them) ends it at the same place.
std::u16string ReadBlockComment(std::u16string_view sql, std::size_t& i) {
  std::u16string body;
  int depth = 0;
  while (i < sql.size()) {
    if (sql.substr(i, 2) == u"/*") {
      ++depth;
      i += 2;
      if (depth > 1) body += u"/ *";
      continue;
    }
    if (sql.substr(i, 2) == u"*/") {
      --depth;
      i += 2;
      if (depth == 0) break;
      body += u"* /";
      continue;
    }
    body += sql[i++];
  }
  return u"/*" + body + u"*/";
}
}  // namespace

// Branch order matters: N'..' and 0x.. must be tried before the word and number branches, which
// would otherwise take their first character.
std::vector<MsToken> Tokenize(std::u16string_view sql) {
  std::vector<MsToken> out;
  std::size_t i = 0;
  while (i < sql.size()) {
    char16_t c = sql[i];
    MsToken t;
    std::size_t start = i;
    if (nr::IsSpace(c)) {
      while (i < sql.size() && nr::IsSpace(sql[i])) ++i;
      t.kind = MsToken::Kind::Space;
      t.text = sql.substr(start, i - start);
    } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
      while (i < sql.size() && sql[i] != u'\n') ++i;
      std::u16string body(sql.substr(start + 2, i - start - 2));
      nr::ReplaceAll(body, u"*/", u"* /");
      t.kind = MsToken::Kind::Comment;
      t.text = u"/*" + body + u"*/";
    } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
      t.kind = MsToken::Kind::Comment;
      t.text = ReadBlockComment(sql, i);
    } else if (c == u'[') {
      t = ReadQuoted(sql, i, u']', MsToken::Kind::Ident);
    } else if (c == u'"') {
      t = ReadQuoted(sql, i, u'"', MsToken::Kind::Ident);
    } else if (c == u'\'') {
      t = ReadQuoted(sql, i, u'\'', MsToken::Kind::String);
    } else if ((c == u'N' || c == u'n') && i + 1 < sql.size() && sql[i + 1] == u'\'') {
      ++i;
      t = ReadQuoted(sql, i, u'\'', MsToken::Kind::String);
    } else if (c == u'0' && i + 1 < sql.size() && (sql[i + 1] == u'x' || sql[i + 1] == u'X')) {
      i += 2;
      while (i < sql.size() && (IsDigit(sql[i]) || (sql[i] >= u'a' && sql[i] <= u'f') || (sql[i] >= u'A' && sql[i] <= u'F'))) ++i;
      t.kind = MsToken::Kind::Number;
      std::u16string digits(sql.substr(start + 2, i - start - 2));
      if (digits.size() % 2) digits.insert(digits.begin(), u'0');  // 0xf is 0x0f
      t.text = u"X'" + digits + u"'";
    } else if (IsCurrency(c) && i + 1 < sql.size() &&
               (IsDigit(sql[i + 1]) || (sql[i + 1] == u'.' && i + 2 < sql.size() && IsDigit(sql[i + 2])))) {
      // A money literal: the currency sign leads the number.
      ++i;
      const std::size_t digits = i;
      while (i < sql.size() && (IsDigit(sql[i]) || sql[i] == u'.')) ++i;
      t.kind = MsToken::Kind::Number;
      t.text = sql.substr(digits, i - digits);
    } else if (IsDigit(c) || (c == u'.' && i + 1 < sql.size() && IsDigit(sql[i + 1]))) {
      while (i < sql.size() && (IsDigit(sql[i]) || sql[i] == u'.')) ++i;
      // The exponent's digits are not required, so "1e" stays one token as written.
      if (i < sql.size() && (sql[i] == u'e' || sql[i] == u'E')) {
        ++i;
        if (i < sql.size() && (sql[i] == u'+' || sql[i] == u'-')) ++i;
        while (i < sql.size() && IsDigit(sql[i])) ++i;
      }
      t.kind = MsToken::Kind::Number;
      t.text = sql.substr(start, i - start);
    } else if (IsWordStart(c)) {
      while (i < sql.size() && IsWordPart(sql[i])) ++i;
      t.kind = MsToken::Kind::Word;
      t.text = sql.substr(start, i - start);
    } else {
      static const std::u16string_view two[] = {u"<>", u"<=", u">=", u"!=", u"||", u"=="};
      t.kind = MsToken::Kind::Symbol;
      t.text = std::u16string(1, c);
      // i stays put during the loop, so each operator is compared at the same place; without a
      // match the single character remains.
      for (auto op : two)
        if (sql.substr(i, 2) == op) t.text = op;
      i += t.text.size();
    }
    // Set last, because ReadQuoted's result replaces the whole token. For N'..' it points at the
    // N.
    t.offset = start;
    out.push_back(std::move(t));
  }
  return out;
}

std::u16string QuoteName(std::u16string_view name) {
  std::u16string q(name);
  nr::ReplaceAll(q, u"\"", u"\"\"");
  return u"\"" + q + u"\"";
}
// Only the closing bracket is doubled: a[b]c becomes [a[b]]c], which ReadQuoted turns back.
std::u16string BracketName(std::u16string_view name) {
  std::u16string q(name);
  nr::ReplaceAll(q, u"]", u"]]");
  return u"[" + q + u"]";
}
std::u16string QuoteString(std::u16string_view value) {
  std::u16string q(value);
  nr::ReplaceAll(q, u"'", u"''");
  return u"'" + q + u"'";
}

// Adds no separators, so inserted words need their own Space tokens. Names written [a] come out as
// "a".
std::u16string WriteTokens(const std::vector<MsToken>& tokens) {
  std::u16string out;
  for (const auto& t : tokens) {
    switch (t.kind) {
      case MsToken::Kind::Ident: out += QuoteName(t.text); break;
      case MsToken::Kind::String: out += QuoteString(t.text); break;
      default: out += t.text; break;
    }
  }
  return out;
}

// Indexes into the result do not match those of the input list.
std::vector<MsToken> Significant(const std::vector<MsToken>& tokens) {
  std::vector<MsToken> out;
  for (const auto& t : tokens)
    if (!t.IsBlank()) out.push_back(t);
  return out;
}

// Returns t.size() when only blanks are left, so check the bound before using the index.
std::size_t NextSig(const std::vector<MsToken>& t, std::size_t i) {
  while (i < t.size() && t[i].IsBlank()) ++i;
  return i;
}

// Returns the index past the matching ")": for "(a(b))" from 0 that is 6. An unclosed group also
// gives t.size(), so a caller that needs a closed one must look at the token before the result.
std::size_t GroupEnd(const std::vector<MsToken>& t, std::size_t i) {
  int depth = 0;
  for (; i < t.size(); ++i) {
    if (t[i].Is(u"(")) ++depth;
    if (t[i].Is(u")") && --depth == 0) return i + 1;
  }
  return i;
}

}  // namespace nr::mssql
