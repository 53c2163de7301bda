// The table selection dialog as the source page shows it.
#include <QTest>
#include <gtest/gtest.h>

#include "app/customize/ui/CHLVDialogSelectedTables.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "core/factory/NRCoreClassFactory.h"
#include "model/NRDatabaseConnectionInfo.h"

using namespace customize_test;

namespace {

// Provides one table for each selection rule: Orders is selected in the target, Items is there but
// unselected, and Notes and History_Store exist in the source alone.
struct SelectionFixture {
  SelectionFixture() {
    connection.reset(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
    connection->SetDatabaseName(u"SAMPLE");
    source = MakeDatabase({{u"Orders", {u"id"}, u"", u""}, {u"History_Store", {u"id"}, u"", u""},
                           {u"Items", {u"id"}, u"", u""}, {u"Notes", {u"id"}, u"", u""}});
    target = MakeDatabase({{u"Orders", {u"id"}, u"", u""}, {u"Items", {u"id"}, u"", u""}});
    Table(*target, u"Items")->SetSelected(0);
    // With the automatic update off, a table unknown to the target starts unselected; Notes
    // depends on this.
    target->SetAutoStructureUpdate(0);
  }
  // Declared first, so it is constructed before the connection and the databases and destroyed
  // after them.
  uitest::UiFixtureState boxes;
  std::unique_ptr<CNRDatabaseConnectionInfo> connection;
  std::unique_ptr<CNRDatabaseInfo> source, target;
};

// Item views receive mouse events through their viewport, so the click goes there, at the centre
// of the item's check box icon.
void ClickBox(CHLVSelectedTablesTree& tree, QTreeWidgetItem* item) {
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.StateIconRect(item).center());
}

// Building the dialog carries the target's selection over to the source tables, which is why the
// checks read the source. Of three listed tables one is selected, so the counters show 3 and 1 and
// the folder's box is mixed.
TEST(TableSelection, ListsPreselectsAndCounts) {
  SelectionFixture f;
  CHLVDialogSelectedTables dialog(f.connection.get(), f.source.get(), f.target.get(), 0);
  ASSERT_TRUE(dialog.BuildWindow());
  dialog.show();
  CHLVSelectedTablesTree& tree = dialog.Tree();
  ASSERT_EQ(tree.topLevelItemCount(), 1);
  EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("SAMPLE"));
  QTreeWidgetItem* folder = tree.topLevelItem(0)->child(0);
  ASSERT_EQ(folder->childCount(), 3) << "the history store is not listed";
  EXPECT_EQ(Table(*f.source, u"History_Store")->GetSelected(), 0);
  EXPECT_EQ(Table(*f.source, u"Orders")->GetSelected(), 1) << "selected in the target";
  EXPECT_EQ(Table(*f.source, u"Items")->GetSelected(), 0) << "unselected in the target";
  EXPECT_EQ(Table(*f.source, u"Notes")->GetSelected(), 0) << "new, and the target does not update itself";
  EXPECT_EQ(dialog.ItemText(CHLVDialogSelectedTables::kTotal), QStringLiteral("3"));
  EXPECT_EQ(dialog.ItemText(CHLVDialogSelectedTables::kSelected), QStringLiteral("1"));
  EXPECT_EQ(CHLVElementTree::ItemCheckState(folder), kCheckMixed);

  // The folder's box goes from mixed to none and from none to all, so the counter runs 1, 0, 3.
  // Unticking Notes alone then leaves 2.
  ClickBox(tree, folder);  // mixed: every table unselected
  EXPECT_EQ(Table(*f.source, u"Orders")->GetSelected(), 0);
  EXPECT_EQ(dialog.ItemText(CHLVDialogSelectedTables::kSelected), QStringLiteral("0"));
  ClickBox(tree, folder);  // nothing selected: every table selected
  EXPECT_EQ(Table(*f.source, u"Items")->GetSelected(), 1);
  EXPECT_EQ(Table(*f.source, u"Notes")->GetSelected(), 1);
  EXPECT_EQ(dialog.ItemText(CHLVDialogSelectedTables::kSelected), QStringLiteral("3"));

  ClickBox(tree, folder->child(2));
  EXPECT_EQ(Table(*f.source, u"Notes")->GetSelected(), 0);
  EXPECT_EQ(dialog.ItemText(CHLVDialogSelectedTables::kSelected), QStringLiteral("2"));

  // A click below the last node moves nothing.
  tree.setCurrentItem(folder->child(0));
  // The point lies three pixels above the lower edge of the viewport, which must be below the five
  // visible rows: the database, the folder and three tables.
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, QPoint(40, tree.viewport()->height() - 3));
  EXPECT_EQ(tree.currentItem(), folder->child(0));
}

TEST(TableSelection, EndsWithOkOrCancelButNotWithEsc) {
  SelectionFixture f;
  CHLVDialogSelectedTables dialog(f.connection.get(), f.source.get(), nullptr, 0);
  // The callback is set up before DoModal because DoModal does not return until the dialog ends.
  // Escape must leave the dialog visible, so it is the IDOK command that ends it.
  uitest::WhenModal([](QWidget* modal) {
    QTest::keyClick(modal, Qt::Key_Escape);
    EXPECT_TRUE(modal->isVisible());
    static_cast<CHLVDialog*>(modal)->SendCommand(IDOK);
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(Table(*f.source, u"Notes")->GetSelected(), 1) << "without a target the reading's selection stays";

  // A second dialog over the same source checks that the cancel command comes back as DoModal's
  // result.
  CHLVDialogSelectedTables again(f.connection.get(), f.source.get(), nullptr, 0);
  uitest::WhenModal([](QWidget* modal) { static_cast<CHLVDialog*>(modal)->SendCommand(IDCANCEL); });
  EXPECT_EQ(again.DoModal(), IDCANCEL);
}

}  // namespace
