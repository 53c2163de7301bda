#pragma once
// The two resource libraries of the windowed program, asked in order: the product library
// (Tavrel) first, the common library (Parvelle) second. A library is a folder
// resources/<library>/<language>/ holding strings.txt, dialog templates dialogs/<id>.dlg and
// pictures pictures/<id>.png (some also drawn at twice the size, <id>@2x.png, for screens at
// 200%); a folder that is missing is simply absent.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/resources/StringTable.h"

enum class HLVResourceType { Dialog, Picture };

class CHLVResourceLibrary {
 public:
  // Frees both libraries, then loads the common one and the product one (folders).
  void Load(std::u16string commonPath, std::u16string productPath);
  void Unload();

  // The file of that id and type, product library first; empty when neither has it.
  std::u16string FindResource(std::uint16_t id, HLVResourceType type) const;
  // Pictures (icons and bitmaps are both pictures here).
  std::u16string LoadIcon(std::uint16_t id) const { return FindResource(id, HLVResourceType::Picture); }
  std::u16string LoadBitmap(std::uint16_t id) const { return FindResource(id, HLVResourceType::Picture); }
  // The product library's text, else the common one's; empty when neither has it.
  std::u16string LoadString(std::uint32_t id) const;

  bool HasCommon() const { return common_.has_value(); }
  bool HasProduct() const { return product_.has_value(); }

 private:
  struct Library {
    std::filesystem::path folder;
    nr::StringTable strings;
  };
  static std::optional<Library> LoadLibrary(const std::u16string& path);
  static std::u16string FindIn(const std::optional<Library>& library, std::uint16_t id, HLVResourceType type);

  std::optional<Library> common_;
  std::optional<Library> product_;
};

// The library that the program's classes fetch their texts from: the one the application
// installed once it has loaded, else the built-in language of the resources beside the program.
CHLVResourceLibrary& HLVResources();
void HLVSetResources(CHLVResourceLibrary* library);  // null: back to the built-in one
std::u16string HLVLoadString(std::uint32_t id);
