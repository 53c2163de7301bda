#include "app/ui/HLVResources.h"

#include <QDesktopServices>
#include <QUrl>
#include <mutex>

#include "platform/resources/StringTable.h"

namespace hlv {
namespace {

struct Libraries {
  std::filesystem::path root;
  std::string language;
  nr::StringTable productStrings, commonStrings;
  bool loaded = false;

  std::filesystem::path Folder(const char* library) const {
    return root / library / (language.empty() ? std::string(kBuiltInLanguage) : language);
  }
  void EnsureLoaded() {
    if (loaded) return;
    if (root.empty()) root = nr::DefaultResourceRoot();
    productStrings = {};
    commonStrings = {};
    productStrings.LoadFile(Folder(kProductLibrary) / "strings.txt");
    commonStrings.LoadFile(Folder(kCommonLibrary) / "strings.txt");
    loaded = true;
  }
};

std::mutex g_lock;
Libraries& Libs() {
  static Libraries libraries;
  return libraries;
}

UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

}  // namespace

void SetResourceLanguage(const std::filesystem::path& root, const std::string& language) {
  std::lock_guard guard(g_lock);
  Libs().root = root;
  Libs().language = language;
  Libs().loaded = false;
}

std::filesystem::path ResourceRoot() {
  std::lock_guard guard(g_lock);
  Libs().EnsureLoaded();
  return Libs().root;
}

std::u16string LoadString(std::uint32_t id) {
  std::lock_guard guard(g_lock);
  auto& libs = Libs();
  libs.EnsureLoaded();
  auto text = libs.productStrings.Get(id);
  return text.empty() ? libs.commonStrings.Get(id) : text;
}

QString LoadQString(std::uint32_t id) { return ToQ(LoadString(id)); }

std::optional<nr::DialogTemplate> FindTemplate(std::uint32_t id) {
  std::filesystem::path product, common;
  {
    std::lock_guard guard(g_lock);
    Libs().EnsureLoaded();
    product = Libs().Folder(kProductLibrary);
    common = Libs().Folder(kCommonLibrary);
  }
  if (auto found = nr::LoadDialogTemplate(product, id)) return found;
  return nr::LoadDialogTemplate(common, id);
}

QPixmap LoadPicture(std::uint32_t id) {
  std::filesystem::path product, common;
  {
    std::lock_guard guard(g_lock);
    Libs().EnsureLoaded();
    product = Libs().Folder(kProductLibrary);
    common = Libs().Folder(kCommonLibrary);
  }
  const auto name = std::to_string(id) + ".png";
  for (const auto& folder : {product, common}) {
    QPixmap picture;
    if (picture.load(QString::fromStdString((folder / "pictures" / name).string()))) return picture;
  }
  return {};
}

std::u16string TitleAndVersion() { return std::u16string(kProductTitle) + u" " + kProductVersion; }

UrlOpener SetUrlOpener(UrlOpener opener) {
  std::lock_guard guard(g_lock);
  auto previous = std::move(Opener());
  Opener() = std::move(opener);
  return previous;
}

bool OpenUrl(const QString& address) {
  UrlOpener opener;
  {
    std::lock_guard guard(g_lock);
    opener = Opener();
  }
  if (opener) return opener(address);
  return QDesktopServices::openUrl(QUrl::fromUserInput(address));
}

QString HelpPage(unsigned long contextId) {
  const auto page = ResourceRoot() / "help" / (std::to_string(contextId) + ".html");
  return QUrl::fromLocalFile(QString::fromStdString(page.string())).toString();
}

}  // namespace hlv
