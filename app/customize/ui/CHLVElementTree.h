#pragma once
// A tree control whose items show tree elements: the customization page's object tree and the
// table-selection tree. Items are made lazily (a folder gets its first child's item at once, so
// that it can be expanded, and the others when it expands); an item shows the element's text,
// image and check state and is refreshed only while its element is marked changed.

#include <QTreeWidget>

#include "app/customize/CHLVStepConfigTreeElement.h"

class CNRObjectInfo;

class CHLVElementTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CHLVElementTree(QWidget* parent);

  // Places the control, keeps the root element (its item is the tree's invisible root).
  void Create(const QRect& rect, int id, CHLVStepConfigTreeElement* root);
  CHLVStepConfigTreeElement* Root() const { return m_pRootElement; }

  CHLVStepConfigTreeElement* AddElement(CHLVStepConfigTreeElement* parent, CNRObjectInfo* object, int kind,
                                        const std::u16string& text);
  void FillChildren(CHLVStepConfigTreeElement* element);
  void SelectElement(CHLVStepConfigTreeElement* element);
  void RefreshItem(CHLVStepConfigTreeElement* element, bool recursive);

  static QTreeWidgetItem* ItemOf(const CHLVStepConfigTreeElement* element) {
    return static_cast<QTreeWidgetItem*>(element->m_hItem);
  }
  CHLVStepConfigTreeElement* ElementOf(QTreeWidgetItem* item) const;
  // Whether the point lies on the item's selection box.
  bool IsOnStateIcon(QTreeWidgetItem* item, const QPoint& point) const;
  // The rectangle of the item's selection box, in viewport coordinates.
  QRect StateIconRect(QTreeWidgetItem* item) const;
  // The element's check state as its item shows it (for tests and pictures).
  static int ItemCheckState(QTreeWidgetItem* item);

 protected:
  // Nodes of the table-selection tree are never validated.
  virtual int SelectionNodes() const { return 0; }
  void RemoveAllItems();
  bool m_bFilling = false;

 private:
  void InsertItem(CHLVStepConfigTreeElement* element);
  void ShowValues(QTreeWidgetItem* item, CHLVStepConfigTreeElement* element);

  CHLVStepConfigTreeElement* m_pRootElement = nullptr;
};
