/*
 * Turns resource numbers into texts, dialog templates and pictures, and opens the program's
 * addresses. Templates and pictures are first looked up as file paths, where an empty path means
 * not found and gives an empty result. Addresses go to a replaceable opener, guarded by g_lock, or
 * else to the desktop.
 */
#include "app/ui/HLVResources.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QUrl>
#include <mutex>

#include "app/resources/HLVResourceLibrary.h"
#include "platform/registry/Registry.h"
#include "platform/resources/StringTable.h"
#include "platform/text/Text.h"

namespace hlv {
namespace {

std::mutex g_lock;
UrlOpener& Opener() {
  static UrlOpener opener;
  return opener;
}

}  // namespace

std::filesystem::path ResourceRoot() { return nr::DefaultResourceRoot(); }

std::u16string LoadString(std::uint32_t id) { return HLVLoadString(id); }

QString LoadQString(std::uint32_t id) { return ToQ(LoadString(id)); }

std::optional<nr::DialogTemplate> FindTemplate(std::uint32_t id) {
  // The lookup takes 16 bits, so a larger number must be refused: 65537 would be cut to 1 and find
  // another dialog.
  if (id > 0xFFFF) return std::nullopt;
  const std::u16string file = HLVResources().FindResource(static_cast<std::uint16_t>(id), HLVResourceType::Dialog);
  if (file.empty()) return std::nullopt;
  const std::filesystem::path path(nr::ToUtf8(file));
  // The loader takes the folder two levels above the file: for "a/b/c" it gets "a".
  return nr::LoadDialogTemplate(path.parent_path().parent_path(), id);
}

QPixmap LoadPicture(std::uint32_t id) {
  if (id > 0xFFFF) return {};
  const std::u16string file = HLVResources().FindResource(static_cast<std::uint16_t>(id), HLVResourceType::Picture);
  QPixmap picture;
  if (file.empty()) return picture;
  const QString path = ToQ(file);
  // From 200% on, a picture the library also holds drawn at twice its size ("<id>@2x.png") is
  // shown from that one, so it stays sharp; it keeps the size of the plain picture.
  if (qApp && qApp->devicePixelRatio() >= 1.5) {
    const QString sharp = path.chopped(4) + QStringLiteral("@2x.png");
    if (QFileInfo::exists(sharp) && picture.load(sharp)) {
      // With a ratio of 2, a file of 64 by 64 pixels takes up 32 by 32 in the layout.
      picture.setDevicePixelRatio(2);
      return picture;
    }
  }
  picture.load(path);
  return picture;
}

QString MakerAddress(Address which) {
  struct Setting {
    const char16_t* section;
    const char16_t* name;
    const char* fallback;
  };
  // Indexed by the Address value, so the rows must keep the order of that enum.
  static const Setting settings[] = {
      {u"Common", u"WebSite", "https://www.korvane.example/"},
      {u"Common", u"SupportMail", "mailto:support@korvane.example"},
      {u"UpdateAndExpiration", u"Server", "https://www.korvane.example"},
      {u"UpdateAndExpiration", u"DownloadPage", "https://www.korvane.example/velmora/download/"},
      {u"Common", u"ProductPage", "https://www.korvane.example/velmora/"},
  };
  const Setting& setting = settings[static_cast<int>(which)];
  const nr::RegistryStore store(kHLVCompanyKey, kHLVProductTitle);
  // An empty registry value counts as unset and gives the default.
  if (auto value = store.ReadString(setting.section, setting.name); value && !value->empty()) return ToQ(*value);
  return QString::fromLatin1(setting.fallback);
}

std::u16string TitleAndVersion() { return HLVCaption(); }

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
    // Copied under the lock but called outside it, so an opener may itself call SetUrlOpener or
    // OpenUrl without blocking on the mutex.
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
