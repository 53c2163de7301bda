// The program's own windows for the catalogue: the main window on each page and connection
// panel, the small dialogs, and every dialog template as its plain controls.
#include <QComboBox>
#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CHLVUpdateDialog.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardAbout.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/CHalvardExit.h"
#include "app/ui/CHalvardSettings.h"
#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tools/WindowCatalogue.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreModule.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"

namespace hlv {
namespace {

class NoRun : public CHLVRunControl {
 public:
  void StartRun(CHLVWizard*, CHLVWizardStep*) override {}
  bool IsRunning() const override { return false; }
  void Stop() override {}
};

// Settings and sessions of a throwaway user, never the reviewer's own.
struct ThrowawayUser {
  ThrowawayUser() {
    qputenv("XDG_CONFIG_HOME", (folder.path() + QStringLiteral("/config")).toLocal8Bit());
    qputenv("XDG_DATA_HOME", (folder.path() + QStringLiteral("/data")).toLocal8Bit());
    settings.LoadSettings();
    settings.m_bShowAgain = 0;
  }
  QTemporaryDir folder;
  CHLVSettings settings;
  NoRun run;
};

// The main window on a page; with an engine entry, the page's connection panel of that entry.
OpenedWindow MainWindow(int pageIndex, int engineEntry, const std::function<void(CHLVSettings&)>& prepare = {}) {
  struct State : ThrowawayUser {
    std::unique_ptr<CHalvardDlg> window;
  };
  auto state = std::make_shared<State>();
  if (prepare) prepare(state->settings);
  state->window = std::make_unique<CHalvardDlg>(nullptr, &state->settings, &state->run);
  if (!state->window->BuildWindow()) return {};
  CHLVWizard& wizard = *state->window->Wizard();
  if (pageIndex >= wizard.StepCount()) return {};
  wizard.ActivateStep(pageIndex, false);
  if (engineEntry > 0) {
    auto* page = dynamic_cast<CHLVStepConnectionPage*>(wizard.Step(pageIndex));
    auto* engines = page ? page->findChild<QComboBox*>(QString::number(pageIndex == 1 ? 401 : 451)) : nullptr;
    if (!engines || engineEntry >= engines->count()) return {};
    engines->setCurrentIndex(engineEntry);
    page->ShowPanel(engines->itemData(engineEntry).toInt());
  }
  return Opened(state, state->window.get());
}

// A dialog made from the throwaway user's settings.
template <class Dialog, class... Args>
OpenedWindow SmallDialog(Args&&... args) {
  struct State {
    std::unique_ptr<Dialog> dialog;
  };
  auto state = std::make_shared<State>();
  state->dialog = std::make_unique<Dialog>(nullptr, std::forward<Args>(args)...);
  return Opened(state, state->dialog->BuildWindow() ? state->dialog.get() : nullptr);
}

// Three stored sessions from MS SQL Server databases into DB2, so the wizard has its sessions
// page and the page lists them.
void StoreSessions(CHLVSettings& settings) {
  NRCoreInit(u"");  // the engines' texts, which the summaries are written in, as the program's start-up loads them
  for (const char16_t* name : {u"Nightly orders", u"Customers and invoices to the warehouse", u"Test copy"}) {
    settings.NewSession();
    settings.m_pSourceConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbMSSQL);
    settings.m_pDestinationConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
    if (!settings.m_pSourceConnectionInfo || !settings.m_pDestinationConnectionInfo) return;
    static_cast<CNRMSSQLDatabaseConnectionInfo*>(settings.m_pSourceConnectionInfo)->SetHostName(u"sqlhost");
    settings.m_pSourceConnectionInfo->SetDatabaseName(u"Sales");
    settings.m_pSourceConnectionInfo->SetUserName(u"reporter");
    settings.m_pDestinationConnectionInfo->SetDatabaseName(u"WAREHOUSE");
    settings.m_pDestinationConnectionInfo->SetUserName(u"db2inst1");
    settings.m_pTargetStructure = g_ClassFactory.CreateDatabaseInfo(dbDB2);
    settings.SaveSession(name, 0, nullptr);
  }
  settings.NewSession();
}

}  // namespace

OpenedWindow MainWindowOnPage(int pageIndex, const std::function<void(CHLVSettings&)>& prepare) {
  return MainWindow(pageIndex, 0, prepare);
}

void AddProgramWindows(WindowCatalogue& catalogue) {
  // Fresh settings hold no session, so the pages are these, in this order; the scheduling page
  // is the scheduler's own entry.
  const char* pages[] = {"WelcomePage", "SourcePage", "DestinationPage", "CustomizationPage", "ExecutionPage"};
  for (int i = 0; i < static_cast<int>(std::size(pages)); ++i)
    catalogue.push_back({pages[i], [i] { return MainWindow(i, 0); }});
  // With stored sessions the sessions page comes second.
  catalogue.push_back({"SessionsPage", [] { return MainWindow(1, 0, StoreSessions); }});
  for (int page : {1, 2})
    for (int engine : {1, 2})
      catalogue.push_back({std::string(pages[page]) + "Engine" + std::to_string(engine),
                           [page, engine] { return MainWindow(page, engine); }});
  catalogue.push_back({"AboutDialog", [] { return SmallDialog<CHalvardAbout>(); }});
  catalogue.push_back({"ExitDialog", [] { return SmallDialog<CHalvardExit>(); }});
  catalogue.push_back({"SettingsDialog", [] {
                         auto user = std::make_shared<ThrowawayUser>();
                         auto dialog = SmallDialog<CHalvardSettings>(&user->settings);
                         dialog.keep = std::make_shared<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>>(
                             std::move(dialog.keep), user);  // the dialog goes before the settings
                         return dialog;
                       }});
  catalogue.push_back({"UpdateNotice", [] {
                         return SmallDialog<CHLVUpdateDialog>(
                             u" - Faster copies of wide tables\r\n - Azure SQL encryption by default\r\n", 1);
                       }});
  catalogue.push_back({"WaitDialog", [] { return SmallDialog<CWaitDlg>(); }});
}

void AddTemplateWindows(WindowCatalogue& catalogue) {
  const auto root = ResourceRoot();
  std::error_code ec;
  for (const auto& library : std::filesystem::directory_iterator(root, ec)) {
    const auto dialogs = library.path() / kBuiltInLanguage / "dialogs";
    if (!std::filesystem::is_directory(dialogs)) continue;
    std::vector<unsigned> ids;
    for (const auto& file : std::filesystem::directory_iterator(dialogs))
      ids.push_back(static_cast<unsigned>(std::stoul(file.path().stem().string())));
    std::sort(ids.begin(), ids.end());
    for (unsigned id : ids)
      catalogue.push_back({"Template" + std::to_string(id), [id] {
                             auto dialog = std::make_shared<CHLVDialog>(id, nullptr);
                             return Opened(dialog, dialog->BuildWindow() ? dialog.get() : nullptr);
                           }});
  }
}

}  // namespace hlv
