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

  // Every row of the demo database, as the destination must hold it: each row's cells as
  // texts joined by "|".
  void ExpectTheDemoRows() {
    auto session = db2::Connect(servers.Db2Root(), u"TARGET", u"DEMO");
    const auto rows = [&](const char16_t* sql) {
      const auto result = session->Execute(sql);
      std::vector<std::u16string> texts;
      for (std::size_t row = 0; row < result.rows.RowCount(); ++row) {
        std::u16string text;
        for (std::size_t column = 0; column < result.rows.columns.size(); ++column) {
          const db2::Value& value = result.rows.At(row, column);
          if (column) text += u'|';
          switch (value.kind()) {
            case db2::Value::Kind::Null: text += u"<null>"; break;
            case db2::Value::Kind::Integer: text += nr::FromUtf8(std::to_string(value.AsInteger())); break;
            case db2::Value::Kind::Text: text += value.AsText(); break;
            case db2::Value::Kind::Decimal: text += value.AsDecimal(); break;
            default: text += u"?"; break;
          }
        }
        texts.push_back(text);
      }
      return texts;
    };
    using Texts = std::vector<std::u16string>;
    EXPECT_EQ(rows(u"SELECT \"CustomerID\", \"Name\", \"City\", \"Email\" FROM \"Customers\" ORDER BY 1"),
              (Texts{u"1|Anna Schmidt|M\u00fcnchen|anna@example.com", u"2|Jean Dupont|Besan\u00e7on|jean@example.com",
                     u"3|\u0418\u0432\u0430\u043d \u041f\u0435\u0442\u0440\u043e\u0432|"
                     u"\u041c\u043e\u0441\u043a\u0432\u0430|<null>",
                     u"4|\u5c71\u7530 \u592a\u90ce|\u6771\u4eac|taro@example.jp",
                     u"5|O'Brien & <Sons>|<null>|obrien@example.ie"}));
    EXPECT_EQ(rows(u"SELECT \"ProductID\", \"Title\", \"Price\" FROM \"Products\" ORDER BY 1"),
              (Texts{u"100|Kaffeebecher \u201eGr\u00fc\u00dfe\u201c|7.50",
                     u"110|\u0395\u03bb\u03bb\u03b7\u03bd\u03b9\u03ba\u03cc \u03c4\u03c3\u03ac\u03b9|12.99",
                     u"120|\u0645\u0635\u0628\u0627\u062d|149.00"}));
    EXPECT_EQ(rows(u"SELECT \"OrderID\", \"CustomerID\", \"Note\" FROM \"Orders\" ORDER BY 1"),
              (Texts{u"1|1|Erste Bestellung", u"2|2|<null>", u"3|4|\u914d\u9001\u306f\u5348\u524d\u4e2d"}));
    EXPECT_EQ(rows(u"SELECT \"OrderID\", \"LineNo\", \"ProductID\", \"Quantity\", \"UnitPrice\", \"Discount\" "
                   u"FROM \"OrderLines\" ORDER BY 1, 2"),
              (Texts{u"1|1|100|3|7.50|<null>", u"2|1|110|1|12.99|0.0500", u"3|1|120|2|149.00|<null>"}));
  }

  void ExpectAFinishedRun(Program& program) {
    auto* execution = program.Find<CHLVStepExecution>();
    const int result = program.runner.GetResult();
    EXPECT_EQ(result, 0) << result << "\n" << execution->ItemText(CHLVStepExecution::kLog).toStdString();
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
    // What the customization page does and asks of the user. Its database pane turns the
    // synchronization through the history store off while there are no triggers; without that
    // a new session reads its changes from a history store that does not exist and copies no
    // row. And DB2 makes a unique index as a UNIQUE constraint, which takes no nullable column
    // (SQL0542N, as on a real server): the index over the nullable Email is an error there,
    // and the user leaves it out. Without that Customers is not made, nor the two tables whose
    // keys reference it, since a table is made whole or not at all.
    EXPECT_EQ(settings.m_pTargetStructure->GetWithTriggers(), 0);
    settings.m_pTargetStructure->SetCleanHistoryAfterUse(0);
    CNRTableInfo* customers = settings.m_pTargetStructure->GetTableByName(u"Customers");
    ASSERT_NE(customers, nullptr);
    CNRIndexInfo* email = customers->GetIndexByName(u"IX_Customers_Email");
    ASSERT_NE(email, nullptr);
    EXPECT_EQ(email->GetCorrect(), 63);
    email->SetSelected(0);

    execution->SetItemText(CHLVStepExecution::kSessionName, QStringLiteral("Demo to DB2"));
    ASSERT_TRUE(execution->IsItemChecked(CHLVStepExecution::kAutoStore));
    ui.boxes->boxes.clear();
    program.Run();
    ExpectAFinishedRun(program);
    EXPECT_TRUE(ui.boxes->boxes.empty());  // auto store saves silently
    EXPECT_EQ(TargetTables(), 4);
    ExpectTheDemoRows();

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
    ExpectTheDemoRows();
  }
}

}  // namespace
