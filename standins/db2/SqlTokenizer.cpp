/*
 * Cuts a statement into tokens in one left-to-right pass and words DB2's syntax errors from the
 * result. Tokenize picks a token's kind from its first characters, hands quotes and bracketed
 * comments to helpers that return the index just past them, then slices out the raw text.
 * SignificantTokens drops the blanks and adds an end token; PrecedingText and UnexpectedToken
 * expect such a list and use the offsets to see where blanks stood. Nothing is kept between calls.
 */
#include "standins/db2/SqlTokenizer.h"

#include <algorithm>

#include "platform/text/Text.h"
#include "standins/db2/Db2Error.h"

namespace db2 {
namespace {

// Every unit from 0x80 up counts, so both halves of a surrogate pair stay in one name.
bool IsNameStart(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'$' || c == u'#' || c == u'@' || c >= 0x80; }
bool IsNamePart(char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// `start` is the opening quote; the result is the index after the closing one. A doubled quote
// stands for one, so 'it''s' gives it's. Content is appended to `value`, and reaching the end of
// the text throws.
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

int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The UTF-16 code units a GX'' constant's hex digits give, four digits each.
std::u16string GraphicHex(std::u16string_view raw, std::u16string_view digits) {
  std::u16string units;
  // Checked before the loop, so that digits[k] can't run past the end. No digits at all pass and
  // give an empty text; 00410042 gives "AB".
  bool valid = digits.size() % 4 == 0;
  for (std::size_t i = 0; valid && i < digits.size(); i += 4) {
    unsigned unit = 0;
    for (std::size_t k = i; k < i + 4 && valid; ++k) {
      const int d = HexDigit(digits[k]);
      valid = d >= 0;
      // A bad digit's -1 spoils the unit, but `valid` is false by then and the throw below
      // discards it.
      unit = unit * 16 + static_cast<unsigned>(d);
    }
    units.push_back(static_cast<char16_t>(unit));
  }
  if (!valid) throw MakeError(-110, "42606", std::u16string(raw) + u" is an invalid hexadecimal constant.");
  return units;
}

// Where the bracketed comment opened at `start` ends (after its "*/"), nested ones within it
// included; npos when it is not closed.
std::size_t CommentEnd(std::u16string_view sql, std::size_t start) {
  int depth = 0;
  std::size_t i = start;
  while (i + 1 < sql.size()) {
    if (sql[i] == u'/' && sql[i + 1] == u'*') {
      ++depth;
      i += 2;
    } else if (sql[i] == u'*' && sql[i + 1] == u'/') {
      i += 2;
      if (--depth == 0) return i;
    } else {
      ++i;
    }
  }
  return std::u16string_view::npos;
}

bool IsQuoteAt(std::u16string_view sql, std::size_t i) { return i < sql.size() && sql[i] == u'\''; }

// The tokens that are no blanks or comments, then an end token at `end`.
std::vector<Token> Significant(std::vector<Token> all, std::size_t end) {
  std::vector<Token> out;
  out.reserve(all.size() + 1);
  for (Token& t : all) {
    if (t.kind != TokenKind::Space) out.push_back(std::move(t));
  }
  // A new Token already has kind End and an empty raw, so only the offset is set. The list is
  // therefore never empty, and callers may take size() - 1 as the end token's index.
  Token last;
  last.offset = end;
  out.push_back(std::move(last));
  return out;
}

}  // namespace

// The order of the tests matters: the prefixed constants come before names, or X'41' would split
// into the word X and a string. Each pass takes at least one character, and the raw texts joined
// in order give the input again.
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
      // The line break is left out of the comment and goes into the next blank token.
      t.kind = TokenKind::Space;
    } else if (c == u'/' && i + 1 < sql.size() && sql[i + 1] == u'*') {
      i = CommentEnd(sql, i);
      if (i == std::u16string_view::npos) {
        // A comment left open runs on to the end of the statement, which DB2 finds too early.
        const std::vector<Token> before = Significant(std::move(tokens), start);
        // The index of the end token, whose offset is where the comment opened, makes the error
        // name the end of the statement and quote the text before the comment.
        throw UnexpectedToken(before, before.size() - 1);
      }
      t.kind = TokenKind::Space;
    } else if ((c == u'X' || c == u'x') && IsQuoteAt(sql, i + 1)) {
      // The value holds the hex digits as written; they are neither checked nor decoded here.
      i = ReadQuoted(sql, i + 1, u'\'', t.value);
      t.kind = TokenKind::HexString;
    } else if ((c == u'N' || c == u'n' || c == u'G' || c == u'g') && IsQuoteAt(sql, i + 1)) {
      i = ReadQuoted(sql, i + 1, u'\'', t.value);  // a graphic string constant
      t.kind = TokenKind::String;
    } else if ((c == u'G' || c == u'g') && i + 1 < sql.size() && (sql[i + 1] == u'X' || sql[i + 1] == u'x') && IsQuoteAt(sql, i + 2)) {
      std::u16string digits;
      i = ReadQuoted(sql, i + 2, u'\'', digits);
      // `i` is already past the closing quote, so the slice is the whole constant, prefix
      // included, for the error message.
      t.value = GraphicHex(sql.substr(start, i - start), digits);
      t.kind = TokenKind::String;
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
        // `j` looks ahead, and `i` moves only once a digit is found: 1E+5 is one number, while 1EX
        // gives the number 1 and the word EX.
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
      // Whatever no branch above knows becomes a symbol of one character; nothing is rejected
      // here.
      i += 1;
      // At the end of the text the zero unit matches none of the pairs.
      const char16_t next = i < sql.size() ? sql[i] : u'\0';
      if ((next == u'=' && (c == u'<' || c == u'>' || c == u'!' || c == u'^')) || (c == u'<' && next == u'>') ||
          (c == u'|' && next == u'|')) {
        i += 1;
      }
    }
    t.raw = std::u16string(sql.substr(start, i - start));
    t.offset = start;
    // Chosen by kind, not by an empty value, because '' rightly has one.
    if (t.kind != TokenKind::Word && t.kind != TokenKind::QuotedName && t.kind != TokenKind::String &&
        t.kind != TokenKind::HexString) {
      t.value = t.raw;
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

std::vector<Token> SignificantTokens(std::u16string_view sql) { return Significant(Tokenize(sql), sql.size()); }

// Inner quotes are doubled, the reverse of what ReadQuoted does: a"b becomes "a""b".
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

namespace {

// The raw texts of tokens `from` to `to` (exclusive) as one text: blanks and comments between
// two of them become one blank.
std::u16string Joined(const std::vector<Token>& t, std::size_t from, std::size_t to) {
  std::u16string out;
  for (std::size_t i = from; i < to; ++i) {
    if (i > from && t[i - 1].offset + t[i - 1].raw.size() < t[i].offset) out.push_back(u' ');
    out += t[i].raw;
  }
  return out;
}

constexpr std::size_t kShownLength = 20;  // the characters DB2 shows of a statement in SQL0104N

}  // namespace

std::u16string PrecedingText(const std::vector<Token>& significant, std::size_t at) {
  if (at == 0 || significant.empty()) return u"BEGIN-OF-STATEMENT";
  // An index past the list is taken as the end token, which Joined then leaves out.
  at = std::min(at, significant.size() - 1);
  // Enough tokens back to fill the characters shown, never more.
  std::size_t from = at;
  std::size_t length = 0;
  while (from > 0 && length < kShownLength) {
    --from;
    // Counts as Joined will write it: the blank just before `at` isn't included. For the end of
    // "SELECT a FROM t WHERE" the lengths run 5, 7, 12, 14, 21, and the cut below leaves "ELECT a
    // FROM t WHERE".
    const bool gap = significant[from].offset + significant[from].raw.size() < significant[from + 1].offset;
    length += significant[from].raw.size() + (gap && from + 1 < at ? 1 : 0);
  }
  std::u16string text = Joined(significant, from, at);
  if (text.size() > kShownLength) text.erase(0, text.size() - kShownLength);
  return text;
}

// Builds the error and returns it; throwing is up to the caller. An empty list or an index past
// the end is treated as the end of the statement.
Db2Error UnexpectedToken(const std::vector<Token>& significant, std::size_t at) {
  const std::u16string kExpected = u".  Expected tokens may include:  ";
  if (significant.empty() || at >= significant.size() - 1) {
    // The end of the statement, also where a comment or the text runs on to it.
    const std::size_t end = significant.empty() ? 0 : significant.size() - 1;
    return MakeError(-104, "42601", u"An unexpected token \"END-OF-STATEMENT\" was found following " +
                                        Quoted(PrecedingText(significant, end)) + kExpected + u"\"\".");
  }
  if (at == 0) {
    // No statement begins so: DB2 names the statement's first words.
    std::size_t to = 1;
    while (to + 1 < significant.size() && Joined(significant, 0, to).size() < kShownLength) ++to;
    // The loop stops at 20 characters or before the end token. If the last word went over 20 it is
    // dropped again: "FOO BAR SOMETHING LONGER" has 24, so "FOO BAR SOMETHING" is named. A single
    // longer word stays whole.
    std::u16string words = Joined(significant, 0, to);
    if (words.size() > kShownLength && to > 1) words = Joined(significant, 0, to - 1);
    return MakeError(-104, "42601", u"An unexpected token " + Quoted(words) + u" was found following " +
                                        Quoted(u"BEGIN-OF-STATEMENT") + kExpected + u"\"<space>\".");
  }
  return MakeError(-104, "42601", u"An unexpected token " + Quoted(significant[at].raw) + u" was found following " +
                                      Quoted(PrecedingText(significant, at)) + kExpected + u"\"\".");
}

}  // namespace db2
