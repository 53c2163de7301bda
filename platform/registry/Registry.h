#pragma once
// The per-user settings store that stands where the Windows registry stood: the values of
// HKEY_CURRENT_USER\Software\<company>\<product>\<section>, each a DWORD or a text, kept in
// one UTF-8 file under $XDG_CONFIG_HOME (default ~/.config)/<company>/<product>/.
//
// The windowed program, the console program and scheduled runs share the file: every write
// replaces it whole (temporary file and rename) under an exclusive file lock, so a reader
// never sees half a file and two writers never lose each other's values. Section and value
// names compare without regard to case, as registry names do.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nr {

// $XDG_CONFIG_HOME when set, else ~/.config.
std::filesystem::path UserConfigRoot();

struct RegistryValue {
  enum class Type { Dword, String };
  Type type = Type::String;
  std::uint32_t dword = 0;
  std::u16string text;
};

class RegistryStore {
 public:
  // The store of Software\<company>\<product> of the current user.
  RegistryStore(std::u16string_view company, std::u16string_view product);
  // A store kept in the given file (tests, tools).
  explicit RegistryStore(std::filesystem::path file);

  const std::filesystem::path& File() const { return file_; }
  // The folder that holds the file; other per-user files of the product go beside it.
  std::filesystem::path Folder() const { return file_.parent_path(); }

  // Nothing when the file, the section or the value is missing.
  std::optional<RegistryValue> Read(std::u16string_view section, std::u16string_view name) const;
  // Nothing also when the value has the other type.
  std::optional<std::uint32_t> ReadDword(std::u16string_view section, std::u16string_view name) const;
  std::optional<std::u16string> ReadString(std::u16string_view section, std::u16string_view name) const;

  // Several values written in one replacement of the file.
  class Batch {
   public:
    void SetDword(std::u16string section, std::u16string name, std::uint32_t value);
    void SetString(std::u16string section, std::u16string name, std::u16string value);

   private:
    friend class RegistryStore;
    struct Item {
      std::u16string section, name;
      RegistryValue value;
    };
    std::vector<Item> items_;
  };
  // False when the file could not be written; the old file then stays as it was.
  bool Write(const Batch& batch);
  bool WriteDword(std::u16string section, std::u16string name, std::uint32_t value);
  bool WriteString(std::u16string section, std::u16string name, std::u16string value);

 private:
  std::filesystem::path file_;
};

}  // namespace nr
