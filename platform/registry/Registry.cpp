/*
 * Keeps typed settings in one text file: a line with the section in brackets, then its name=value
 * lines. Reads parse the whole file on each call and keep nothing in memory, so they see what
 * other programs wrote last. A write takes the lock, parses the current file, merges its batch and
 * replaces the file, in that order; parsing before the lock could lose a value that another writer
 * was just adding.
 */
#include "platform/registry/Registry.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/files/AtomicFile.h"
#include "platform/text/Text.h"

namespace nr {

namespace {

// The file in memory: sections in file order, each with its values in file order.
struct Entry {
  std::u16string name;
  RegistryValue value;
};
struct Section {
  std::u16string name;
  std::vector<Entry> entries;
};
using Tree = std::vector<Section>;

// Names and texts are written on one line each: the characters that would end or split a
// line are escaped.
std::string Escape(std::u16string_view text) {
  std::string out;
  // The escaped characters are ASCII and never occur inside a longer UTF-8 sequence, so going byte
  // by byte is enough. The name a=b becomes a\eb, which leaves the first raw '=' of a line as the
  // divider.
  for (char c : ToUtf8(text)) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '=': out += "\\e"; break;
      case '[': out += "\\o"; break;
      case ']': out += "\\c"; break;
      case '\0': out += "\\0"; break;
      default: out += c;
    }
  }
  return out;
}

// Undoes Escape. The default case turns a doubled backslash into one, and a single backslash at
// the very end is kept.
std::u16string Unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    switch (text[++i]) {
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 'e': out += '='; break;
      case 'o': out += '['; break;
      case 'c': out += ']'; break;
      case '0': out += '\0'; break;
      default: out += text[i];
    }
  }
  return FromUtf8(out);
}

// A missing file reads as an empty one, which is how the first Write begins. Lines skipped here
// are not in the tree, so the next Write leaves them out of the new file.
Tree Parse(const std::filesystem::path& file) {
  Tree tree;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    // A value line does not pass for a section, because Escape writes brackets in names and texts
    // as \o and \c.
    if (line.front() == '[' && line.back() == ']') {
      tree.push_back({Unescape(std::string_view(line).substr(1, line.size() - 2)), {}});
      continue;
    }
    const auto eq = line.find('=');
    // A value ahead of the first section line has nowhere to go and is dropped.
    if (eq == std::string::npos || tree.empty()) continue;
    Entry entry{Unescape(std::string_view(line).substr(0, eq)), {}};
    const std::string_view data = std::string_view(line).substr(eq + 1);
    if (data.starts_with("dword:")) {
      const auto number = ParseInt(FromAscii(data.substr(6)));
      // The range is checked before narrowing: 4294967295 is kept, while 4294967296 would turn
      // into 0 and is skipped instead.
      if (!number || *number < 0 || *number > 0xFFFFFFFFLL) continue;
      entry.value.type = RegistryValue::Type::Dword;
      entry.value.dword = static_cast<std::uint32_t>(*number);
    } else if (data.starts_with("sz:")) {
      // The type stays String, the default of RegistryValue.
      entry.value.text = Unescape(data.substr(3));
    } else {
      continue;
    }
    tree.back().entries.push_back(std::move(entry));
  }
  return tree;
}

std::string Render(const Tree& tree) {
  std::ostringstream out;
  out << "# Per-user settings; written by the programs, one value per line.\n";
  for (const Section& section : tree) {
    out << '[' << Escape(section.name) << "]\n";
    for (const Entry& entry : section.entries) {
      out << Escape(entry.name) << '=';
      if (entry.value.type == RegistryValue::Type::Dword)
        out << "dword:" << entry.value.dword << '\n';
      else
        out << "sz:" << Escape(entry.value.text) << '\n';
    }
  }
  return out.str();
}

