// Reading a script file for the servers' admin programs: both take a file of statements as a
// person saved it, with or without a UTF-8 byte order mark.
#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>

namespace nr::standin {

// The file's text without a byte order mark; nothing, with the reason told on stderr, when it
// cannot be read (missing, unreadable, a folder).
inline std::optional<std::string> ReadScriptFile(const std::string& path) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    std::cerr << "cannot read " << path << ": it is a folder, not a script file\n";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << path << ": " << std::strerror(errno) << "\n";
    return std::nullopt;
  }
  std::stringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    std::cerr << "cannot read " << path << "\n";
    return std::nullopt;
  }
  std::string text = buffer.str();
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  return text;
}

}  // namespace nr::standin
