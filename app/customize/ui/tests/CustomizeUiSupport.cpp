// The shared window-test support of the program's windows and the customization rules' model
// builders are compiled in here, so these tests use the same stand-in world.
#include "app/customize/ui/tests/CustomizeUiSupport.h"

#include "app/customize/tests/CustomizeTestModel.cpp"  // NOLINT: shared test builders
#include "app/ui/tests/UiTestSupport.cpp"              // NOLINT: shared window-test support

#include <QTest>

#include "app/ui/HLVResources.h"
#include "core/factory/NRCoreClassFactory.h"
#include "model/NRDatabaseConnectionInfo.h"

namespace customize_ui_test {

// The page is given a pointer to the settings, so they must outlive it. It is sized and shown
// before LoadData, and the pending events are then processed so that later clicks, which are aimed
// by coordinates, meet a finished layout.
std::unique_ptr<CHLVStepConfig> OpenPage(CHLVSettings& settings) {
  auto page = std::make_unique<CHLVStepConfig>(&settings, nullptr);
  page->Create(500, nullptr);
  page->resize(660, 380);
  page->show();
  page->LoadData();
  QApplication::processEvents();
  return page;
}

// Both clones are taken before release() hands the original to the settings, so the three
// structures start out equal but are separate objects. Both connections are DB2, and the
// destination is named TARGET. The page is opened last because it works on these settings.
PageFixture::PageFixture(const std::vector<customize_test::TableShape>& tables) {
  auto target = customize_test::MakeDatabase(tables);
  settings.m_pSourceStructure = static_cast<CNRDatabaseInfo*>(target->Clone(0));
  settings.m_pDestinationStructure = static_cast<CNRDatabaseInfo*>(target->Clone(0));
  settings.m_pTargetStructure = target.release();
  settings.m_pDestinationConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
  settings.m_pDestinationConnectionInfo->SetDatabaseName(u"TARGET");
  settings.m_pSourceConnectionInfo = g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2);
  page = OpenPage(settings);
}

// The page goes first, while the settings it points to are still alive.
PageFixture::~PageFixture() { page.reset(); }

CHLVStepConfigTreeElement* PageFixture::TableElement(const std::u16string& name) {
  return page->RootElement().FindByObject(Target().GetTableByName(name));
}

// The namespace is spelled out because the plain name would find this member function and hide the
// free one.
void PageFixture::ClickBox(CHLVStepConfigTreeElement* element) { customize_ui_test::ClickBox(Tree(), element); }
void PageFixture::ClickText(CHLVStepConfigTreeElement* element) { customize_ui_test::ClickText(Tree(), element); }

namespace {
// Makes the element clickable: its item is created through the parent if it has none yet, every
// ancestor is expanded and the item is scrolled into view. The element must have an item by then,
// since the walk up starts from it.
QTreeWidgetItem* ShownItem(CHLVStepConfigTree& tree, CHLVStepConfigTreeElement* element) {
  if (!element->m_hItem && element->m_pParent) tree.FillChildren(element->m_pParent);
  QTreeWidgetItem* item = CHLVElementTree::ItemOf(element);
  for (QTreeWidgetItem* parent = item->parent(); parent; parent = parent->parent()) parent->setExpanded(true);
  tree.scrollToItem(item);
  return item;
}
}  // namespace

void ClickBox(CHLVStepConfigTree& tree, CHLVStepConfigTreeElement* element) {
  QTreeWidgetItem* item = ShownItem(tree, element);
  // The rectangle is read after ShownItem has scrolled; one taken earlier could point at another
  // row.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.StateIconRect(item).center());
}

void ClickText(CHLVStepConfigTree& tree, CHLVStepConfigTreeElement* element) {
  QTreeWidgetItem* item = ShownItem(tree, element);
  const QRect rect = tree.visualItemRect(item);
  // Aims at the middle of the item's rectangle: with left 40 and width 100 the click lands at x =
  // 90, well away from the box.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(rect.left() + rect.width() / 2, rect.center().y()));
}

}  // namespace customize_ui_test
