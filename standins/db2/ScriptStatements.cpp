#include "standins/db2/ScriptStatements.h"

#include "platform/text/Text.h"

namespace db2 {
namespace {

// Whether only blanks and comments follow `at` up to the end of its line (a comment begun
// there may run on over further lines).
bool EndsLine(std::u16string_view s, std::size_t at) {
  std::size_t i = at;
  while (i < s.size() && s[i] != u'\n') {
    const char16_t next = i + 1 < s.size() ? s[i + 1] : u'\0';
    if (s[i] == u'-' && next == u'-') return true;
    if (s[i] == u'/' && next == u'*') {
      int depth = 0;
      while (i + 1 < s.size()) {
        if (s[i] == u'/' && s[i + 1] == u'*') ++depth, i += 2;
        else if (s[i] == u'*' && s[i + 1] == u'/') {
          i += 2;
          if (--depth == 0) break;
        } else ++i;
      }
      if (depth > 0) return true;  // open to the end of the script
      continue;
    }
    if (s[i] != u' ' && s[i] != u'\t' && s[i] != u'\r') return false;
    ++i;
  }
  return true;
}

}  // namespace

std::vector<ScriptStatement> SplitScript(std::u16string_view s) {
  std::vector<ScriptStatement> statements;
  std::size_t begin = 0;  // where the current statement's text begins
  int line = 1, firstLine = 0;
  int commentDepth = 0;
  auto finish = [&](std::size_t end) {
    if (firstLine) statements.push_back({std::u16string(s.substr(begin, end - begin)), firstLine});
    firstLine = 0;
  };
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    const char16_t next = i + 1 < s.size() ? s[i + 1] : u'\0';
    if (c == u'\n') ++line;
    if (commentDepth > 0) {
      if (c == u'/' && next == u'*') ++commentDepth, ++i;
      else if (c == u'*' && next == u'/') --commentDepth, ++i;
      continue;
    }
    if (c == u'/' && next == u'*') {
      commentDepth = 1;
      ++i;
    } else if (c == u'-' && next == u'-') {
      while (i + 1 < s.size() && s[i + 1] != u'\n') ++i;
    } else if (c == u'\'' || c == u'"') {
      if (!firstLine) firstLine = line;
      // To the closing quote; a doubled one stands for itself and closes nothing.
      for (++i; i < s.size(); ++i) {
        if (s[i] == u'\n') ++line;
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) ++i;
          else break;
        }
      }
    } else if (c == u';' && EndsLine(s, i + 1)) {
      finish(i);
      begin = i + 1;
    } else if (!nr::IsSpace(c)) {
      if (!firstLine) firstLine = line;
    }
  }
  finish(s.size());
  return statements;
}

}  // namespace db2
