#pragma once
// The question before the main window closes, with a box to stop asking.

#include "app/ui/CHLVDialog.h"

class CHalvardExit : public CHLVDialog {
  Q_OBJECT

 public:
  explicit CHalvardExit(QWidget* parentWnd);
  // Read after DoModal: the do-not-ask-again box was ticked.
  int m_bDoNotAsk = 0;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
};
