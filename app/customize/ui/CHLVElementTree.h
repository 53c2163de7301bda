#pragma once
// A tree control whose items show tree elements: the customization page's object tree and the
// table-selection tree. Items are made lazily (a folder gets its first child's item at once, so
// that it can be expanded, and the others when it expands); an item shows the element's text,
// image and check state and is refreshed only while its element is marked changed.

#include <QIcon>
#include <QPixmap>
#include <QTreeWidget>
#include <cstdint>
#include <vector>

#include "app/customize/CHLVStepConfigTreeElement.h"

class CNRObjectInfo;
class QMouseEvent;

class CHLVElementTree : public QTreeWidget {
  Q_OBJECT

 public:
  explicit CHLVElementTree(QWidget* parent);

  // Places the control, keeps the root element (its item is the tree's invisible root) and
  // builds the image lists: selection boxes by check state and node pictures by item image.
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
  // The resource ids of the pictures the item shows (0: none).
  static std::uint32_t ItemPictureId(QTreeWidgetItem* item);
  static std::uint32_t StatePictureId(QTreeWidgetItem* item);
  // The selection box of a check state, from the state image list; null when it has none.
  QPixmap StatePicture(int checkState) const;

 protected:
  // Nodes of the table-selection tree are never validated.
  virtual int SelectionNodes() const { return 0; }
  // How many item images carry a picture (the list's first ones).
  virtual int ItemImages() const;
  void RemoveAllItems();
  // A press in the tree: on no node it is swallowed (null); on a node's box the click rule runs,
  // and a refused box shows 4161 and swallows the press (null). Otherwise the node, which the
  // default processing then selects; boxClicked tells whether the selection changed.
  CHLVStepConfigTreeElement* PressOnNode(QMouseEvent* event, bool& boxClicked);
  bool m_bFilling = false;

 private:
  void InsertItem(CHLVStepConfigTreeElement* element);
  void ShowValues(QTreeWidgetItem* item, CHLVStepConfigTreeElement* element);

  void BuildImageLists();

  CHLVStepConfigTreeElement* m_pRootElement = nullptr;
  std::vector<QPixmap> m_StateImages;  // by check state
  std::vector<QIcon> m_ItemImages;     // by item image index
};
