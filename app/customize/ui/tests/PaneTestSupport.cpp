/*
 * Sets up the customization page on a stored demo session and drives it with a user's clicks.
 * Order matters in the constructor: the settings are loaded, the session stored in them, the
 * source and destination structures filled in, and only then is the page opened on them. Pane and
 * box clicks go through the page's tree, while message texts collect in the shared box list until
 * a test takes them.
 */
#include "app/customize/ui/tests/PaneTestSupport.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "app/tools/HLVDemoSession.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"

namespace pane_test {

DemoPage::DemoPage() {
  settings.LoadSettings();
  HLVDemoSessionPlan plan;
  plan.sessionName = u"Panes";
  plan.msHost = u"demohost";
  plan.msDatabase = u"Demo";
  plan.db2Database = u"TARGET";
  plan.db2Schema = u"DEMO";
  const std::u16string failure = HLVStoreDemoSession(settings, plan);
  EXPECT_TRUE(failure.empty()) << std::string(failure.begin(), failure.end());
  // What the source and destination pages read: the source's structure and the empty destination.
  CNRCoreInfo service(nullptr);
  if (CNRDatabaseInfo* read = service.GetDatabaseStructure(settings.m_pSourceConnectionInfo, 0, 1, nullptr, 0))
    settings.m_pSourceStructure = static_cast<CNRDatabaseInfo*>(read->Clone(0));
  settings.m_pDestinationStructure = g_ClassFactory.CreateDatabaseInfo(dbDB2);
  page = customize_ui_test::OpenPage(settings);
}

// The page goes first, while the settings, message boxes and servers it was opened on still exist.
DemoPage::~DemoPage() { page.reset(); }

CHLVConfigDialog* DemoPage::ShowElement(CHLVStepConfigTreeElement* element) {
  if (!element) return nullptr;
  page->SelectElement(element);
  QApplication::processEvents();
  // A selection that ended on another node gives null, so a test never works on the wrong pane.
  return page->CurrentElement() == element ? page->CurrentPane() : nullptr;
}

void DemoPage::ClickBox(CHLVStepConfigTreeElement* element) {
  // Folded folders have not made all their items yet; without an item there would be no box to
  // click.
  if (!element->m_hItem && element->m_pParent) page->Tree().FillChildren(element->m_pParent);
  QTreeWidgetItem* item = CHLVElementTree::ItemOf(element);
  page->Tree().scrollToItem(item);
  QTest::mouseClick(page->Tree().viewport(), Qt::LeftButton, {}, page->Tree().StateIconRect(item).center());
}

std::vector<std::u16string> DemoPage::TakeBoxes() {
  std::vector<std::u16string> texts;
  for (const auto& box : ui.boxes->boxes) texts.push_back(box.text);
  ui.boxes->boxes.clear();
  return texts;
}

void Choose(QComboBox* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setCurrentIndex(index);
  emit box->activated(index);
}

}  // namespace pane_test
