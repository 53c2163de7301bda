// The row filter editor over the stand-in MS SQL Server demo database: conditions, the statement,
// the preview of the engine's rows, and handing the filter to the table and its folder.
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include "app/customize/ui/CHLVConfigDialogFilter.h"
#include "app/customize/ui/CHLVConfigDialogTable.h"
#include "app/customize/ui/CHLVPreviewModel.h"
#include "app/customize/ui/tests/CustomizeUiSupport.h"
#include "app/customize/ui/tests/PaneTestSupport.h"
#include "app/resources/HLVResourceLibrary.h"
#include "app/ui/HLVResources.h"
#include "model/NRFilterInfo.h"

using pane_test::DemoPage;

namespace {

// Each test gets a fresh DemoPage. The editor works on a table inside that page's structure and on
// its source connection, so an editor must not outlive the fixture; as a local of the test body it
// goes first.
class FilterEditor : public ::testing::Test {
 protected:
  // The editor of a target table, reading the demo source.
  std::unique_ptr<CHLVConfigDialogFilter> Open(const std::u16string& table, DBTypes kind = dbMSSQL,
                                               CNRDatabaseInfo* structure = nullptr) {
    // Without a structure the table comes from the converted target. The DB2 test passes the
    // source structure instead, to keep the source's own field types.
    CNRTableInfo* t = (structure ? *structure : demo.Target()).GetTableByName(table);
    auto editor = std::make_unique<CHLVConfigDialogFilter>(t, kind, demo.settings.m_pSourceConnectionInfo, nullptr);
    EXPECT_TRUE(editor->BuildWindow());
    editor->show();
    return editor;
  }
  // Goes through the controls in a user's order: column, operator, value, Add. The operator is
  // picked by its position in the list, so reordering that list changes what the tests build: 0
  // writes IS NOT NULL, 6 writes > and 7 writes >=.
  void AddCondition(CHLVConfigDialogFilter& editor, const QString& column, int operatorIndex, const QString& value) {
    pane_test::Choose(editor.Item<QComboBox>(CHLVConfigDialogFilter::kColumns), column);
    auto* operators = editor.Item<QComboBox>(CHLVConfigDialogFilter::kOperators);
    operators->setCurrentIndex(operatorIndex);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is emitted by
    // hand for the editor to notice the new operator.
    emit operators->activated(operatorIndex);
    editor.SetItemText(CHLVConfigDialogFilter::kValue, value);
    editor.Item<QPushButton>(CHLVConfigDialogFilter::kAdd)->click();
  }
  QString Statement(CHLVConfigDialogFilter& editor) { return editor.ItemText(CHLVConfigDialogFilter::kStatement); }
  bool OkOpen(CHLVConfigDialogFilter& editor) { return editor.GetDlgItem(IDOK)->isEnabled(); }
  int Conditions(CHLVConfigDialogFilter& editor) {
    return editor.Item<QTreeWidget>(CHLVConfigDialogFilter::kConditions)->topLevelItemCount();
  }

