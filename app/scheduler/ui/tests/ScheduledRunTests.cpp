// A scheduled session end to end, on a clock the test sets: the task made on the scheduling page
// through the task wizard for a stored session, the due-runner called before and after the
// task's moment, the session run through the console program of the build, and Run and
// Terminate from the page. The session's name holds blanks, quotes, $, back-quotes and
// non-ASCII letters: it must reach the console program byte for byte, or no session is found.

#include <QComboBox>
#include <QListWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/scheduler/BatchFileWriter.h"
#include "app/scheduler/TaskWizardRules.h"
#include "app/scheduler/TriggerRules.h"
#include "app/scheduler/ui/CSchedulerDlg.h"
#include "app/scheduler/ui/CTriggerDialog.h"
#include "app/scheduler/ui/CWizardDialog.h"
#include "app/scheduler/ui/CXTabCtrl.h"
#include "app/scheduler/ui/tests/SchedulerUiSupport.h"
#include "app/settings/HLVSettings.h"
#include "app/tools/HLVDemoSession.h"
#include "app/ui/HLVResources.h"
#include "core/factory/NRCoreModule.h"
#include "platform/settings/DataRoot.h"
#include "platform/tasks/DueRunner.h"
#include "platform/tasks/LocalTime.h"
#include "platform/tasks/TaskProcess.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/db2/Session.h"
#include "standins/mssql/store/MsSession.h"

namespace {

namespace fs = std::filesystem;
using namespace nr::tasks;
using scheduler_ui_test::SchedulerUiFixture;
using scheduler_ui_test::WaitFor;
using scheduler_ui_test::WhenModal;

const std::u16string kSession = u"Nächte \"A\" 'b' $HOME `id` Ωmega";
const std::u16string kTask = u"[Velmora__" + kSession + u"]";
const std::u16string kComment = u"Kopie für $USER 'nachts'";
// The values the destination must hold afterwards, exactly.
const std::u16string kNames[] = {u"caf\u00e9 \"quoted\" 'single'", u"$HOME `id` \\n", u"\u65e5\u672c \U0001F600"};

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class ScheduledRun : public ::testing::Test, public SchedulerUiFixture {
 protected:
  void SetUp() override {
    // A private world: settings, sessions, scripts, logs and the stand-in servers' data.
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "NR_DATA_ROOT"}) {
      fs::create_directories(folder / name);
      ::setenv(name, (folder / name).c_str(), 1);
    }
    // The pipes' sockets live here: a short path, as socket addresses are short.
    char runtime[] = "/tmp/nr-rt-XXXXXX";
    ASSERT_NE(::mkdtemp(runtime), nullptr);
    runtime_ = runtime;
    ::setenv("XDG_RUNTIME_DIR", runtime, 1);
    ASSERT_EQ(NRCoreInit(u""), 1);
    {
      nr::mssql::MsSession ms(u"localhost", u"");
      ms.CreateDatabase(u"Night");
      ms.UseDatabase(u"Night");
      ms.Run(u"CREATE TABLE [dbo].[Items] ([ID] INT NOT NULL PRIMARY KEY, [Name] NVARCHAR(40) NULL)");
      for (int i = 0; i < 3; ++i) {
        std::u16string quoted;
        for (char16_t c : kNames[i]) quoted += c == u'\'' ? u"''" : std::u16string(1, c);
        ms.Run(u"INSERT INTO [dbo].[Items] ([ID], [Name]) VALUES (" + nr::FromUtf8(std::to_string(i + 1)) + u", N'" +
               quoted + u"')");
      }
    }
    db2::CreateDatabase(nr::StandinDataRoot(), u"NIGHT");
    settings_.LoadSettings();
    HLVDemoSessionPlan plan;
    plan.sessionName = kSession;
    plan.msDatabase = u"Night";
    plan.db2Database = u"NIGHT";
    ASSERT_EQ(HLVStoreDemoSession(settings_, plan), u"");
    settings_.SaveSettings();  // HomeDir: the console program and Tavrel beside these tests

