#include "app/scheduler/ui/CXTabCtrl.h"

#include <stdexcept>

CXTabCtrl::CXTabCtrl(QWidget* parent) : QTabBar(parent) {
  setExpanding(false);
  connect(this, &QTabBar::currentChanged, this, &CXTabCtrl::OnCurrentChanged);
}

QPoint CXTabCtrl::PagePosition() const { return geometry().topLeft() + QPoint(4, 28); }

void CXTabCtrl::AddTab(QWidget* page, const QString& text, int /*image: the tabs show text only*/) {
  m_pages.push_back(page);
  m_arrayStatusTab.push_back(1);
  m_bSwitching = true;
  addTab(text);
  m_bSwitching = false;
  if (page) {
    page->move(PagePosition());
    page->setVisible(m_pages.size() == 1);
  }
}

void CXTabCtrl::EnableTab(int index, bool enable) {
  if (index < 0 || index >= static_cast<int>(m_arrayStatusTab.size())) throw std::out_of_range("tab index");
  m_arrayStatusTab[static_cast<std::size_t>(index)] = enable ? 1 : 0;
  setTabEnabled(index, enable);  // drawn greyed by the style
}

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
    setCurrentIndex(m_iSelectedTab);
    m_bSwitching = false;
    return;
  }
  if (QWidget* old = Page(m_iSelectedTab); old && m_iSelectedTab != index) old->hide();
  if (QWidget* page = Page(index)) page->show();
  m_iSelectedTab = index;
}
