/*
 * Moves the program's options between the settings store and the members of CHLVSettings, and
 * works out the folders that have no stored value. LoadSettings finds the program folder first,
 * because the language, help and skin paths build on it, and settles the sessions folder before
 * handing it to the session manager. SaveSettings gathers the options in one batch. The same
 * object owns the current session's connection descriptions and structures and frees them in its
 * destructor.
 */
#include "app/settings/HLVSettings.h"

#include <unistd.h>

#include <cstdlib>

#include "app/settings/HLVProduct.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "platform/registry/Registry.h"
#include "platform/resources/StringTable.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

constexpr char16_t kDefaultSkin[] = u"Standard.skn";

nr::RegistryStore Store() { return nr::RegistryStore(kHLVCompanyKey, kHLVProductTitle); }

// Callers append names directly to the result, so it must end with a slash; an empty path becomes
// "/".
std::u16string FolderText(const std::filesystem::path& folder) {
  std::u16string text = nr::FromUtf8(folder.string());
  if (text.empty() || text.back() != u'/') text += u'/';
  return text;
}

// A stored 0 counts as a value; the fallback applies only when the store yields none.
int ReadInt(const nr::RegistryStore& store, std::u16string_view section, std::u16string_view name, int fallback) {
  const auto value = store.ReadDword(section, name);
  return value ? static_cast<int>(*value) : fallback;
}

// A stored empty text is returned as empty, not replaced by the fallback, which is why
// LoadSettings tests several results for emptiness again.
std::u16string ReadText(const nr::RegistryStore& store, std::u16string_view section, std::u16string_view name,
                        std::u16string fallback) {
  auto value = store.ReadString(section, name);
  return value ? std::move(*value) : std::move(fallback);
}

}  // namespace

std::filesystem::path HLVUserDataFolder() {
  // An XDG_DATA_HOME that is set but empty counts as unset, and HOME is treated alike, with /tmp
  // as the last resort.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "velmora";
  const char* home = std::getenv("HOME");
  return std::filesystem::path(home && *home ? home : "/tmp") / ".local" / "share" / "velmora";
}

std::u16string HLVProgramFolder() {
  std::error_code ec;
  const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
  // When the link can't be read, the paths built on this become relative to the working directory.
  return ec ? std::u16string(u"./") : FolderText(program.parent_path());
}

// LoadSettings is a separate call and must come before SaveSettings, which would otherwise store
// the zeros and empty texts the option members start with.
CHLVSettings::CHLVSettings() { NewSession(); }

CHLVSettings::~CHLVSettings() { DeleteSessionObjects(); }

void CHLVSettings::DeleteSessionObjects() {
  delete m_pSourceConnectionInfo;
  delete m_pDestinationConnectionInfo;
  delete m_pTargetStructure;
  delete m_pSourceStructure;
  delete m_pDestinationStructure;
  // Deleting a null pointer does nothing, so after this reset the method can run again without
  // freeing anything twice.
  m_pSourceConnectionInfo = m_pDestinationConnectionInfo = nullptr;
  m_pTargetStructure = m_pSourceStructure = m_pDestinationStructure = nullptr;
}

