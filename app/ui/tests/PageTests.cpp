// The sessions and execution pages, the settings dialog and the main window's closing rules,
// each over real settings in a private folder.
#include <QAbstractButton>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHLVStepSessions.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/CHalvardExit.h"
#include "app/ui/CHalvardSettings.h"
#include "app/ui/HLVResources.h"
#include "app/ui/tests/UiTestSupport.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "platform/text/Text.h"

namespace {

// Every test starts with freshly loaded settings. The members are built in the order declared, so
// the private folders exist before the settings object, and SetUp runs after all of them.
class Pages : public testing::Test {
 protected:
  void SetUp() override {
    settings.LoadSettings();
    // Keeps the main window from asking for updates at its first paint; the update test turns this
    // on for itself.
    settings.m_bShowAgain = 0;
  }
  // Stores a session under the name with a DB2 connection on both sides.
  void Store(const std::u16string& name, const std::u16string& database) {
    // Starts from an empty session, so nothing from a session stored earlier ends up in this one.
    settings.NewSession();
    // Loops over the addresses of the two settings pointers, so each side is given a connection
    // object of its own.
    for (auto** info : {&settings.m_pSourceConnectionInfo, &settings.m_pDestinationConnectionInfo}) {
      // The cast is unchecked and relies on the factory returning the DB2 class for dbDB2.
      auto* db2 = static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2));
      db2->SetDatabaseName(database);
      *info = db2;
    }
    settings.m_pTargetStructure = g_ClassFactory.CreateDatabaseInfo(dbDB2);
    // Marks the table choice as made. The loading test depends on this 1 being stored, since Load
    // resets it and Load and Run keeps it.
    settings.m_pTargetStructure->SetHandleSelectedObjects(1);
    // A failed ASSERT leaves this helper and not the test that called it, so the test goes on and
    // may report further failures.
    ASSERT_EQ(settings.SaveSession(name, 0, nullptr), 1);
  }

  uitest::UiFixtureState ui;
  uitest::StandinServers servers;  // the private folders and a started core
  CHLVSettings settings;
};

// Gives a page the wizard it needs without building the main window. The window is declared first
// so that it outlives the wizard built on it.
class FramedPage {
 public:
  // Returns the page with its own type, so a test can create, add and keep it in one line.
  template <class Page>
  Page* Add(Page* page) {
    wizard.AddStep(page);
    return page;
  }
  QWidget window;
  CHLVWizard wizard{&window};
};

// Starts with an empty list, fills it, then deletes down to empty again, checking the choice and
// the buttons on the way.
TEST_F(Pages, SessionListKeepsTheChoiceAndEnablesItsButtons) {
  FramedPage frame;
  auto* page = frame.Add(new CHLVStepSessions(&settings, &frame.wizard));
  page->LoadData();
  EXPECT_EQ(page->Item<QComboBox>(CHLVStepSessions::kCombo)->count(), 0);
  for (int id : {CHLVStepSessions::kLoad, CHLVStepSessions::kDelete, CHLVStepSessions::kLoadAndRun}) {
    EXPECT_FALSE(page->GetDlgItem(id)->isEnabled());
  }
  Store(u"alpha", u"A");
  Store(u"beta", u"B");
  Store(u"gamma", u"C");
  // LoadData chooses the session with this name; beta is the middle of three, so picking the first
  // or last entry by default would show up.
  settings.m_strLastSession = u"beta";
  page->LoadData();
  auto* combo = page->Item<QComboBox>(CHLVStepSessions::kCombo);
  EXPECT_EQ(combo->count(), 3);
  EXPECT_EQ(combo->currentText(), QStringLiteral("beta"));
  EXPECT_TRUE(page->GetDlgItem(CHLVStepSessions::kLoadAndRun)->isEnabled());
  // The description of the source must come from the chosen session: B is the database stored with
  // beta.
  EXPECT_TRUE(page->ItemText(CHLVStepSessions::kSource).contains(QStringLiteral("B")));

  // Deleting the chosen one: the remembered index stays when it is still in the list.
  page->Item<QAbstractButton>(CHLVStepSessions::kDelete)->click();
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);  // asked first, answered Yes
  // Beta was at index 1 of alpha, beta, gamma. The list is now alpha, gamma and index 1 is still
  // valid, so gamma is chosen.
  EXPECT_EQ(combo->count(), 2);
  EXPECT_EQ(combo->currentText(), QStringLiteral("gamma"));
  // Deleting the last one: the last name left is chosen.
  page->Item<QAbstractButton>(CHLVStepSessions::kDelete)->click();
  // Index 1 is past the end now that alpha alone is left, so the choice moves back to index 0.
  EXPECT_EQ(combo->currentText(), QStringLiteral("alpha"));
  page->Item<QAbstractButton>(CHLVStepSessions::kDelete)->click();
  EXPECT_EQ(combo->count(), 0);
  // With no session left, the description has to be cleared too, or it would go on showing a
  // deleted one.
  EXPECT_TRUE(page->ItemText(CHLVStepSessions::kSource).isEmpty());
  EXPECT_FALSE(page->GetDlgItem(CHLVStepSessions::kLoad)->isEnabled());
}

