/*
 * Runs the task wizard in one of two modes that share a window. In new mode the Session page
 * collects a name, a script path and a session, and CreateTaskFromSessionPage hands them on to
 * create the task. In edit mode GoOn leads from the trigger tab to the settings tab, or closes at
 * once when the task runs only while its user is logged on. The three pages are created and filled
 * in both modes, but a page shows only once it has a tab. The manager is held as a plain pointer
 * by the wizard and its pages, so it must outlive them.
 */
#include "app/scheduler/ui/CWizardDialog.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QTextStream>

#include "app/scheduler/SchedulerManager.h"
#include "app/scheduler/TaskWizardRules.h"
#include "app/scheduler/ui/CTriggerDialog.h"
#include "app/scheduler/ui/CXTabCtrl.h"
#include "app/scheduler/ui/SchedulerControls.h"
#include "app/sessions/HLVSessionManager.h"
#include "app/settings/HLVProduct.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/HLVResources.h"
#include "platform/tasks/TaskTrigger.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageBox.h"

using namespace task_wizard_rules;

// ---- Session tab
CSessionDialog::CSessionDialog(QWidget* parentWnd) : CHLVDialog(830, parentWnd) { SetKeyFilter(KeyFilter::Child); }

// Fills a control, so the dialog must have been created first. Without settings the list stays
// empty until OnProductChosen fills it.
void CSessionDialog::Init(CSchedulerManager* manager, int mode, const std::u16string& taskName, CHLVSettings* settings) {
  m_pManager = manager;
  m_nMode = mode;
  m_strTaskName = taskName;
  m_pSettings = settings;
  auto* sessions = Item<QComboBox>(834);
  sessions->clear();
  if (settings)
    for (const std::u16string& name : settings->GetSessionNames()) sessions->addItem(hlv::ToQ(name));
  // Adding to an empty combo box makes its first entry current. Resetting this keeps that entry
  // from looking chosen before OnSessionChosen has derived a name and path from it, and lets
  // picking it count as a change.
  sessions->setCurrentIndex(-1);
}

bool CSessionDialog::OnInitDialog() { return true; }

// These getters read the boxes at the time of the call, so text edited after a session was chosen
// counts.
std::u16string CSessionDialog::GetTaskNameText() const { return hlv::FromQ(ItemText(831)); }
std::u16string CSessionDialog::GetSessionText() const { return hlv::FromQ(ItemText(834)); }
std::u16string CSessionDialog::GetBatchPathText() const { return hlv::FromQ(ItemText(832)); }

