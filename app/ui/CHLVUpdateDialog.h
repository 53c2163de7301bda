#pragma once
// The notice that a newer version exists: the list of changes, a button to the download page
// and a box to stop the check. Closing it in any way stores the box's state.

#include <string>

#include "app/ui/CHLVDialog.h"

class CHLVUpdateDialog : public CHLVDialog {
  Q_OBJECT

 public:
  CHLVUpdateDialog(QWidget* parentWnd, const std::u16string& changes, int newer);
  // The "show the notice again" setting that the check box edits; may stay null.
  void SetShowAgainSetting(int* showAgain) { m_pShowAgain = showAgain; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StoreShowAgain();
  std::u16string m_strChanges;
  int m_nNewer;
  int* m_pShowAgain = nullptr;
};
