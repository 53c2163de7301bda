#include "app/customize/ui/CHLVElementTree.h"

#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>

#include "app/customize/HLVSelectionRules.h"
#include "app/ui/HLVResources.h"

namespace {

constexpr int kCheckStateRole = Qt::UserRole + 1;

// The item image list: normal, error and warning pictures of each kind, then the views'.
std::uint32_t ImagePicture(int image) {
  if (image >= 0 && image < 30) return 6053 + static_cast<std::uint32_t>(3 * (image % 10) + image / 10);
  static constexpr std::uint32_t kViews[] = {6373, 6375, 6374, 6376, 6378, 6377};
  return image >= 30 && image < 36 ? kViews[image - 30] : 0;
}

Qt::CheckState ShownCheck(int state) {
  return state == kCheckSelected ? Qt::Checked : state == kCheckMixed ? Qt::PartiallyChecked : Qt::Unchecked;
}

}  // namespace

CHLVElementTree::CHLVElementTree(QWidget* parent) : QTreeWidget(parent) {
  setHeaderHidden(true);
  setColumnCount(1);
  setRootIsDecorated(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setFrameShape(QFrame::StyledPanel);
  setIconSize(QSize(16, 16));
}

void CHLVElementTree::Create(const QRect& rect, int id, CHLVStepConfigTreeElement* root) {
  setObjectName(QString::number(id));
  setGeometry(rect);
  m_pRootElement = root;
  root->m_hItem = invisibleRootItem();
  root->m_bChildrenInserted = 1;
  show();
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
  const bool insert = parent->m_bChildrenInserted || parent->m_Children.empty();
  CHLVStepConfigTreeElement* element = parent->AddChild(std::move(made));
  if (insert) InsertItem(element);
  return element;
}

void CHLVElementTree::InsertItem(CHLVStepConfigTreeElement* element) {
  QTreeWidgetItem* parentItem = ItemOf(element->m_pParent);
  if (!parentItem) return;
  auto* item = new QTreeWidgetItem(parentItem);  // after the parent's last child
  element->m_hItem = item;
  ShowValues(item, element);
}

void CHLVElementTree::ShowValues(QTreeWidgetItem* item, CHLVStepConfigTreeElement* element) {
  item->setText(0, hlv::ToQ(element->m_strText));
  const QPixmap picture = hlv::LoadPicture(ImagePicture(element->m_nImage));
  item->setIcon(0, picture.isNull() ? QIcon() : QIcon(picture));
  item->setData(0, Qt::CheckStateRole, ShownCheck(element->m_nCheckState));
  item->setData(0, kCheckStateRole, element->m_nCheckState);
  item->setData(0, Qt::UserRole, element->m_nImage);
}

int CHLVElementTree::ItemCheckState(QTreeWidgetItem* item) { return item ? item->data(0, kCheckStateRole).toInt() : 0; }

void CHLVElementTree::FillChildren(CHLVStepConfigTreeElement* element) {
  if (!element || element->m_bChildrenInserted) return;
  for (auto& child : element->m_Children) {
    if (!child->m_hItem) InsertItem(child.get());
  }
  element->m_bChildrenInserted = 1;
}

void CHLVElementTree::SelectElement(CHLVStepConfigTreeElement* element) {
  if (!element) element = m_pRootElement;
  if (!element) return;
  if (!element->m_hItem && element->m_pParent) FillChildren(element->m_pParent);
  if (QTreeWidgetItem* item = ItemOf(element); item && item != invisibleRootItem()) setCurrentItem(item);
}

void CHLVElementTree::RefreshItem(CHLVStepConfigTreeElement* element, bool recursive) {
  if (!element) element = m_pRootElement;
  if (!element) return;
  QTreeWidgetItem* item = ItemOf(element);
  if (item && item != invisibleRootItem() && HLVTakeItemRefresh(*element)) ShowValues(item, element);
  if (!recursive) return;
  for (auto& child : element->m_Children) RefreshItem(child.get(), true);
}

void CHLVElementTree::RemoveAllItems() {
  clear();
  m_pRootElement->DeleteChildren();
}

bool CHLVElementTree::IsOnStateIcon(QTreeWidgetItem* item, const QPoint& point) const {
  return item && StateIconRect(item).adjusted(-2, -2, 2, 2).contains(point);
}

QRect CHLVElementTree::StateIconRect(QTreeWidgetItem* item) const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  option.rect = visualItemRect(item);
  option.features |= QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  if (!item->icon(0).isNull()) option.features |= QStyleOptionViewItem::HasDecoration;
  option.text = item->text(0);
  return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}
