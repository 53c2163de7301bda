// The small dialogs: About, exit confirmation, name entry, wait dialog, and the common controls.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>
#include <thread>

#include "app/ui/CHLVCommonControls.h"
#include "app/ui/CHalvardAbout.h"
#include "app/ui/CHalvardExit.h"
#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/UiTestSupport.h"

namespace {

// googletest builds a new fixture object for each test, so the recorded addresses and boxes start
// empty every time, and the handlers are put back when the test ends.
class SmallDialogs : public testing::Test {
 protected:
  uitest::UiFixtureState ui;
};

TEST_F(SmallDialogs, AboutShowsTheProductAndOpensTheMakersPages) {
  CHalvardAbout about(nullptr);
  // The language name ends up in the query of link 2562, here "?Tavrel_Deutsch", while button 2869
  // opens the same site without a query.
  about.SetLanguage(u"Deutsch");
  // The script has to be queued before DoModal, which blocks until the dialog closes. It runs
  // inside that call, so capturing the local dialog by reference holds.
  uitest::WhenModal([&](QWidget*) {
    EXPECT_EQ(about.windowTitle(), QStringLiteral("Velmora for MSSQL & DB2 2.0.9"));
    EXPECT_EQ(about.ItemText(2561), QStringLiteral("2.0.9"));
    EXPECT_EQ(about.ItemText(2912), QStringLiteral("Velmora for MSSQL & DB2"));
    EXPECT_EQ(about.Item<CHLVHyperLink>(2562)->URL(),
              hlv::MakerAddress(hlv::Address::WebSite) + QStringLiteral("?Tavrel_Deutsch"));
    EXPECT_TRUE(about.Item<CHLVHyperLink>(2563)->URL().startsWith(QStringLiteral("mailto:")));
    auto* close = about.Item<CHLVPicHoverButton>(2567);
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->size(), QSize(225, 35));
    about.Item<CHLVPicHoverButton>(2869)->click();
    QTest::keyClick(&about, Qt::Key_F1);
    close->click();
  });
  EXPECT_EQ(about.DoModal(), IDOK);
  // The count is asserted before the list is indexed. Button 2869 comes first and F1 second;
  // closing the box adds no address.
  ASSERT_EQ(ui.openedUrls.size(), 2);
  EXPECT_EQ(ui.openedUrls[0], hlv::MakerAddress(hlv::Address::WebSite));
  EXPECT_TRUE(ui.openedUrls[1].endsWith(QStringLiteral("/help/131106.html")));
}

TEST_F(SmallDialogs, ExitConfirmationFormatsItsQuestionAndReportsTheBox) {
  struct Case {
    bool tick;
    int button;
    int result, doNotAsk;
  };
  // The third case ticks the box but cancels, and expects 0: the tick counts only together with
  // IDOK.
  for (const Case& c : {Case{true, IDOK, IDOK, 1}, Case{false, IDOK, IDOK, 0}, Case{true, IDCANCEL, IDCANCEL, 0}}) {
    CHalvardExit exit(nullptr);
    uitest::WhenModal([&](QWidget*) {
      EXPECT_EQ(exit.windowTitle(), QStringLiteral("Velmora for MSSQL & DB2"));
      EXPECT_TRUE(exit.ItemText(2653).contains(QStringLiteral("Velmora for MSSQL & DB2")));
      EXPECT_FALSE(exit.Item<QLabel>(2652)->pixmap().isNull());
      exit.CheckItem(2651, c.tick);
      exit.SendCommand(c.button);
    });
    EXPECT_EQ(exit.DoModal(), c.result);
    EXPECT_EQ(exit.m_bDoNotAsk, c.doNotAsk);
  }
}

