#pragma once
// The task wizard. In new-task mode its one tab, Session, picks a stored session, names the
// task and its script, writes the script and creates the task. In edit mode its tabs Trigger and
// Settings edit the task's triggers, account and comment. Every task call goes through the
// scheduling page's manager.

#include <QTimer>
#include <string>

#include "app/ui/CHLVDialog.h"

class CHLVSettings;
class CSchedulerManager;
class CTriggerDialog;
class CXTabCtrl;

enum : int { kTaskWizardEdit = 1, kTaskWizardNew = 2 };

// The Session tab (template 830).
class CSessionDialog : public CHLVDialog {
  Q_OBJECT
 public:
  explicit CSessionDialog(QWidget* parentWnd);
  void Init(CSchedulerManager* manager, int mode, const std::u16string& taskName, CHLVSettings* settings);
  std::u16string GetTaskNameText() const;
  std::u16string GetSessionText() const;
  std::u16string GetBatchPathText() const;
 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
 private:
  void OnSessionChosen();
  void OnProductChosen();
  CSchedulerManager* m_pManager = nullptr;
  int m_nMode = 0;
  std::u16string m_strTaskName;
  std::u16string m_strProduct;
  CHLVSettings* m_pSettings = nullptr;
};

// The Settings tab (template 840): comment, account and password, run only while logged on.
class CTaskSettingsDialog : public CHLVDialog {
  Q_OBJECT
 public:
  explicit CTaskSettingsDialog(QWidget* parentWnd);
  void Init(CSchedulerManager* manager, int mode, const std::u16string& taskName);
  // Shows what the task holds now (the 250 ms timer after creation does this too).
  void ShowTaskValues();
  // Whether that timer has yet to show them.
  bool TaskValuesPending() const { return m_timer.isActive(); }
 protected:
  bool OnInitDialog() override;
  void focusInEvent(QFocusEvent* event) override;
 private:
  CSchedulerManager* m_pManager = nullptr;
  int m_nMode = 0;
  std::u16string m_strTaskName;
  QTimer m_timer;
};

class CWizardDialog : public CHLVDialog {
  Q_OBJECT

 public:
  CWizardDialog(CSchedulerManager* manager, int mode, const std::u16string& taskName, QWidget* parentWnd,
                CHLVSettings* settings);

  bool CreateTaskFromSessionPage();
  bool CheckAccountFields();
  bool SaveSettings();
  void ApplyTrigger();

  // The task this wizard created (empty unless one was).
  const std::u16string& CreatedTaskName() const { return m_strCreatedTask; }
  CSessionDialog* SessionPage() const { return m_pSession; }
  CTriggerDialog* TriggerPage() const { return m_pTrigger; }
  CTaskSettingsDialog* SettingsPage() const { return m_pSettingsPage; }
  CXTabCtrl* Tabs() const { return m_pTabs; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  void GoOn();

  CSchedulerManager* m_pManager;
  int m_nMode;
  std::u16string m_strTaskName;
  CHLVSettings* m_pSettings;
  CSessionDialog* m_pSession = nullptr;
  CTriggerDialog* m_pTrigger = nullptr;
  CTaskSettingsDialog* m_pSettingsPage = nullptr;
  CXTabCtrl* m_pTabs = nullptr;
  std::u16string m_strCreatedTask;
};
