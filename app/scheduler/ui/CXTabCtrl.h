#pragma once
// The task wizard's tab control: each tab carries a page that the control shows and hides
// itself, and a tab can be disabled (drawn greyed, and it can't be selected).

#include <QTabBar>
#include <vector>

class CXTabCtrl : public QTabBar {
  Q_OBJECT

 public:
  explicit CXTabCtrl(QWidget* parent = nullptr);

  // Adds a tab at the end with its page; the page is moved to the page position, shown when it
  // is the first tab and hidden otherwise.
  void AddTab(QWidget* page, const QString& text, int image);
  // Throws std::out_of_range for an index outside the tabs.
  void EnableTab(int index, bool enable);
  bool IsTabEnabled(int index) const;
  // True at once for the selected tab; false for a disabled one; otherwise switches pages.
  bool SelectTab(int index);
  QWidget* Page(int index) const;

  // Where pages go, in the coordinates of the control's parent.
  QPoint PagePosition() const;

 private:
  void OnCurrentChanged(int index);

  std::vector<int> m_arrayStatusTab;  // 1 enabled, 0 disabled
  std::vector<QWidget*> m_pages;
  int m_iSelectedTab = 0;
  bool m_bSwitching = false;
};
