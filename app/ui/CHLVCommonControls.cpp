/*
 * Provides small Qt widgets: a see-through label with a font sized by cell height, a clickable
 * link, a picture button with hover and pressed images, and a combo box that draws lines between
 * items. Mouse, keyboard and focus events only change flags or open the link; the look is then
 * worked out from those flags, by Restyle for the link and at paint time for the button. The combo
 * box keeps its separator positions as given and has its delegate resolve them to rows while
 * painting.
 */
#include "app/ui/CHLVCommonControls.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/ui/HLVResources.h"
#include "platform/ui/MessageBox.h"

// ---- CHLVColorStatic

CHLVColorStatic::CHLVColorStatic(QWidget* parent) : QLabel(parent) {
  // Both settings leave the label's background unfilled, so what lies behind the text stays
  // visible.
  setAttribute(Qt::WA_TranslucentBackground);
  setAutoFillBackground(false);
}

// Finds the largest pixel size whose full line height fits. With a height of 20 it starts at 20
// pixels; if the metrics then report 24, it tries 19, 18 and so on until the line is at most 20
// high. The search ends at 1 pixel, so a zero or negative height gives that size.
void CHLVColorStatic::SetFont(const QString& face, int height, QColor colour, int weight) {
  m_colour = colour;
  QFont font(face);
  // Keeps the weight within 100 to 900 before the cast, so a weight of 0 becomes 100, the
  // thinnest.
  font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
  // As a Windows font height: the cell, leading included, is `height` pixels high.
  int pixels = std::max(1, height);
  font.setPixelSize(pixels);
  while (pixels > 1 && QFontMetrics(font).height() > height) font.setPixelSize(--pixels);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, colour);
  setPalette(palette);
}

// ---- CHLVHyperLink

CHLVHyperLink::CHLVHyperLink(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  Restyle();
}

// Uses the address as the visible text only when the label has none, so a caption set earlier
// stays. The tooltip follows the address at each call.
void CHLVHyperLink::SetURL(const QString& address) {
  m_address = address;
  if (text().isEmpty()) setText(address);
  setToolTip(m_address);
}

// The order sets the priority: hover comes before pressed, and pressed before visited. A visited
// link under the pointer therefore shows the hover colour if kUseHover is set.
QColor CHLVHyperLink::CurrentColour() const {
  if (m_bOver && (m_nOptions & kUseHover)) return kHover;
  if (m_bPressed && !(m_nOptions & kNoPressedColour)) return kPressed;
  return m_bVisited ? kVisited : kNormal;
}

// Derives underline and colour from the options and state flags without changing them, so it has
// to be called after each flag change for the change to show.
void CHLVHyperLink::Restyle() {
  QFont font = this->font();
  font.setUnderline(m_nOptions & kUnderline);
  setFont(font);
  QPalette palette = this->palette();
  palette.setColor(QPalette::WindowText, CurrentColour());
  setPalette(palette);
  update();
}

// The codes are those ShellExecute returns on failure. GotoURL passes only 31; a code without its
// own text is shown by number.
QString CHLVHyperLink::FailureText(int code) {
  switch (code) {
    case 0: return QStringLiteral("The operating system is out\nof memory or resources.");
    case 2: return QStringLiteral("The specified file was not found.");
    case 3: return QStringLiteral("The specified path was not found.");
    case 5: return QStringLiteral("The operating system denied\naccess to the specified file.");
    case 8: return QStringLiteral("There was not enough memory to complete the operation.");
    case 11: return QStringLiteral("The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).");
    case 26: return QStringLiteral("A sharing violation occurred. ");
    case 27: return QStringLiteral("The filename association is\nincomplete or invalid.");
    case 28: return QStringLiteral("The DDE transaction could not\nbe completed because the request timed out.");
    case 29: return QStringLiteral("The DDE transaction failed.");
    case 30:
      return QStringLiteral("The DDE transaction could not\nbe completed because other DDE transactions\nwere being processed.");
    case 31: return QStringLiteral("There is no application associated\nwith the given filename extension.");
    case 32: return QStringLiteral("The specified dynamic-link library was not found.");
    default: return QStringLiteral("Unknown Error (%1) occurred.").arg(code);
  }
}

// Marks the link visited only when the desktop accepted the address. A failed attempt beeps, shows
// a warning and leaves the colour state alone.
bool CHLVHyperLink::GotoURL() {
  // Links open through the desktop only; no command line is ever built from a file handler.
  if (hlv::OpenUrl(m_address)) {
    m_bVisited = true;
    Restyle();
    return true;
  }
  QApplication::beep();
  // The desktop gives no reason; it has no handler for the address.
  nr::ShowMessageBox(hlv::FromQ(QStringLiteral("Can't open link:\n\n") + FailureText(31)), u"", nr::kMbIconWarning);
  return false;
}

void CHLVHyperLink::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QLabel::mousePressEvent(event);
  if (m_nOptions & kFocusOnClick) setFocus(Qt::MouseFocusReason);
  // With kOpenOnPress the link opens here and the release handler skips it, so one click opens the
  // address once in either mode.
  if (m_nOptions & kOpenOnPress) GotoURL();
  m_bPressed = true;
  Restyle();
}

