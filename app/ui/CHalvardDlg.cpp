/*
 * Builds the main window around one wizard frame and decides when it may close. OnInitDialog
 * creates the frame, gives it the settings, fonts and run control, adds the pages in the order the
 * user meets them, and then lets the frame's session signal refresh the caption. The first showing
 * queues a single update check, whose result comes back through a signal. Closing runs through
 * closeEvent, which refuses by default and accepts only with no run active and the exit question,
 * if asked, not cancelled.
 */
#include "app/ui/CHalvardDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMetaObject>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHLVStepSessions.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CHLVStepWelcome.h"
#include "app/ui/CHLVUpdateDialog.h"
#include "app/ui/CHLVVersionCheck.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardExit.h"
#include "app/ui/HLVPageSlots.h"
#include "app/ui/HLVResources.h"
#include "platform/ui/MessageBox.h"

namespace {

// Stands in the scheduling page's place until that page is part of the program.
class CHLVStepEnd : public CHLVWizardStep {
 public:
  CHLVStepEnd(CHLVSettings* settings, QWidget* parentWnd) : CHLVWizardStep(settings, 700, parentWnd) {}
  QString GetTitle() override { return hlv::LoadQString(4801); }
  unsigned GetTemplateID() override { return 700; }
  unsigned GetHeaderBitmapID() override { return 101; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override {
    titleId = 3511;
    subtitleId = 3510;
  }
  unsigned long GetHelpContextID() override { return 131078; }
};

}  // namespace

CHalvardDlg::CHalvardDlg(QWidget* parentWnd, CHLVSettings* settings, CHLVRunControl* runner)
    : CHLVDialog(100, parentWnd), m_pSettings(settings), m_pRunner(runner) {
  SetKeyFilter(KeyFilter::NoClose);
  // SetUpdateServer can replace this address, but only before the queued check reads it.
  m_strUpdateServer = hlv::MakerAddress(hlv::Address::UpdateServer);
}

CHalvardDlg::~CHalvardDlg() = default;

bool CHalvardDlg::OnInitDialog() {
  const QPixmap icon = hlv::LoadPicture(6000);
  if (!icon.isNull()) setWindowIcon(icon);
  setWindowTitle(hlv::ToQ(hlv::TitleAndVersion()));
  setSizeGripEnabled(false);

  m_pWizard = new CHLVWizard(this, m_pSettings);
  m_pWizard->setGeometry(rect());
  m_pWizard->SetFonts(font());
  m_pWizard->SetRunControl(m_pRunner);
  m_pWizard->AddStep(new CHLVStepWelcome(m_pSettings, m_pWizard));
  bool anySession = false;
  // If the session names can't be read, the program counts as having none: the window still opens,
  // without the sessions page.
  try {
    anySession = !m_pSettings->GetSessionNames().empty();
  } catch (...) {
    anySession = false;
  }
  if (anySession) m_pWizard->AddStep(new CHLVStepSessions(m_pSettings, m_pWizard));
  m_pWizard->AddStep(new CHLVStepSource(m_pSettings, m_pWizard));
  m_pWizard->AddStep(new CHLVStepDestination(m_pSettings, m_pWizard));
  // Nothing takes this page's place when the slot is empty; the wizard goes from destination to
  // execution.
  if (CHLVWizardStep* page = HLVMakePage(HLVPageSlot::Customization, m_pSettings, m_pWizard)) m_pWizard->AddStep(page);
  m_pWizard->AddStep(new CHLVStepExecution(m_pSettings, m_pWizard));
  CHLVWizardStep* last = HLVMakePage(HLVPageSlot::Scheduling, m_pSettings, m_pWizard);
  m_pWizard->AddStep(last ? last : new CHLVStepEnd(m_pSettings, m_pWizard));
  m_pWizard->CreateStepButtons();
  // The frame may have grown to hold its pages.
  setFixedSize(std::max(width(), m_pWizard->width()), std::max(height(), m_pWizard->height()));
  // The first geometry was set before the pages existed, so the frame is fitted again: a window
  // 600 wide around a frame 640 wide is now 640.
  m_pWizard->setGeometry(rect());

  // Connected last, so the plain title stays until the frame reports a session name after the
  // set-up.
  connect(m_pWizard, &CHLVWizard::sessionNameChanged, this, &CHalvardDlg::UpdateCaption);
  return true;
}

void CHalvardDlg::UpdateCaption() {
  setWindowTitle(hlv::ToQ(hlv::TitleAndVersion() + u"                Session: [" + m_pWizard->GetSessionName() + u"]"));
}

void CHalvardDlg::showEvent(QShowEvent* event) {
  // The window's first paint follows its first showing; the check starts once, after it.
  if (!m_bFirstPaintDone) {
    // Set even when the check is switched off, so switching it on later starts no check in this
    // window.
    m_bFirstPaintDone = true;
    if (m_pSettings && m_pSettings->m_bShowAgain) {
      // Queued, so this event finishes and the window can appear before the check begins.
      QMetaObject::invokeMethod(this, [this] { StartUpdateCheck(); }, Qt::QueuedConnection);
    }
  }
  CHLVDialog::showEvent(event);
}

void CHalvardDlg::StartUpdateCheck() {
  auto* check = new CHLVVersionCheck(this);
  connect(check, &CHLVVersionCheck::finished, this, [this, check] {
    // Deletion waits for the event loop, so the result can still be read below.
    check->deleteLater();
    if (check->IsNewer()) {
      CHLVUpdateDialog notice(nullptr, check->GetChanges(), 1);
      // The notice writes straight to the setting. The pointer is valid here because showEvent
      // starts no check without settings.
      notice.SetShowAgainSetting(&m_pSettings->m_bShowAgain);
      notice.DoModal();
    }
    // Sent after the notice has closed, and also when there was nothing newer.
    emit updateCheckDone();
  });
  check->Start(m_strUpdateServer);
}

void CHalvardDlg::OnHelpKey() {
  // The frame doesn't exist until OnInitDialog has run.
  if (m_pWizard) m_pWizard->ShowHelp();
}

void CHalvardDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) {
    OnHelpKey();
    return;
  }
  CHLVDialog::keyPressEvent(event);
}

void CHalvardDlg::closeEvent(QCloseEvent* event) {
  // Refused first, so each early return below leaves the window open.
  event->ignore();
  if (m_pRunner && m_pRunner->IsRunning()) {
    const int answer =
        nr::ShowMessageBox(hlv::LoadString(4020), hlv::TitleAndVersion(), nr::kMbYesNo | nr::kMbIconWarning);
    if (answer == nr::kIdYes) m_pRunner->Stop();
    return;  // the user closes again once the run has ended
  }
  if (m_pSettings && m_pSettings->m_bConfirmExit) {
    CHalvardExit confirm(nullptr);
    // Cancel returns before the tick is stored, so ticking the box and then cancelling keeps the
    // question for next time.
    if (confirm.DoModal() == IDCANCEL) return;
    m_pSettings->m_bConfirmExit = confirm.m_bDoNotAsk ? 0 : 1;
  }
  // The dialogs this window owns that have a title close with it; untitled ones (the wait
  // dialog) are left to their owners.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(top);
    if (dialog && dialog != this && dialog->parentWidget() == this && !dialog->windowTitle().isEmpty() &&
        dialog->isVisible()) {
      // Queued with the dialog as context: the closing happens after this loop, and the call is
      // dropped if the dialog is destroyed before then.
      QMetaObject::invokeMethod(dialog, [dialog] { dialog->close(); }, Qt::QueuedConnection);
    }
  }
  EndDialog(IDCANCEL);
  event->accept();
}
