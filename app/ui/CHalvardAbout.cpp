/*
 * Shows the program's title, version, legal notice and links over a background picture.
 * OnInitDialog fills the template's controls and has MakePictureButton swap two plain buttons for
 * picture buttons under the same ids. Their clicks therefore reach OnCommand by number: 2869 opens
 * the web site and 2567 runs OnOK. m_strLanguage becomes part of a link during OnInitDialog, so it
 * has to be set before that.
 */
#include "app/ui/CHalvardAbout.h"

#include <QPainter>

#include "app/ui/CHLVCommonControls.h"
#include "app/ui/HLVResources.h"

CHalvardAbout::CHalvardAbout(QWidget* parentWnd) : CHLVDialog(2550, parentWnd) {}

QString CHalvardAbout::LegalNotice() {
  // Three short lines: the notice stays left of the background's picture.
  return QStringLiteral(
      "This program is protected by copyright law and treaties.\n"
      "Unauthorized copying or distribution of it, in whole or in part,\n"
      "may result in severe civil and criminal penalties.");
}

// The template must contain a control with this id, since its place and text are copied.
CHLVPicHoverButton* CHalvardAbout::MakePictureButton(int id) {
  // The template gives a plain button; the picture button takes its place, id and command.
  QWidget* plain = GetDlgItem(id);
  auto* button = new CHLVPicHoverButton(this);
  button->setGeometry(plain->geometry());
  button->setToolTip(ItemText(id));
  // deleteLater leaves the old button alive for a while; clearing its name now makes a search for
  // the id find the new one.
  plain->setObjectName(QString());
  plain->hide();
  plain->deleteLater();
  button->setObjectName(QString::number(id));
  connect(button, &QPushButton::clicked, this, [this, id] { OnCommand(id, kNotifyClicked); });
  button->show();
  return button;
}

bool CHalvardAbout::OnInitDialog() {
  const QPixmap icon = hlv::LoadPicture(6000);
  if (!icon.isNull()) setWindowIcon(icon);
  m_background = hlv::LoadPicture(6150);

  auto* notice = Item<CHLVColorStatic>(2911);
  notice->setText(LegalNotice());
  notice->SetFont(QStringLiteral("TAHOMA"), 11, Qt::black, 500);
  auto* title = Item<CHLVColorStatic>(2912);
  title->setText(hlv::ToQ(hlv::kProductTitle));  // a label shows "&" as it is
  title->SetFont(QStringLiteral("TAHOMA"), 28, Qt::black, 800);

  CHLVPicHoverButton* site = MakePictureButton(2869);
  // These pictures take the size the template gave the button, which MakePictureButton has copied;
  // the close button below has a fixed 225 x 35.
  site->SetBitmaps(hlv::LoadPicture(6366), hlv::LoadPicture(6370), hlv::LoadPicture(6368), site->width(),
                   site->height());
  CHLVPicHoverButton* close = MakePictureButton(2567);
  close->SetBitmaps(hlv::LoadPicture(6164), hlv::LoadPicture(6165), hlv::LoadPicture(6163), 225, 35);

  setWindowTitle(hlv::ToQ(hlv::TitleAndVersion()));
  SetItemText(2561, hlv::ToQ(hlv::kProductVersion));
  Item<CHLVHyperLink>(2563)->SetURL(hlv::MakerAddress(hlv::Address::SupportMail));
  // The link's query is the product key, an underscore and the language.
  Item<CHLVHyperLink>(2562)->SetURL(hlv::MakerAddress(hlv::Address::WebSite) + QStringLiteral("?") +
                                    hlv::ToQ(hlv::kProductKey) + QStringLiteral("_") + hlv::ToQ(m_strLanguage));
  return true;
}

bool CHalvardAbout::OnCommand(int id, int code) {
  if (code == kNotifyClicked && id == 2869) {
    hlv::OpenUrl(hlv::MakerAddress(hlv::Address::WebSite));
    return true;
  }
  if (code == kNotifyClicked && id == 2567) {
    OnOK();
    return true;
  }
  // Other ids and other notifications are left to the base class.
  return CHLVDialog::OnCommand(id, code);
}

void CHalvardAbout::OnHelpKey() { hlv::OpenUrl(hlv::HelpPage(131106)); }

void CHalvardAbout::paintEvent(QPaintEvent* event) {
  if (!m_background.isNull()) {
    QPainter painter(this);
    // Draws the picture unscaled and uses no more than the 650 x 380 pixels at its top left.
    painter.drawPixmap(0, 0, m_background, 0, 0, 650, 380);
  }
  CHLVDialog::paintEvent(event);
}
