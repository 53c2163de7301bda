// Stored sessions run for real: the windowed program unattended and through the console
// program, against the stand-in servers, in a fresh per-user world.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "app/runner/HLVCopyRunner.h"
#include "app/settings/HLVClock.h"
#include "app/settings/HLVSettings.h"
#include "app/startup/HalvardApp.h"
#include "app/tests/AppTestFolders.h"
#include "app/tests/RunControl.h"
#include "app/tools/HLVDemoSession.h"
#include "core/factory/NRCoreModule.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRFieldInfo.h"
#include "model/NRTableInfo.h"
#include "platform/process/ChildProcess.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/mssql/store/MsSession.h"

namespace fs = std::filesystem;

namespace {

class RealRun : public UserFolders {
 protected:
  void SetUp() override {
    UserFolders::SetUp();
    MakeSmallServers(u"(1, N'caf\u00e9'), (2, NULL)");
    if (HasFatalFailure()) return;
    settings_.LoadSettings();
    ASSERT_EQ(Store(u"Small"), u"");
    // The same session with a column whose chosen type DB2 does not know: that table fails.
    settings_.LoadSession(u"Small");
    auto* name = dynamic_cast<CNRFieldInfo*>(settings_.m_pTargetStructure->m_Tables.GetAt(0)->GetFieldByName(u"Name"));
    ASSERT_NE(name, nullptr);
    name->SetTypeMapped(u"NOSUCHTYPE");
    ASSERT_EQ(settings_.SaveSession(u"Broken", 0, nullptr), 1);
    settings_.SaveSettings();  // HomeDir: the console program finds Tavrel beside these tests
  }

  std::u16string Store(const std::u16string& name) {
    HLVDemoSessionPlan plan;
    plan.sessionName = name;
    plan.msDatabase = u"Small";
    plan.db2Database = u"TARGET";
    plan.db2Schema = u"APP";
    plan.password = u"s3cret";
    return HLVStoreDemoSession(settings_, plan);
  }

  // Runs a program of the build with its output in a file; returns its exit code.
  int RunProgram(const std::string& command, std::string* output = nullptr, bool interrupt = false) {
    const fs::path out = root_ / "out.txt";
    std::unique_ptr<runcontrol::HeldWriteLock> held;
    if (interrupt) {
      held = std::make_unique<runcontrol::HeldWriteLock>(nr::StandinDataRoot() / "db2" / "TARGET" / "SYSCAT.sqlite");
      EXPECT_TRUE(held->Held());
    }
    int error = 0;
    auto child = nr::ChildProcess::Start({"/bin/sh", "-c", "exec " + command + " >'" + out.string() + "' 2>&1"}, "",
                                         error);
    EXPECT_TRUE(child);
    if (!child) return -100;
    if (interrupt) {
      // Ctrl+C while the run waits at its first write to the destination's catalog, which is
      // held until the stop has reached the program: the run can never finish first.
      const fs::path pipes = root_ / "XDG_RUNTIME_DIR" / "velmora";
      EXPECT_TRUE(runcontrol::WaitFor([&] { return runcontrol::CommandPipeConnected(pipes); }))
          << "the console never connected its command pipe";
      ::kill(child->Pid(), SIGINT);
      EXPECT_TRUE(runcontrol::WaitFor([&] { return runcontrol::CommandPipeStates(pipes).empty(); }))
          << "the stop never reached the program";
      held.reset();
    }
    child->Wait(nr::ChildProcess::kWaitForever);
    if (output) *output = ReadBytes(out);
    return child->ExitCode().value_or(-100);
  }

  CHLVSettings settings_;
};

const std::string kTavrel = NR_TAVREL;
const std::string kConsole = NR_TAVREL_CONS;

}  // namespace

TEST_F(RealRun, UnattendedExitCodes) {
  EXPECT_EQ(RunProgram(kTavrel + " '/Session:Broken'"), 2);  // before its table exists
  EXPECT_EQ(RunProgram(kTavrel + " '/Session:Nobody'"), 1);
  EXPECT_EQ(RunProgram(kTavrel + " '/Session:\"Small\"'"), 0);
}

TEST_F(RealRun, ConsoleShowsTheRunAndReturnsItsResult) {
  std::string output;
  EXPECT_EQ(RunProgram(kConsole + " '/Session:Broken'", &output), 2);  // before its table exists
  EXPECT_NE(output.find("Process completed, but several errors occurred during operation."), std::string::npos);

  EXPECT_EQ(RunProgram(kConsole + " '/Session:Small'", &output), 0) << output;
  EXPECT_NE(output.find("Process started.\n"), std::string::npos) << output;
  EXPECT_NE(output.find("Process completed successfully.\n"), std::string::npos) << output;
  EXPECT_NE(output.find("100%\n"), std::string::npos) << output;

  EXPECT_EQ(RunProgram(kConsole + " '/Session:Nobody'", &output), 255);
  EXPECT_NE(output.find("-- Error connecting to converter. Check session name."), std::string::npos) << output;
}

