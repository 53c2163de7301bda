// A label's access key in a window built from a template: Alt and the marked letter move the
// focus to the control that follows the label in the template, in a dialog of its own and in a
// page built inside another window, and to a control that took that one's place.
#include <QApplication>
#include <QLabel>
#include <QKeySequence>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ui/CHLVDialog.h"
#include "app/ui/tests/UiTestSupport.h"

namespace {

struct AccessKeyCase {
  std::string name;
  unsigned templateId;
  Qt::Key key;
  int buddy;      // the control the key reaches
  int elsewhere;  // where the focus is before the key
  bool asChild;   // built inside another window, as pages and panels are
};
void PrintTo(const AccessKeyCase& c, std::ostream* os) { *os << c.name; }

class AccessKey : public testing::TestWithParam<AccessKeyCase> {
 protected:
  // Builds the dialog, shows its window active and puts the focus on `elsewhere`.
  void Open(const AccessKeyCase& c) {
    dialog_ = std::make_unique<CHLVDialog>(c.templateId, c.asChild ? &host_ : nullptr);
    ASSERT_TRUE(c.asChild ? dialog_->Create() : dialog_->BuildWindow());
    window_ = c.asChild ? &host_ : static_cast<QWidget*>(dialog_.get());
    if (c.asChild) host_.resize(dialog_->size());
    window_->show();
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_));
    ASSERT_NE(dialog_->GetDlgItem(c.elsewhere), nullptr);
    dialog_->GetDlgItem(c.elsewhere)->setFocus();
    ASSERT_TRUE(HasFocus(dialog_->GetDlgItem(c.elsewhere)));
  }
  static bool HasFocus(const QWidget* control) {
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
  }
  void Press(Qt::Key key) { QTest::keyClick(QApplication::focusWidget(), key, Qt::AltModifier); }

  uitest::UiFixtureState ui_;
  QWidget host_;
  std::unique_ptr<CHLVDialog> dialog_;
  QWidget* window_ = nullptr;
};

TEST_P(AccessKey, AltAndTheLetterMoveTheFocusToTheLabelsControl) {
  const AccessKeyCase& c = GetParam();
  Open(c);
  Press(c.key);
  EXPECT_TRUE(HasFocus(dialog_->GetDlgItem(c.buddy)))
      << "focus on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
}

INSTANTIATE_TEST_SUITE_P(
    Templates, AccessKey,
    testing::Values(AccessKeyCase{"CommentOfTheTaskSettings", 840, Qt::Key_C, 841, 844, false},
                    AccessKeyCase{"ConfirmOfTheTaskSettings", 840, Qt::Key_O, 844, 841, false},
                    AccessKeyCase{"CommentOfTheTaskSettingsAsAPage", 840, Qt::Key_C, 841, 842, true},
                    AccessKeyCase{"SessionOfTheTaskWizard", 830, Qt::Key_S, 834, 831, true},
                    AccessKeyCase{"StoredSessionOfTheSessionsPage", 350, Qt::Key_S, 352, 354, true},
                    AccessKeyCase{"HostNameOfTheServerPanel", 1250, Qt::Key_H, 1251, 1253, true},
                    AccessKeyCase{"StatementOfTheRowFilter", 2750, Qt::Key_S, 2761, 2754, false},
                    AccessKeyCase{"WorkingFolderOfTheSettings", 2600, Qt::Key_W, 2772, 2603, false}),
    [](const testing::TestParamInfo<AccessKeyCase>& info) { return info.param.name; });

// A control that takes a template control's place (a spin box for a placeholder, a combo that
// draws separators) takes over the label's key.
TEST_F(AccessKey, ControlInTheTemplateControlsPlaceTakesOverTheKey) {
  Open({"", 840, Qt::Key_C, 841, 842, false});
  QWidget* plain = dialog_->GetDlgItem(841);
  auto* replacement = new QLineEdit(dialog_.get());
  replacement->setGeometry(plain->geometry());
  dialog_->MoveBuddies(plain, replacement);
  delete plain;
  replacement->setObjectName(QStringLiteral("841"));
  replacement->show();
  Press(Qt::Key_C);
  EXPECT_TRUE(HasFocus(replacement));
}

// The underlined letter is drawn: the label keeps the mark and Qt reads it as a key.
TEST_F(AccessKey, LinkedLabelKeepsItsMarkAsAKey) {
  Open({"", 840, Qt::Key_C, 841, 842, false});
  QLabel* comment = nullptr;
  for (QLabel* label : dialog_->findChildren<QLabel*>())
    if (label->buddy() == dialog_->GetDlgItem(841)) comment = label;
  ASSERT_NE(comment, nullptr);
  EXPECT_EQ(comment->text(), QStringLiteral("&Comment:"));
  EXPECT_EQ(QKeySequence::mnemonic(comment->text()), QKeySequence(Qt::ALT | Qt::Key_C));
}

}  // namespace
