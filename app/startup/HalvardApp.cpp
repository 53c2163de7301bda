#include "app/startup/HalvardApp.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <memory>

#include "app/settings/HLVProduct.h"
#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/NRCoreModule.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRTableInfo.h"
#include "platform/files/FileLock.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/CommandLine.h"
#include "platform/process/LocalPipe.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

namespace {

CHalvardApp* g_app = nullptr;

constexpr char16_t kUninstallPage[] = u"https://www.korvane.example/uninstall?%s:%s:%s";
constexpr char16_t kEditionCode[] = u"TVR";
constexpr char16_t kPairCode[] = u"Tavren";

void Report(const std::u16string& text) { std::cerr << "Tavrel: " << nr::ToUtf8(text) << '\n'; }

// The usage text as a terminal shows it.
std::string UsageText() {
  std::string text = nr::ToUtf8(HLVLoadString(3502));
  for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
  return text + "\n";
}


}  // namespace

CHalvardApp* HLVApp() { return g_app; }

// Named by a hash of the name, which may hold anything, in the user's private runtime folder.
std::optional<std::filesystem::path> CHalvardApp::SessionLockFile(const std::u16string& sessionName) {
  const auto folder = nr::PrivatePipeFolder();
  if (!folder) return std::nullopt;
  std::uint64_t hash = 0xcbf29ce484222325ull;  // FNV-1a
  for (unsigned char byte : nr::ToUtf8(sessionName)) hash = (hash ^ byte) * 0x100000001b3ull;
  char name[40];
  std::snprintf(name, sizeof name, "session-%016llx.lock", static_cast<unsigned long long>(hash));
  return *folder / name;
}

bool HLVHasDisplay() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

int CHalvardApp::ShowWindowedBox(const std::u16string& text, unsigned flags) {
  return m_WindowedBox ? m_WindowedBox(text, HLVCaption(), flags) : nr::ShowMessageBox(text, HLVCaption(), flags);
}

CHalvardApp::CHalvardApp() : m_CopyRunner(m_Settings) {
  g_app = this;
  HLVSetResources(&m_ResourceLibrary);
}

CHalvardApp::~CHalvardApp() {
  m_CopyRunner.WaitForRun();
  HLVSetResources(nullptr);
  m_ResourceLibrary.Unload();
  if (g_app == this) g_app = nullptr;
}

int CHalvardApp::Run(const std::vector<std::u16string>& args) {
  m_nExitCode = 0;
  const int decided = InitInstance(args);
  return decided >= 0 ? decided : ExitInstance();
}

int CHalvardApp::ExitInstance() { return m_bSessionMode ? m_CopyRunner.GetResult() : m_nExitCode; }

void CHalvardApp::LoadResources() {
  const std::u16string& root = m_Settings.m_strLanguageDirectory;
  const std::u16string language = m_Settings.m_strLanguage.empty() ? std::u16string(kHLVBuiltinLanguage)
                                                                    : m_Settings.m_strLanguage;
  m_ResourceLibrary.Load(root + kHLVCommonLibrary + u"/" + language, root + kHLVProductKey + u"/" + language);
  // The core keeps its built-in texts for the built-in language.
  NRCoreInit(m_Settings.m_strLanguage.empty() ? std::u16string() : root + m_Settings.m_strLanguage);
}

// Returns the exit code when start-up decides it, else -1 (ExitInstance decides).
int CHalvardApp::InitInstance(const std::vector<std::u16string>& args) {
  try {
    m_Settings.LoadSettings();
  } catch (const CHLVSessionManagerException& e) {
    Report(e.GetErrorMessage());  // the program goes on with an empty session list
  }
  m_Settings.SetSessionVersion(2, 0);
  LoadResources();

  // A switch at the start of the line wins over a session named later on it.
  const std::u16string first = args.empty() ? std::u16string() : args.front();
  if (first.starts_with(u"/Install")) {
    m_Settings.SaveSettings();
    return 0;
  }
  if (first.starts_with(u"/Uninstall")) {
    const std::u16string question = nr::Format(HLVLoadString(4001), kHLVProductTitle);
    // With no display there is no one to ask: the answer is No.
    const int answer = HLVHasDisplay() ? ShowWindowedBox(question, nr::kMbYesNo | nr::kMbIconQuestion) : nr::kIdNo;
    if (answer != nr::kIdNo) {
      int error = 0;
      nr::ChildProcess::Start({"/usr/bin/xdg-open", nr::ToUtf8(nr::Format(kUninstallPage, kEditionCode,
                                                                         kHLVProgramVersion, kPairCode))},
                              "", error);
    } else if (!HLVHasDisplay()) {
      Report(question + u" No: there is no display to ask on.");
    }
    return 0;
  }
  if (first.starts_with(u"/?")) {
    if (HLVHasDisplay()) ShowWindowedBox(HLVLoadString(3502), nr::kMbOk);
    else std::cout << UsageText() << std::flush;
    return 0;
  }
  if (const auto session = nr::SwitchValue(args, u"/Session:")) {
    // A switch without a name, or with one that can't have come whole, ends at once as a failure.
    if (!nr::IsPassableName(*session)) {
      Report(session->empty() ? u"/Session: names no session." : u"the session name is not one that can be run.");
      return 1;
    }
    m_bSessionMode = 1;
    m_CopyRunner.SetSessionMode(true);
    RunUnattended(*session);
    return -1;
  }

  // The wizard needs someone to see it: without a display (and no platform chosen), the
  // program says how it is run and ends.
  if (!HLVHasDisplay()) {
    std::cerr << UsageText() << "Tavrel: there is no display for the wizard.\n" << std::flush;
    return 1;
  }
  // The interactive run.
  if (!m_InteractiveRun) {
    Report(u"the wizard is not built yet; run a stored session with /Session:\"name\".");
    return 1;
  }
  if (m_Settings.m_bAutoLoad && !m_Settings.m_strLastSession.empty()) {
    try {
      m_Settings.LoadSession(m_Settings.m_strLastSession);
    } catch (...) {
      // The wizard starts with what the failed load left.
    }
  }
  m_nExitCode = m_InteractiveRun(*this);
  m_Settings.SaveSettings();
  return -1;
}

