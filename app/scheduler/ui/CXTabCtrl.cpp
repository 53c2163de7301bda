/*
 * Draws a strip of tabs and swaps the page that belongs to each. Status, page and picture index
 * are kept in parallel vectors indexed by tab; AddTab extends them together, so a tab must not be
 * added, removed or moved through QTabBar directly. Clicks, arrow keys and SelectTab all end in
 * currentChanged, where OnCurrentChanged swaps the pages or puts the old tab back. m_bSwitching
 * mutes that handler while the control itself causes the change.
 */
#include "app/scheduler/ui/CXTabCtrl.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <stdexcept>

namespace {
constexpr int kPageX = 4;
constexpr int kPageY = 28;
constexpr int kEdge = 2;  // the system edge: the face starts this far below the tab's top
}  // namespace

CXTabCtrl::CXTabCtrl(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  setDrawBase(false);
  // Lets mouse moves arrive with no button held, which the hover highlight needs.
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);  // the arrow keys move between the enabled tabs
  connect(this, &QTabBar::currentChanged, this, &CXTabCtrl::OnCurrentChanged);
}

// With the strip at (10, 20) and 24 high, the offset is max(28, 26) = 28 and pages go to (14, 48);
// at 30 high it is 32, giving (14, 52).
QPoint CXTabCtrl::PagePosition() const {
  return geometry().topLeft() + QPoint(kPageX, std::max(kPageY, height() + kEdge));
}

void CXTabCtrl::SetImageList(std::vector<QPixmap> images) {
  m_images = std::move(images);
  FitStripAndPlacePages();
}

// Returns null for a tab without a picture, an index past the image list or an empty pixmap. The
// pointer refers into m_images and is good only until SetImageList replaces them.
const QPixmap* CXTabCtrl::Image(int index) const {
  if (index < 0 || index >= static_cast<int>(m_imageIndex.size())) return nullptr;
  const int image = m_imageIndex[static_cast<std::size_t>(index)];
  if (image < 0 || image >= static_cast<int>(m_images.size())) return nullptr;
  const QPixmap& pixmap = m_images[static_cast<std::size_t>(image)];
  return pixmap.isNull() ? nullptr : &pixmap;
}

void CXTabCtrl::AddTab(QWidget* page, const QString& text, int image) {
  m_pages.push_back(page);
  m_arrayStatusTab.push_back(1);
  m_imageIndex.push_back(image);
  // The first addTab emits currentChanged, which is muted because the page's visibility is set
  // below. The vectors are filled beforehand since Qt may ask for the tab's size during the call.
  m_bSwitching = true;
  addTab(text);
  m_bSwitching = false;
  if (page) page->setVisible(m_pages.size() == 1);
  FitStripAndPlacePages();
}

// The strip takes the height its tabs need, and every page sits below it.
void CXTabCtrl::FitStripAndPlacePages() {
  // The width only grows, while the height follows the tabs exactly.
  if (count() > 0) resize(std::max(width(), sizeHint().width()), sizeHint().height());
  for (QWidget* page : m_pages)
    if (page) page->move(PagePosition());
}

QSize CXTabCtrl::tabSizeHint(int index) const {
  const QFontMetrics metrics(font());
  // Room beside the text: four spaces, or what the style keeps when that is more.
  const int room = std::max(4 * metrics.horizontalAdvance(QLatin1Char(' ')), style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, this));
  int width = metrics.horizontalAdvance(tabText(index)) + room;
  // With a font 13 high this gives 13 + 6 + 6 = 25; a picture 16 high needs 16 + 6 + 4 = 26, so
  // the tab becomes 26 high.
  int height = metrics.height() + 3 * kEdge + 6;
  if (const QPixmap* image = Image(index)) {
    const QSize size = image->deviceIndependentSize().toSize();
    width += metrics.horizontalAdvance(QLatin1Char(' ')) + size.width();
    height = std::max(height, size.height() + 3 * kEdge + 4);
  }
  return {width, height};
}

// Disabled wins over selected, and selected over hovered. A hovered tab with no hover colour set
// falls through to the normal one.
QColor CXTabCtrl::TextColor(int index) const {
  const QColor buttonText = palette().color(QPalette::Active, QPalette::ButtonText);
  if (!IsTabEnabled(index)) return m_DisabledColor.value_or(palette().color(QPalette::Disabled, QPalette::ButtonText));
  if (index == currentIndex()) return m_SelectedColor.value_or(buttonText);
  if (m_bHover && index == m_iIndexMouseOver && m_HoverColor) return *m_HoverColor;
  return m_NormalColor.value_or(buttonText);
}

