#pragma once
// String tables of the resource folders: resources/<library>/<language>/strings.txt,
// one "number<TAB>text" line per string in UTF-8, with \n, \r, \t and \\ escapes and
// "#" comment lines. A missing text is an empty text, never an error.

#include <cstdint>
#include <filesystem>
#include <string>
#include <unordered_map>

namespace nr {

class StringTable {
 public:
  StringTable() = default;

  // Reads <root>/<library>/<language>/strings.txt; false (and an empty table) when the file is missing.
  bool Load(const std::filesystem::path& root, const std::string& library, const std::string& language);
  // Reads one strings.txt file.
  bool LoadFile(const std::filesystem::path& file);
  // Parses the content of a strings.txt file, adding to the table.
  void Parse(const std::string& utf8Content);

  std::u16string Get(std::uint32_t id) const;  // empty when missing
  bool Has(std::uint32_t id) const { return texts_.count(id) != 0; }
  std::size_t Size() const { return texts_.size(); }

 private:
  std::unordered_map<std::uint32_t, std::u16string> texts_;
};

// The folder that holds the resource libraries: $NR_RESOURCE_DIR when set, else the
// "resources" folder beside the running program or one level above it, else the source tree's.
std::filesystem::path DefaultResourceRoot();

}  // namespace nr