int CHalvardApp::RunUnattended(const std::u16string& sessionName) {
  m_CopyRunner.SetResult(1);
  // One run of a session at a time: the lock lives as long as this process.
  nr::FileLock::Result locked = nr::FileLock::Result::Error;
  std::optional<nr::FileLock> lock;
  if (const auto file = SessionLockFile(sessionName)) lock = nr::FileLock::TryLock(*file, locked);
  if (locked == nr::FileLock::Result::Busy) {
    Report(nr::Format(u"session \"%s\" is already running; this run is not started.", sessionName));
    return 1;
  }
  if (!lock) Report(u"the session could not be locked against a second run; it runs anyway.");
  try {
    if (!PrepareSession(sessionName)) return 1;
  } catch (const CHLVSessionManagerException& e) {
    Report(nr::Format(u"session \"%s\": %s", sessionName, e.GetErrorMessage()));
    return 1;
  } catch (const std::exception& e) {
    Report(nr::Format(u"session \"%s\": %s", sessionName, nr::FromUtf8(e.what())));
    return 1;
  } catch (...) {
    Report(nr::Format(u"session \"%s\" could not be prepared.", sessionName));
    return 1;
  }
  m_CopyRunner.StartRun(nullptr, nullptr);
  m_CopyRunner.WaitForRun();
  return m_CopyRunner.GetResult();
}

// Loads the session, reads the source structure afresh and applies the stored customisation
// to it (converted when the kinds differ). False when a step yields nothing.
bool CHalvardApp::PrepareSession(const std::u16string& sessionName) {
  CHLVSettings& s = m_Settings;
  s.LoadSession(sessionName);
  CNRCoreInfo info(nullptr);
  if (s.m_pTargetStructure && s.m_pTargetStructure->GetHandleSelectedObjects())
    s.m_pSourceConnectionInfo->SetSelectedTables(s.m_pTargetStructure, 1);
  CNRDatabaseInfo* structure = info.GetDatabaseStructure(s.m_pSourceConnectionInfo, 0, 1, nullptr, 0);
  if (!structure) {
    Report(nr::Format(u"the source database could not be read: %s", info.GetLastErrorString()));
    return false;
  }
  s.m_pSourceStructure = dynamic_cast<CNRDatabaseInfo*>(structure->Clone(0));
  if (!s.m_pSourceStructure) return false;
  s.m_pSourceStructure->RetrieveIDs();

  std::unique_ptr<CNRDatabaseInfo> converted;
  if (s.m_pTargetStructure && s.m_pSourceStructure->GetDBType() == s.m_pTargetStructure->GetDBType())
    converted.reset(dynamic_cast<CNRDatabaseInfo*>(s.m_pSourceStructure->Clone(0)));
  else
    converted.reset(CNRCoreConvertDatabase::Convert(s.m_pSourceStructure, s.m_pTargetStructure));
  if (!converted) {
    Report(u"the source structure could not be converted.");
    return false;
  }
  converted->Configure(s.m_pTargetStructure, s.m_pSourceConnectionInfo->GetDBType());
  ApplyMappedTypes(converted.get());
  delete s.m_pTargetStructure;
  s.m_pTargetStructure = converted.release();
  return true;
}

void CHalvardApp::ApplyMappedTypes(CNRDatabaseInfo* database) {
  for (CNRTableInfo* table : database->m_Tables) {
    if (!table) continue;
    for (CNRFieldInfo* field : table->m_Fields) {
      if (!field) continue;
      const std::u16string mapped = field->GetTypeMapped();
      if (mapped.empty()) continue;
      field->SetSQLType(mapped);
      if (field->HaveLength()) field->SetSQLLength(field->GetLengthMapped());
      if (field->HaveScale()) field->SetSQLScale(field->GetScaleMapped());
      field->SetAutoIncrement(field->GetAutoIncrMapped());
      field->SetUnsigned(field->GetUnsignedMapped());
    }
  }
}