int CHLVSettings::LoadSettings() {
  const nr::RegistryStore store = Store();
  const std::u16string dataFolder = FolderText(HLVUserDataFolder());
  const std::u16string key = kHLVProductKey;

  m_strHomeDir = HLVProgramFolder();
  m_bConfirmExit = ReadInt(store, u"Common", u"ConfirmExit", 1);
  m_bShowAgain = ReadInt(store, u"UpdateAndExpiration", u"ShowAgain", 1);
  m_bShowSafeTypes = ReadInt(store, u"TypeMappingSettings", u"ShowSafeTypes", 1);

  // The member's present content is the fallback, so a folder set before the load survives when
  // none is stored; the data folder is used only if the result is still empty.
  m_strLoggerDirectory = ReadText(store, u"Logger", u"Directory", m_strLoggerDirectory);
  if (m_strLoggerDirectory.empty()) m_strLoggerDirectory = dataFolder + u"LOG/";
  m_strLogFileName = ReadText(store, u"Logger", u"LogFileName", u"");
  if (m_strLogFileName.empty()) m_strLogFileName = nr::Format(u"%s.log", key);

  m_strSessionDirectory = ReadText(store, u"SessionManager", u"Directory", m_strSessionDirectory);
  if (m_strSessionDirectory.empty()) m_strSessionDirectory = dataFolder + nr::Format(u"%s Sessions/", key);
  m_strLastSession = ReadText(store, u"SessionManager", u"LastSession", u"");
  m_bAutoStore = ReadInt(store, u"SessionManager", u"AutoStore", 1);
  m_bAutoLoad = ReadInt(store, u"SessionManager", u"AutoLoad", 0);
  m_bLogSavedEachCommit = ReadInt(store, u"SessionManager", u"LogSavedEachCommit", 0);
  m_bHideCommandLineWindow = ReadInt(store, u"SessionManager", u"HideCommandLineWindow", 0);
  m_bSkipReadDestStructure = ReadInt(store, u"SessionManager", u"SkipReadDestStructure", 1);

  // The languages are the folders of the resource libraries beside the program.
  std::error_code ec;
  const std::filesystem::path ownResources = std::filesystem::path(nr::ToUtf8(m_strHomeDir)) / "resources";
  // The overload with an error code answers false for a folder that is missing or can't be
  // examined, instead of throwing, and the default root is taken.
  m_strLanguageDirectory =
      FolderText(std::filesystem::is_directory(ownResources, ec) ? ownResources : nr::DefaultResourceRoot());
  m_strLanguage = ReadText(store, u"Language", u"Language2", u"");
  m_strHelpFile = nr::Format(u"%s%s.chm", m_strHomeDir, key);
  m_strSkinDirectory = m_strHomeDir + u"Skins/";
  m_strSkin = ReadText(store, u"Lumavell", u"Skin2", kDefaultSkin);

  // This can throw when the folder can't be created. The options above are set by then, but the
  // diff folder below keeps its earlier content.
  m_SessionManager.SetDirectory(m_strSessionDirectory);

  m_strDiffDirectory = ReadText(store, u"Diff", u"Directory", u"");
  if (m_strDiffDirectory.empty()) m_strDiffDirectory = dataFolder + nr::Format(u"%s Diffs/", key);
  return 1;
}

void CHLVSettings::SaveSettings() {
  nr::RegistryStore::Batch batch;
  auto flag = [](int value) { return static_cast<std::uint32_t>(value); };
  batch.SetDword(u"Common", u"ConfirmExit", flag(m_bConfirmExit));
  // Written but not read back: LoadSettings derives the home, language and skin folders afresh, so
  // changing these entries in the store does not move them.
  batch.SetString(u"Common", u"HomeDir", m_strHomeDir);
  batch.SetString(u"Logger", u"Directory", m_strLoggerDirectory);
  batch.SetString(u"Logger", u"LogFileName", m_strLogFileName);
  batch.SetString(u"SessionManager", u"Directory", m_strSessionDirectory);
  batch.SetString(u"SessionManager", u"LastSession", m_strLastSession);
  batch.SetDword(u"SessionManager", u"AutoStore", flag(m_bAutoStore));
  batch.SetDword(u"SessionManager", u"AutoLoad", flag(m_bAutoLoad));
  batch.SetDword(u"SessionManager", u"LogSavedEachCommit", flag(m_bLogSavedEachCommit));
  batch.SetDword(u"SessionManager", u"HideCommandLineWindow", flag(m_bHideCommandLineWindow));
  batch.SetDword(u"SessionManager", u"SkipReadDestStructure", flag(m_bSkipReadDestStructure));
  batch.SetString(u"Language", u"Directory", m_strLanguageDirectory);
  batch.SetString(u"Language", u"Language2", m_strLanguage);
  batch.SetString(u"Lumavell", u"Directory", m_strSkinDirectory);
  batch.SetString(u"Lumavell", u"Skin2", m_strSkin);
  batch.SetString(u"Diff", u"Directory", m_strDiffDirectory);
  batch.SetDword(u"UpdateAndExpiration", u"ShowAgain", flag(m_bShowAgain));
  batch.SetDword(u"TypeMappingSettings", u"ShowSafeTypes", flag(m_bShowSafeTypes));
  Store().Write(batch);  // a settings store that can't be written is not reported
}

void CHLVSettings::WriteModifiedTriggers(DBTypes kind, int version) {
  // The entry's name is the number of the enumerator, so renumbering DBTypes would attach stored
  // versions to other kinds. It is written at once, outside the batch of SaveSettings.
  Store().WriteDword(u"ModifiedTriggers", nr::Format(u"%d", static_cast<int>(kind)), static_cast<std::uint32_t>(version));
}