  DemoPage demo;
};

TEST_F(FilterEditor, TheAutomaticRefreshIsTickedAndPreviewsOnOpeningAndAfterEachCondition) {
  auto editor = Open(u"OrderLines");
  auto* automatic = editor->Item<QCheckBox>(CHLVConfigDialogFilter::kAutoRefresh);
  ASSERT_NE(automatic, nullptr);
  EXPECT_TRUE(automatic->isChecked());
  EXPECT_EQ(editor->ItemText(CHLVConfigDialogFilter::kRowCount), QStringLiteral("3"));  // every line
  EXPECT_EQ(editor->PreviewView()->model()->rowCount(), 3);
  // With no condition yet, the preview made on opening fills the rows but does not open OK.
  // GetFilter still returns a filter holding the plain statement.
  EXPECT_FALSE(OkOpen(*editor)) << "even after the automatic refresh";
  ASSERT_NE(editor->GetFilter(), nullptr);
  EXPECT_EQ(editor->GetFilter()->GetSQLQuery(), u"SELECT * FROM [dbo].[OrderLines]");

  // With the box ticked, Add alone runs the new statement: the count falls from 3 to 2 and OK
  // opens without a click on Refresh.
  AddCondition(*editor, QStringLiteral("Quantity"), 6, QStringLiteral("1"));  // Quantity > 1
  EXPECT_EQ(editor->ItemText(CHLVConfigDialogFilter::kRowCount), QStringLiteral("2"));
  EXPECT_TRUE(OkOpen(*editor)) << "the statement shown is the one previewed";
  EXPECT_EQ(editor->GetFilter()->GetSQLQuery(), u"SELECT * FROM [dbo].[OrderLines] WHERE [Quantity] > 1");
  EXPECT_TRUE(demo.TakeBoxes().empty());
}

TEST_F(FilterEditor, ConditionsBuildTheStatementAndThePreviewShowsTheEnginesRows) {
  auto editor = Open(u"OrderLines");
  // The box starts ticked, so one click unticks it. From here on, OK opens only after a click on
  // Refresh, which lets the test see the state between a change and its preview.
  editor->Item<QCheckBox>(CHLVConfigDialogFilter::kAutoRefresh)->click();  // previews only on request
  EXPECT_EQ(Statement(*editor), QStringLiteral("SELECT * FROM [dbo].[OrderLines]"));
  EXPECT_EQ(Conditions(*editor), 0);
  EXPECT_FALSE(OkOpen(*editor));

  AddCondition(*editor, QStringLiteral("Quantity"), 0, QString());  // a null test takes no value
  EXPECT_FALSE(editor->GetDlgItem(CHLVConfigDialogFilter::kValue)->isEnabled());
  auto* conditions = editor->Item<QTreeWidget>(CHLVConfigDialogFilter::kConditions);
  ASSERT_EQ(conditions->topLevelItemCount(), 1);
  EXPECT_EQ(conditions->topLevelItem(0)->text(1), hlv::LoadQString(5104));
  // Column 1 of the list holds the operator's text and column 2 the value, which stays empty for a
  // null test.
  EXPECT_EQ(conditions->topLevelItem(0)->text(2), QString());

  AddCondition(*editor, QStringLiteral("Quantity"), 6, QStringLiteral("1--"));  // no number
  // A value that does not fit the numeric column is refused with one message, and the list keeps
  // its single condition. Taking the boxes here also clears them, so the later check for no boxes
  // covers only what follows.
  EXPECT_EQ(demo.TakeBoxes(), std::vector<std::u16string>{HLVLoadString(4154)});
  EXPECT_EQ(Conditions(*editor), 1);

  AddCondition(*editor, QStringLiteral("Quantity"), 6, QStringLiteral("1"));  // Quantity > 1
  EXPECT_EQ(Conditions(*editor), 2);
  // Conditions are joined with AND in the order they were added. The null test stays in the text
  // although > 1 already leaves out NULL.
  EXPECT_EQ(Statement(*editor),
            QStringLiteral("SELECT * FROM [dbo].[OrderLines] WHERE [Quantity] IS NOT NULL AND [Quantity] > 1"));
  // The statement has changed since the last preview, so OK is closed until Refresh runs it.
  EXPECT_FALSE(OkOpen(*editor));

  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  EXPECT_TRUE(demo.TakeBoxes().empty());
  EXPECT_TRUE(OkOpen(*editor));
  EXPECT_EQ(editor->ItemText(CHLVConfigDialogFilter::kRowCount), QStringLiteral("2"));
  QTreeView* view = editor->PreviewView();
  QAbstractItemModel* rows = view->model();
  ASSERT_EQ(rows->rowCount(), 2);
  ASSERT_EQ(rows->columnCount(), 6);
  // Model columns count from 0, so 3 is the fourth column. The two rows left hold the quantities 3
  // and 2, both above 1.
  EXPECT_EQ(rows->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Quantity"));
  EXPECT_EQ(rows->index(0, 3).data().toString(), QStringLiteral("3"));
  EXPECT_EQ(rows->index(1, 3).data().toString(), QStringLiteral("2"));
  EXPECT_EQ(rows->index(1, 4).data().toString(), QStringLiteral("149.00"));
  EXPECT_EQ(rows->index(0, 5).data().toString(), QString());  // NULL
  // The filter being edited must carry the same text as the statement box, or OK could hand over
  // something other than what was previewed.
  EXPECT_EQ(editor->WorkingFilter()->GetSQLQuery(), hlv::FromQ(Statement(*editor)));

  // Another condition: OK waits for the refresh that previews it.
  AddCondition(*editor, QStringLiteral("LineNo"), 2, QStringLiteral("1"));
  EXPECT_FALSE(OkOpen(*editor));
  // The condition just added is the third, at index 2. Remove acts on the selected row and then
  // selects a neighbour: the new last row if the bottom one went, otherwise the row that moved
  // into the gap.
  conditions->topLevelItem(2)->setSelected(true);
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRemove)->click();
  EXPECT_EQ(Conditions(*editor), 2);
  EXPECT_TRUE(conditions->topLevelItem(1)->isSelected()) << "the new bottom row";
  // Row 1 is still selected after the first removal. Clearing it leaves row 0 as the only one to
  // go.
  conditions->clearSelection();
  conditions->topLevelItem(0)->setSelected(true);
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRemove)->click();
  EXPECT_TRUE(conditions->topLevelItem(0)->isSelected()) << "the row that moved up";
  // No new selection is needed: the former row 1 now sits selected at 0, so this click empties the
  // list (3, 2, 1, 0) and Remove is disabled.
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRemove)->click();
  EXPECT_EQ(Conditions(*editor), 0);
  EXPECT_FALSE(editor->GetDlgItem(CHLVConfigDialogFilter::kRemove)->isEnabled());
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  ASSERT_NE(editor->GetFilter(), nullptr) << "the statement without WHERE stays";
  EXPECT_EQ(editor->GetFilter()->GetSQLQuery(), u"SELECT * FROM [dbo].[OrderLines]");
}

