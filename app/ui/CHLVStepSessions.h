#pragma once
// The sessions page: the stored sessions with a summary of their two databases; creates,
// loads and deletes sessions.

#include <string>

#include "app/ui/CHLVWizardStep.h"

class CHLVStepSessions : public CHLVWizardStep {
  Q_OBJECT

 public:
  enum : int { kCombo = 352, kLoad = 353, kNew = 354, kDelete = 355, kLoadAndRun = 356, kSource = 357, kDestination = 358 };

  CHLVStepSessions(CHLVSettings* settings, QWidget* parentWnd);

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 350; }
  unsigned GetHeaderBitmapID() override { return 6202; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override;
  unsigned long GetHelpContextID() override { return 131074; }
  void LoadData() override;

  void RefreshList();
  void ShowSummary(const std::u16string& name);

 protected:
  bool OnCommand(int id, int code) override;

 private:
  void Warn(std::uint32_t textId);
  void PostToWizard(bool toExecution);
  void SetSessionName(const std::u16string& name);
};
