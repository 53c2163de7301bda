/*
 * Shows a tree of elements in a Qt tree widget and draws a selection box in front of each node.
 * The element tree holds the truth: m_hItem links an element to its item, and ShowValues copies
 * text, image and check state into the item's data roles, from which the delegate paints. Create
 * must come first, since it sets the root element and loads the pictures. Items may be missing for
 * children of a folder that was not expanded yet; FillChildren adds them. A press on a box changes
 * the elements first and then refreshes the items that differ.
 */
#include "app/customize/ui/CHLVElementTree.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "app/customize/HLVSelectionRules.h"
#include "app/customize/HLVTreePictures.h"
#include "app/ui/HLVResources.h"
#include "platform/ui/MessageBox.h"

namespace {

// The check state drives painting; the two picture roles hold resource ids that only the static
// getters read back. Qt::UserRole itself holds the item image index.
constexpr int kCheckStateRole = Qt::UserRole + 1;
constexpr int kItemPictureRole = Qt::UserRole + 2;
constexpr int kStatePictureRole = Qt::UserRole + 3;
constexpr int kStateImages = 5;
constexpr int kItemImages = 36;
constexpr int kStateGap = 2;  // between the selection box and the node picture

// Draws each item's selection box, from the tree's state image list, in front of its picture and
// text; the box is not part of the selection highlight.
class StateImageDelegate : public QStyledItemDelegate {
 public:
  explicit StateImageDelegate(CHLVElementTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

  // Paints in three passes: the row background under the box, the box itself, then the normal item
  // moved right by the box width and gap.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The row's background (the selection band) runs on under the box.
    QStyleOptionViewItem under(option);
    initStyleOption(&under, index);
    // Limits the background to the strip that the last pass leaves out, because that pass starts
    // right of it.
    under.rect.setWidth(kTreePictureSize + kStateGap);
    const QWidget* view = option.widget;
    (view ? view->style() : QApplication::style())->drawPrimitive(QStyle::PE_PanelItemViewItem, &under, painter, view);
    const QPixmap box = m_tree->StatePicture(index.data(kCheckStateRole).toInt());
    if (!box.isNull()) painter->drawPixmap(BoxRect(option.rect), box);
    QStyleOptionViewItem rest(option);
    rest.rect.setLeft(option.rect.left() + kTreePictureSize + kStateGap);
    QStyledItemDelegate::paint(painter, rest, index);
  }

  // Adds the width that paint takes from the left, so long texts are not cut short, and keeps at
  // least two pixels of height beyond the box.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width() + kTreePictureSize + kStateGap, std::max(size.height(), kTreePictureSize + 2)};
  }

  // The box sits at the left edge, centred vertically. Painting and hit testing both use this
  // rectangle, so a change here moves the drawn box and its clickable area together.
  static QRect BoxRect(const QRect& item) {
    return {item.left(), item.top() + (item.height() - kTreePictureSize) / 2, kTreePictureSize, kTreePictureSize};
  }

 private:
  CHLVElementTree* m_tree;
};

}  // namespace

CHLVElementTree::CHLVElementTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::StyledPanel);
  setIconSize(QSize(kTreePictureSize, kTreePictureSize));
  // The tree is the delegate's parent and deletes it; setItemDelegate alone does not take
  // ownership.
  setItemDelegate(new StateImageDelegate(this));
}

// Must run before elements are added or removed, since those steps use the root. The root gets the
// invisible root item and counts as filled, so each element added directly under it gets its item
// at once.
void CHLVElementTree::Create(const QRect& rect, int id, CHLVStepConfigTreeElement* root) {
  setObjectName(QString::number(id));
  setGeometry(rect);
  m_pRootElement = root;
  root->m_hItem = invisibleRootItem();
  root->m_bChildrenInserted = 1;
  BuildImageLists();
  show();
}

int CHLVElementTree::ItemImages() const { return kItemImages; }

void CHLVElementTree::BuildImageLists() {
  // The lists are sized in full and filled only where a picture exists, so a state or image number
  // stays its index and a gap shows as an empty picture.
  m_StateImages.assign(kStateImages, QPixmap());
  for (int state = 0; state < kStateImages; ++state) {
    if (std::uint32_t id = HLVStatePicture(state)) m_StateImages[static_cast<std::size_t>(state)] = hlv::LoadPicture(id);
  }
  m_ItemImages.assign(kItemImages, QIcon());
  // Loads no more pictures than the tree says it has. With ItemImages() at 3, slots 0 to 2 are
  // loaded and slots 3 to 35 stay empty.
  for (int image = 0; image < std::min(ItemImages(), kItemImages); ++image) {
    const QPixmap picture = hlv::LoadPicture(HLVItemPicture(image));
    if (!picture.isNull()) m_ItemImages[static_cast<std::size_t>(image)] = QIcon(picture);
  }
}

QPixmap CHLVElementTree::StatePicture(int checkState) const {
  return checkState >= 0 && checkState < static_cast<int>(m_StateImages.size())
             ? m_StateImages[static_cast<std::size_t>(checkState)]
             : QPixmap();
}

CHLVStepConfigTreeElement* CHLVElementTree::ElementOf(QTreeWidgetItem* item) const {
  return item && m_pRootElement ? m_pRootElement->FindByItem(item) : nullptr;
}

CHLVStepConfigTreeElement* CHLVElementTree::AddElement(CHLVStepConfigTreeElement* parent, CNRObjectInfo* object,
                                                       int kind, const std::u16string& text) {
  auto made = std::make_unique<CHLVStepConfigTreeElement>(SelectionNodes());
  made->m_pObject = object;
  made->m_nKind = kind;
  made->m_strText = text;
  // Has to be worked out before AddChild, after which the child list is no longer empty. For an
  // unfilled folder given three children, the first gets an item, which makes the folder
  // expandable, and the other two wait for FillChildren.
  const bool insert = parent->m_bChildrenInserted || parent->m_Children.empty();
  CHLVStepConfigTreeElement* element = parent->AddChild(std::move(made));
  if (insert) InsertItem(element);
  return element;
}

