/*
 * Loads numbered texts from a file into one in-memory map and looks them up by number. Load
 * empties the map first, while LoadFile and Parse add to it, so a second file can overlay the
 * first. Each text stays UTF-8 until its escapes are resolved, then is stored as UTF-16.
 */
#include "platform/resources/StringTable.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/text/Text.h"

namespace nr {

bool StringTable::Load(const std::filesystem::path& root, const std::string& library, const std::string& language) {
  texts_.clear();
  return LoadFile(root / library / language / "strings.txt");
}

bool StringTable::LoadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream content;
  content << in.rdbuf();
  Parse(content.str());
  return true;
}

void StringTable::Parse(const std::string& content) {
  // Files saved by Windows editors start with a byte order mark.
  std::istringstream lines(content.rfind("\xEF\xBB\xBF", 0) == 0 ? content.substr(3) : content);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    // Only the first tab separates; later ones belong to the text. A line without a tab is
    // skipped.
    const auto tab = line.find('\t');
    if (tab == std::string::npos) continue;
    auto id = ParseInt(FromAscii(line.substr(0, tab)));
    if (!id || *id < 0 || *id > 0xFFFFFFFF) continue;  // never wrapped onto another string's number
    std::string text;
    for (std::size_t i = tab + 1; i < line.size(); ++i) {
      // An unknown escape keeps just its character, so \q gives q; a lone backslash at the end of
      // the line stays.
      if (line[i] == '\\' && i + 1 < line.size()) {
        const char e = line[++i];
        text.push_back(e == 'n' ? '\n' : e == 'r' ? '\r' : e == 't' ? '\t' : e);
      } else {
        text.push_back(line[i]);
      }
    }
    // A repeated number replaces the earlier text.
    texts_[static_cast<std::uint32_t>(*id)] = FromUtf8(text);
  }
}

std::u16string StringTable::Get(std::uint32_t id) const {
  auto it = texts_.find(id);
  return it == texts_.end() ? std::u16string() : it->second;
}

std::filesystem::path DefaultResourceRoot() {
  if (const char* env = std::getenv("NR_RESOURCE_DIR"); env && *env) return env;
  std::error_code ec;
  const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    // For /a/b/prog this tries /a/b/resources, /a/resources, then /resources. The root is its own
    // parent, so the loop needs the break below to end.
    for (auto dir = exe.parent_path(); !dir.empty(); dir = dir.parent_path()) {
      if (std::filesystem::is_directory(dir / "resources", ec)) return dir / "resources";
      if (dir == dir.parent_path()) break;
    }
  }
#ifdef NR_SOURCE_RESOURCES
  return NR_SOURCE_RESOURCES;
#else
  return "resources";
#endif
}

}  // namespace nr
