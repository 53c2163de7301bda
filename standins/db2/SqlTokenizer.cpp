#include "standins/db2/SqlTokenizer.h"

#include "platform/text/Text.h"
#include "standins/db2/Db2Error.h"

namespace db2 {
namespace {

bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$' || c == u'#' || c == u'@' || c >= 0x80; }
bool IsNamePart(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::size_t ReadQuoted(std::u16string_view sql, std::size_t start, char16_t quote, std::u16string& value) {
  std::size_t i = start + 1;
  while (true) {
    if (i >= sql.size()) {
      throw MakeError(-10, "42603", u"The string constant beginning with " + Quoted(sql.substr(start, 20)) +
                                        u" does not have an ending string delimiter.");
    }
    if (sql[i] == quote) {
      if (i + 1 < sql.size() && sql[i + 1] == quote) {
        value.push_back(quote);
        i += 2;
        continue;
      }
      return i + 1;
    }
    value.push_back(sql[i++]);
  }
}

}  // namespace

std::vector<Token> Tokenize(std::u16string_view sql) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < sql.size()) {
    Token t;
    std::size_t start = i;
    char16_t c = sql[i];
    if (nr::IsSpace(c)) {
      while (i < sql.size() && nr::IsSpace(sql[i])) ++i;
      t.kind = TokenKind::Space;
    } else if (c == u'-' && i + 1 < sql.size() && sql[i + 1] == u'-') {
      while (i < sql.size() && sql[i] != u'\n') ++i;
      t.kind = TokenKind::Space;
    } else if ((c == u'X' || c == u'x') && i + 1 < sql.size() && sql[i + 1] == u'\'') {
      i = ReadQuoted(sql, i + 1, u'\'', t.value);
      t.kind = TokenKind::HexString;
    } else if (IsNameStart(c)) {
      while (i < sql.size() && IsNamePart(sql[i])) ++i;
      t.kind = TokenKind::Word;
      t.value = nr::ToUpper(sql.substr(start, i - start));
    } else if (c == u'"') {
      i = ReadQuoted(sql, i, u'"', t.value);
      t.kind = TokenKind::QuotedName;
    } else if (c == u'\'') {
      i = ReadQuoted(sql, i, u'\'', t.value);
      t.kind = TokenKind::String;
    } else if (IsDigit(c) || (c == u'.' && i + 1 < sql.size() && IsDigit(sql[i + 1]))) {
      while (i < sql.size() && (IsDigit(sql[i]) || sql[i] == u'.')) ++i;
      if (i < sql.size() && (sql[i] == u'E' || sql[i] == u'e')) {
        std::size_t j = i + 1;
        if (j < sql.size() && (sql[j] == u'+' || sql[j] == u'-')) ++j;
        if (j < sql.size() && IsDigit(sql[j])) {
          i = j;
          while (i < sql.size() && IsDigit(sql[i])) ++i;
        }
      }
      t.kind = TokenKind::Number;
    } else if (c == u'?') {
      ++i;
      t.kind = TokenKind::Parameter;
    } else {
      // The two-character symbols: <= >= <> != || ^=
      t.kind = TokenKind::Symbol;
      i += 1;
      const char16_t next = i < sql.size() ? sql[i] : u'\0';
      if ((next == u'=' && (c == u'<' || c == u'>' || c == u'!' || c == u'^')) || (c == u'<' && next == u'>') ||
          (c == u'|' && next == u'|')) {
        i += 1;
      }
    }
    t.raw = std::u16string(sql.substr(start, i - start));
    if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName && t.kind != TokenKind::String &&
        t.kind != TokenKind::HexString) {
      t.value = t.raw;
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::vector<Token> SignificantTokens(std::u16string_view sql) {
  std::vector<Token> all = Tokenize(sql);
  std::vector<Token> out;
  out.reserve(all.size() + 1);
  for (Token& t : all) {
    if (t.kind != TokenKind::Space) out.push_back(std::move(t));
  }
  out.push_back(Token{});
  return out;
}

std::u16string QuoteName(std::u16string_view name) {
  std::u16string out = u"\"";
  for (char16_t c : name) {
    if (c == u'"') out.push_back(u'"');
    out.push_back(c);
  }
  out.push_back(u'"');
  return out;
}

std::u16string QuoteString(std::u16string_view text) {
  std::u16string out = u"'";
  for (char16_t c : text) {
    if (c == u'\'') out.push_back(u'\'');
    out.push_back(c);
  }
  out.push_back(u'\'');
  return out;
}

}  // namespace db2