// The session was stored with the mark at 1. Load clears it to 0, so the tables are chosen anew,
// while Load and Run must keep the 1 because it goes straight to the run.
TEST_F(Pages, LoadingAskForTheTablesAgainButLoadAndRunKeepsTheChoice) {
  Store(u"kept", u"K");
  FramedPage frame;
  auto* page = frame.Add(new CHLVStepSessions(&settings, &frame.wizard));
  page->LoadData();
  page->Item<QAbstractButton>(CHLVStepSessions::kLoad)->click();
  ASSERT_NE(settings.m_pTargetStructure, nullptr);
  EXPECT_EQ(settings.m_pTargetStructure->GetHandleSelectedObjects(), 0);
  EXPECT_EQ(frame.wizard.GetSessionName(), u"kept");
  page->Item<QAbstractButton>(CHLVStepSessions::kLoadAndRun)->click();
  EXPECT_EQ(settings.m_pTargetStructure->GetHandleSelectedObjects(), 1);

  // The files vanish behind the page's back while its list still shows the name, so loading fails
  // after a valid choice and has to be reported.
  std::filesystem::remove_all(std::filesystem::path(nr::ToUtf8(settings.m_strSessionDirectory)));
  ui.boxes->boxes.clear();
  page->Item<QAbstractButton>(CHLVStepSessions::kLoad)->click();
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4056));
}

// Covers refused names, a first save through the button and a silent save under the current name.
TEST_F(Pages, ExecutionPageRefusesFileNameCharactersAndSavesUnderAName) {
  FramedPage frame;
  auto* page = frame.Add(new CHLVStepExecution(&settings, &frame.wizard));
  settings.m_pTargetStructure = g_ClassFactory.CreateDatabaseInfo(dbDB2);
  page->LoadData();
  // Each of the nine characters sits between two valid letters and is tried alone, so a missing
  // one cannot hide behind another.
  for (const char16_t* bad : {u"a|b", u"a\"b", u"a\\b", u"a:b", u"a/b", u"a*b", u"a?b", u"a<b", u"a>b"}) {
    ui.boxes->boxes.clear();
    // True asks for an interactive save, which is why the refusal is shown as a box besides the
    // result 0.
    EXPECT_EQ(page->SaveSession(bad, true), 0);
    ASSERT_EQ(ui.boxes->boxes.size(), 1u);
    EXPECT_EQ(ui.boxes->boxes[0].text, u"A filename can't contain any of the following characters |\"\\:/*?<>.");
    // The trailing blanks belong to this caption and are compared exactly.
    EXPECT_EQ(ui.boxes->boxes[0].caption, u"Velmora for MSSQL & DB2 2.0.9     ");
    EXPECT_EQ(ui.boxes->boxes[0].flags, nr::kMbIconError);
  }
  // A refused name must be stopped before anything is written, so no session may exist yet.
  EXPECT_TRUE(settings.GetSessionNames().empty());

  ui.boxes->boxes.clear();
  page->SetItemText(CHLVStepExecution::kSessionName, QStringLiteral("Weekly"));
  page->Item<QAbstractButton>(CHLVStepExecution::kSave)->click();
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4051));
  // Saving sets the mark on the structure in use to 1, the value that Load and Run later relies
  // on.
  EXPECT_EQ(settings.m_pTargetStructure->GetHandleSelectedObjects(), 1);
  ASSERT_EQ(settings.GetSessionNames().size(), 1u);
  EXPECT_EQ(page->Item<QComboBox>(CHLVStepExecution::kSessionName)->count(), 1);
  // The wizard may learn the name only once events are processed, so the test waits instead of
  // comparing at once.
  ASSERT_TRUE(uitest::WaitFor([&] { return frame.wizard.GetSessionName() == u"Weekly"; }));

  // Under the current name nothing is asked; silently (not interactive) nothing is shown.
  settings.m_strSessionName = u"Weekly";
  ui.boxes->boxes.clear();
  EXPECT_EQ(page->SaveSession(u"Weekly", false), 1);
  EXPECT_TRUE(ui.boxes->boxes.empty());
}

