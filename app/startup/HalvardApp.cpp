#include "app/startup/HalvardApp.h"

#include <iostream>
#include <memory>

#include "app/settings/HLVProduct.h"
#include "core/convert/NRCoreConvert.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/NRCoreModule.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRTableInfo.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/CommandLine.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

namespace {

CHalvardApp* g_app = nullptr;

constexpr char16_t kUninstallPage[] = u"https://www.korvane.example/uninstall?%s:%s:%s";
constexpr char16_t kEditionCode[] = u"TVR";
constexpr char16_t kPairCode[] = u"Tavren";

void Report(const std::u16string& text) { std::cerr << "Tavrel: " << nr::ToUtf8(text) << '\n'; }

}  // namespace

CHalvardApp* HLVApp() { return g_app; }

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

  const std::u16string first = args.empty() ? std::u16string() : args.front();
  if (const auto session = nr::SwitchValue(args, u"/Session:")) {
    // A switch without a name ends at once, as a failure.
    if (session->empty()) return 1;
    if (!first.starts_with(u"/Install")) {
      m_bSessionMode = 1;
      m_CopyRunner.SetSessionMode(true);
      RunUnattended(*session);
      return -1;
    }
  }
  if (first.starts_with(u"/Install")) {
    m_Settings.SaveSettings();
    return 0;
  }
  if (first.starts_with(u"/Uninstall")) {
    const int answer = nr::ShowMessageBox(nr::Format(HLVLoadString(4001), kHLVProductTitle), HLVCaption(),
                                          nr::kMbYesNo | nr::kMbIconQuestion);
    if (answer != nr::kIdNo) {
      int error = 0;
      nr::ChildProcess::Start({"/usr/bin/xdg-open", nr::ToUtf8(nr::Format(kUninstallPage, kEditionCode,
                                                                         kHLVProgramVersion, kPairCode))},
                              "", error);
    }
    return 0;
  }
  if (first.starts_with(u"/?")) {
    nr::ShowMessageBox(HLVLoadString(3502), HLVCaption(), nr::kMbOk);
    return 0;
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