// Changes a value in place or appends it, so the file keeps its order and its spelling: setting
// WIDTH where Width exists changes the value and leaves the name as Width.
void Set(Tree& tree, const std::u16string& section, const std::u16string& name, const RegistryValue& value) {
  Section* target = nullptr;
  for (Section& s : tree)
    if (EqualsNoCase(s.name, section)) target = &s;
  // The pointer is taken from emplace_back itself, since growing the vector may move the sections.
  if (!target) target = &tree.emplace_back(Section{section, {}});
  for (Entry& e : target->entries)
    if (EqualsNoCase(e.name, name)) {
      e.value = value;
      return;
    }
  target->entries.push_back({name, value});
}

// Holds an exclusive lock on the store's lock file for its lifetime.
class FileLock {
 public:
  // Waits as long as another holder has the lock. A failure to open or lock leaves fd_ at -1,
  // which Held reports.
  explicit FileLock(const std::filesystem::path& file)
      : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~FileLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  bool Held() const { return fd_ >= 0; }

 private:
  int fd_;
};

}  // namespace

std::filesystem::path UserConfigRoot() {
  // An empty variable counts as unset. Without HOME the folder comes from the user database, and
  // /tmp stands in when the user has no entry there.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return xdg;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : "/tmp";
  }
  return std::filesystem::path(home) / ".config";
}

RegistryStore::RegistryStore(std::u16string_view company, std::u16string_view product)
    : file_(UserConfigRoot() / ToUtf8(company) / ToUtf8(product) / "settings.reg") {}

RegistryStore::RegistryStore(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<RegistryValue> RegistryStore::Read(std::u16string_view section, std::u16string_view name) const {
  // Writers replace the file by a rename, so a plain read always sees one whole version.
  std::optional<RegistryValue> found;
  for (const Section& s : Parse(file_))
    if (EqualsNoCase(s.name, section))
      for (const Entry& e : s.entries)
        if (EqualsNoCase(e.name, name)) found = e.value;
  return found;
}

std::optional<std::uint32_t> RegistryStore::ReadDword(std::u16string_view section, std::u16string_view name) const {
  const auto value = Read(section, name);
  if (!value || value->type != RegistryValue::Type::Dword) return std::nullopt;
  return value->dword;
}

std::optional<std::u16string> RegistryStore::ReadString(std::u16string_view section,
                                                        std::u16string_view name) const {
  const auto value = Read(section, name);
  if (!value || value->type != RegistryValue::Type::String) return std::nullopt;
  return value->text;
}

// Only queues the value; the file changes in Write. Items are applied in order, so a name set
// twice in one batch ends with the later value.
void RegistryStore::Batch::SetDword(std::u16string section, std::u16string name, std::uint32_t value) {
  items_.push_back({std::move(section), std::move(name), {RegistryValue::Type::Dword, value, {}}});
}

void RegistryStore::Batch::SetString(std::u16string section, std::u16string name, std::u16string value) {
  items_.push_back({std::move(section), std::move(name), {RegistryValue::Type::String, 0, std::move(value)}});
}

bool RegistryStore::Write(const Batch& batch) {
  std::error_code ec;
  // The error code is not looked at: without the folder the lock file cannot be opened, and the
  // write fails there.
  std::filesystem::create_directories(Folder(), ec);
  // The lock needs a file of its own, because the settings file is replaced by a rename and a lock
  // on it would stay with the old one.
  std::filesystem::path lockFile = file_;
  lockFile += ".lock";
  FileLock lock(lockFile);
  if (!lock.Held()) return false;
  Tree tree = Parse(file_);
  for (const auto& item : batch.items_) Set(tree, item.section, item.name, item.value);
  // The lock is still held here and is released only after the new file is in place.
  return WriteFileAtomically(file_, Render(tree), 0600);
}

// Each call rewrites the whole file; values that belong together go in one Batch, so that readers
// see them change at once.
bool RegistryStore::WriteDword(std::u16string section, std::u16string name, std::uint32_t value) {
  Batch batch;
  batch.SetDword(std::move(section), std::move(name), value);
  return Write(batch);
}

bool RegistryStore::WriteString(std::u16string section, std::u16string name, std::u16string value) {
  Batch batch;
  batch.SetString(std::move(section), std::move(name), std::move(value));
  return Write(batch);
}

}  // namespace nr
