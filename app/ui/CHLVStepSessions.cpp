/*
 * Keeps the session list, the summary texts and the buttons in step with the stored sessions, and
 * passes a chosen session on to the wizard. Loading fills the shared settings first and then posts
 * a page command to the wizard, so the next page opens with the loaded values. Errors from the
 * settings end in a warning on this page.
 */
#include "app/ui/CHLVStepSessions.h"

#include <QComboBox>
#include <QMetaObject>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/HLVResources.h"
#include "model/NRDatabaseInfo.h"
#include "platform/ui/MessageBox.h"

CHLVStepSessions::CHLVStepSessions(CHLVSettings* settings, QWidget* parentWnd)
    : CHLVWizardStep(settings, 350, parentWnd) {}

QString CHLVStepSessions::GetTitle() { return hlv::LoadQString(4600); }

void CHLVStepSessions::GetHeaderTextIDs(int& titleId, int& subtitleId) {
  titleId = 3513;
  subtitleId = 3512;
}

void CHLVStepSessions::Warn(std::uint32_t textId) {
  nr::ShowMessageBox(hlv::LoadString(textId), hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
}

void CHLVStepSessions::RefreshList() {
  auto* combo = Item<QComboBox>(kCombo);
  const QString remembered = combo->currentText();
  // Without a current entry the index is -1; it is raised to 0 so that the fallback below stays a
  // valid position.
  const int index = std::max(0, combo->currentIndex());
  std::vector<std::u16string> names;
  try {
    names = m_pSettings->GetSessionNames();
  } catch (...) {
    // After a failed read the list stays empty, which disables the buttons and clears the summary
    // below.
    Warn(4055);
  }
  combo->clear();
  for (const auto& name : names) combo->addItem(hlv::ToQ(name));
  const bool any = !names.empty();
  for (int id : {kLoad, kDelete, kLoadAndRun}) EnableItem(id, any);
  if (!any) {
    ShowSummary(u"");
    return;
  }
  int found = combo->findText(remembered, Qt::MatchStartsWith);  // case-insensitive, as the list box finds
  // When the remembered entry is gone, its position is kept, or the last entry is taken. With
  // three sessions, deleting the one at index 2 leaves a count of 2, so index 1 is chosen;
  // deleting the one at index 1 keeps index 1.
  if (found < 0) found = index < combo->count() ? index : combo->count() - 1;
  combo->setCurrentIndex(found);
}

void CHLVStepSessions::ShowSummary(const std::u16string& name) {
  std::u16string source, destination;
  // An empty name skips the query, so both texts are cleared.
  if (!name.empty()) {
    try {
      m_pSettings->GetSessionSummary(name, source, destination);
    } catch (...) {
      Warn(4054);
    }
  }
  SetItemText(kSource, hlv::ToQ(source));
  SetItemText(kDestination, hlv::ToQ(destination));
}

void CHLVStepSessions::LoadData() {
  RefreshList();
  auto* combo = Item<QComboBox>(kCombo);
  const int last = combo->findText(hlv::ToQ(m_pSettings->m_strLastSession), Qt::MatchStartsWith);
  // An empty text is a prefix of every entry, so without the second test a missing last session
  // would count as a match.
  if (last >= 0 && !m_pSettings->m_strLastSession.empty()) combo->setCurrentIndex(last);
  ShowSummary(hlv::FromQ(combo->currentText()));
}

void CHLVStepSessions::PostToWizard(bool toExecution) {
  auto* wizard = qobject_cast<CHLVWizard*>(ParentWnd());
  if (!wizard) return;
  // As a click on the page's button: 212 for the source page, 215 for the execution page.
  const int index = toExecution ? wizard->IndexOfStep<CHLVStepExecution>() : wizard->IndexOfStep<CHLVStepSource>();
  if (index < 0) return;
  const int command = CHLVWizard::kFirstPageButton + index;
  // Queued so that the page's own command handler returns before the wizard acts. With the wizard
  // as context, the call is dropped if the wizard is destroyed first.
  QMetaObject::invokeMethod(wizard, [wizard, command] { wizard->SendCommand(command); }, Qt::QueuedConnection);
}

void CHLVStepSessions::SetSessionName(const std::u16string& name) {
  if (auto* wizard = qobject_cast<CHLVWizard*>(ParentWnd())) wizard->SetSessionName(name);
}

bool CHLVStepSessions::OnCommand(int id, int code) {
  const std::u16string name = hlv::FromQ(ItemText(kCombo));
  if (id == kCombo && code == kNotifySelChange) {
    ShowSummary(name);
    return true;
  }
  if (code != kNotifyClicked) return CHLVWizardStep::OnCommand(id, code);
  switch (id) {
    case kNew:
      m_pSettings->NewSession();
      PostToWizard(false);
      return true;
    case kLoad:
      try {
        m_pSettings->LoadSession(name);
        // The source page asks for the tables again.
        if (m_pSettings->m_pTargetStructure) m_pSettings->m_pTargetStructure->SetHandleSelectedObjects(0);
        // Reached only when the load did not throw; after a failure the wizard stays on this page
        // and keeps its session name.
        PostToWizard(false);
        SetSessionName(name);
      } catch (...) {
        Warn(4056);
      }
      return true;
    case kLoadAndRun:
      try {
        // Unlike plain loading, this leaves the selected-objects flag as the load set it.
        m_pSettings->LoadSession(name);
        PostToWizard(true);
        SetSessionName(name);
      } catch (...) {
        Warn(4056);
      }
      return true;
    case kDelete:
      try {
        m_pSettings->DeleteSession(name, 1, this);
      } catch (...) {
        Warn(4057);
      }
      // Runs after a failed deletion too, so the list shows what is really stored.
      RefreshList();
      ShowSummary(hlv::FromQ(ItemText(kCombo)));
      return true;
    default: return CHLVWizardStep::OnCommand(id, code);
  }
}
