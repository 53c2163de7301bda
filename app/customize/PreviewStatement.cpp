/*
 * Builds a preview SELECT in the source engine's quoting and cuts a trailing limit clause off a
 * statement. The two jobs share no state: building passes names through Enclosed, which turns each
 * into one quoted identifier, while cutting passes the text through Tokenize, which records
 * offsets into the caller's view. A quoted run is one token and a comment gives none, so the
 * clause can be recognised from the last few tokens alone. Text that cannot be split, or that ends
 * otherwise, comes back unchanged.
 */
#include "app/customize/PreviewStatement.h"

#include <vector>

#include "platform/text/Format.h"

namespace preview_statement {

namespace {
std::u16string Enclosed(std::u16string_view name, char16_t open, char16_t close) {
  std::u16string out(1, open);
  for (char16_t c : name) {
    out += c;
    // Doubling keeps the name from ending its own quoting early: a]b in brackets becomes [a]]b].
    if (c == close) out += c;
  }
  out += close;
  return out;
}

// Characters above 0x7F count as word characters, so a name with accented letters stays one token,
// as speed_limit does through the underscore.
bool IsWordChar(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
         c == u'$' || c == u'#' || c == u'@' || c > 0x7F;
}
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A token of the statement's code (outside quotes, brackets and comments).
struct Token {
  std::size_t begin, end;
};

// The statement's tokens; false when a quote, bracket or comment is left open.
bool Tokenize(std::u16string_view s, std::vector<Token>& tokens) {
  std::size_t i = 0;
  while (i < s.size()) {
    const char16_t c = s[i];
    if (IsBlank(c)) {
      ++i;
    } else if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
      const char16_t close = c == u'[' ? u']' : c;
      const std::size_t begin = i++;
      for (;;) {
        if (i >= s.size()) return false;
        if (s[i] == close) {
          // The look-ahead is what tells 'it''s' (one token) from the end of the quoted text.
          if (i + 1 < s.size() && s[i + 1] == close) {
            i += 2;  // a doubled delimiter stays inside
            continue;
          }
          ++i;
          break;
        }
        ++i;
      }
      tokens.push_back({begin, i});
    } else if (c == u'-' && i + 1 < s.size() && s[i + 1] == u'-') {
      while (i < s.size() && s[i] != u'\n') ++i;
    } else if (c == u'/' && i + 1 < s.size() && s[i + 1] == u'*') {
      const std::size_t close = s.find(u"*/", i + 2);
      if (close == std::u16string_view::npos) return false;
      i = close + 2;
    } else if (IsWordChar(c)) {
      const std::size_t begin = i;
      while (i < s.size() && IsWordChar(s[i])) ++i;
      tokens.push_back({begin, i});
    } else {
      tokens.push_back({i, i + 1});
      ++i;
    }
  }
  return true;
}

bool IsNumber(std::u16string_view t) {
  if (t.empty()) return false;
  for (char16_t c : t)
    if (!IsDigit(c)) return false;
  return true;
}
}  // namespace

std::u16string Bracketed(std::u16string_view name) { return Enclosed(name, u'[', u']'); }
std::u16string DoubleQuoted(std::u16string_view name) { return Enclosed(name, u'"', u'"'); }

std::u16string BuildPreviewStatement(int kind, const std::u16string& schema, const std::u16string& table,
                                     const std::u16string& where) {
  std::u16string from;
  switch (kind) {
    // Without a schema the connection's default one serves: an empty quoted name is no name.
    case dbMSSQL:
    case dbMSSQLAzure:
      from = schema.empty() ? Bracketed(table) : Bracketed(schema) + u"." + Bracketed(table);
      break;
    case dbDB2:
      from = schema.empty() ? DoubleQuoted(table) : DoubleQuoted(schema) + u"." + DoubleQuoted(table);
      break;
    // The schema plays no part here, even when one is given.
    case dbFirebird:
      from = DoubleQuoted(table);
      break;
    case dbPostgreSQL:
    case dbOracle:
      return std::u16string();
    default:
      from = table;
      break;
  }
  return where.empty() ? nr::Format(u"SELECT * FROM %s", from) : nr::Format(u"SELECT * FROM %s WHERE %s", from, where);
}

std::u16string CutTrailingLimit(std::u16string_view statement) {
  std::vector<Token> tokens;
  if (!Tokenize(statement, tokens)) return std::u16string(statement);
  auto text = [&](std::size_t k) { return statement.substr(tokens[k].begin, tokens[k].end - tokens[k].begin); };
  std::size_t n = tokens.size();
  // A single closing semicolon is only left out of the count; when a clause is cut, it goes with
  // it.
  if (n > 0 && text(n - 1) == u";") --n;
  // limit n | limit n , m | limit n offset m
  std::size_t limit = n;
  // For "select * from t limit 10, 5;" n drops from 9 to 8, the last token is 5, the comma and 10
  // stand before it, and limit is token 4, so "select * from t " remains.
  if (n >= 2 && IsNumber(text(n - 1))) {
    if (text(n - 2) == u"limit") {
      limit = n - 2;
    } else if (n >= 4 && IsNumber(text(n - 3)) && text(n - 4) == u"limit" &&
               (text(n - 2) == u"," || text(n - 2) == u"offset")) {
      limit = n - 4;
    }
  }
  // Equal to n means no clause was found; 0 means the clause is the whole text and cutting it
  // would leave an empty statement.
  if (limit == n || limit == 0) return std::u16string(statement);
  return std::u16string(statement.substr(0, tokens[limit].begin));
}

}  // namespace preview_statement
