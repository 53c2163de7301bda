/*
 * Carries clicks on the page into the shared settings, and a runner's reports into the progress
 * bars and the log. The save button and the start of a run share one save routine; its interactive
 * flag decides whether success is announced and the wizard learns the name. Reports copy their
 * values and queue them on the page's event loop, so they reach the controls in the order they
 * were queued.
 */
#include "app/ui/CHLVStepExecution.h"

#include <QComboBox>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QTextCursor>
#include <algorithm>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseInfo.h"
#include "platform/ui/MessageBox.h"

namespace {

// The caption of the save messages: title and version followed by five blanks.
std::u16string SaveCaption() { return hlv::TitleAndVersion() + u"     "; }

}  // namespace

CHLVStepExecution::CHLVStepExecution(CHLVSettings* settings, QWidget* parentWnd)
    : CHLVWizardStep(settings, 550, parentWnd) {}

QString CHLVStepExecution::GetTitle() { return hlv::LoadQString(4800); }

void CHLVStepExecution::GetHeaderTextIDs(int& titleId, int& subtitleId) {
  titleId = 3508;
  subtitleId = 3509;
}

void CHLVStepExecution::LoadData() {
  CNRDatabaseInfo* target = m_pSettings->m_pTargetStructure;
  // Without a target structure both boxes show unchecked, and clicks on them change nothing.
  CheckItem(kStructureUpdate, target && target->GetAutoStructureUpdate());
  CheckItem(kSelectedObjects, target && target->GetHandleSelectedObjects());
  CheckItem(kAutoStore, m_pSettings->m_bAutoStore != 0);
  SetItemText(kSessionName, hlv::ToQ(m_pSettings->m_strSessionName));
  RefreshSessionCombo();
}

void CHLVStepExecution::SaveData() { m_pSettings->m_bAutoStore = IsItemChecked(kAutoStore) ? 1 : 0; }

// Clearing an editable combo also wipes its typed text, so the text is taken first and put back
// last. A name that is not in the list yet survives the refresh this way.
void CHLVStepExecution::RefreshSessionCombo() {
  auto* combo = Item<QComboBox>(kSessionName);
  const QString text = combo->currentText();
  combo->clear();
  for (const auto& name : m_pSettings->GetSessionNames()) combo->addItem(hlv::ToQ(name));
  combo->setEditText(text);
}

bool CHLVStepExecution::OnCommand(int id, int code) {
  if (code != kNotifyClicked) return CHLVWizardStep::OnCommand(id, code);
  CNRDatabaseInfo* target = m_pSettings->m_pTargetStructure;
  switch (id) {
    case kAutoStore: m_pSettings->m_bAutoStore = IsItemChecked(kAutoStore) ? 1 : 0; return true;
    case kStructureUpdate:
      // The two target options are written at the click; SaveData covers the auto-store option
      // alone.
      if (target) target->SetAutoStructureUpdate(IsItemChecked(kStructureUpdate) ? 1 : 0);
      return true;
    case kSelectedObjects:
      if (target) target->SetHandleSelectedObjects(IsItemChecked(kSelectedObjects) ? 1 : 0);
      return true;
    case kSave: SaveSession(u"", true); return true;
    default: return CHLVWizardStep::OnCommand(id, code);
  }
}

int CHLVStepExecution::SaveSession(std::u16string name, bool interactive) {
  try {
    SaveData();
    // Set before the settings are saved, whatever the check box shows.
    if (m_pSettings->m_pTargetStructure) m_pSettings->m_pTargetStructure->SetHandleSelectedObjects(1);
    // An empty argument means the name in the combo; both callers on this page rely on that.
    if (name.empty()) name = hlv::FromQ(ItemText(kSessionName));
    if (name.find_first_of(u"|\"\\:/*?<>") != std::u16string::npos) {
      nr::ShowMessageBox(u"A filename can't contain any of the following characters |\"\\:/*?<>.", SaveCaption(),
                         nr::kMbOk | nr::kMbIconError);
      return 0;
    }
    // The second argument is 1 when the name differs from the current session's, 0 when the same
    // session is saved again.
    const int saved = m_pSettings->SaveSession(name, name != m_pSettings->GetSessionName() ? 1 : 0, this);
    RefreshSessionCombo();
    if (!saved) {
      nr::ShowMessageBox(hlv::LoadString(4053), SaveCaption(), nr::kMbOk | nr::kMbIconWarning);
      if (QWidget* combo = GetDlgItem(kSessionName)) combo->setFocus();
      return 0;
    }
    if (interactive) {
      nr::ShowMessageBox(hlv::LoadString(4051), SaveCaption(), nr::kMbOk | nr::kMbIconInformation);
      if (auto* wizard = qobject_cast<CHLVWizard*>(ParentWnd())) wizard->SetSessionName(name);
    }
    return saved;
  } catch (...) {
    // An exception ends here as a message and a 0, the same result as a refused name or a failed
    // save.
    nr::ShowMessageBox(hlv::LoadString(4052), hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconError);
    return 0;
  }
}

void CHLVStepExecution::PrepareRun() {
  // The result is not looked at: a failed save shows its message, but the run is not held back by
  // it.
  if (m_pSettings->m_bAutoStore) SaveSession(u"", false);
  Item<QPlainTextEdit>(kLog)->clear();
  m_nLogLength = 0;
}

void CHLVStepExecution::SetProgress(int& operation, int& total) {
  // The values are copied because the references belong to the caller and may have changed by the
  // time the queued call runs. The clamp keeps them within 0 to 100, so 130 shows as 100.
  const int op = std::clamp(operation, 0, 100), all = std::clamp(total, 0, 100);
  QMetaObject::invokeMethod(
      this,
      [this, op, all] {
        Item<QProgressBar>(kOperation)->setValue(op);
        Item<QProgressBar>(kTotal)->setValue(all);
      },
      Qt::QueuedConnection);
}

void CHLVStepExecution::AppendLog(const std::u16string& text) {
  QMetaObject::invokeMethod(this, [this, text] { AppendOnPageThread(text); }, Qt::QueuedConnection);
}

void CHLVStepExecution::AppendOnPageThread(const std::u16string& text) {
  auto* log = Item<QPlainTextEdit>(kLog);
  QTextCursor cursor(log->document());
  cursor.movePosition(QTextCursor::End);
  // An empty document already has one block, so a break before the first line would leave a blank
  // line on top.
  if (m_nLogLength > 0) cursor.insertBlock();  // the line break of the line before
  const QString line = hlv::ToQ(text);
  cursor.insertText(line);
  // "Done" adds 4 + 2 = 6. Even an empty line adds 2, so the test above sees that a line exists.
  m_nLogLength += static_cast<int>(line.size()) + 2;  // the text and its "\r\n"
  log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}
