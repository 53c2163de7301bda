// The table, table-list, index and foreign-key panes on the converted demo database.
#include <QCheckBox>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/customize/ui/CHLVConfigDialogKeys.h"
#include "app/customize/ui/CHLVConfigDialogObjectList.h"
#include "app/customize/ui/CHLVConfigDialogTable.h"
#include "app/customize/ui/CHLVConfigDialogTables.h"
#include "app/customize/ui/tests/PaneTestSupport.h"
#include "app/resources/HLVResourceLibrary.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "platform/text/Text.h"
#include "app/ui/HLVResources.h"

using pane_test::DemoPage;

namespace {

// Collects the first-column texts of the top-level items in display order. A null list gives an
// empty result, so a pane without its list fails the comparison instead of crashing here.
QStringList Rows(QTreeWidget* list) {
  QStringList rows;
  for (int i = 0; list && i < list->topLevelItemCount(); ++i) rows << list->topLevelItem(i)->text(0);
  return rows;
}

// Walks one pane through ticking and unticking box 1701. Ticked, it sets the table's overwrite
// flag to 1 and disables six other controls. Unticked, it opens them again, and the caption of
// 1709 then depends on the synchronization boxes alone.
TEST(TablePane, OverwriteClosesWhatADroppedTableCannotUse) {
  DemoPage demo;
  CNRTableInfo* orders = demo.Table(u"Orders");
  auto* pane = demo.Show<CHLVConfigDialogTable>(orders);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogTable::kSourceName), QStringLiteral("Orders"));
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogTable::kName), QStringLiteral("Orders"));
  EXPECT_TRUE(pane->IsItemChecked(1703));
  EXPECT_TRUE(pane->GetDlgItem(1707)->isEnabled());
  EXPECT_EQ(pane->ItemText(1709), QStringLiteral("Synchronize data"));  // the synchronization boxes are ticked

  pane->Item<QCheckBox>(1701)->click();  // drop and re-create
  EXPECT_EQ(orders->GetOverwriteTable(), 1);
  // The control id is streamed into each check because all six share one source line, and a
  // failure would otherwise not say which control stayed enabled.
  for (int id : {1706, 1707, 1708, 1710, 1711, 1712}) EXPECT_FALSE(pane->GetDlgItem(id)->isEnabled()) << id;

  pane->Item<QCheckBox>(1701)->click();  // back: the synchronization boxes open again
  EXPECT_TRUE(pane->GetDlgItem(1711)->isEnabled());
  // A click toggles, so only boxes that are ticked get one; clicking an unticked box would turn it
  // on and keep the caption at "Synchronize data".
  for (int id : {1710, 1711, 1712}) {
    if (pane->IsItemChecked(id)) pane->Item<QCheckBox>(id)->click();
  }
  EXPECT_EQ(orders->GetSyncDrop(), 0);
  EXPECT_EQ(pane->ItemText(1709), QStringLiteral("&Copy data"));  // the template's caption again
}

// Tries three names on one pane: " customers" clashes with Customers once the blank and the case
// are ignored, three blanks count as empty, and "  Sales " is accepted as "Sales". Apply(1)
// returns 0 for the refusals and 1 for the success.
TEST(TablePane, RenameIsTrimmedAndRefusedOnAClashOrWhenEmpty) {
  DemoPage demo;
  CNRTableInfo* orders = demo.Table(u"Orders");
  auto* pane = demo.Show<CHLVConfigDialogTable>(orders);
  ASSERT_NE(pane, nullptr);
  auto* name = pane->Item<QComboBox>(CHLVConfigDialogTable::kName);
  ASSERT_NE(name, nullptr);
  EXPECT_GE(name->count(), 0);

  name->setEditText(QStringLiteral(" customers"));
  EXPECT_EQ(pane->Apply(1), 0);
  // The comparison is with a vector of exactly one text, so a second message box would fail the
  // test as well as a wrong one.
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4152)});
  EXPECT_EQ(orders->GetName(), u"Orders");
  // Leaving the node silently keeps the tree where it is.
  CHLVStepConfigTreeElement* here = demo.page->CurrentElement();
  // The edit field still holds the refused " customers", so the move to Products must fail. Unlike
  // Apply(1), this path must not raise a box.
  demo.ShowElement(demo.Element(demo.Table(u"Products")));
  EXPECT_EQ(demo.page->CurrentElement(), here);
  EXPECT_TRUE(demo.TakeBoxes().empty());

  name->setEditText(QStringLiteral("   "));
  EXPECT_EQ(pane->Apply(1), 0);
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4156)});

  name->setEditText(QStringLiteral("  Sales "));
  EXPECT_EQ(pane->Apply(1), 1);
  EXPECT_EQ(orders->GetName(), u"Sales");
  // The tree node keeps its own copy of the text, which has to follow the trimmed name in the
  // model.
  EXPECT_EQ(demo.Element(orders)->m_strText, u"Sales");
}

// Setting only Products to 0 makes the tables differ, which the folder's box shows as partially
// checked. One click must end in Checked, not Unchecked, and write 1 to every table of the target,
// Products included.
TEST(TablesPane, DifferingTablesShowIndeterminateAndAClickSetsThemAlike) {
  DemoPage demo;
  demo.Table(u"Products")->SetCopyData(0);
  CHLVStepConfigTreeElement* folder = demo.Element(demo.Table(u"Orders"))->m_pParent;
  auto* pane = dynamic_cast<CHLVConfigDialogTables*>(demo.ShowElement(folder));
  ASSERT_NE(pane, nullptr);
  auto* copyData = pane->Item<QCheckBox>(1759);
  EXPECT_EQ(copyData->checkState(), Qt::PartiallyChecked);
  copyData->click();
  EXPECT_EQ(copyData->checkState(), Qt::Checked);
  for (CNRTableInfo* table : demo.Target().m_Tables) EXPECT_EQ(table->GetCopyData(), 1) << nr::ToUtf8(table->GetName());
}

