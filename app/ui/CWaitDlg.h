#pragma once
// The please-wait dialog that the structure service shows while its worker contacts a
// database. The asking code waits inside the dialog's modal loop, so the window keeps
// painting; only the worker's close request ends it, never Esc or Enter.

#include <atomic>
#include <functional>

#include "app/ui/CHLVDialog.h"
#include "core/factory/NRCoreWaitWindow.h"

class CWaitDlg : public CHLVDialog, public CNRWaitWindow {
  Q_OBJECT

 public:
  explicit CWaitDlg(QWidget* parentWnd);

 protected:
  void RunModalLoop() override;
  void CloseWindow() override;

 private:
  std::atomic<int> m_nRound{0};  // a close meant for an earlier question ends nothing
  class QEventLoop* m_pFallbackLoop = nullptr;
};

// Asks for a name; the apply-to-all button ends it as OK does and remembers the choice.
class CHLVEditNameDlg : public CHLVDialog {
  Q_OBJECT

 public:
  explicit CHLVEditNameDlg(QWidget* parentWnd);
  void SetNames(const std::u16string& shown, const std::u16string& name);
  std::u16string GetName() const { return m_strName; }
  int GetApplyToAll() const { return m_nApplyToAll; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  bool OnCommand(int id, int code) override;

 private:
  std::u16string m_strName, m_strPrompt;
  int m_nApplyToAll = 0;
};

namespace hlv {
// Runs slow work on a worker thread while a wait dialog keeps the window alive; returns when
// the work is done. An exception thrown by the work is thrown again here.
void RunWithWait(QWidget* parent, const std::function<void()>& work);
}  // namespace hlv
