/*
 * Holds the caller in a modal loop while another thread works, and separately asks for a name.
 * RunWithWait starts the worker and enters the loop; the worker's close request is queued to the
 * dialog's thread, where CloseWindow ends whichever loop is running.
 */
#include "app/ui/CWaitDlg.h"

#include <QEventLoop>
#include <QMetaObject>
#include <exception>
#include <thread>

#include "app/ui/HLVResources.h"
#include "platform/text/Format.h"

CWaitDlg::CWaitDlg(QWidget* parentWnd) : CHLVDialog(2700, parentWnd) { SetKeyFilter(KeyFilter::NoClose); }

void CWaitDlg::RunModalLoop() {
  ++m_nRound;
  if (!IsBuilt()) {
    if (!BuildWindow()) {
      // Without its template the wait still needs a loop for the close to end.
      QEventLoop loop;
      m_pFallbackLoop = &loop;
      WindowCreated();
      loop.exec();
      m_pFallbackLoop = nullptr;
      return;
    }
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  }
  setWindowModality(Qt::ApplicationModal);
  show();
  WindowCreated();
  exec();
}

void CWaitDlg::CloseWindow() {
  // The round is noted at the request and compared on delivery: a close asked for in round 1 but
  // delivered in round 2 is dropped.
  const int round = m_nRound.load();
  QMetaObject::invokeMethod(
      this,
      [this, round] {
        if (round != m_nRound.load()) return;
        if (m_pFallbackLoop) m_pFallbackLoop->quit();
        else EndDialog(IDOK);
      },
      Qt::QueuedConnection);
}

CHLVEditNameDlg::CHLVEditNameDlg(QWidget* parentWnd) : CHLVDialog(1580, parentWnd) {}

void CHLVEditNameDlg::SetNames(const std::u16string& shown, const std::u16string& name) {
  m_strPrompt = nr::Format(hlv::LoadString(5080), shown);
  m_strName = name;
}

bool CHLVEditNameDlg::OnInitDialog() {
  SetItemText(1581, hlv::ToQ(m_strName));
  SetItemText(1583, hlv::ToQ(m_strPrompt));
  return true;
}

void CHLVEditNameDlg::OnOK() {
  m_strName = hlv::FromQ(ItemText(1581));
  EndDialog(IDOK);
}

bool CHLVEditNameDlg::OnCommand(int id, int code) {
  if (id == 1582 && code == kNotifyClicked) {
    m_nApplyToAll = 1;
    OnOK();
    return true;
  }
  return CHLVDialog::OnCommand(id, code);
}

namespace hlv {

void RunWithWait(QWidget* parent, const std::function<void()>& work) {
  CWaitDlg wait(parent);
  wait.Prepare();
  std::exception_ptr failure;
  std::thread worker([&] {
    try {
      work();
    } catch (...) {
      // An exception leaving a thread's function would terminate the program, so it is carried
      // over to the caller.
      failure = std::current_exception();
    }
    wait.RequestClose();
  });
  wait.RunModal();
  // Joining first makes the worker's write to failure visible here without a lock.
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace hlv
