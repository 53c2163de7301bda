/*
 * Gives the frame this page's fixed ids and holds the background picture between OnInitDialog,
 * which loads it, and paintEvent, which draws it.
 */
#pragma once
// The welcome page: the product's introduction over its background picture.

#include <QPixmap>

#include "app/ui/CHLVWizardStep.h"

class CHLVStepWelcome : public CHLVWizardStep {
  Q_OBJECT

 public:
  CHLVStepWelcome(CHLVSettings* settings, QWidget* parentWnd);

  QString GetTitle() override;
  unsigned GetTemplateID() override { return 300; }
  unsigned GetHeaderBitmapID() override { return 6201; }
  void GetHeaderTextIDs(int& titleId, int& subtitleId) override;
  unsigned long GetHelpContextID() override { return 131073; }

 protected:
  bool OnInitDialog() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // May be null; paintEvent then skips the drawing.
  QPixmap m_background;
};