// A session into MS SQL Server whose source has views runs again and again: the views made by
// the first run are reported as existing and each run ends with 0.
TEST_F(RealRun, SessionWithViewsRunsAgainWithZero) {
  {
    nr::mssql::MsSession ms(u"localhost", u"Small");
    ms.Run(u"CREATE VIEW [dbo].[Named] AS SELECT [ID], [Name] FROM [dbo].[Items] WHERE [Name] IS NOT NULL");
    ms.Run(u"CREATE VIEW [dbo].[NamedIds] AS SELECT [ID] FROM [dbo].[Named]");
  }
  HLVDemoSessionPlan plan;
  plan.sessionName = u"Views";
  plan.msDatabase = u"Small";
  plan.msDestinationHost = u"localhost";
  plan.msDestinationDatabase = u"SmallCopy";
  plan.password = u"s3cret";
  ASSERT_EQ(HLVStoreDemoSession(settings_, plan), u"");
  settings_.SaveSettings();
  std::string output;
  EXPECT_EQ(RunProgram(kConsole + " '/Session:Views'", &output), 0) << output;
  EXPECT_NE(output.find("Create view \"NamedIds\""), std::string::npos) << output;
  for (int run = 2; run <= 3; ++run) {
    EXPECT_EQ(RunProgram(kConsole + " '/Session:Views'", &output), 0) << "run " << run << ":\n" << output;
    EXPECT_NE(output.find("View 'NamedIds' exists. Skipping creation."), std::string::npos) << output;
  }
  nr::mssql::MsSession copy(u"localhost", u"SmallCopy");
  EXPECT_EQ(copy.Run(u"SELECT COUNT(*) FROM [dbo].[NamedIds]").rows.at(0).at(0).integer, 1);
}

TEST_F(RealRun, CtrlCStopsTheRunAndTheConsoleExitsWithThree) {
  std::string output;
  EXPECT_EQ(RunProgram(kConsole + " '/Session:Small'", &output, true), 3) << output;
  EXPECT_NE(output.find("Process aborted by user."), std::string::npos) << output;
}

namespace {

struct Page : CHLVRunPage {
  void SetProgress(int&, int& total) override { last = total; }
  void AppendLog(const std::u16string& text) override { lines.push_back(text); }
  std::atomic<int> last{-1};
  std::vector<std::u16string> lines;
};

struct Window : CHLVRunWindow {
  void OnRunEnded() override { ++ended; }
  std::atomic<int> ended{0};
};

}  // namespace

TEST_F(RealRun, RunnerFeedsThePageAndTheLog) {
  CHalvardApp app;
  app.m_Settings.LoadSettings();
  ASSERT_TRUE(app.PrepareSession(u"Broken"));
  Page page;
  Window window;
  CHLVCopyRunner& runner = app.m_CopyRunner;
  for (int run = 0; run < 2; ++run) {
    runner.StartRun(&window, &page);
    runner.StartRun(&window, &page);  // ignored while running
    runner.WaitForRun();
  }
  EXPECT_EQ(window.ended, 2);
  EXPECT_EQ(runner.GetResult(), 2);
  EXPECT_EQ(page.last, 0);  // the closing report resets the bars
  bool errorShown = false;
  for (const auto& line : page.lines) errorShown = errorShown || line.starts_with(u"-- ");
  EXPECT_TRUE(errorShown);

  // The shared log holds the second run only, each line stamped.
  const std::string log = ReadBytes(nr::ToUtf8(runner.GetLogFile()));
  std::size_t starts = 0;
  for (auto at = log.find("]: Process started."); at != std::string::npos; at = log.find("]: Process started.", at + 1))
    ++starts;
  EXPECT_EQ(starts, 1u);
  EXPECT_EQ(log.front(), '[');
  EXPECT_NE(log.find("]: -- "), std::string::npos);
}

TEST_F(RealRun, PerRunLogNamedByStartAndSession) {
  std::tm start{};
  start.tm_year = 2026 - 1900;
  start.tm_mon = 11;
  start.tm_mday = 15;
  start.tm_hour = 1;
  start.tm_min = 4;
  start.tm_sec = 22;
  start.tm_isdst = -1;
  const std::time_t when = std::mktime(&start);
  EXPECT_EQ(CHLVCopyRunner::MakeRunLogName(when, u"S"), u"2026-12-15 01.04.22_S.log");
  EXPECT_EQ(CHLVCopyRunner::MakeRunLogName(when, u"../a/b:c"), u"2026-12-15 01.04.22_.._a_b_c.log");

  HLVSetClock([when] { return when; });
  CHalvardApp app;
  app.m_Settings.LoadSettings();
  ASSERT_TRUE(app.PrepareSession(u"Small"));
  app.m_Settings.m_strSessionName = u"../S";
  app.m_Settings.m_bLogSavedEachCommit = 1;
  CHLVCopyRunner& runner = app.m_CopyRunner;
  runner.StartRun(nullptr, nullptr);
  runner.WaitForRun();
  HLVSetClock({});
  EXPECT_EQ(runner.GetResult(), 0);
  EXPECT_TRUE(fs::exists(nr::ToUtf8(app.m_Settings.m_strLoggerDirectory) + "2026-12-15 01.04.22_.._S.log"));
}

// A worker that cannot be started ends the run as failed, and the window is told.
TEST_F(RealRun, FailedThreadStartEndsTheRun) {
  Window window;
  CHLVCopyRunner runner(settings_);
  runner.SetThreadStarter([](std::function<void()>) -> std::thread { throw std::system_error(EAGAIN, std::generic_category()); });
  runner.SetResult(0);
  runner.StartRun(&window, nullptr);
  EXPECT_EQ(runner.IsRunning(), 0);
  EXPECT_EQ(runner.GetResult(), 1);
  EXPECT_EQ(window.ended, 1);
}