void CSessionDialog::OnProductChosen() {
  m_strProduct = hlv::FromQ(ItemText(833));
  const std::u16string folder = GetSessionManagerDirectory(kHLVProductTitle);
  // This return and the one after open come before the list is cleared, so a missing folder or
  // file leaves the earlier entries in place. It also makes back() valid on the next line.
  if (folder.empty()) return;
  QFile file(hlv::ToQ(folder + (folder.back() == u'/' ? u"" : u"/") + u"Sessions.txt"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
  auto* sessions = Item<QComboBox>(834);
  sessions->clear();
  QTextStream in(&file);
  while (!in.atEnd())
    if (const QString line = in.readLine(); !line.isEmpty())
      sessions->addItem(hlv::ToQ(HLVSessionNameOfListLine(hlv::FromQ(line))));
  sessions->showPopup();
}

// A name already in the box is kept, and an empty one gets a default. The name has to be set
// first, because the script path is built from what the name box then holds.
void CSessionDialog::OnSessionChosen() {
  if (ItemText(831).isEmpty()) SetItemText(831, hlv::ToQ(DefaultTaskName(kHLVProductTitle, GetSessionText())));
  SetItemText(832, hlv::ToQ(BatchPathFor(GetLoggerDirectory(kHLVProductTitle), GetTaskNameText())));
}

bool CSessionDialog::OnCommand(int id, int code) {
  if (id == 833 && code == kNotifySelChange) {
    OnProductChosen();
    return true;
  }
  if (id == 834 && code == kNotifySelChange) {
    OnSessionChosen();
    return true;
  }
  return CHLVDialog::OnCommand(id, code);
}

// ---- Settings tab
CTaskSettingsDialog::CTaskSettingsDialog(QWidget* parentWnd) : CHLVDialog(840, parentWnd) {
  SetKeyFilter(KeyFilter::NoClose);
  m_timer.setSingleShot(true);
  m_timer.setInterval(250);
  connect(&m_timer, &QTimer::timeout, this, [this] { ShowTaskValues(); });
}

bool CTaskSettingsDialog::OnInitDialog() {
  m_timer.start();
  return true;
}

void CTaskSettingsDialog::Init(CSchedulerManager* manager, int mode, const std::u16string& taskName) {
  m_pManager = manager;
  m_nMode = mode;
  m_strTaskName = taskName;
  SetItemText(841, hlv::ToQ(manager->GetTaskComment(taskName)));
  SetItemText(842, hlv::ToQ(manager->GetTaskAccount(taskName)));
  // The password and its confirmation start blank: only the comment, the account and the logged-on
  // flag are read from the task.
  SetItemText(843, {});
  SetItemText(844, {});
  if (!taskName.empty())
    CheckItem(2825, (manager->GetTaskFlags(taskName) & nr::tasks::TASK_FLAG_RUN_ONLY_IF_LOGGED_ON) != 0);
}

// Runs after Init has shown the task once. Unlike Init it offers the current user when the task
// has no account, and it clears both boxes outside edit mode. It replaces text entered before the
// timer fired, so a caller that fills the boxes should first check TaskValuesPending.
void CTaskSettingsDialog::ShowTaskValues() {
  if (!m_pManager) return;
  if (m_nMode == kTaskWizardEdit) {
    SetItemText(841, hlv::ToQ(m_pManager->GetTaskComment(m_strTaskName)));
    std::u16string account = m_pManager->GetTaskAccount(m_strTaskName);
    if (account.empty()) account = CSchedulerManager::CurrentUserName();
    SetItemText(842, hlv::ToQ(account));
  } else {
    SetItemText(841, {});
    SetItemText(842, {});
  }
}

// Rereads the comment when the page itself receives the focus, replacing what the box holds. If no
// task has this name, the box is left alone.
void CTaskSettingsDialog::focusInEvent(QFocusEvent* event) {
  CHLVDialog::focusInEvent(event);
  if (m_nMode != kTaskWizardEdit || !m_pManager) return;
  for (const CSchedulerTask& task : m_pManager->GetTasks())
    if (task.GetName() == m_strTaskName) SetItemText(841, hlv::ToQ(task.GetComment()));
}

// ---- the wizard
CWizardDialog::CWizardDialog(CSchedulerManager* manager, int mode, const std::u16string& taskName, QWidget* parentWnd,
                             CHLVSettings* settings)
    : CHLVDialog(610, parentWnd), m_pManager(manager), m_nMode(mode), m_strTaskName(taskName), m_pSettings(settings) {
  SetKeyFilter(KeyFilter::NoClose);
}

bool CWizardDialog::OnInitDialog() {
  // The strip takes its height from its tabs as they are added.
  m_pTabs = ReplaceDlgItem<CXTabCtrl>(this, 611);
  m_pSession = new CSessionDialog(this);
  m_pTrigger = new CTriggerDialog(this);
  m_pSettingsPage = new CTaskSettingsDialog(this);
  // Create comes before Init because Init writes to the pages' controls. The pages are hidden
  // here, and AddTab then shows the one belonging to the first tab.
  for (CHLVDialog* page : {static_cast<CHLVDialog*>(m_pSession), static_cast<CHLVDialog*>(m_pTrigger),
                           static_cast<CHLVDialog*>(m_pSettingsPage)}) {
    page->Create();
    page->hide();
  }
  m_pSession->Init(m_pManager, m_nMode, m_strTaskName, m_pSettings);
  m_pTrigger->Init(m_pManager, m_nMode, m_strTaskName);
  m_pSettingsPage->Init(m_pManager, m_nMode, m_strTaskName);
  if (m_nMode == kTaskWizardNew) {
    m_pTabs->AddTab(m_pSession, QStringLiteral("Session"), 0);
    m_pTabs->EnableTab(0, true);
    ShowItem(613, false);
    setWindowTitle(hlv::LoadQString(4577));
  } else {
    // GoOn and OnCommand tell these pages apart by index, 0 for Trigger and 1 for Settings, so the
    // order of the two calls matters.
    m_pTabs->AddTab(m_pTrigger, QStringLiteral("Trigger"), 0);
    m_pTabs->AddTab(m_pSettingsPage, QStringLiteral("Settings"), 0);
    m_pTabs->EnableTab(0, true);
    m_pTabs->EnableTab(1, true);
    setWindowTitle(hlv::ToQ(nr::Format(u"%s:  %s", hlv::LoadString(4578), m_strTaskName)));
  }
  return true;
}

// Returns true only for Created, which lets GoOn close the wizard. Each other outcome shows its
// own message and keeps the page open with its fields intact for another try. The ask callback
// puts a yes/no question in the middle of the creation, and only Yes counts as consent.
bool CWizardDialog::CreateTaskFromSessionPage() {
  CreateRequest request;
  request.name = m_pSession->GetTaskNameText();
  request.batchPath = m_pSession->GetBatchPathText();
  request.session = m_pSession->GetSessionText();
  request.programFolder = m_pSettings ? m_pSettings->m_strHomeDir : HLVProgramFolder();
  const auto ask = [] { return SchedulerMessage(4580, nr::kMbYesNo) == nr::kIdYes; };
  switch (CreateTaskFromSession(*m_pManager, request, ask, &m_strCreatedTask)) {
    case CreateOutcome::Created:
      return true;
    case CreateOutcome::EmptyName:
      SchedulerMessageText(u"You should fill in Task name or select saved session.");
      return false;
    case CreateOutcome::ReservedName:
      SchedulerMessage(4579);
      return false;
    case CreateOutcome::NotCreated:
      SchedulerMessage(4583);
      return false;
    case CreateOutcome::ScriptFailed:
      SchedulerMessageText(nr::Format(hlv::LoadString(4587), request.batchPath));
      return false;
    case CreateOutcome::CommandFailed:
      SchedulerMessage(4584);
      return false;
  }
  return false;
}

// The result says whether the settings tab must be visited, not whether the fields are in order:
// after reporting a problem it is still true, and GoOn then shows the tab where the fields can be
// corrected.
bool CWizardDialog::CheckAccountFields() {
  if (m_pSettingsPage->IsItemChecked(2825)) return false;
  const int problem = AccountProblem(false, hlv::FromQ(m_pSettingsPage->ItemText(842)),
                                     hlv::FromQ(m_pSettingsPage->ItemText(843)),
                                     hlv::FromQ(m_pSettingsPage->ItemText(844)));
  if (problem) SchedulerMessage(static_cast<unsigned>(problem));
  return true;
}

bool CWizardDialog::SaveSettings() {
  const std::u16string comment = hlv::FromQ(m_pSettingsPage->ItemText(841));
  const std::u16string account = hlv::FromQ(m_pSettingsPage->ItemText(842));
  const std::u16string password = hlv::FromQ(m_pSettingsPage->ItemText(843));
  const std::u16string confirmation = hlv::FromQ(m_pSettingsPage->ItemText(844));
  const bool loggedOnOnly = m_pSettingsPage->IsItemChecked(2825);
  // AccountProblem gives 0 when the fields pass and otherwise the id of the message to show. At
  // this point nothing has been sent to the manager.
  if (const int problem = AccountProblem(loggedOnOnly, account, password, confirmation)) {
    SchedulerMessage(static_cast<unsigned>(problem));
    return false;
  }
  // Failures are reported and the wizard stays open: nothing is taken as saved that wasn't.
  if (!m_pManager->SetTaskAccount(m_strTaskName, account, password, loggedOnOnly)) {
    // The manager's own reason is preferred, with the general text as fallback. The comment isn't
    // attempted after this failure.
    const std::u16string reason = m_pManager->GetLastError();
    SchedulerMessageText(reason.empty() ? hlv::LoadString(4584) : reason);
    return false;
  }
  if (!m_pManager->SetTaskComment(m_strTaskName, comment)) {
    SchedulerMessage(4584);
    return false;
  }
  return true;
}

// The list row is used as the trigger's index in the task, so the list must keep the task's
// trigger order. A negative row means no selection and does nothing.
void CWizardDialog::ApplyTrigger() {
  const int row = m_pTrigger->SelectedRow();
  if (row < 0) return;
  if (m_pManager->ReplaceTrigger(m_strTaskName, row, m_pTrigger->GetEditedTrigger()))
    m_pTrigger->RefreshTriggerList();
  else
    SchedulerMessageText(u"Cannot set trigger");
}

void CWizardDialog::GoOn() {
  if (m_nMode == kTaskWizardNew) {
    if (CreateTaskFromSessionPage()) EndDialog(IDOK);
    return;
  }
  if (m_pTabs->currentIndex() == 0) {
    // The trigger page may hold changes back for up to 250 ms. They are written now, since the
    // dialog may close just below.
    m_pTrigger->FlushWriteTimers();
    if (CheckAccountFields())
      m_pTabs->SelectTab(1);
    else
      EndDialog(IDOK);
    return;
  }
  if (SaveSettings()) EndDialog(IDOK);
}

bool CWizardDialog::OnCommand(int id, int code) {
  switch (id) {
    case 612:
      GoOn();
      return true;
    case 613:
      // Index 0 means Trigger here because this button is hidden in new mode, where index 0 is
      // Session. The result of SaveSettings isn't needed, as the wizard stays open either way.
      if (m_pTabs->currentIndex() == 0)
        ApplyTrigger();
      else
        SaveSettings();
      return true;
    default:
      return CHLVDialog::OnCommand(id, code);
  }
}
