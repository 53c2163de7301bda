/*
 * Asks before the program closes, putting the product title into the caption and into the
 * template's text, which serves as a format string.
 */
#include "app/ui/CHalvardExit.h"

#include <QApplication>
#include <QLabel>
#include <QStyle>

#include "app/ui/HLVResources.h"
#include "platform/text/Format.h"

CHalvardExit::CHalvardExit(QWidget* parentWnd) : CHLVDialog(2650, parentWnd) {}

bool CHalvardExit::OnInitDialog() {
  const QIcon warning = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
  if (auto* icon = Item<QLabel>(2652)) icon->setPixmap(warning.pixmap(icon->size().boundedTo(QSize(32, 32))));
  setWindowTitle(hlv::ToQ(hlv::kProductTitle));
  SetItemText(2653, hlv::ToQ(nr::Format(hlv::FromQ(ItemText(2653)), std::u16string(hlv::kProductTitle))));
  CheckItem(2651, m_bDoNotAsk != 0);
  return true;
}

void CHalvardExit::OnOK() {
  // Copied only on OK, so after Cancel the caller finds the value it set.
  m_bDoNotAsk = IsItemChecked(2651) ? 1 : 0;
  EndDialog(IDOK);
}