// A worker thread writes to the page the way an engine does during a run, and the page must show
// everything in order.
TEST_F(Pages, ExecutionLogKeepsAppendingAtItsEndFromAnyThread) {
  FramedPage frame;
  auto* page = frame.Add(new CHLVStepExecution(&settings, &frame.wizard));
  // Seventy lines of a little over 1,000 characters make more than 70,000, enough to pass the
  // 65,535 checked below.
  const std::u16string line(1000, u'x');
  std::thread engine([&] {
    for (int i = 0; i < 70; ++i) page->AppendLog(line + nr::FromUtf8(std::to_string(i)));
    // 140 lies beyond the end of the bar and must be shown as 100, while 57 passes unchanged.
    int operation = 140, total = 57;
    page->SetProgress(operation, total);
  });
  // The interface thread waits here without processing events, so AppendLog and SetProgress must
  // not wait for it; a blocking call would hang the test.
  engine.join();
  ASSERT_TRUE(uitest::WaitFor([&] { return page->LogLength() > 65535; }));
  const QString log = page->ItemText(CHLVStepExecution::kLog);
  const QStringList lines = log.split(QLatin1Char('\n'));
  // Exactly 70 parts means that line breaks stand between the lines, with none after the last.
  ASSERT_EQ(lines.size(), 70);
  // Comparing the ends leaves room for text that the log puts before a line. Finding both x0 and
  // x69 shows that nothing was cut from the front to make room.
  EXPECT_TRUE(lines.last().endsWith(QStringLiteral("x69")));
  EXPECT_TRUE(lines.first().endsWith(QStringLiteral("x0")));
  ASSERT_TRUE(uitest::WaitFor([&] { return page->Item<QProgressBar>(CHLVStepExecution::kTotal)->value() == 57; }));
  EXPECT_EQ(page->Item<QProgressBar>(CHLVStepExecution::kOperation)->value(), 100);

  settings.m_bAutoStore = 0;
  // A new run starts with an empty log, and the length counter must go back to 0 along with the
  // text.
  page->PrepareRun();
  EXPECT_TRUE(page->ItemText(CHLVStepExecution::kLog).isEmpty());
  EXPECT_EQ(page->LogLength(), 0);
}