    page_ = std::make_unique<CSchedulerDlg>(&settings_, &host_, std::move(owned));
    page_->Create();
    host_.show();
  }
  void TearDown() override {
    // No task process may outlive the test.
    for (const auto& name : manager->GetStore().List()) {
      TerminateTask(manager->GetStore(), name);
      WaitFor([&] { return !IsTaskProcessAlive(manager->GetStore().LoadState(name)); }, 60000);
    }
    page_.reset();
    NRCoreDestroy();
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_RUNTIME_DIR", "NR_DATA_ROOT"}) ::unsetenv(name);
    std::error_code ec;
    if (!runtime_.empty()) fs::remove_all(runtime_, ec);
  }

  QTreeWidget* List() { return page_->findChild<QTreeWidget*>("702"); }
  QString Status() {
    page_->LoadData();
    return List()->topLevelItemCount() == 1 ? List()->topLevelItem(0)->text(2) : QString();
  }
  bool Running() { return IsTaskProcessAlive(manager->GetStore().LoadState(kTask)); }
  bool WaitForTheEnd() { return WaitFor([&] { return !Running(); }, 240000); }

  // The rows of the destination table, in key order; empty before the table exists.
  std::vector<std::u16string> DestinationNames() {
    auto session = db2::Connect(nr::StandinDataRoot(), u"NIGHT", u"APP");
    if (!session->Table(u"APP", u"Items")) return {};
    const auto result = session->Execute(u"SELECT \"Name\" FROM APP.\"Items\" ORDER BY \"ID\"");
    std::vector<std::u16string> names;
    for (std::size_t row = 0; row < result.rows.RowCount(); ++row) names.push_back(result.rows.At(row, 0).AsText());
    return names;
  }

  // New on the page, as a user: the session picked in the new-task wizard, then in the edit
  // wizard a daily trigger at 09:00 from `today`, the account and a comment.
  void MakeTheTask(CivilTime today) {
    WhenModal([this, today](QWidget* dialog) {
      auto* wizard = dynamic_cast<CWizardDialog*>(dialog);
      ASSERT_NE(wizard, nullptr);
      auto* sessions = wizard->SessionPage()->findChild<QComboBox*>("834");
      const int index = sessions->findText(hlv::ToQ(kSession));
      ASSERT_GE(index, 0) << "the wizard lists the stored sessions";
      sessions->setCurrentIndex(index);
      wizard->SessionPage()->SendCommand(834, kNotifySelChange);
      // The edit wizard follows once this one has closed.
      WhenModal([today](QWidget* second) {
        auto* edit = dynamic_cast<CWizardDialog*>(second);
        ASSERT_NE(edit, nullptr);
        ASSERT_EQ(edit->Tabs()->count(), 2);
        // The settings tab shows the task's values after its delay: type only after that.
        ASSERT_TRUE(QTest::qWaitFor([edit] { return !edit->SettingsPage()->TaskValuesPending(); }, 60000));
        CTriggerDialog* trigger = edit->TriggerPage();
        trigger->SetNow(today);
        trigger->findChild<QTimeEdit*>("602")->setTime(QTime(9, 0));
        trigger->findChild<QComboBox*>("603")->setCurrentIndex(trigger_rules::ComboIndexOfKind(trigger_rules::kDaily));
        trigger->SendCommand(603, kNotifySelChange);
        CTaskSettingsDialog* settings = edit->SettingsPage();
        settings->SetItemText(841, hlv::ToQ(kComment));
        settings->SetItemText(842, hlv::ToQ(CSchedulerManager::CurrentUserName()));
        settings->SetItemText(843, QStringLiteral("dropped"));
        settings->SetItemText(844, QStringLiteral("dropped"));
        edit->SendCommand(612);  // Trigger tab: on to Settings
        edit->SendCommand(612);  // Settings: saved, closed
      });
      wizard->SendCommand(612);
    });
    page_->SendCommand(703);
  }

  fs::path runtime_;
  QWidget host_;
  CHLVSettings settings_;
  std::unique_ptr<CSchedulerDlg> page_;
};

