#pragma once
// The base of the wizard's pages. The frame asks a page for its identity (title, template,
// header picture and texts, help context), asks it to validate before the user may pass it,
// and has it move data between its controls and the application settings.

#include <QString>
#include <string>

#include "app/ui/CHLVDialog.h"

class CHLVSettings;

class CHLVWizardStep : public CHLVDialog {
  Q_OBJECT

 public:
  CHLVWizardStep(CHLVSettings* settings, unsigned templateId, QWidget* parentWnd);

  virtual QString GetName() { return {}; }
  virtual QString GetTitle() { return {}; }  // the caption of the page's button
  virtual unsigned GetTemplateID() { return 0; }
  virtual unsigned GetHeaderBitmapID() { return 0; }
  virtual void GetHeaderTextIDs(int& titleId, int& subtitleId) {
    (void)titleId;
    (void)subtitleId;
  }
  virtual unsigned long GetHelpContextID() { return 131073; }  // 0x20001
  // False keeps the user on the page; showErrors lets the checks tell the user why.
  virtual bool Validate(bool showErrors) {
    (void)showErrors;
    return true;
  }
  virtual void LoadData() {}
  virtual void SaveData() {}

  CHLVSettings* Settings() const { return m_pSettings; }

 protected:
  CHLVSettings* m_pSettings;  // the application's one settings object, not owned
};

// The page from which a run starts: the frame lets it prepare before the runner starts.
class CHLVRunPreparation {
 public:
  virtual void PrepareRun() = 0;

 protected:
  ~CHLVRunPreparation() = default;
};