TEST_F(Pages, SettingsDialogShowsTheWorkingFolderAndKeepsAPathHoldingLog) {
  // One trailing LOG folder is removed and an earlier one is kept. CATALOG also ends in those
  // letters but is a folder of its own, and "logs" is no match at all, so that path comes back
  // unchanged.
  EXPECT_EQ(CHalvardSettings::WorkingFolder(u"/home/u/LOG/data/LOG/"), u"/home/u/LOG/data/");
  EXPECT_EQ(CHalvardSettings::WorkingFolder(u"/srv/CATALOG/LOG/"), u"/srv/CATALOG/");
  EXPECT_EQ(CHalvardSettings::WorkingFolder(u"/srv/logs/"), u"/srv/logs/");

  settings.m_strLoggerDirectory = u"/srv/LOG/work/LOG/";
  const std::u16string sessions = settings.m_strSessionDirectory;
  {
    CHalvardSettings dialog(nullptr, &settings);
    // The handler has to be set before DoModal, which blocks until the dialog closes; it then runs
    // inside the dialog's own event loop and ends it with IDOK.
    uitest::WhenModal([&](QWidget*) {
      EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Velmora for MSSQL & DB2 Settings"));
      EXPECT_EQ(dialog.ItemText(CHalvardSettings::kFolder), QStringLiteral("/srv/LOG/work/"));
      EXPECT_FALSE(dialog.GetDlgItem(CHalvardSettings::kLanguage)->isEnabled());
      EXPECT_EQ(dialog.ItemText(CHalvardSettings::kLanguage), QStringLiteral("English"));
      EXPECT_EQ(dialog.ItemText(CHalvardSettings::kSkin), QStringLiteral("<None>"));
      dialog.CheckItem(CHalvardSettings::kConfirmExit, false);
      dialog.CheckItem(CHalvardSettings::kLogEachRun, true);
      dialog.SendCommand(IDOK);
    });
    EXPECT_EQ(dialog.DoModal(), IDOK);
  }
  EXPECT_EQ(settings.m_bConfirmExit, 0);
  EXPECT_EQ(settings.m_bLogSavedEachCommit, 1);
  // The folder shown was /srv/LOG/work/, without its last part. OK without a change must not write
  // that shorter path back or rebuild the other folders from it.
  EXPECT_EQ(settings.m_strLoggerDirectory, u"/srv/LOG/work/LOG/");  // unchanged folder: nothing moves
  EXPECT_EQ(settings.m_strSessionDirectory, sessions);
  EXPECT_TRUE(ui.boxes->boxes.empty());

  {
    CHalvardSettings dialog(nullptr, &settings);
    uitest::WhenModal([&](QWidget*) {
      // The new folder has LOG in its middle and no slash at its end: the result must gain the
      // slash and its own LOG/ while the middle part stays.
      dialog.SetChosenFolder(u"/data/LOG/velmora");
      dialog.SendCommand(IDOK);
    });
    dialog.DoModal();
  }
  EXPECT_EQ(settings.m_strLoggerDirectory, u"/data/LOG/velmora/LOG/");
  EXPECT_EQ(settings.m_strSessionDirectory, u"/data/LOG/velmora/Tavrel Sessions/");
  EXPECT_EQ(settings.GetDiffDirectory(), u"/data/LOG/velmora/Tavrel Diffs/");

  // A stored language whose folder is gone: no entry chosen, and OK goes back to the built-in one.
  settings.m_strLanguage = u"Klingon";
  {
    CHalvardSettings dialog(nullptr, &settings);
    uitest::WhenModal([&](QWidget*) { dialog.SendCommand(IDOK); });
    dialog.DoModal();
  }
  EXPECT_TRUE(settings.m_strLanguage.empty());
  // The list of boxes is not cleared in this test, so a count of 1 also shows that moving the
  // folders raised no message.
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4250));
}

// A run whose state the test sets by hand. Stop counts the call and leaves running as it is, like
// a run that needs time to end.
class FakeRun : public CHLVRunControl {
 public:
  void StartRun(CHLVWizard*, CHLVWizardStep*) override {}
  bool IsRunning() const override { return running; }
  void Stop() override { ++stops; }
  bool running = false;
  int stops = 0;
};

// Even after a Yes the window must stay open, because the run has been asked to stop but is still
// going.
TEST_F(Pages, ClosingDuringARunOnlyOffersToStopIt) {
  FakeRun run;
  CHalvardDlg window(nullptr, &settings, &run);
  ASSERT_TRUE(window.BuildWindow());
  window.show();
  run.running = true;
  // The answer is queued before close(), which asks its question during the call.
  ui.boxes->answers = {nr::kIdYes};
  window.close();
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(run.stops, 1);
  ASSERT_EQ(ui.boxes->boxes.size(), 1u);
  EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4020));
  // Escape is another way to dismiss a dialog, and it must not get past the rule while the run is
  // on.
  QTest::keyClick(&window, Qt::Key_Escape);
  EXPECT_TRUE(window.isVisible());
}

