#include "standins/db2/SqlRewriter.h"

#include <algorithm>

#include "standins/db2/SqlTokenizer.h"

namespace db2 {
namespace {

// Index of the next token that is not a blank, or the size.
std::size_t NextSignificant(const std::vector<Token>& t, std::size_t i) {
  while (i < t.size() && t[i].kind == TokenKind::Space) ++i;
  return i;
}

std::size_t PreviousSignificant(const std::vector<Token>& t, std::size_t i) {
  while (i > 0) {
    --i;
    if (t[i].kind != TokenKind::Space) return i;
  }
  return t.size();
}

// Index of the ")" that closes the "(" at open, or the size.
std::size_t MatchingParen(const std::vector<Token>& t, std::size_t open) {
  int depth = 0;
  for (std::size_t i = open; i < t.size(); ++i) {
    if (t[i].IsSymbol(u"(")) ++depth;
    if (t[i].IsSymbol(u")") && --depth == 0) return i;
  }
  return t.size();
}

// True when the "-" at `minus` is a sign: no value stands before it.
bool IsSign(const std::vector<Token>& t, std::size_t minus) {
  const std::size_t before = PreviousSignificant(t, minus);
  if (before >= t.size()) return true;
  const Token& p = t[before];
  switch (p.kind) {
    case TokenKind::Number:
    case TokenKind::String:
    case TokenKind::HexString:
    case TokenKind::QuotedName:
    case TokenKind::Parameter: return false;
    case TokenKind::Symbol: return !p.IsSymbol(u")");
    case TokenKind::Word: {
      static const std::u16string_view kBeforeValues[] = {u"SELECT", u"WHERE", u"THEN", u"ELSE", u"WHEN", u"AND",
                                                           u"OR",     u"NOT",   u"BETWEEN", u"DEFAULT", u"VALUES", u"IN",
                                                           u"SET",    u"ON",    u"HAVING", u"LIKE", u"IS", u"CASE"};
      for (std::u16string_view word : kBeforeValues)
        if (p.IsWord(word)) return true;
      return false;
    }
    default: return true;
  }
}

// A number without an exponent that SQLite would read as a double cut to 15 digits (one of more
// than 15 digits with a decimal point, or an integer beyond 64 bits) goes to SQLite as a text
// (with its sign): a DECIMAL column takes and compares it exactly, and anything that computes
// with it turns it into the same number as before.
bool LongExactNumber(const Token& tok) {
  if (tok.kind != TokenKind::Number || tok.raw.find_first_of(u"eExX") != std::u16string::npos) return false;
  std::u16string digits;
  for (char16_t c : tok.raw)
    if (c >= u'0' && c <= u'9' && !(digits.empty() && c == u'0')) digits += c;
  if (tok.raw.find(u'.') != std::u16string::npos) return digits.size() > 15;
  return digits.size() > 19 || (digits.size() == 19 && digits > u"9223372036854775807");
}

// A token that needs no rewrite of its own as SQLite takes it: a comment as a blank (SQLite
// knows no nested one), a graphic string constant as a plain one.
std::u16string Plain(const Token& tok) {
  if (tok.IsComment()) return u" ";
  if (tok.IsGraphicString()) return QuoteString(tok.value);
  return tok.raw;
}

std::u16string Rewrite(const std::vector<Token>& t, std::size_t from, std::size_t to, std::vector<std::u16string>& schemas) {
  std::u16string out;
  for (std::size_t i = from; i < to; ++i) {
    const Token& tok = t[i];
    if (LongExactNumber(tok)) {
      std::u16string sign;
      const std::size_t minus = PreviousSignificant(t, i);
      if (minus < t.size() && minus >= from && t[minus].IsSymbol(u"-") && IsSign(t, minus)) {
        // The sign and the blanks after it were written already: they go inside the text.
        std::size_t written = 0;
        for (std::size_t k = minus; k < i; ++k) written += Plain(t[k]).size();
        out.resize(out.size() - written);
        sign = u"-";
      }
      out += u"'" + sign + tok.raw + u"'";
      continue;
    }
    if (tok.IsName()) {
      std::size_t dot = NextSignificant(t, i + 1);
      std::size_t prev = PreviousSignificant(t, i);
      bool afterDot = prev < t.size() && t[prev].IsSymbol(u".");
      if (!afterDot && dot < t.size() && t[dot].IsSymbol(u".")) {
        std::size_t name = NextSignificant(t, dot + 1);
        if (name < t.size() && t[name].IsName() &&
            std::find(schemas.begin(), schemas.end(), tok.Name()) == schemas.end()) {
          schemas.push_back(tok.Name());
        }
      }
    }
    if (tok.IsWord(u"XMLSERIALIZE")) {
      std::size_t open = NextSignificant(t, i + 1);
      if (open < to && t[open].IsSymbol(u"(")) {
        std::size_t close = MatchingParen(t, open);
        // The last top-level AS starts the result type, which SQLite has no use for.
        std::size_t as = close;
        int depth = 0;
        for (std::size_t k = open + 1; k < close; ++k) {
          if (t[k].IsSymbol(u"(")) ++depth;
          if (t[k].IsSymbol(u")")) --depth;
          if (depth == 0 && t[k].IsWord(u"AS")) as = k;
        }
        std::size_t start = NextSignificant(t, open + 1);
        if (start < as && t[start].IsWord(u"CONTENT")) start = start + 1;
        out += u"(" + Rewrite(t, start, as, schemas) + u")";
        i = close;
        continue;
      }
    }
    if (tok.IsWord(u"CURRENT") || tok.IsWord(u"CURRENT_TIMESTAMP") || tok.IsWord(u"CURRENT_DATE") || tok.IsWord(u"CURRENT_TIME")) {
      std::u16string what = tok.value;
      std::size_t end = i;
      if (tok.IsWord(u"CURRENT")) {
        std::size_t next = NextSignificant(t, i + 1);
        if (next < to && (t[next].IsWord(u"TIMESTAMP") || t[next].IsWord(u"DATE") || t[next].IsWord(u"TIME"))) {
          what = u"CURRENT_" + t[next].value;
          end = next;
        }
      }
      if (what == u"CURRENT_TIMESTAMP") {
        out += u"DB2_CURRENT_TIMESTAMP()";
        i = end;
        continue;
      }
      if (what == u"CURRENT_DATE") {
        out += u"date('now','localtime')";
        i = end;
        continue;
      }
      if (what == u"CURRENT_TIME") {
        out += u"time('now','localtime')";
        i = end;
        continue;
      }
    }
    if (tok.IsWord(u"FETCH")) {
      // FETCH FIRST [n] ROW[S] ONLY
      std::size_t k = NextSignificant(t, i + 1);
      if (k < to && (t[k].IsWord(u"FIRST") || t[k].IsWord(u"NEXT"))) {
        std::u16string count = u"1";
        k = NextSignificant(t, k + 1);
        if (k < to && t[k].kind == TokenKind::Number) {
          count = t[k].raw;
          k = NextSignificant(t, k + 1);
        }
        if (k < to && (t[k].IsWord(u"ROWS") || t[k].IsWord(u"ROW"))) {
          std::size_t only = NextSignificant(t, k + 1);
          if (only < to && t[only].IsWord(u"ONLY")) {
            out += u"LIMIT " + count;
            i = only;
            continue;
          }
        }
      }
    }
    if (tok.kind == TokenKind::Space || tok.kind == TokenKind::String) out += Plain(tok);
    else out += tok.raw;
  }
  return out;
}

}  // namespace

RewrittenSql RewriteForSqlite(std::u16string_view sql) {
  std::vector<Token> tokens = Tokenize(sql);
  RewrittenSql result;
  result.text = Rewrite(tokens, 0, tokens.size(), result.schemas);
  return result;
}

}  // namespace db2