TEST(IndexPane, ShowsColumnsLastFirstAndRefusesASiblingsName) {
  DemoPage demo;
  CNRTableInfo* orders = demo.Table(u"Orders");
  CNRIndexInfo* byDate = orders->GetIndexByName(u"IX_Orders_Date");
  ASSERT_NE(byDate, nullptr);
  auto* pane = demo.Show<CHLVConfigDialogIndex>(byDate);
  ASSERT_NE(pane, nullptr);
  // The order is part of the expectation: the same two columns the other way round would fail.
  EXPECT_EQ(Rows(pane->Item<QTreeWidget>(CHLVConfigDialogIndex::kColumns)),
            (QStringList{QStringLiteral("CustomerID"), QStringLiteral("OrderDate")}));
  auto* name = pane->Item<QComboBox>(CHLVConfigDialogIndex::kName);
  // Takes whichever of the first two indexes is not byDate, so the test does not depend on their
  // order, though it needs at least two. Lower case proves that the clash is found without regard
  // to case.
  name->setEditText(QString::fromStdU16String(orders->m_Indexes[0] == byDate ? orders->m_Indexes[1]->GetName()
                                                                              : orders->m_Indexes[0]->GetName())
                        .toLower());
  EXPECT_EQ(pane->Apply(1), 0);
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4151)});
  name->setEditText(QStringLiteral("IX_Orders_Day "));
  // Return pressed in the pane has to apply the edit as Apply(1) does, including the removal of
  // the trailing blank.
  QTest::keyClick(pane, Qt::Key_Return);
  EXPECT_EQ(byDate->GetName(), u"IX_Orders_Day");
}

TEST(ForeignKeyPane, ShowsColumnPairsAndActions) {
  DemoPage demo;
  CNRForeignKeyInfo* key = demo.Table(u"Orders")->GetForeignKeyByName(u"FK_Orders_Customers");
  ASSERT_NE(key, nullptr);
  auto* pane = demo.Show<CHLVConfigDialogFK>(key);
  ASSERT_NE(pane, nullptr);
  EXPECT_EQ(Rows(pane->Item<QTreeWidget>(CHLVConfigDialogFK::kColumns)),
            QStringList{QStringLiteral("Orders.CustomerID -> Customers.CustomerID")});
  // Action captions are consecutive strings starting at 5090, so the expected text is computed
  // from the key's own action value.
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogFK::kOnDelete), hlv::LoadQString(5090 + key->GetActionDelete()));
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogFK::kOnUpdate), hlv::LoadQString(5090 + key->GetActionUpdate()));
  EXPECT_EQ(key->GetActionDelete(), faCascade);
  // The value 9 is forced in by a cast as an action without a caption. The pane must show an empty
  // text, not whatever string 5090 + 9 = 5099 may hold.
  key->SetActionUpdate(static_cast<ForeignActions>(9));
  // The action was changed directly in the model, so the pane has to be shown again to pick it up.
  // The old pane pointer is read afterwards, which relies on the same pane object being refilled.
  demo.page->ShowPane(demo.Element(key));
  EXPECT_EQ(pane->ItemText(CHLVConfigDialogFK::kOnUpdate), QString());
}

TEST(ListPanes, ErrorsFirstAndADoubleClickOpensTheObject) {
  DemoPage demo;
  CNRTableInfo* customers = demo.Table(u"Customers");
  // The warning sits on field 2 and the error on field 3, so plain field order would put the
  // warning first; only sorting by severity gives the expected rows.
  customers->m_Fields[2]->SetCorrect(static_cast<NRTypeErrors>(107));  // a warning
  customers->m_Fields[3]->SetCorrect(static_cast<NRTypeErrors>(7));    // an error
  // An unselected field is left out of the list, hence the expected count of fields minus one.
  customers->m_Fields[1]->SetSelected(0);
  CHLVStepConfigTreeElement* fields = demo.Element(customers)->m_Children[0].get();
  auto* pane = dynamic_cast<CHLVConfigDialogFields*>(demo.ShowElement(fields));
  ASSERT_NE(pane, nullptr);
  const QStringList rows = Rows(pane->List());
  ASSERT_EQ(rows.size(), static_cast<int>(customers->m_Fields.size()) - 1);
  // The " (" after the name makes the match end at the full name, so a longer name with the same
  // beginning does not pass.
  EXPECT_TRUE(rows[0].startsWith(QString::fromStdU16String(customers->m_Fields[3]->GetName() + u" (")));
  EXPECT_TRUE(rows[1].startsWith(QString::fromStdU16String(customers->m_Fields[2]->GetName() + u" (")));
  QTreeWidgetItem* first = pane->List()->topLevelItem(0);
  // Emitting the signal directly avoids depending on item positions. The page must have moved to
  // the field's node by the time the emit returns, because the next line checks it.
  emit pane->List()->itemDoubleClicked(first, 0);
  EXPECT_EQ(demo.page->CurrentElement(), demo.Element(customers->m_Fields[3]));
}

}  // namespace
