#pragma once
// What the windows take from the resource libraries (product library first, common library
// second): texts, dialog templates and pictures; and the help pages and the maker's addresses.

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "app/settings/HLVProduct.h"
#include "platform/resources/DialogTemplate.h"

namespace hlv {

inline constexpr const char16_t* kProductTitle = kHLVProductTitle;
inline constexpr const char16_t* kProductVersion = kHLVProgramVersion;
inline constexpr const char16_t* kProductKey = kHLVProductKey;
inline constexpr char kBuiltInLanguage[] = "English";

// The folder of the resource libraries and the help pages.
std::filesystem::path ResourceRoot();

std::u16string LoadString(std::uint32_t id);  // empty when neither library has it
QString LoadQString(std::uint32_t id);
std::optional<nr::DialogTemplate> FindTemplate(std::uint32_t id);
// A null pixmap when missing; at 200% and more the library's double-size picture when it has one.
QPixmap LoadPicture(std::uint32_t id);

// The maker's addresses. Each is a setting (registry values beside the program's options)
// with a default, so an installation can point them elsewhere.
enum class Address { WebSite, SupportMail, UpdateServer, DownloadPage, ProductPage };
QString MakerAddress(Address which);

// "%s %s": the product title and the version, the caption of the program's message boxes.
std::u16string TitleAndVersion();

// Every address the program opens (links, help, download page) goes through here, so tests
// can watch it without starting a browser. Returns whether the desktop took it.
using UrlOpener = std::function<bool(const QString& address)>;
UrlOpener SetUrlOpener(UrlOpener opener);  // an empty opener restores the desktop's
bool OpenUrl(const QString& address);

// The help page of a help context: resources/help/<context>.html.
QString HelpPage(unsigned long contextId);

inline QString ToQ(const std::u16string& text) { return QString::fromStdU16String(text); }
inline std::u16string FromQ(const QString& text) { return text.toStdU16String(); }

}  // namespace hlv
