#pragma once
// The task wizard's tab control: each tab carries a page that the control shows and hides
// itself, and a tab can be disabled (drawn greyed, and it can't be selected). The control
// draws its tabs itself: the button face, the tab's picture after a blank, and its text centred
// in the colour of its state (selected, under the mouse while the hover highlight is on,
// normal, disabled); a colour not set falls back to the system's button text or grey text.
//
// The strip is as high as its tabs need (it grows as tabs are added), and the pages sit
// below it: at x 4 and at y 28, or lower when the strip is higher (a larger font or scale).

#include <QColor>
#include <QPixmap>
#include <QTabBar>
#include <optional>
#include <vector>

class CXTabCtrl : public QTabBar {
  Q_OBJECT

 public:
  explicit CXTabCtrl(QWidget* parent = nullptr);

  // Adds a tab at the end with its page; the page is moved to the page position, shown when it
  // is the first tab and hidden otherwise. image indexes the image list (-1: no picture).
  void AddTab(QWidget* page, const QString& text, int image);
  // Throws std::out_of_range for an index outside the tabs.
  void EnableTab(int index, bool enable);
  bool IsTabEnabled(int index) const;
  // True at once for the selected tab; false for a disabled one; otherwise switches pages.
  bool SelectTab(int index);
  QWidget* Page(int index) const;

  // Where pages go, in the coordinates of the control's parent.
  QPoint PagePosition() const;

  void SetImageList(std::vector<QPixmap> images);
  void SetSelectedColor(QColor color) { m_SelectedColor = color; update(); }
  void SetNormalColor(QColor color) { m_NormalColor = color; update(); }
  void SetDisabledColor(QColor color) { m_DisabledColor = color; update(); }
  void SetHoverColor(QColor color) { m_HoverColor = color; update(); }
  void EnableHover(bool on) { m_bHover = on; update(); }
  // The colour the tab's text is drawn in now.
  QColor TextColor(int index) const;
  int HoverTab() const { return m_iIndexMouseOver; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  QSize tabSizeHint(int index) const override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void OnCurrentChanged(int index);
  void FitStripAndPlacePages();
  const QPixmap* Image(int index) const;

  std::vector<int> m_arrayStatusTab;  // 1 enabled, 0 disabled
  std::vector<QWidget*> m_pages;
  std::vector<int> m_imageIndex;
  std::vector<QPixmap> m_images;
  int m_iSelectedTab = 0;
  bool m_bSwitching = false;
  std::optional<QColor> m_SelectedColor, m_DisabledColor, m_NormalColor, m_HoverColor;
  int m_iIndexMouseOver = -1;
  bool m_bHover = false;
};