TEST_F(FilterEditor, AStatementTypedByHandNeedsARefreshAndKeepsNoTrailingLimit) {
  auto editor = Open(u"Customers");
  // A refresh the user asks for opens OK even without a condition, unlike the automatic one on
  // opening.
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  EXPECT_TRUE(OkOpen(*editor));
  editor->SetItemText(CHLVConfigDialogFilter::kStatement,
                      QStringLiteral("SELECT * FROM [dbo].[Customers] WHERE [City] IS NOT NULL"));
  // Typing closes OK although the automatic refresh is still ticked, so text typed by hand has to
  // be previewed with Refresh.
  EXPECT_FALSE(OkOpen(*editor));
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  EXPECT_TRUE(OkOpen(*editor));
  EXPECT_EQ(editor->ItemText(CHLVConfigDialogFilter::kRowCount), QStringLiteral("4"));

  // An engine failure empties the preview and closes OK.
  editor->SetItemText(CHLVConfigDialogFilter::kStatement, QStringLiteral("SELECT * FROM [dbo].[Nowhere]"));
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  EXPECT_FALSE(OkOpen(*editor));
  const auto boxes = demo.TakeBoxes();
  // The failure shows two boxes, of which only the fixed first text is compared. The 4 rows of the
  // earlier preview must not stay on view beside a statement that failed.
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0], u"Preview_Refresh catch, too much data.");
  EXPECT_EQ(editor->PreviewView()->model()->rowCount(), 0);
  EXPECT_FALSE(editor->Preview().IsLoaded());
}

TEST_F(FilterEditor, ACellTheRecordsetCannotReachStaysEmpty) {
  auto editor = Open(u"Customers");
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  CHLVFilterPreview& preview = editor->Preview();
  ASSERT_EQ(preview.GetRowCount(), 5);
  // Arguments are row and column, both from 0. The rows are read in the order 1, 7, 3, 0, 2, so
  // each call has to find its own row, going backwards as well as forwards, and a miss must not
  // spoil the next read.
  EXPECT_EQ(preview.GetCellText(1, 1), u"Jean Dupont");
  EXPECT_EQ(preview.GetCellText(7, 1), u"") << "no row 7: never row 1's name";
  EXPECT_EQ(preview.GetCellText(3, 1), u"山田 太郎");
  EXPECT_EQ(preview.GetCellText(0, 2), u"München");
  EXPECT_EQ(preview.GetCellText(2, 2), u"Москва");
}

TEST_F(FilterEditor, PreviewReadsOnlyTheRowsOnScreen) {
  auto editor = Open(u"Customers");
  QTreeView* view = editor->PreviewView();
  // The view is made small before Refresh, so that the new rows are painted at this height;
  // painting is what asks the model for cells.
  view->resize(view->width(), 60);  // room for about two rows
  editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
  QApplication::processEvents();
  view->repaint();
  auto* model = dynamic_cast<CHLVPreviewModel*>(view->model());
  ASSERT_NE(model, nullptr);
  // At least one row must have been read, or the upper limit below would hold for a view that
  // painted nothing. Customers has 5 rows, so a limit of 4 proves that the last one, index 4, was
  // left alone.
  EXPECT_GE(model->HighestRowRead(), 0);
  EXPECT_LT(model->HighestRowRead(), 4) << "the rows below the view were not read";
}

