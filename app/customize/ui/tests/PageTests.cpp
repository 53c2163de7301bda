// The customization page as the user meets it: the tree it builds, the selection boxes, the
// panes it shows and the structure it hands back.
#include <QTest>
#include <gtest/gtest.h>

#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/resources/HLVResourceLibrary.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"

using customize_ui_test::PageFixture;

namespace {

// Each entry gives a table's name, its fields, its key field and the table it refers to. The tests
// rely on the order: Orders is the second table and customer_id its field 1.
const std::vector<customize_test::TableShape> kShop = {
    {u"Customers", {u"id", u"name"}, u"id", u""},
    {u"Orders", {u"id", u"customer_id"}, u"id", u"Customers"},
    {u"History_Store", {u"id"}, u"", u""},
};

TEST(CustomizationPage, FillsTheTreeWithoutTheHistoryStore) {
  PageFixture page(kShop);
  CHLVStepConfigTree& tree = page.Tree();
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  QTreeWidgetItem* database = tree.topLevelItem(0);
  EXPECT_EQ(database->text(0), QStringLiteral("TARGET"));
  ASSERT_EQ(database->childCount(), 1);
  QTreeWidgetItem* tables = database->child(0);
  EXPECT_EQ(tables->text(0), QStringLiteral("Tables"));
  // The structure has three tables but the tree shows two. The history store remains in the
  // structure, unselected, so it can still be found by name.
  ASSERT_EQ(tables->childCount(), 2);
  EXPECT_EQ(tables->child(1)->text(0), QStringLiteral("Orders"));
  EXPECT_EQ(page.Target().GetTableByName(u"History_Store")->GetSelected(), 0);
  EXPECT_EQ(page.page->CurrentElement(), page.page->RootElement().m_Children[0].get()) << "the database node is shown";
  // Folders get their first child's item at once and the rest when expanded.
  QTreeWidgetItem* fields = tables->child(0)->child(0);
  EXPECT_EQ(fields->childCount(), 1);
  // The single item is enough for Qt to offer the expand arrow. Expanding adds the missing one, so
  // code that needs an item of a folded folder must have it made first.
  fields->setExpanded(true);
  EXPECT_EQ(fields->childCount(), 2);
}

TEST(CustomizationPage, BoxClicksSelectAndAMixedBoxBecomesUnselected) {
  PageFixture page(kShop);
  CHLVStepConfigTreeElement* orders = page.TableElement(u"Orders");
  CNRTableInfo* table = page.Target().GetTableByName(u"Orders");
  page.ClickBox(orders->m_Children[0]->m_Children[1].get());  // the field customer_id
  // One of the two fields is now off and the other still on, which is what makes the table's box
  // mixed.
  EXPECT_EQ(table->m_Fields[1]->GetSelected(), 0);
  EXPECT_EQ(CHLVElementTree::ItemCheckState(CHLVElementTree::ItemOf(orders)), kCheckMixed);

  page.ClickBox(orders);  // mixed: everything under it becomes unselected
  EXPECT_EQ(table->GetSelected(), 0);
  EXPECT_EQ(table->m_Fields[0]->GetSelected(), 0);
  EXPECT_EQ(CHLVElementTree::ItemCheckState(CHLVElementTree::ItemOf(orders)), kCheckUnselected);

  // The full cycle is mixed, unselected, selected: a click selects everything only when nothing
  // under the node is selected.
  page.ClickBox(orders);  // nothing selected: everything becomes selected
  EXPECT_EQ(table->GetSelected(), 1);
  EXPECT_EQ(table->m_Fields[1]->GetSelected(), 1);
  EXPECT_EQ(CHLVElementTree::ItemCheckState(CHLVElementTree::ItemOf(orders)), kCheckSelected);
}

TEST(CustomizationPage, AnIndexTakenOutByATypeChangeCannotBeTicked) {
  PageFixture page(kShop);
  CNRIndexInfo* key = page.Target().GetTableByName(u"Orders")->m_Indexes[0];
  key->SetSelected(0);
  key->SetIndexOff(1);
  // The index was changed directly in the structure, so the page has to be told before its tree
  // and checks reflect it.
  page.page->OnObjectChanged(nullptr);
  CHLVStepConfigTreeElement* element = page.page->RootElement().FindByObject(key);
  page.ClickBox(element);
  EXPECT_EQ(key->GetSelected(), 0);
  // The click must be answered, not just ignored: exactly one box appears and the index stays
  // unselected.
  ASSERT_EQ(page.boxes.boxes->boxes.size(), 1u);
  EXPECT_EQ(page.boxes.boxes->boxes[0].text, HLVLoadString(4161));
}

TEST(CustomizationPage, ValidatesOnErrorsOnlyAndHandsBackAClone) {
  PageFixture page(kShop);
  EXPECT_TRUE(page.page->Validate(true)) << "warnings do not keep the user on the page";
  CNRTableInfo* orders = page.Target().GetTableByName(u"Orders");
  orders->m_Fields[1]->SetName(std::u16string(70, u'x'));  // too long for DB2
  page.page->OnObjectChanged(nullptr);
  // The 70-character name is an error, and errors keep the user on the page. The name is put back
  // before saving, so only the table's rename to Sales is handed over.
  EXPECT_FALSE(page.page->Validate(true));
  orders->m_Fields[1]->SetName(u"customer_id");
  orders->SetName(u"Sales");
  page.page->OnObjectChanged(nullptr);
  page.page->SaveData();
  // The settings get a structure of their own, so later edits on the page do not reach them until
  // the next SaveData.
  ASSERT_NE(page.settings.m_pTargetStructure, page.page->TargetStructure());
  EXPECT_NE(page.settings.m_pTargetStructure->GetTableByName(u"Sales"), nullptr);
  // Entering again starts from the settings' structure, with fresh clones.
  page.page->LoadData();
  // The rename made before SaveData is still there, which shows the edit went through the settings
  // and back.
  EXPECT_NE(page.page->TargetStructure()->GetTableByName(u"Sales"), nullptr);
}

}  // namespace
