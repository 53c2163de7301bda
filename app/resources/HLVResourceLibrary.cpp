/*
 * Finds dialogs, pictures and texts in two resource folders, a product one that takes precedence
 * and a common one that fills the gaps. Global lookups go through HLVResources, which uses the
 * installed library once it has at least one folder loaded and otherwise a built-in one. A missing
 * folder, file or text gives an empty result, not an error.
 */
#include "app/resources/HLVResourceLibrary.h"

#include <atomic>

#include "app/settings/HLVProduct.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Not owned here: whoever installs a library must keep it alive until another pointer or null
// replaces it. The atomic covers the pointer, not the library's contents.
std::atomic<CHLVResourceLibrary*> g_installed{nullptr};

// Loaded once, on first use, and kept for the rest of the run.
CHLVResourceLibrary& BuiltinLibrary() {
  static CHLVResourceLibrary library = [] {
    CHLVResourceLibrary loaded;
    const std::filesystem::path root = nr::DefaultResourceRoot();
    const std::string language = nr::ToUtf8(kHLVBuiltinLanguage);
    loaded.Load(nr::FromUtf8((root / nr::ToUtf8(kHLVCommonLibrary) / language).string()),
                nr::FromUtf8((root / nr::ToUtf8(kHLVProductKey) / language).string()));
    return loaded;
  }();
  return library;
}

}  // namespace

std::u16string HLVCaption() { return nr::Format(u"%s %s", kHLVProductTitle, kHLVProgramVersion); }

void CHLVResourceLibrary::Load(std::u16string commonPath, std::u16string productPath) {
  Unload();
  common_ = LoadLibrary(commonPath);
  product_ = LoadLibrary(productPath);
}

void CHLVResourceLibrary::Unload() {
  common_.reset();
  product_.reset();
}

// The error_code overload reports an unreadable path as false instead of throwing.
std::optional<CHLVResourceLibrary::Library> CHLVResourceLibrary::LoadLibrary(const std::u16string& path) {
  std::error_code ec;
  std::filesystem::path folder(nr::ToUtf8(path));
  if (path.empty() || !std::filesystem::is_directory(folder, ec)) return std::nullopt;
  Library library{folder, {}};
  library.strings.LoadFile(folder / "strings.txt");  // a library without texts still has files
  return library;
}

// Maps an id to a file, for example dialog 500 to dialogs/500.dlg; any type other than Dialog is
// looked up as a PNG picture.
std::u16string CHLVResourceLibrary::FindIn(const std::optional<Library>& library, std::uint16_t id,
                                           HLVResourceType type) {
  if (!library) return {};
  const std::string number = std::to_string(id);
  const std::filesystem::path file = type == HLVResourceType::Dialog
                                         ? library->folder / "dialogs" / (number + ".dlg")
                                         : library->folder / "pictures" / (number + ".png");
  std::error_code ec;
  return std::filesystem::is_regular_file(file, ec) ? nr::FromUtf8(file.string()) : std::u16string();
}

std::u16string CHLVResourceLibrary::FindResource(std::uint16_t id, HLVResourceType type) const {
  std::u16string found = FindIn(product_, id, type);
  return found.empty() ? FindIn(common_, id, type) : found;
}

// An empty product text counts as missing, so a product cannot blank out a common text.
std::u16string CHLVResourceLibrary::LoadString(std::uint32_t id) const {
  std::u16string text = product_ ? product_->strings.Get(id) : std::u16string();
  if (text.empty() && common_) text = common_->strings.Get(id);
  return text;
}

CHLVResourceLibrary& HLVResources() {
  // Until the application has loaded its libraries (settings come first), texts come from
  // the built-in language.
  CHLVResourceLibrary* installed = g_installed.load();
  return installed && (installed->HasCommon() || installed->HasProduct()) ? *installed : BuiltinLibrary();
}

void HLVSetResources(CHLVResourceLibrary* library) { g_installed.store(library); }

std::u16string HLVLoadString(std::uint32_t id) { return HLVResources().LoadString(id); }
