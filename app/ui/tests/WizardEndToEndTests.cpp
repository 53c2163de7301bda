// The wizard driven as a user drives it, against the embedded servers: a new session from the
// MS SQL Server demo database to an embedded DB2 database, run to the end and saved; then the
// program started again, the session loaded from the sessions page and run once more.
#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

#include "app/runner/HLVCopyRunner.h"
#include "app/settings/HLVSettings.h"
#include "app/ui/CHLVConnection.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHLVStepSessions.h"
#include "app/ui/CHLVStepSource.h"
#include "app/ui/CHLVWizard.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/HLVResources.h"
#include "app/ui/HLVRunWizard.h"
#include "app/ui/tests/UiTestSupport.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/db2/Session.h"

namespace {

void Choose(QComboBox* box, const QString& text) {
  ASSERT_NE(box, nullptr);
  const int index = box->findText(text);
  ASSERT_GE(index, 0) << text.toStdString();
  box->setCurrentIndex(index);
  emit box->activated(index);
}

// The program as a user meets it: settings loaded, the runner, the main window shown.
struct Program {
  explicit Program(CHLVSettings& settings) : runner(settings), link(runner), window(nullptr, &settings, &link) {
    EXPECT_TRUE(window.BuildWindow());
    window.show();
  }
  ~Program() { runner.WaitForRun(); }
  CHLVWizard& Wizard() { return *window.Wizard(); }
  void Click(int id) { Wizard().CommandButton(id)->click(); }
  template <class Page>
  Page* Find() {
    const int index = Wizard().IndexOfStep<Page>();
    return index < 0 ? nullptr : static_cast<Page*>(Wizard().Step(index));
  }
  // Presses Commit on the execution page and waits for the end of the run.
  // The bars start and end the run at 0; the highest values they showed are kept.
  void Run() {
    int finished = 0;
    highestTotal = highestOperation = 0;
    auto* execution = Find<CHLVStepExecution>();
    auto* total = execution->Item<QProgressBar>(CHLVStepExecution::kTotal);
    auto* operation = execution->Item<QProgressBar>(CHLVStepExecution::kOperation);
    const QMetaObject::Connection watches[] = {
        QObject::connect(&Wizard(), &CHLVWizard::runFinished, [&] { ++finished; }),
        QObject::connect(total, &QProgressBar::valueChanged, [this](int v) { highestTotal = std::max(highestTotal, v); }),
        QObject::connect(operation, &QProgressBar::valueChanged,
                         [this](int v) { highestOperation = std::max(highestOperation, v); })};
    Click(CHLVWizard::kNext);
    EXPECT_FALSE(Wizard().CommandButton(CHLVWizard::kNext)->isEnabled());  // running
    EXPECT_TRUE(uitest::WaitFor([&] { return finished == 1; }, 300000)) << "the run did not end";
    for (const auto& watch : watches) QObject::disconnect(watch);
  }
  int highestTotal = 0, highestOperation = 0;

  CHLVCopyRunner runner;
  CHLVRunnerLink link;
  CHalvardDlg window;
};

class WizardEndToEnd : public testing::Test {
 protected:
  void SetUp() override {
    settings.LoadSettings();
    settings.m_bShowAgain = 0;  // no update check against the maker's server
    settings.m_bConfirmExit = 0;
  }

  // The tables of schema DEMO in the DB2 database TARGET.
  int TargetTables() {
    auto session = db2::Connect(servers.Db2Root(), u"TARGET", u"DEMO");
    const auto rows = session->TablesRowset();
    int count = 0;
    const std::size_t width = rows.columns.size();
    for (std::size_t cell = 0; width && cell + width <= rows.cells.size(); cell += width) {
      if (rows.cells[cell + 1].AsText() == u"DEMO") ++count;
    }
    return count;
  }

  void ExpectAFinishedRun(Program& program) {
    auto* execution = program.Find<CHLVStepExecution>();
    // Ran to its end: success, or completed with errors the engine reported in the log.
    const int result = program.runner.GetResult();
    EXPECT_TRUE(result == 0 || result == 2) << result << "\n" << execution->ItemText(CHLVStepExecution::kLog).toStdString();
    EXPECT_GE(program.highestTotal, 95);
    EXPECT_GT(program.highestOperation, 0);
    const QString log = execution->ItemText(CHLVStepExecution::kLog);
    EXPECT_GT(log.count(QLatin1Char('\n')), 3) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Secret-Pass"))) << log.toStdString();
    EXPECT_TRUE(program.Wizard().CommandButton(CHLVWizard::kNext)->isEnabled());
    EXPECT_EQ(program.Wizard().CommandButton(CHLVWizard::kCancel)->text(), hlv::LoadQString(4503));
  }

