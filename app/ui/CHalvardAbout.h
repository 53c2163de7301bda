#pragma once
// The About box: the product title over its background picture, the version, links to the
// maker's web site and support address, and two picture buttons.

#include <QPixmap>
#include <string>

#include "app/ui/CHLVDialog.h"

class CHLVPicHoverButton;

class CHalvardAbout : public CHLVDialog {
  Q_OBJECT

 public:
  explicit CHalvardAbout(QWidget* parentWnd);
  // The chosen language folder, which the web site link names.
  void SetLanguage(const std::u16string& language) { m_strLanguage = language; }

  static QString LegalNotice();

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnHelpKey() override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CHLVPicHoverButton* MakePictureButton(int id);

  QPixmap m_background;
  std::u16string m_strLanguage;
};
