#pragma once
// What the windows take from the resource folders: texts, dialog templates and pictures,
// looked up in the product library first and the common library second, and the help
// pages. Also the product's fixed names that captions are built from.

#include <QPixmap>
#include <QString>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/resources/DialogTemplate.h"

namespace hlv {

inline constexpr char16_t kProductTitle[] = u"Velmora for MSSQL & DB2";
inline constexpr char16_t kProductVersion[] = u"2.0.9";
inline constexpr char16_t kProductKey[] = u"Tavrel";
inline constexpr char kProductLibrary[] = "Tavrel";
inline constexpr char kCommonLibrary[] = "Parvelle";
inline constexpr char kBuiltInLanguage[] = "English";

// Chooses the resource root and language folder (an empty language is the built-in one).
void SetResourceLanguage(const std::filesystem::path& root, const std::string& language);
std::filesystem::path ResourceRoot();

std::u16string LoadString(std::uint32_t id);  // empty when neither library has it
QString LoadQString(std::uint32_t id);
std::optional<nr::DialogTemplate> FindTemplate(std::uint32_t id);
QPixmap LoadPicture(std::uint32_t id);  // null pixmap when missing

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
