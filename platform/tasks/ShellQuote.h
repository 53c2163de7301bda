#pragma once
// Quoting for POSIX sh: the text comes back as one word, byte for byte, whatever it holds
// (blanks, quotes, $, back-quotes, non-ASCII letters).

#include <string>
#include <string_view>

namespace nr::tasks {

inline std::string ShellQuote(std::string_view text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'')
      out += "'\\''";
    else
      out += c;
  }
  out += '\'';
  return out;
}

}  // namespace nr::tasks
