/*
 * Fills the welcome page with fixed texts and fonts and draws a picture behind its controls. The
 * page's title and header ids are constants; OnInitDialog loads the picture once into
 * m_background, and each paint takes it from there. The page overrides neither LoadData nor
 * SaveData, so turning to or from it moves no data.
 */
#include "app/ui/CHLVStepWelcome.h"

#include <QPainter>

#include "app/ui/CHLVCommonControls.h"
#include "app/ui/HLVResources.h"

CHLVStepWelcome::CHLVStepWelcome(CHLVSettings* settings, QWidget* parentWnd)
    : CHLVWizardStep(settings, 300, parentWnd) {}

QString CHLVStepWelcome::GetTitle() { return hlv::LoadQString(4550); }

void CHLVStepWelcome::GetHeaderTextIDs(int& titleId, int& subtitleId) {
  titleId = 3517;
  subtitleId = 3516;
}

bool CHLVStepWelcome::OnInitDialog() {
  m_background = hlv::LoadPicture(6200);
  // A label shows the title as it is, so its "&" needs no doubling here.
  SetItemText(3506, hlv::ToQ(hlv::kProductTitle));
  const QString face = font().family();
  // QFontInfo gives the pixel size in use even for a font set in points, where QFont::pixelSize()
  // returns -1.
  const int height = QFontInfo(font()).pixelSize();
  Item<CHLVColorStatic>(3506)->SetFont(face, 32, Qt::black, 700);
  Item<CHLVColorStatic>(301)->SetFont(face, 18, Qt::black, 400);
  Item<CHLVColorStatic>(302)->SetFont(face, 18, Qt::black, 400);
  Item<CHLVColorStatic>(304)->SetFont(face, height, Qt::black, 400);
  auto* link = Item<CHLVHyperLink>(305);
  link->SetURL(hlv::MakerAddress(hlv::Address::WebSite));
  return true;
}

void CHLVStepWelcome::paintEvent(QPaintEvent* event) {
  if (!m_background.isNull()) {
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_background);
  }
  CHLVWizardStep::paintEvent(event);
}
