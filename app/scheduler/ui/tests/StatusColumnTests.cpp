// The scheduling page's Status column shows every status whole, at 100% and 200% scale: it keeps
// its 120 pixels at least and widens to the longest status text at the page's font.
#include <QStyleOptionViewItem>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <set>

#include "app/scheduler/SchedulerTask.h"
#include "app/scheduler/ui/CSchedulerDlg.h"
#include "app/scheduler/ui/tests/SchedulerUiSupport.h"
#include "app/scheduler/ui/tools/TasksOfEveryStatus.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/AtScale.h"
#include "platform/text/Text.h"

namespace {

using scheduler_ui_test::SchedulerUiFixture;

constexpr int kStatus = 2;

class StatusColumn : public testing::TestWithParam<int>, public SchedulerUiFixture {
 protected:
  // Hands the manager over to the page, so it can be called once per test. The fixture's `manager`
  // pointer still reaches it while the page lives.
  void OpenPage() {
    page_ = std::make_unique<CSchedulerDlg>(nullptr, &host_, std::move(owned));
    ASSERT_TRUE(page_->Create());
    host_.show();
    page_->LoadData();
  }
  QTreeWidget* List() { return page_->findChild<QTreeWidget*>(QStringLiteral("702")); }
  // The width the list's delegate asks for the status cell of a row.
  int Needed(QTreeWidgetItem* row) {
    // The option is filled by hand with the list's own font and metrics, because the delegate's
    // size hint depends on them; a default option could measure with another font.
    QStyleOptionViewItem option;
    option.initFrom(List());
    option.font = List()->font();
    option.fontMetrics = QFontMetrics(List()->font());
    const QModelIndex index = List()->model()->index(List()->indexOfTopLevelItem(row), kStatus);
    return List()->itemDelegateForIndex(index)->sizeHint(option, index).width();
  }

  // Declared before the page, so the page is destroyed first and the host does not delete a child
  // that the unique_ptr owns.
  QWidget host_;
  std::unique_ptr<CSchedulerDlg> page_;
};

TEST_P(StatusColumn, ShowsTheStatusOfEveryTaskWhole) {
  // The checks below run only in a process whose scale equals the parameter; otherwise the test is
  // passed on to be run at that scale and ends here.
  if (uitest::ProcessScale() != GetParam()) {
    uitest::RunCurrentTestAtScale(GetParam());
    return;
  }
  ASSERT_EQ(AddTaskOfEveryStatus(*manager, now).size(), 7u);
  OpenPage();
  ASSERT_EQ(List()->topLevelItemCount(), 7);

  // A set drops duplicates: two rows with the same status would leave it short of the expected
  // texts, even with seven rows in the list.
  std::set<QString> shown;
  for (int i = 0; i < List()->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = List()->topLevelItem(i);
    shown.insert(row->text(kStatus));
    const QRect cell = List()->visualRect(List()->model()->index(i, kStatus));
    EXPECT_LE(Needed(row), cell.width()) << row->text(kStatus).toStdString() << " is cut";
  }
  // "Unknown" is left out, as none of the seven tasks is expected to show it.
  std::set<QString> every;
  for (const std::u16string& text : CSchedulerTask::AllStatusTexts())
    if (text != u"Unknown") every.insert(hlv::ToQ(text));
  EXPECT_EQ(shown, every) << "a task of every status";
  EXPECT_GE(List()->columnWidth(kStatus), 120);

  // Run and stop rewrite only the status cells; the column is already wide enough for any.
  page_->TaskList().FillStatus();
  // Here "Unknown" is measured too, since the column must hold any text that a later refresh may
  // write.
  for (const std::u16string& text : CSchedulerTask::AllStatusTexts())
    EXPECT_LE(QFontMetrics(List()->font()).horizontalAdvance(hlv::ToQ(text)), List()->columnWidth(kStatus))
        << nr::ToUtf8(text);
}

TEST_P(StatusColumn, KeepsItsLeastWidthAtASmallFont) {
  if (uitest::ProcessScale() != GetParam()) {
    uitest::RunCurrentTestAtScale(GetParam());
    return;
  }
  AddTaskOfEveryStatus(*manager, now);
  OpenPage();
  QFont small = List()->font();
  // At 4 pixels the status texts need less than 120, so the rebuilt list must fall back to the
  // least width rather than shrink to the text.
  small.setPixelSize(4);
  List()->setFont(small);
  page_->RebuildTaskList();
  EXPECT_EQ(List()->columnWidth(kStatus), 120);
  EXPECT_EQ(List()->columnWidth(1), 300) << "the other columns keep their widths";
}

// The names carry percentages: scale 1 becomes At100, scale 2 At200.
INSTANTIATE_TEST_SUITE_P(Scales, StatusColumn, testing::Values(1, 2),
                         [](const testing::TestParamInfo<int>& info) { return "At" + std::to_string(info.param * 100); });

}  // namespace
