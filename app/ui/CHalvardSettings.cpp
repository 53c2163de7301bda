/*
 * Copies the program's settings into the dialog's controls and writes them back on OK. The working
 * folder is not a setting of its own: it is cut out of the log folder for display, and on OK the
 * log, session and diff folders are built from it again. Without a settings object the dialog
 * opens unfilled and OK just closes it.
 */
#include "app/ui/CHalvardSettings.h"

#include <QComboBox>
#include <QFileDialog>
#include <algorithm>
#include <filesystem>

#include "app/settings/HLVProduct.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/HLVResources.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

// A skin "dark.skn" named "Dark" reads "Dark (dark.skn)"; with one part missing the other stands
// alone, as for the "<None>" entry.
std::u16string CHalvardSettings::CSkinInfo::DisplayText() const {
  if (fileName.empty()) return displayName;
  if (displayName.empty()) return fileName;
  return nr::Format(u"%s (%s)", displayName, fileName);
}

CHalvardSettings::CHalvardSettings(QWidget* parentWnd, CHLVSettings* settings)
    : CHLVDialog(2600, parentWnd), m_pSettings(settings) {}

// "/data/LOG/" gives "/data/", while "/data/LOG" and "/data/LOG/old/" come back unchanged because
// the tail must match exactly, slash included.
std::u16string CHalvardSettings::WorkingFolder(const std::u16string& loggerDirectory) {
  // Only the trailing log folder goes: a "LOG/" elsewhere in the path is part of the path.
  for (const std::u16string_view tail : {u"LOG/", u"LOG\\"}) {
    // The length is tested first because the unsigned subtraction below would wrap on a shorter
    // path.
    if (loggerDirectory.size() >= tail.size() &&
        std::u16string_view(loggerDirectory).substr(loggerDirectory.size() - tail.size()) == tail) {
      return loggerDirectory.substr(0, loggerDirectory.size() - tail.size());
    }
  }
  return loggerDirectory;
}

void CHalvardSettings::FillSkins() {
  m_skins = {{u"", u"<None>"}};
  auto* combo = Item<QComboBox>(kSkin);
  combo->clear();
  for (const auto& skin : m_skins) combo->addItem(hlv::ToQ(skin.DisplayText()));
  for (std::size_t i = 0; i < m_skins.size(); ++i) {
    if (m_skins[i].fileName == m_pSettings->m_strSkin) combo->setCurrentIndex(static_cast<int>(i));
  }
  combo->setCurrentIndex(0);
  combo->setEnabled(false);
}

// The languages are the folders of the program's own resource library (<root>/<product>/<language>),
// the built-in one aside; the other folders of the root are libraries, not languages.
std::vector<std::u16string> CHalvardSettings::InstalledLanguages(const std::u16string& languageDirectory) {
  std::vector<std::u16string> languages;
  // With an error code instead of exceptions, a missing folder just ends the loop and yields an
  // empty list.
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::path(nr::ToUtf8(languageDirectory)) / nr::ToUtf8(kHLVProductKey);
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::u16string name = nr::FromUtf8(it->path().filename().string());
    if (it->is_directory(ec) && name != kHLVBuiltinLanguage) languages.push_back(name);
  }
  // Directory iteration has no defined order; sorting keeps the list the same from one opening to
  // the next.
  std::sort(languages.begin(), languages.end());
  return languages;
}

void CHalvardSettings::FillLanguages() {
  // The built-in language has an empty folder name, so it matches an empty language setting.
  m_languages = {{u"", u"English"}};
  if (m_pSettings)
    for (const std::u16string& name : InstalledLanguages(m_pSettings->m_strLanguageDirectory))
      m_languages.push_back({name, name});
  auto* combo = Item<QComboBox>(kLanguage);
  combo->clear();
  for (const auto& language : m_languages) combo->addItem(hlv::ToQ(language.displayName));
  // Starts with no selection, and stays so when the stored language's folder is no longer
  // installed.
  combo->setCurrentIndex(-1);
  for (std::size_t i = 0; m_pSettings && i < m_languages.size(); ++i) {
    if (m_languages[i].folder == m_pSettings->m_strLanguage) combo->setCurrentIndex(static_cast<int>(i));
  }
  combo->setEnabled(false);
}