TEST_F(FilterEditor, AConditionTheEngineCannotWriteIsTakenOutAgain) {
  // DB2 writes no literal for a boolean value: the condition goes again and the engine says why.
  auto editor = Open(u"Products", dbDB2, demo.page->SourceStructure());
  const QString before = Statement(*editor);
  AddCondition(*editor, QStringLiteral("InStock"), 2, QStringLiteral("1"));
  const auto boxes = demo.TakeBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(u"Invalid value type"), std::u16string::npos) << std::string(boxes[0].begin(), boxes[0].end());
  // The condition has to vanish from all three places that hold it: the list, the working filter's
  // items and the statement.
  EXPECT_EQ(Conditions(*editor), 0);
  EXPECT_TRUE(editor->WorkingFilter()->m_Items.empty());
  EXPECT_EQ(Statement(*editor), before);
}

TEST_F(FilterEditor, OkHandsTheFilterToTheTableAndItsConditionsToTheOtherTables) {
  CNRTableInfo* lines = demo.Table(u"OrderLines");
  CNRTableInfo* products = demo.Table(u"Products");
  auto* pane = demo.Show<CHLVConfigDialogTable>(lines);
  ASSERT_NE(pane, nullptr);
  // The handler is set up before the click on the row filter button, because that click opens a
  // modal dialog and does not return until the handler has pressed OK.
  customize_ui_test::WhenModalDialog<CHLVConfigDialogFilter>([&](CHLVConfigDialogFilter* editor) {
    AddCondition(*editor, QStringLiteral("ProductID"), 7, QStringLiteral("110"));  // ProductID >= 110
    editor->Item<QPushButton>(CHLVConfigDialogFilter::kRefresh)->click();
    EXPECT_EQ(editor->ItemText(CHLVConfigDialogFilter::kRowCount), QStringLiteral("2"));
    editor->Item<QPushButton>(IDOK)->click();
  });
  pane->Item<QPushButton>(CHLVConfigDialogTable::kRowFilter)->click();
  ASSERT_NE(lines->GetFilter(), nullptr);
  EXPECT_EQ(lines->GetFilter()->GetSQLQuery(), u"SELECT * FROM [dbo].[OrderLines] WHERE [ProductID] >= 110");
  EXPECT_NE(demo.Element(lines)->m_strText, u"OrderLines");  // the filter mark
  // Products has the column: it takes the condition, without the statement naming OrderLines.
  ASSERT_NE(products->GetFilter(), nullptr);
  EXPECT_EQ(products->GetFilter()->GetSQLQuery(), u"");
  EXPECT_EQ(products->GetFilter()->m_Items.GetSize(), 1);
  // Customers stays without a filter, so the condition is not simply handed to every table.
  EXPECT_EQ(demo.Table(u"Customers")->GetFilter(), nullptr);
}

}  // namespace

// Every operator text shows whole, in the closed list and in the conditions' column.
TEST_F(FilterEditor, EveryOperatorTextShowsWhole) {
  auto editor = Open(u"OrderLines");
  auto* operators = editor->Item<QComboBox>(CHLVConfigDialogFilter::kOperators);
  // With an empty list the loop below would check nothing and still pass.
  ASSERT_GT(operators->count(), 0);
  auto* conditions = editor->Item<QTreeWidget>(CHLVConfigDialogFilter::kConditions);
  // Under this policy the size hint covers the longest entry, which gives the width needed to
  // compare with the width the box really has.
  operators->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  EXPECT_LE(operators->sizeHint().width(), operators->width()) << "the longest operator fits the closed list";
  // Column 1 shows the operator in the conditions list; 8 pixels of its width are kept free of
  // text.
  for (int i = 0; i < operators->count(); ++i)
    EXPECT_LE(conditions->fontMetrics().horizontalAdvance(operators->itemText(i)), conditions->columnWidth(1) - 8)
        << operators->itemText(i).toStdString();
}