void CHLVHyperLink::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QLabel::mouseReleaseEvent(event);
  // The pressed flag stays set after the release; losing the focus is what clears it.
  if (m_bPressed && !(m_nOptions & kOpenOnPress)) GotoURL();
}

void CHLVHyperLink::keyPressEvent(QKeyEvent* event) {
  // Space is the only key that opens the link; others, Enter included, go on to QLabel.
  if (event->key() == Qt::Key_Space) {
    GotoURL();
    return;
  }
  QLabel::keyPressEvent(event);
}

void CHLVHyperLink::enterEvent(QEnterEvent* event) {
  m_bOver = true;
  Restyle();
  QLabel::enterEvent(event);
}

void CHLVHyperLink::leaveEvent(QEvent* event) {
  m_bOver = false;
  Restyle();
  QLabel::leaveEvent(event);
}

void CHLVHyperLink::focusInEvent(QFocusEvent* event) {
  // Focus shares the pressed flag, so a link reached with the Tab key shows the pressed colour
  // unless kNoPressedColour is set.
  m_bPressed = true;
  Restyle();
  QLabel::focusInEvent(event);
}

void CHLVHyperLink::focusOutEvent(QFocusEvent* event) {
  // Hover is dropped too, even if the pointer is still over the link; the next enter event sets it
  // again.
  m_bOver = false;
  m_bPressed = false;
  Restyle();
  QLabel::focusOutEvent(event);
}

// ---- CHLVPicHoverButton

CHLVPicHoverButton::CHLVPicHoverButton(QWidget* parent) : QPushButton(parent) {}

void CHLVPicHoverButton::SetBitmaps(const QPixmap& normal, const QPixmap& pressed, const QPixmap& hover, int width,
                                    int height) {
  // Stays down until pictures and size belong together, because paintEvent draws no picture while
  // it is false.
  m_bReady = false;
  m_normal = normal;
  m_pressed = pressed;
  m_hover = hover;
  setFixedSize(width, height);
  m_bReady = true;
  update();
}

void CHLVPicHoverButton::paintEvent(QPaintEvent* event) {
  // Without a normal picture the widget looks like an ordinary push button, whatever the other two
  // pictures are.
  if (m_normal.isNull()) return QPushButton::paintEvent(event);
  if (!m_bReady) return;
  QPainter painter(this);
  painter.drawPixmap(0, 0, CurrentPicture());
}

void CHLVPicHoverButton::enterEvent(QEnterEvent* event) {
  m_bOver = true;
  update();
  QPushButton::enterEvent(event);
}

void CHLVPicHoverButton::leaveEvent(QEvent* event) {
  m_bOver = false;
  update();
  QPushButton::leaveEvent(event);
}

// ---- CSeparatorComboBox

namespace {

class SeparatorDelegate : public QStyledItemDelegate {
 public:
  // The combo box is also the delegate's parent, so Qt deletes the delegate with it and m_combo
  // does not outlive its target. This matters because setItemDelegate does not take ownership.
  explicit SeparatorDelegate(CSeparatorComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Each row gets the extra height, with or without a line under it, so the spacing stays even.
    size.rheight() += m_combo->ExtraItemHeight();
    return size;
  }

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyledItemDelegate::paint(painter, option, index);
    if (!m_combo->LinesUnder().contains(index.row())) return;
    constexpr int kMargin = 0, kOffset = 2, kWidth = 2;
    // The view uses the same painter for other items, so the pen must be put back afterwards.
    painter->save();
    painter->setPen(QPen(QColor(0x40, 0x40, 0x40), kWidth, Qt::SolidLine));
    // Lifts the two pixel line off the row's edge: for a row from 0 to 19, bottom() is 19 and the
    // line is drawn at 17, inside the item's own area.
    const int y = option.rect.bottom() - kOffset;
    painter->drawLine(option.rect.left() + kMargin, y, option.rect.right() - kMargin, y);
    painter->restore();
  }

 private:
  CSeparatorComboBox* m_combo;
};

}  // namespace

CSeparatorComboBox::CSeparatorComboBox(QWidget* parent) : QComboBox(parent) {
  setItemDelegate(new SeparatorDelegate(this));
}

// Stores the index unchecked; it is resolved at each paint, so separators can be added before the
// items and follow later changes in their number.
void CSeparatorComboBox::AddSeparator(int index) { m_separators.push_back(index); }

void CSeparatorComboBox::ClearSeparators() { m_separators.clear(); }

QVector<int> CSeparatorComboBox::LinesUnder() const {
  QVector<int> rows;
  const int count = this->count();
  for (int index : m_separators) {
    // Negative indexes count from the end. With five items, -1 gives row 3, a line just above the
    // last item, and -2 gives row 2. Index 4 is dropped as the last row, and an empty list yields
    // no rows.
    const int row = index < 0 ? index + count - 1 : index;
    if (row >= 0 && row < count - 1) rows.push_back(row);  // never under the last item
  }
  return rows;
}