void CHLVElementTree::InsertItem(CHLVStepConfigTreeElement* element) {
  QTreeWidgetItem* parentItem = ItemOf(element->m_pParent);
  // A parent without an item has nowhere to hang this one, so the element stays without an item
  // too.
  if (!parentItem) return;
  auto* item = new QTreeWidgetItem(parentItem);  // after the parent's last child
  element->m_hItem = item;
  ShowValues(item, element);
}

void CHLVElementTree::ShowValues(QTreeWidgetItem* item, CHLVStepConfigTreeElement* element) {
  const int image = element->m_nImage, state = element->m_nCheckState;
  // An image number that is negative or beyond the pictures this tree carries gives no icon and
  // picture id 0, rather than an index past the list.
  const bool listed = image >= 0 && image < std::min(ItemImages(), static_cast<int>(m_ItemImages.size()));
  item->setText(0, hlv::ToQ(element->m_strText));
  item->setIcon(0, listed ? m_ItemImages[static_cast<std::size_t>(image)] : QIcon());
  item->setData(0, kCheckStateRole, state);
  item->setData(0, kStatePictureRole, HLVStatePicture(state));
  item->setData(0, kItemPictureRole, listed ? HLVItemPicture(image) : 0u);
  item->setData(0, Qt::UserRole, image);
}

int CHLVElementTree::ItemCheckState(QTreeWidgetItem* item) { return item ? item->data(0, kCheckStateRole).toInt() : 0; }

std::uint32_t CHLVElementTree::ItemPictureId(QTreeWidgetItem* item) {
  return item ? item->data(0, kItemPictureRole).toUInt() : 0;
}

std::uint32_t CHLVElementTree::StatePictureId(QTreeWidgetItem* item) {
  return item ? item->data(0, kStatePictureRole).toUInt() : 0;
}

// Runs once per element; the mark set at the end turns later calls into no-ops and makes
// AddElement insert new children directly.
void CHLVElementTree::FillChildren(CHLVStepConfigTreeElement* element) {
  if (!element || element->m_bChildrenInserted) return;
  for (auto& child : element->m_Children) {
    // The first child usually has its item from AddElement already; a second one would show the
    // node twice.
    if (!child->m_hItem) InsertItem(child.get());
  }
  element->m_bChildrenInserted = 1;
}

void CHLVElementTree::SelectElement(CHLVStepConfigTreeElement* element) {
  if (!element) element = m_pRootElement;
  if (!element) return;
  // A node in a folder not yet expanded has no item, so its parent is filled first to give it one
  // that can become current.
  if (!element->m_hItem && element->m_pParent) FillChildren(element->m_pParent);
  if (QTreeWidgetItem* item = ItemOf(element); item && item != invisibleRootItem()) setCurrentItem(item);
}

// Null stands for the root, whose invisible item has nothing to show and is skipped. Recursion
// goes on below unchanged nodes, because a child can be marked changed when its parent is not.
void CHLVElementTree::RefreshItem(CHLVStepConfigTreeElement* element, bool recursive) {
  if (!element) element = m_pRootElement;
  if (!element) return;
  QTreeWidgetItem* item = ItemOf(element);
  // The change mark is asked for last, so it is not consulted for a node without an item; such a
  // node gets its current values from InsertItem later.
  if (item && item != invisibleRootItem() && HLVTakeItemRefresh(*element)) ShowValues(item, element);
  if (!recursive) return;
  for (auto& child : element->m_Children) RefreshItem(child.get(), true);
}

void CHLVElementTree::RemoveAllItems() {
  // clear() frees the items that the elements' m_hItem still point to, so the elements must go
  // straight afterwards, before anything looks at those pointers.
  clear();
  m_pRootElement->DeleteChildren();
}

bool CHLVElementTree::IsOnStateIcon(QTreeWidgetItem* item, const QPoint& point) const {
  // Accepts two pixels around the box on each side, so a near miss still counts as a click on it.
  return item && StateIconRect(item).adjusted(-2, -2, 2, 2).contains(point);
}

QRect CHLVElementTree::StateIconRect(QTreeWidgetItem* item) const {
  return StateImageDelegate::BoxRect(visualItemRect(item));
}

CHLVStepConfigTreeElement* CHLVElementTree::PressOnNode(QMouseEvent* event, bool& boxClicked) {
  boxClicked = false;
  // Qt delivers mouse events of an item view in viewport coordinates, which is also what itemAt
  // and visualItemRect use, so no conversion is needed.
  const QPoint point = event->position().toPoint();
  QTreeWidgetItem* item = itemAt(point);
  CHLVStepConfigTreeElement* element = ElementOf(item);
  if (!element) {
    event->accept();  // a click on no node does nothing, not even move the selection
    return nullptr;
  }
  // Only the left button works the box; another button pressed there is treated as a press on the
  // node.
  if (event->button() == Qt::LeftButton && IsOnStateIcon(item, point)) {
    if (!HLVClickSelection(*element, *Root())) {
      constexpr std::uint32_t kTextCannotSelect = 4161;
      nr::ShowMessageBox(hlv::LoadString(kTextCannotSelect), hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconWarning);
      event->accept();
      return nullptr;
    }
    // Refreshes from the root rather than the clicked node, so that changes the click made to
    // parents or other nodes show as well.
    RefreshItem(nullptr, true);
    boxClicked = true;
  }
  return element;
}
