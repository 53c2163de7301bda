/*
 * Shows the list of changes and opens the download page when the user accepts. OnInitDialog
 * rearranges the template only when m_nNewer is not 0; with 0 the template stays as it is and OnOK
 * opens no page. OK, Cancel and the window's close button each call StoreShowAgain before
 * EndDialog.
 */
#include "app/ui/CHLVUpdateDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QScreen>

#include "app/ui/HLVResources.h"

CHLVUpdateDialog::CHLVUpdateDialog(QWidget* parentWnd, const std::u16string& changes, int newer)
    : CHLVDialog(6360, parentWnd), m_strChanges(changes), m_nNewer(newer) {}

bool CHLVUpdateDialog::OnInitDialog() {
  if (!m_nNewer) return true;
  // The compact layout, given in the pixels of the Windows dialog font (6 x 13 per base unit)
  // and carried over to this font's units.
  auto at = [this](int x, int y) { return QPoint(DluX(x * 4 / 6), DluY(y * 8 / 13)); };
  // The integer divisions round down: (8, 135) becomes 5 and 83 before DluX and DluY scale them.
  GetDlgItem(2842)->move(at(8, 135));
  SetItemText(IDOK, QStringLiteral("Update"));
  GetDlgItem(IDOK)->move(at(80, 160));
  GetDlgItem(IDCANCEL)->move(at(190, 160));
  QWidget* changes = GetDlgItem(2843);
  changes->move(at(20, 40));
  changes->resize(changes->width() + DluX(20 * 4 / 6), changes->height());
  GetDlgItem(2845)->move(at(10, 15));
  for (int hidden : {2846, 2847, 2844}) ShowItem(hidden, false);
  const QPoint size = at(352, 230);
  setFixedSize(size.x(), size.y());
  SetItemText(2843, hlv::ToQ(m_strChanges));
  // Must follow setFixedSize, because the corner is found by taking half of the final size from
  // the screen's centre.
  if (QScreen* screen = this->screen()) move(screen->availableGeometry().center() - rect().center());
  return true;
}

void CHLVUpdateDialog::StoreShowAgain() {
  auto* box = Item<QCheckBox>(2842);
  if (!box || !m_pShowAgain) return;
  // Box and setting run opposite ways: a tick stores 0, no tick stores 1, and a partly checked box
  // leaves the setting alone.
  if (box->checkState() == Qt::Checked) *m_pShowAgain = 0;
  else if (box->checkState() == Qt::Unchecked) *m_pShowAgain = 1;
}

void CHLVUpdateDialog::OnOK() {
  StoreShowAgain();
  if (m_nNewer) hlv::OpenUrl(hlv::MakerAddress(hlv::Address::DownloadPage));
  EndDialog(IDOK);
}

void CHLVUpdateDialog::OnCancel() {
  StoreShowAgain();
  EndDialog(IDCANCEL);
}

void CHLVUpdateDialog::closeEvent(QCloseEvent* event) {
  StoreShowAgain();
  EndDialog(IDCANCEL);
  event->accept();
}