  uitest::UiFixtureState ui;
  uitest::StandinServers servers;
  CHLVSettings settings;
};

TEST_F(WizardEndToEnd, NewSessionRunsIsSavedAndRunsAgainFromTheSessionsPage) {
  {
    Program program(settings);
    CHLVWizard& wizard = program.Wizard();
    ASSERT_EQ(wizard.StepCount(), 5);  // no stored session yet: no sessions page
    EXPECT_EQ(program.Find<CHLVStepSessions>(), nullptr);

    program.Click(CHLVWizard::kNext);
    auto* source = program.Find<CHLVStepSource>();
    ASSERT_EQ(wizard.CurrentStep(), source);
    Choose(source->Item<QComboBox>(401), hlv::LoadQString(5008));
    auto* ms = static_cast<CHLVConnectionMSSQL*>(source->Panel(8));
    ASSERT_TRUE(ms->isVisible());
    QTest::keyClicks(ms->Item<QLineEdit>(CHLVConnectionMSSQL::kHost), QStringLiteral("x"));  // typed, then replaced
    ms->SetItemText(CHLVConnectionMSSQL::kHost, QStringLiteral("demohost"));
    ms->Item<QAbstractButton>(CHLVConnectionMSSQL::kListDatabases)->click();
    Choose(ms->Item<QComboBox>(CHLVConnectionMSSQL::kDatabase), QStringLiteral("Demo"));
    EXPECT_EQ(ms->ItemText(CHLVConnectionMSSQL::kSchema), QStringLiteral("dbo"));
    ms->Item<QAbstractButton>(CHLVConnectionMSSQL::kTest)->click();
    ASSERT_EQ(ui.boxes->boxes.size(), 1u);
    EXPECT_EQ(ui.boxes->boxes[0].text, hlv::LoadString(4100));

    program.Click(CHLVWizard::kNext);  // reads the source structure
    auto* destination = program.Find<CHLVStepDestination>();
    ASSERT_EQ(wizard.CurrentStep(), destination) << (ui.boxes->boxes.empty() ? "" : nr::ToUtf8(ui.boxes->boxes.back().text));
    ASSERT_NE(settings.m_pSourceStructure, nullptr);
    EXPECT_EQ(settings.m_pSourceStructure->GetTableCount(), 4);
    // The destination starts on the engine the source does not use.
    EXPECT_EQ(destination->SelectedKind(), 18);
    auto* db2 = static_cast<CHLVConnectionDB2*>(destination->Panel(18));
    ASSERT_TRUE(db2->isVisible());
    QTest::keyClicks(db2->Item<QLineEdit>(CHLVConnectionDB2::kDatabase), QStringLiteral("TARGET"));
    db2->SetItemText(CHLVConnectionDB2::kPassword, QStringLiteral("Secret-Pass"));
    db2->SetItemText(CHLVConnectionDB2::kSchema, QStringLiteral("DEMO"));

    program.Click(CHLVWizard::kNext);  // reads the destination and converts
    auto* execution = program.Find<CHLVStepExecution>();
    ASSERT_EQ(wizard.CurrentStep(), execution) << (ui.boxes->boxes.empty() ? "" : nr::ToUtf8(ui.boxes->boxes.back().text));
    ASSERT_NE(settings.m_pTargetStructure, nullptr);
    EXPECT_EQ(settings.m_pTargetStructure->GetDBType(), 18);
    EXPECT_EQ(wizard.CommandButton(CHLVWizard::kNext)->text(), hlv::LoadQString(4505));
    // The one customisation DB2 needs, as a user makes it on the customization page: its unique
    // constraints take no nullable column. Without it Customers is not made, nor the two tables
    // whose keys reference it, since a table is made whole or not at all.
    auto* email = settings.m_pTargetStructure->GetTableByName(u"Customers")->GetIndexByName(u"IX_Customers_Email");
    ASSERT_NE(email, nullptr);
    email->SetSelected(0);

    execution->SetItemText(CHLVStepExecution::kSessionName, QStringLiteral("Demo to DB2"));
    ASSERT_TRUE(execution->IsItemChecked(CHLVStepExecution::kAutoStore));
    ui.boxes->boxes.clear();
    program.Run();
    ExpectAFinishedRun(program);
    EXPECT_TRUE(ui.boxes->boxes.empty());  // auto store saves silently
    EXPECT_EQ(TargetTables(), 4);

    const auto& names = settings.GetSessionNames();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], u"Demo to DB2");
  }

  // The next start: a new window over the same settings, as the program starts again.
  settings.NewSession();
  {
    Program program(settings);
    CHLVWizard& wizard = program.Wizard();
    ASSERT_EQ(wizard.StepCount(), 6);
    program.Click(CHLVWizard::kNext);
    auto* sessions = program.Find<CHLVStepSessions>();
    ASSERT_EQ(wizard.CurrentStep(), sessions);
    EXPECT_EQ(sessions->ItemText(CHLVStepSessions::kCombo), QStringLiteral("Demo to DB2"));
    EXPECT_TRUE(sessions->ItemText(CHLVStepSessions::kSource).contains(QStringLiteral("Demo")));
    EXPECT_TRUE(sessions->ItemText(CHLVStepSessions::kDestination).contains(QStringLiteral("TARGET")));

    sessions->Item<QAbstractButton>(CHLVStepSessions::kLoadAndRun)->click();
    auto* execution = program.Find<CHLVStepExecution>();
    ASSERT_TRUE(uitest::WaitFor([&] { return wizard.CurrentStep() == execution; }))
        << (ui.boxes->boxes.empty() ? "" : nr::ToUtf8(ui.boxes->boxes.back().text));
    EXPECT_EQ(wizard.GetSessionName(), u"Demo to DB2");
    ASSERT_TRUE(uitest::WaitFor([&] { return program.window.windowTitle().endsWith(QStringLiteral("Session: [Demo to DB2]")); }));
    EXPECT_EQ(program.window.windowTitle(),
              QStringLiteral("Velmora for MSSQL & DB2 2.0.9                Session: [Demo to DB2]"));
    program.Run();
    ExpectAFinishedRun(program);
    EXPECT_EQ(TargetTables(), 4);
  }
}

}  // namespace