bool CHalvardSettings::OnInitDialog() {
  // The template's caption is a format string that takes the product title.
  setWindowTitle(hlv::ToQ(nr::Format(hlv::FromQ(windowTitle()), std::u16string(hlv::kProductTitle))));
  if (!m_pSettings) return true;
  FillSkins();
  FillLanguages();
  CheckItem(kConfirmExit, m_pSettings->m_bConfirmExit != 0);
  CheckItem(kAutoLoad, m_pSettings->m_bAutoLoad != 0);
  CheckItem(kLogEachRun, m_pSettings->m_bLogSavedEachCommit != 0);
  CheckItem(kHideConsole, m_pSettings->m_bHideCommandLineWindow != 0);
  CheckItem(kSkipDestination, m_pSettings->m_bSkipReadDestStructure != 0);
  SetItemText(kFolder, hlv::ToQ(WorkingFolder(m_pSettings->m_strLoggerDirectory)));
  return true;
}

void CHalvardSettings::SetChosenFolder(const std::u16string& folder) {
  m_strChosenFolder = folder;
  // OnOK appends "LOG/" directly, so "/data" has to become "/data/" here or the result would be
  // "/dataLOG/".
  if (!m_strChosenFolder.empty() && m_strChosenFolder.back() != u'/') m_strChosenFolder += u'/';
  SetItemText(kFolder, hlv::ToQ(m_strChosenFolder));
}

bool CHalvardSettings::OnCommand(int id, int code) {
  if (id == kBrowse && code == kNotifyClicked) {
    const QString folder = QFileDialog::getExistingDirectory(this, QStringLiteral("Open folder"), ItemText(kFolder));
    // A cancelled picker returns an empty name, which leaves the shown folder as it was.
    if (!folder.isEmpty()) SetChosenFolder(hlv::FromQ(folder));
    return true;
  }
  return CHLVDialog::OnCommand(id, code);
}

void CHalvardSettings::OnOK() {
  if (m_pSettings) {
    // An index of -1 means no selection and gives the empty name, the built-in language. A setting
    // that names a removed language therefore counts as changed below and is reset.
    const int chosen = Item<QComboBox>(kLanguage)->currentIndex();
    const std::u16string language =
        chosen >= 0 && chosen < static_cast<int>(m_languages.size()) ? m_languages[static_cast<std::size_t>(chosen)].folder
                                                                     : std::u16string();
    // The message appears only for a real change, before the new language is stored.
    if (language != m_pSettings->m_strLanguage) {
      nr::ShowMessageBox(hlv::LoadString(4250), hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconInformation);
      m_pSettings->m_strLanguage = language;
    }
    m_pSettings->m_bConfirmExit = IsItemChecked(kConfirmExit) ? 1 : 0;
    m_pSettings->m_bAutoLoad = IsItemChecked(kAutoLoad) ? 1 : 0;
    m_pSettings->m_bLogSavedEachCommit = IsItemChecked(kLogEachRun) ? 1 : 0;
    m_pSettings->m_bHideCommandLineWindow = IsItemChecked(kHideConsole) ? 1 : 0;
    m_pSettings->m_bSkipReadDestStructure = IsItemChecked(kSkipDestination) ? 1 : 0;
    // The folders written at run time derive from the working folder; they move only when the
    // user changed it (here it is the user's data folder, never the program's).
    const std::u16string folder = hlv::FromQ(ItemText(kFolder));
    // Compared with the same derived form that OnInitDialog showed, so an untouched field leaves
    // all three folders alone, even if they were set apart from each other.
    if (folder != WorkingFolder(m_pSettings->m_strLoggerDirectory)) {
      const std::u16string key = hlv::kProductKey;
      // For "/work/" the log folder becomes "/work/LOG/", which WorkingFolder turns back into
      // "/work/" at the next opening. The session and diff folders carry the product key in their
      // names.
      m_pSettings->m_strLoggerDirectory = folder + u"LOG/";
      m_pSettings->m_strSessionDirectory = folder + nr::Format(u"%s Sessions/", key);
      m_pSettings->SetDiffDirectory(folder + nr::Format(u"%s Diffs/", key));
    }
  }
  EndDialog(IDOK);
}
