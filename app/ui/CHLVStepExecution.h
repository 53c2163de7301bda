#pragma once
// The execution page: saves the current session under a name, offers the session's run
// options, and during a run shows the runner's two progress bars and its log. The runner
// reports from the engine's threads; those calls only queue the change for the page's thread.

#include <atomic>
#include <string>

#include "app/runner/HLVCopyRunner.h"
#include "app/ui/CHLVWizardStep.h"

class CHLVStepExecution : public CHLVWizardStep, public CHLVRunPage, public CHLVRunPreparation {
  Q_OBJECT

 public:
  enum : int {
    kTotal = 551, kOperation = 552, kLog = 553, kSessionName = 554, kSave = 555, kAutoStore = 556,
    kStructureUpdate = 2842, kSelectedObjects = 2888,
  };

  CHLVStepExecution(CHLVSettings* settings, QWidget* parentWnd);

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 550; }
  unsigned GetHeaderBitmapID() override { return 6206; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override;
  unsigned long GetHelpContextID() override { return 131078; }
  void LoadData() override;
  void SaveData() override;

  void PrepareRun() override;
  void SetProgress(int& operation, int& total) override;
  void AppendLog(const std::u16string& text) override;

  int SaveSession(std::u16string name, bool interactive);
  void RefreshSessionCombo();
  int LogLength() const { return m_nLogLength; }

 protected:
  bool OnCommand(int id, int code) override;

 private:
  void AppendOnPageThread(const std::u16string& text);
  int m_nLogLength = 0;
};
