#pragma once
// The main window: the wizard frame fills it. It keeps its caption in step with the current
// session, runs the update check once at its first paint, and guards closing: during a run
// it only offers to stop the run, otherwise it may ask first and then closes the dialogs it
// owns.

#include <QPointer>
#include <string>

#include "app/ui/CHLVDialog.h"

class CHLVSettings;
class CHLVRunControl;
class CHLVWizard;
class CHLVVersionCheck;

class CHalvardDlg : public CHLVDialog {
  Q_OBJECT

 public:
  CHalvardDlg(QWidget* parentWnd, CHLVSettings* settings, CHLVRunControl* runner);
  ~CHalvardDlg() override;

  CHLVWizard* Wizard() const { return m_pWizard; }
  // Whether the first paint has started the update check.
  bool FirstPaintDone() const { return m_bFirstPaintDone; }
  void SetUpdateServer(const QString& server) { m_strUpdateServer = server; }

  // The caption: title and version, and the session once one has a name.
  void UpdateCaption();

 signals:
  void updateCheckDone();

 protected:
  bool OnInitDialog() override;
  void OnOK() override {}  // Enter never closes the main window
  void OnCancel() override { close(); }
  void OnHelpKey() override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void StartUpdateCheck();

  CHLVSettings* m_pSettings;
  CHLVRunControl* m_pRunner;
  CHLVWizard* m_pWizard = nullptr;
  bool m_bFirstPaintDone = false;
  QString m_strUpdateServer;
};