void CXTabCtrl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  for (int i = 0; i < count(); ++i) {
    QRect face = tabRect(i);
    face.setTop(face.top() + kEdge);
    painter.fillRect(face, palette().color(QPalette::Button));
    // The selected tab stands out: raised edges on three sides, open towards its page.
    const bool selected = i == currentIndex();
    painter.setPen(palette().color(selected ? QPalette::Light : QPalette::Midlight));
    painter.drawLine(face.bottomLeft(), face.topLeft());
    painter.drawLine(face.topLeft(), face.topRight());
    painter.setPen(palette().color(selected ? QPalette::Shadow : QPalette::Mid));
    painter.drawLine(face.topRight(), face.bottomRight());
    if (!selected) painter.drawLine(face.bottomLeft(), face.bottomRight());
    if (const QPixmap* image = Image(i)) {
      face.setLeft(face.left() + painter.fontMetrics().horizontalAdvance(QLatin1Char(' ')));
      const QSize size = image->deviceIndependentSize().toSize();
      painter.drawPixmap(face.left(), face.center().y() - size.height() / 2, *image);
      face.setLeft(face.left() + size.width());
    }
    // The text is centred over the tab's full height again, but the left edge stays past the
    // picture.
    face.setTop(face.top() - kEdge);
    painter.setPen(TextColor(i));
    painter.drawText(face, Qt::AlignCenter | Qt::TextSingleLine, tabText(i));
    if (selected && hasFocus()) {
      QRect focus = face.adjusted(3, kEdge + 2, -3, -3);
      painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
      painter.drawRect(focus);
    }
  }
}

void CXTabCtrl::mouseMoveEvent(QMouseEvent* event) {
  QTabBar::mouseMoveEvent(event);
  if (!m_bHover) return;
  const int under = tabAt(event->position().toPoint());
  // A disabled tab counts as no tab, so it never gets the highlight.
  const int hovered = under >= 0 && IsTabEnabled(under) ? under : -1;
  if (hovered != m_iIndexMouseOver) {
    m_iIndexMouseOver = hovered;
    update();
  }
}

void CXTabCtrl::leaveEvent(QEvent* event) {
  QTabBar::leaveEvent(event);
  if (m_iIndexMouseOver != -1) {
    m_iIndexMouseOver = -1;
    update();
  }
}

void CXTabCtrl::EnableTab(int index, bool enable) {
  if (index < 0 || index >= static_cast<int>(m_arrayStatusTab.size())) throw std::out_of_range("tab index");
  const int flag = enable ? 1 : 0;
  if (m_arrayStatusTab[static_cast<std::size_t>(index)] == flag) return;
  // Set before Qt is told: disabling the current tab can make Qt change tabs at once, and
  // OnCurrentChanged reads this flag.
  m_arrayStatusTab[static_cast<std::size_t>(index)] = flag;
  setTabEnabled(index, enable);  // the arrow keys and clicks skip it
  update(tabRect(index));
}

// An index outside the tabs counts as disabled, including the -1 Qt uses for no current tab.
bool CXTabCtrl::IsTabEnabled(int index) const {
  return index >= 0 && index < static_cast<int>(m_arrayStatusTab.size()) && m_arrayStatusTab[static_cast<std::size_t>(index)];
}

QWidget* CXTabCtrl::Page(int index) const {
  return index >= 0 && index < static_cast<int>(m_pages.size()) ? m_pages[static_cast<std::size_t>(index)] : nullptr;
}

bool CXTabCtrl::SelectTab(int index) {
  if (index == currentIndex()) return true;
  if (!IsTabEnabled(index)) return false;
  setCurrentIndex(index);
  return true;
}

void CXTabCtrl::OnCurrentChanged(int index) {
  if (m_bSwitching) return;
  if (!IsTabEnabled(index)) {
    // A disabled tab can't be chosen: back to the one before.
    m_bSwitching = true;
    // Emits currentChanged again, which the flag keeps from re-entering this handler.
    setCurrentIndex(m_iSelectedTab);
    m_bSwitching = false;
    return;
  }
  // m_iSelectedTab still names the tab shown so far, so it is updated last.
  if (QWidget* old = Page(m_iSelectedTab); old && m_iSelectedTab != index) old->hide();
  if (QWidget* page = Page(index)) page->show();
  m_iSelectedTab = index;
}