TEST_F(SmallDialogs, NameEntryReportsApplyToAll) {
  // Both buttons end the dialog with IDOK, so GetApplyToAll alone tells them apart: 1582 gives 1,
  // IDOK gives 0.
  for (int button : {1582, int(IDOK)}) {
    CHLVEditNameDlg dialog(nullptr);
    dialog.SetNames(u"ORDERS", u"Orders");
    uitest::WhenModal([&](QWidget*) {
      EXPECT_EQ(dialog.ItemText(1583), hlv::LoadQString(5080).replace(QStringLiteral("%s"), QStringLiteral("ORDERS")));
      dialog.SetItemText(1581, QStringLiteral("OrderLines"));
      dialog.SendCommand(button);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetName(), u"OrderLines");
    EXPECT_EQ(dialog.GetApplyToAll(), button == 1582 ? 1 : 0);
  }
}

TEST_F(SmallDialogs, WaitDialogIgnoresTheKeyboardAndEndsOnTheWorkersClose) {
  bool pressed = false;
  // Atomic because the work reads it while the dialog's loop writes it. The work spins until it is
  // set, so it cannot run on the thread that serves the dialog.
  std::atomic<bool> release{false};
  uitest::WhenModal([&](QWidget* dialog) {
    QTest::keyClick(dialog, Qt::Key_Escape);
    QTest::keyClick(dialog, Qt::Key_Return);
    // Read after both keys and before the release; otherwise the wait could already be over and a
    // hidden dialog would prove nothing.
    pressed = dialog->isVisible();
    release = true;
  });
  hlv::RunWithWait(nullptr, [&] {
    while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  });
  EXPECT_TRUE(pressed);
  // A close that arrives before the loop starts ends the wait at once.
  hlv::RunWithWait(nullptr, [] {});
  // An exception thrown by the work reaches the caller of RunWithWait with its type kept.
  EXPECT_THROW(hlv::RunWithWait(nullptr, [] { throw std::runtime_error("failed"); }), std::runtime_error);
}

TEST_F(SmallDialogs, LinkOpensOnReleaseAndOnSpaceAndReportsAFailure) {
  CHLVHyperLink link;
  link.setText(QStringLiteral("site"));
  link.SetURL(QStringLiteral("https://example.invalid/"));
  link.resize(100, 20);
  link.show();
  EXPECT_EQ(link.CurrentColour(), CHLVHyperLink::kNormal);
  EXPECT_EQ(link.toolTip(), QStringLiteral("https://example.invalid/"));
  QTest::mousePress(&link, Qt::LeftButton);
  EXPECT_TRUE(ui.openedUrls.isEmpty());
  QTest::mouseRelease(&link, Qt::LeftButton);
  EXPECT_EQ(ui.openedUrls.size(), 1);
  EXPECT_TRUE(link.IsVisited());
  QTest::keyClick(&link, Qt::Key_Space);
  EXPECT_EQ(ui.openedUrls.size(), 2);

  // Makes the fixture's opener report failure. The single box expected below also shows that the
  // two earlier, successful openings raised none.
  ui.urlOpens = false;
  EXPECT_FALSE(link.GotoURL());
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text,
            u"Can't open link:\n\nThere is no application associated\nwith the given filename extension.");
  EXPECT_EQ(CHLVHyperLink::FailureText(99), QStringLiteral("Unknown Error (99) occurred."));
}

TEST_F(SmallDialogs, SeparatorsResolveFromTheEndAndNeverUnderTheLastItem) {
  CSeparatorComboBox combo;
  combo.addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
  EXPECT_EQ(combo.ExtraItemHeight(), 0);
  combo.AddSeparator(-1);
  combo.AddSeparator(3);
  combo.AddSeparator(0);
  // With four items, -1 resolves to index 2, the last place with an item below it. Index 3 is the
  // last item and adds no line, and 0 stays as given, so the result is 2, 0 in the order of
  // adding.
  EXPECT_EQ(combo.LinesUnder(), (QVector<int>{2, 0}));
  EXPECT_EQ(combo.ExtraItemHeight(), 3);  // once, however many
  combo.ClearSeparators();
  EXPECT_TRUE(combo.LinesUnder().isEmpty());
}

}  // namespace