TEST_F(ScheduledRun, TheDueRunnerRunsTheWizardsTaskOnceThroughTheConsole) {
  const CivilTime today{2030, 1, 15, 8, 0, 0};
  const std::time_t moment = FromLocal({2030, 1, 15, 9, 0, 0});
  now = FromLocal(today);
  MakeTheTask(today);
  ASSERT_TRUE(boxes->texts.empty()) << nr::ToUtf8(boxes->texts.front());

  // The task, its script and its trigger as the wizards made them.
  const auto task = manager->ActivateTask(kTask);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->comment, kComment);
  EXPECT_EQ(task->account, CSchedulerManager::CurrentUserName());
  ASSERT_EQ(task->triggers.size(), 1u);
  EXPECT_EQ(task->triggers[0].TriggerType, TASK_TIME_TRIGGER_DAILY);
  EXPECT_EQ(task->application,
            task_wizard_rules::GetLoggerDirectory(u"") + kTask + u".sh");
  EXPECT_TRUE(CBatchFileWriter::IsTaskScript(task->application));
  const std::string script = ReadBytes(nr::ToUtf8(task->application));
  EXPECT_NE(script.find("# Session:" + nr::ToUtf8(kSession) + "\n"), std::string::npos) << script;
  EXPECT_NE(script.find("'/Session:\"Nächte \"A\" '\\''b'\\'' $HOME `id` Ωmega\"'\n"), std::string::npos) << script;
  ASSERT_EQ(List()->topLevelItemCount(), 1);
  EXPECT_EQ(List()->topLevelItem(0)->text(1), hlv::ToQ(kTask + u".job"));
  EXPECT_EQ(Status(), "Task has not been run");
  EXPECT_EQ(List()->topLevelItem(0)->text(3), hlv::ToQ(kComment));

  // Before its moment nothing runs; the first call only records its time.
  EXPECT_TRUE(RunDueTasks(manager->GetStore(), moment - 3600).firstCall);
  EXPECT_TRUE(RunDueTasks(manager->GetStore(), moment - 60).started.empty());
  EXPECT_FALSE(Running());
  EXPECT_TRUE(DestinationNames().empty());

  // After it, the task runs once.
  const DueReport due = RunDueTasks(manager->GetStore(), moment + 60);
  ASSERT_EQ(due.started, std::vector<std::u16string>{kTask + u".job"}) << (due.errors.empty() ? "" : due.errors[0]);
  now = moment + 60;
  ASSERT_TRUE(WaitForTheEnd());
  const std::string output = ReadBytes(manager->GetStore().OutputPath(kTask));
  EXPECT_NE(output.find("Process completed successfully."), std::string::npos) << output;
  EXPECT_EQ(DestinationNames(), std::vector<std::u16string>(std::begin(kNames), std::end(kNames)));
  const std::string log = ReadBytes(nr::ToUtf8(settings_.m_strLoggerDirectory + settings_.m_strLogFileName));
  EXPECT_NE(log.find("Process started."), std::string::npos) << log;
  EXPECT_EQ(Status(), "Task is ready");

  // Later calls before the next day's moment start nothing more.
  EXPECT_TRUE(RunDueTasks(manager->GetStore(), moment + 120).started.empty());
  now = moment + 3600;
  EXPECT_TRUE(RunDueTasks(manager->GetStore(), now).started.empty());
  EXPECT_EQ(manager->GetStore().LoadState(kTask).lastRun, moment + 60);
}

TEST_F(ScheduledRun, RunAndTerminateFromThePage) {
  now = FromLocal({2030, 1, 15, 8, 0, 0});
  MakeTheTask({2030, 1, 15, 8, 0, 0});
  ASSERT_EQ(Status(), "Task has not been run");
  List()->topLevelItem(0)->setSelected(true);

  page_->SendCommand(708);  // Run
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "Task is running");
  ASSERT_TRUE(Running());
  page_->SendCommand(707);  // Terminate, long before the run could have ended
  ASSERT_TRUE(WaitForTheEnd());
  const std::string output = ReadBytes(manager->GetStore().OutputPath(kTask));
  EXPECT_EQ(output.find("Process completed successfully."), std::string::npos) << output;
  page_->TaskList().FillStatus();
  EXPECT_EQ(List()->topLevelItem(0)->text(2), "Task is ready");

  // Run again and let it finish: the session runs through.
  page_->SendCommand(708);
  ASSERT_TRUE(WaitForTheEnd());
  EXPECT_EQ(DestinationNames(), std::vector<std::u16string>(std::begin(kNames), std::end(kNames)));
  EXPECT_EQ(Status(), "Task is ready");
}

}  // namespace
