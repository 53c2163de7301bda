#pragma once
// The last page of the wizard: every scheduled task with its status and comment, and the
// commands to create, edit, delete, run and stop them. New and edited tasks go through the task
// wizard; every task call goes through the page's own manager.

#include <QTreeWidget>
#include <memory>
#include <string>

#include "app/scheduler/SchedulerManager.h"
#include "app/ui/CHLVWizardStep.h"

// The task list: number, name, status and comment of each task of the manager's list.
class CTaskInfoCtrl {
 public:
  explicit CTaskInfoCtrl(QTreeWidget* list) : m_pList(list) {}
  void ResetColumns();
  void InsertColumns();
  void Fill(CSchedulerManager* manager);
  void FillStatus();
  QTreeWidget* List() const { return m_pList; }

 private:
  QTreeWidget* m_pList;
  CSchedulerManager* m_pManager = nullptr;
};

class CSchedulerDlg : public CHLVWizardStep {
  Q_OBJECT

 public:
  CSchedulerDlg(CHLVSettings* settings, QWidget* parentWnd);
  // A manager over another store (tests).
  CSchedulerDlg(CHLVSettings* settings, QWidget* parentWnd, std::unique_ptr<CSchedulerManager> manager);
  ~CSchedulerDlg() override;

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 700; }
  unsigned GetHeaderBitmapID() override { return 101; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override {
    titleId = 3511;
    subtitleId = 3510;
  }
  void LoadData() override;

  CSchedulerManager& Manager() { return *m_pManager; }
  CTaskInfoCtrl& TaskList() { return m_TaskList; }
  void RebuildTaskList();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  // Runs the task wizard modally; returns the name of the task it created (tests replace it).
  virtual std::u16string RunTaskWizard(int mode, const std::u16string& name);

 private:
  QString SelectedColumn(int column) const;
  void NewTask();
  void EditTask();
  void DeleteTask();
  void RunOrStop(bool run);

  std::unique_ptr<CSchedulerManager> m_pManager;
  CTaskInfoCtrl m_TaskList{nullptr};
};

// The scheduler's settings dialog: a skin and a language to look at; nothing is stored.
class CShedulerSettingsDialog : public CHLVDialog {
  Q_OBJECT
 public:
  explicit CShedulerSettingsDialog(QWidget* parentWnd);
 protected:
  bool OnInitDialog() override;
 private:
  void SetTexts();
};