TEST_F(Pages, ExitConfirmationDecidesAndCanBeSwitchedOff) {
  settings.m_bConfirmExit = 1;
  FakeRun run;
  {
    CHalvardDlg window(nullptr, &settings, &run);
    ASSERT_TRUE(window.BuildWindow());
    window.show();
    // Cancel must keep the window open and leave the setting alone.
    uitest::WhenModal([](QWidget* confirm) { static_cast<CHalvardExit*>(confirm)->SendCommand(IDCANCEL); });
    window.close();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(settings.m_bConfirmExit, 1);
    uitest::WhenModal([](QWidget* confirm) {
      auto* exit = static_cast<CHalvardExit*>(confirm);
      // Checking this box and confirming turns m_bConfirmExit to 0, so later windows close without
      // a question.
      exit->CheckItem(2651, true);
      exit->SendCommand(IDOK);
    });
    window.close();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(settings.m_bConfirmExit, 0);
  }
  // A second window over the same settings shows that the choice is kept there and not in the
  // window. No handler is waiting now, so a confirmation would block the test.
  CHalvardDlg again(nullptr, &settings, &run);
  ASSERT_TRUE(again.BuildWindow());
  again.show();
  again.close();  // asks nothing now
  EXPECT_FALSE(again.isVisible());
}

// A small local HTTP server counts the requests, once with the check switched off and once with it
// on.
TEST_F(Pages, TheUpdateCheckRunsOnceAtTheFirstPaintWhenWanted) {
  QTcpServer server;
  server.listen(QHostAddress::LocalHost);
  int requests = 0;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    // One signal can stand for several waiting connections, so the loop takes them all and the
    // count stays right.
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      ++requests;
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        socket->readAll();
        // The reply names the version the program itself reports, 2.0.9, so there is nothing newer
        // to announce and no box may appear.
        const QByteArray body =
            "<r><h><t/></h><p><k>Tavrel</k><latestversion>2.0.9</latestversion></p></r>";
        socket->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Qt sends the bytes still waiting to be written before it closes the connection, so the
        // reply is not cut short.
        socket->disconnectFromHost();
      });
    }
  });
  FakeRun run;
  for (int showAgain : {0, 1}) {
    settings.m_bShowAgain = showAgain;
    requests = 0;
    CHalvardDlg window(nullptr, &settings, &run);
    // The address is set before the window is shown, because the first paint starts the check.
    window.SetUpdateServer(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()));
    int checks = 0;
    QObject::connect(&window, &CHalvardDlg::updateCheckDone, [&] { ++checks; });
    ASSERT_TRUE(window.BuildWindow());
    window.show();
    // Two forced paints must still lead to a single request.
    window.repaint();
    window.repaint();
    EXPECT_TRUE(window.FirstPaintDone());
    if (showAgain) {
      ASSERT_TRUE(uitest::WaitFor([&] { return checks == 1; }));
    }
    // Leaves time for a request that should not come: any at all when the check is off, or a
    // second one when it is on.
    QTest::qWait(50);
    // The flag doubles as the expected count: 0 means no request and no finished check, 1 means
    // one of each.
    EXPECT_EQ(requests, showAgain);
    EXPECT_EQ(checks, showAgain);
    EXPECT_TRUE(ui.boxes->boxes.empty());
  }
}

}  // namespace

// The language list offers languages: the program library's folders, not the libraries.
TEST(ProgramSettingsLanguages, OnlyTheProgramLibrarysLanguageFolders) {
  // The process id keeps test processes that run at the same time out of each other's folders.
  const auto root = std::filesystem::temp_directory_path() / ("nr-languages-" + std::to_string(::getpid()));
  // Of these, the folders under Tavrel alone count as languages. English is there too but is not
  // listed, being built in, so Deutsch is the single result; Quennet/Deutsch must not add a second
  // one.
  for (const char* folder : {"Ostrel/English", "Quennet/Deutsch", "Tavrel/English", "Tavrel/Deutsch", "help"})
    std::filesystem::create_directories(root / folder);
  // A plain file beside the language folders must be skipped. The stream is a temporary, so the
  // file is written and closed by the end of this statement.
  std::ofstream(root / "Tavrel" / "notes.txt") << "not a language";
  EXPECT_EQ(CHalvardSettings::InstalledLanguages(nr::FromUtf8(root.string() + "/")), std::vector<std::u16string>{u"Deutsch"});
  // The program's own resources hold no further language, so the list is empty there.
  EXPECT_TRUE(CHalvardSettings::InstalledLanguages(nr::FromUtf8(NR_SOURCE_DIR "/resources/")).empty());
  std::filesystem::remove_all(root);
}
