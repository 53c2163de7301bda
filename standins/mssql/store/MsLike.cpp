/*
 * Decides whether a text fits a LIKE pattern and puts that rule in place of SQLite's own like() on
 * a connection. LikeMatches walks pattern and text together and leaves one element at a time, be
 * it a letter, _, class or escaped character, to MatchOne, while % is handled in the walk itself.
 * The registered function turns SQLite values into UTF-16 and passes the answer back as 1 or 0.
 */
#include "standins/mssql/store/MsLike.h"

#include <sqlite3.h>

#include "platform/text/Text.h"

namespace nr::mssql {

namespace {
bool SameLetter(char16_t a, char16_t b) { return a == b || nr::ToLower(a) == nr::ToLower(b); }

// Matches one pattern element at p against c; moves p past the element. False when the
// element is malformed or does not match.
bool MatchOne(std::u16string_view pattern, std::size_t& p, char16_t c, char16_t escape) {
  const char16_t head = pattern[p];
  if (escape && head == escape && p + 1 < pattern.size()) {
    p += 2;
    return SameLetter(pattern[p - 1], c);
  }
  if (head == u'_') {
    ++p;
    return true;
  }
  if (head == u'[') {
    const std::size_t close = pattern.find(u']', p + 2);  // "[]...]" takes the first ] as a member
    if (close == std::u16string_view::npos) {  // no class: a plain [
      ++p;
      return c == u'[';
    }
    std::size_t k = p + 1;
    bool negate = false;
    // A ^ negates only when a member follows it; in "[^]" it is itself the one member.
    if (pattern[k] == u'^' && k + 1 < close) {
      negate = true;
      ++k;
    }
    bool in = false;
    const char16_t lower = nr::ToLower(c);
    for (; k < close; ++k) {
      // A dash makes a range only between two members: "[a-c]" takes a to c, while in "[a-]" the
      // dash is an ordinary member.
      if (k + 2 < close && pattern[k + 1] == u'-') {
        const char16_t from = nr::ToLower(pattern[k]), to = nr::ToLower(pattern[k + 2]);
        in = in || (lower >= from && lower <= to) || (c >= pattern[k] && c <= pattern[k + 2]);
        k += 2;
      } else {
        in = in || SameLetter(pattern[k], c);
      }
    }
    p = close + 1;
    return in != negate;
  }
  ++p;
  return SameLetter(head, c);
}
}  // namespace

bool LikeMatches(std::u16string_view pattern, std::u16string_view text, char16_t escape) {
  std::size_t p = 0, t = 0;
  std::size_t starP = std::u16string_view::npos, starT = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == u'%' && !(escape == u'%')) {
      starP = ++p;
      starT = t;
      continue;
    }
    std::size_t next = p;
    if (p < pattern.size() && MatchOne(pattern, next, text[t], escape)) {
      p = next;
      ++t;
      continue;
    }
    // On a mismatch the last % takes one more character and the match resumes behind it. For "%ab"
    // on "aab", the b fails at the second a, so t goes back to 1 and "ab" then fits. Without an
    // earlier % there is nothing to retry.
    if (starP == std::u16string_view::npos) return false;
    p = starP;
    t = ++starT;
  }
  while (p < pattern.size() && pattern[p] == u'%') ++p;
  return p == pattern.size();
}

void RegisterLike(sqlite3* db) {
  auto like = [](sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // A NULL in any argument makes the result NULL, neither true nor false.
    for (int k = 0; k < argc; ++k)
      if (sqlite3_value_type(argv[k]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    auto text = [](sqlite3_value* v) {
      auto p = static_cast<const char16_t*>(sqlite3_value_text16(v));
      return std::u16string(p ? p : u"", static_cast<std::size_t>(sqlite3_value_bytes16(v)) / 2);
    };
    char16_t escape = 0;
    if (argc == 3) {
      const std::u16string e = text(argv[2]);
      if (e.size() != 1) return sqlite3_result_error(ctx, "The invalid escape character has been specified in a LIKE predicate.", -1);
      escape = e[0];
    }
    sqlite3_result_int(ctx, LikeMatches(text(argv[0]), text(argv[1]), escape) ? 1 : 0);
  };
  for (int args : {2, 3})
    sqlite3_create_function_v2(db, "like", args, SQLITE_UTF16 | SQLITE_DETERMINISTIC, nullptr, like, nullptr, nullptr,
                               nullptr);
}

}  // namespace nr::mssql
