// The database pane on the customization page: what showing it writes, its boxes, the name
// replacement through the rename dialog and the type remapping.
#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

#include "app/customize/HLVDatabaseOptions.h"
#include "app/customize/ui/CHLVConfigDialog.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "app/resources/HLVResourceLibrary.h"

using customize_ui_test::PageFixture;

namespace {

// Replacing "-" with "_" turns the first table's name into the second's, which gives the rename
// test its clash, while line-no becomes line_no without one.
const std::vector<customize_test::TableShape> kTables = {
    {u"order-lines", {u"id", u"line-no"}, u"id", u""},
    {u"order_lines", {u"id"}, u"id", u""},
};

// The database node is selected when the page fills its tree, so its pane is already current in a
// new fixture. A different pane is reported as a failure, but the test goes on with it.
CHLVConfigDialog& DatabasePane(PageFixture& page) {
  CHLVConfigDialog* pane = page.page->CurrentPane();
  EXPECT_EQ(pane, page.page->Pane(kElementDatabase));
  return *pane;
}

// A failed ASSERT leaves only this helper, not the test that called it. The click lands 6 pixels
// from the left edge, on the check mark and not on the empty space beside a short label.
void Click(CHLVConfigDialog& pane, int id) {
  QWidget* box = pane.GetDlgItem(id);
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->isVisible() && box->isEnabled()) << id;
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

TEST(DatabasePane, ShowingItHoldsOneThreadAndHidesTriggersOfADB2Pair) {
  PageFixture page(kTables);
  // Both values differ from what the pane is expected to write, so the 1 and the 0 checked below
  // can only come from showing it again.
  page.Target().SetThreadsCount(4);
  page.Target().SetCleanHistoryAfterUse(1);
  // Selecting the node that is already current would signal nothing, so the selection moves to the
  // tables folder and back to have the pane shown anew.
  page.Tree().setCurrentItem(page.Tree().topLevelItem(0)->child(0));
  page.Tree().setCurrentItem(page.Tree().topLevelItem(0));  // shown again
  CHLVConfigDialog& pane = DatabasePane(page);
  EXPECT_TRUE(pane.isVisible());
  EXPECT_EQ(page.Target().GetThreadsCount(), 1);
  EXPECT_EQ(page.Target().GetCleanHistoryAfterUse(), 0);
  EXPECT_FALSE(pane.GetDlgItem(kDbCleanHistory)->isVisible());
  EXPECT_FALSE(pane.GetDlgItem(kDbThreads)->isEnabled());
  EXPECT_FALSE(pane.GetDlgItem(kDbCloseConnections)->isVisible()) << "a DB2 target";
  auto* types = pane.Item<QComboBox>(kDbTypeFrom);
  const int offered = types->count();
  EXPECT_GT(offered, 3);
  page.Tree().setCurrentItem(page.Tree().topLevelItem(0)->child(0));
  page.Tree().setCurrentItem(page.Tree().topLevelItem(0));
  EXPECT_EQ(types->count(), offered) << "no duplicates when shown again";
}

TEST(DatabasePane, LogBoxesClearTheirScripts) {
  PageFixture page(kTables);
  CHLVConfigDialog& pane = DatabasePane(page);
  // The logs box has to be on first: Click insists on an enabled box, and the last check shows
  // that the diff box is disabled without logs.
  Click(pane, kDbCreateLogs);
  EXPECT_EQ(page.Target().GetCreateLogsEnabled(), 1);
  Click(pane, kDbCreateDiff);
  Click(pane, kDbCreateUndiff);
  EXPECT_EQ(page.Target().GetCreateUndiff(), 1);
  // Switching logs off must clear both script flags in the structure as well as the box on screen.
  Click(pane, kDbCreateLogs);
  EXPECT_EQ(page.Target().GetCreateDiff(), 0);
  EXPECT_EQ(page.Target().GetCreateUndiff(), 0);
  EXPECT_FALSE(pane.IsItemChecked(kDbCreateDiff));
  EXPECT_FALSE(pane.GetDlgItem(kDbCreateDiff)->isEnabled());
}

TEST(DatabasePane, CaseBoxesRenameTheTreeAtOnce) {
  PageFixture page(kTables);
  CHLVConfigDialog& pane = DatabasePane(page);
  Click(pane, kDbCaseLower);
  EXPECT_EQ(page.Target().GetCaseState(), 2);
  EXPECT_EQ(page.Tree().topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("order-lines"));
  // The two case boxes exclude each other, so choosing upper unchecks lower. Clicking upper a
  // second time switches it off and brings the case state back to 0.
  Click(pane, kDbCaseUpper);
  EXPECT_FALSE(pane.IsItemChecked(kDbCaseLower));
  EXPECT_EQ(page.Tree().topLevelItem(0)->child(0)->child(0)->text(0), QStringLiteral("ORDER-LINES"));
  Click(pane, kDbCaseUpper);
  EXPECT_EQ(page.Target().GetCaseState(), 0);
}

// Three names contain the symbol. The table keeps its name because order_lines is taken, while the
// field becomes line_no and the key PK_order_lines. The clash is reported in the last message box.
TEST(DatabasePane, NameReplacementReportsTheClashAndKeepsTheName) {
  PageFixture page(kTables);
  CHLVConfigDialog& pane = DatabasePane(page);
  QTest::keyClicks(pane.GetDlgItem(kDbGarbageSymbols), QStringLiteral("-"));
  QTest::keyClicks(pane.GetDlgItem(kDbGarbageReplace), QStringLiteral("_"));
  QTest::keyClick(pane.GetDlgItem(kDbGarbageReplace), Qt::Key_Return);  // applies: the symbols are stored
  EXPECT_EQ(page.Target().GetGarbageSymbols(), u"-");
  int asked = 0;
  // Each answer arms the wait for the next dialog, so the function has to refer to itself by name.
  // It stops after the third, which leaves no wait behind for a dialog that never comes.
  std::function<void(QWidget*)> answer = [&](QWidget* dialog) {
    ++asked;
    static_cast<CHLVDialog*>(dialog)->SendCommand(IDOK);
    if (asked < 3) uitest::WhenModal(answer);  // the table, its field and its key
  };
  // Armed before the click, because the click doesn't return until the modal dialogs it opens have
  // been answered.
  uitest::WhenModal(answer);
  Click(pane, kDbReplaceNames);
  EXPECT_EQ(asked, 3);
  CNRTableInfo* first = page.Target().m_Tables[0];
  EXPECT_EQ(first->GetName(), u"order-lines") << "order_lines exists already";
  EXPECT_EQ(first->m_Fields[1]->GetName(), u"line_no");
  EXPECT_EQ(first->m_Indexes[0]->GetName(), u"PK_order_lines");
  ASSERT_FALSE(page.boxes.boxes->boxes.empty());
  EXPECT_NE(page.boxes.boxes->boxes.back().text.find(u"order-lines -> order_lines"), std::u16string::npos);
}

TEST(DatabasePane, RemappingATypeChangesEveryFieldOfIt) {
  PageFixture page(kTables);
  CHLVConfigDialog& pane = DatabasePane(page);
  auto* from = pane.Item<QComboBox>(kDbTypeFrom);
  auto* to = pane.Item<QComboBox>(kDbTypeTo);
  from->setCurrentIndex(from->findText(QStringLiteral("INTEGER")));
  // Setting the index from code doesn't stand for a user's choice here, so the notification is
  // sent by hand. The target list must be enabled by it before a new type can be picked.
  pane.SendCommand(kDbTypeFrom, kNotifySelChange);
  ASSERT_TRUE(to->isEnabled());
  to->setCurrentIndex(to->findText(QStringLiteral("BIGINT")));
  ASSERT_GE(to->currentIndex(), 0);
  pane.SendCommand(kDbTypeTo, kNotifySelChange);
  // Covers the three fields of both tables, not just the first match.
  for (CNRTableInfo* table : page.Target().m_Tables) {
    for (CNRFieldInfo* field : table->m_Fields) EXPECT_EQ(field->GetSQLType(), u"BIGINT");
  }
  // The path runs from the database through the tables folder, order-lines and its fields folder
  // to the field id, whose text must show the new type.
  EXPECT_TRUE(page.Tree().topLevelItem(0)->child(0)->child(0)->child(0)->child(0)->text(0).contains(QStringLiteral("BIGINT")));
}

}  // namespace
