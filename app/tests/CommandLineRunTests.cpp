// Command lines of the windowed program and the console program, run for real with no display:
// each ends with the code the start-up rules give, and a session run runs the session named
// and no other. Every stored session copies into a DB2 schema of its own, so the schemas that
// exist after a run tell which sessions ran.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

#include "app/settings/HLVSettings.h"
#include "app/startup/HalvardApp.h"
#include "app/tests/AppTestFolders.h"
#include "app/tools/HLVDemoSession.h"
#include "core/factory/NRCoreModule.h"
#include "platform/files/FileLock.h"
#include "platform/process/ChildProcess.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/mssql/store/MsSession.h"

namespace fs = std::filesystem;

namespace {

const std::string kTavrel = NR_TAVREL;
const std::string kConsole = NR_TAVREL_CONS;

// Stored sessions and the schema each copies into.
struct StoredSession {
  std::u16string name;
  std::string schema;
};
const StoredSession kSessions[] = {
    {u"Plain", "S1"},
    {u"\"Plain\" x", "S2"},          // begins with a quoted name of another session
    {u"x /Pipe_Command:y", "S3"},    // holds another switch
    {u"\"Plain\"", "S4"},            // another session's name in quotes
};

struct CommandCase {
  const char* label;
  std::string command;  // shell words after "exec"
  int code;
  std::string ranSchema;    // empty: no session ran
  std::string outputHas;    // a text the output must hold
};

// A shell word of one argument.
std::string Word(const std::string& text) {
  std::string word = "'";
  for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

const CommandCase kCases[] = {
    {"NoArgumentsPrintUsage", kTavrel, 1, "", "Usage: Tavrel /Session:"},
    {"LowerCaseSwitchIsNoSession", kTavrel + " /session:Plain", 1, "", "Usage: Tavrel"},
    {"UnknownSwitch", kTavrel + " /Unknown", 1, "", "no display"},
    {"HelpPrintsUsage", kTavrel + " '/?'", 0, "", "Usage: Tavrel"},
    {"HelpWinsOverALaterSession", kTavrel + " '/?' /Session:Plain", 0, "", "Usage: Tavrel"},
    {"UninstallAnswersNoWithoutDisplay", kTavrel + " /Uninstall /Session:Plain", 0, "", "No: there is no display"},
    {"InstallWinsOverALaterSession", kTavrel + " /Install /Session:Plain", 0, "", ""},
    {"SessionRuns", kTavrel + " /Session:Plain", 0, "S1", ""},
    {"QuotedSessionRuns", kTavrel + " " + Word("/Session:\"Plain\""), 0, "S1", ""},
    {"SwitchInsideAnArgumentIsNoSwitch", kTavrel + " " + Word("x/Session:Plain"), 1, "", "Usage"},
    {"NameBeginningWithAQuotedName", kTavrel + " " + Word("/Session:\"Plain\" x"), 0, "S2", ""},
    {"EmptyName", kTavrel + " /Session:", 1, "", "names no session"},
    {"UnknownSession", kTavrel + " /Session:Nobody", 1, "", ""},
    {"ConsoleRunsTheSession", kConsole + " /Session:Plain", 0, "S1", "Process completed successfully."},
    {"ConsoleNameBeginningWithAQuotedName", kConsole + " " + Word("/Session:\"Plain\" x"), 0, "S2",
     "Process completed successfully."},
    {"ConsoleNameHoldingASwitch", kConsole + " " + Word("/Session:x /Pipe_Command:y"), 0, "S3",
     "Process completed successfully."},
    {"ConsoleNameInQuotes", kConsole + " " + Word("/Session:\"\"Plain\"\""), 0, "S4", "Process completed successfully."},
    {"ConsoleUnknownSession", kConsole + " /Session:Nobody", 255, "", "Check session name."},
    {"ConsoleTwoArguments", kConsole + " /Session:Plain x", 255, "", "Usage:"},
    {"ConsoleSwitchInsideAnArgument", kConsole + " " + Word("x/Session:Plain"), 255, "", "Usage:"},
    {"ConsoleNameTooLong", kConsole + " /Session:" + std::string(600, 'x'), 255, "", "cannot be passed"},
};

void PrintTo(const CommandCase& c, std::ostream* os) { *os << c.label; }

// Runs a command line with no display, its output in a file of the folder; returns the exit
// code. A run that has not ended after two minutes has hung.
int RunWithoutDisplay(const fs::path& folder, const std::string& command, std::string& output) {
  const fs::path out = folder / "out.txt";
  int error = 0;
  auto child = nr::ChildProcess::Start(
      {"/bin/sh", "-c",
       "unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM; exec " + command + " >'" + out.string() + "' 2>&1 </dev/null"},
      "", error);
  EXPECT_TRUE(child);
  if (!child) return -100;
  if (!child->Wait(120000)) {
    child->Terminate();
    child->Wait(nr::ChildProcess::kWaitForever);
    ADD_FAILURE() << "hung: " << command;
    return -101;
  }
  std::ifstream in(out, std::ios::binary);
  output.assign(std::istreambuf_iterator<char>(in), {});
  return child->ExitCode().value_or(-100);
}

class CommandLineRun : public UserFolders, public ::testing::WithParamInterface<CommandCase> {
 protected:
  void SetUp() override {
    UserFolders::SetUp();
    MakeSmallServers(u"(1, N'x')");
    if (HasFatalFailure()) return;
    CHLVSettings settings;
    settings.LoadSettings();
    for (const StoredSession& session : kSessions) {
      HLVDemoSessionPlan plan;
      plan.sessionName = session.name;
      plan.msDatabase = u"Small";
      plan.db2Database = u"TARGET";
      plan.db2Schema = nr::FromUtf8(session.schema);
      plan.password = u"p";
      ASSERT_EQ(HLVStoreDemoSession(settings, plan), u"");
    }
    settings.SaveSettings();  // HomeDir: the console program finds Tavrel beside these tests
  }

  // The schemas that hold a copied table.
  static std::set<std::string> RanSchemas() {
    std::set<std::string> ran;
    for (const StoredSession& session : kSessions)
      if (fs::exists(db2::DatabaseFolder(nr::StandinDataRoot(), u"TARGET") / (session.schema + ".schema.sqlite")))
        ran.insert(session.schema);
    return ran;
  }

  int Run(const std::string& command, std::string& output) { return RunWithoutDisplay(root_, command, output); }
};

}  // namespace

TEST_P(CommandLineRun, EndsWithItsCodeAndRunsOnlyTheSessionNamed) {
  const CommandCase& c = GetParam();
  std::string output;
  EXPECT_EQ(Run(c.command, output), c.code) << output;
  EXPECT_EQ(RanSchemas(), c.ranSchema.empty() ? std::set<std::string>{} : std::set<std::string>{c.ranSchema}) << output;
  EXPECT_NE(output.find(c.outputHas), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Lines, CommandLineRun, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CommandCase>& info) { return info.param.label; });

// The same session started while a run of it holds its lock: refused at once, nothing copied.
TEST_F(UserFolders, SessionAlreadyRunningIsRefused) {
  // Sessions aren't needed: the refusal comes before the session is read.
  nr::FileLock::Result result;
  const auto lockFile = CHalvardApp::SessionLockFile(u"Plain");
  ASSERT_TRUE(lockFile);
  auto held = nr::FileLock::TryLock(*lockFile, result);
  ASSERT_TRUE(held);
  std::string output;
  EXPECT_EQ(RunWithoutDisplay(root_, kTavrel + " /Session:Plain", output), 1);
  EXPECT_NE(output.find("session \"Plain\" is already running"), std::string::npos) << output;
}

// A session file nested far deeper than any stack: the program refuses it and ends with 1.
TEST_F(UserFolders, DeeplyNestedSessionFileEndsAsAFailure) {
  CHLVSettings settings;
  settings.LoadSettings();
  std::u16string text = u"<Session>\n<Name>Deep</Name>\n<VersionHi>2</VersionHi>\n<VersionLo>0</VersionLo>\n";
  for (int i = 0; i < 300000; ++i) text += u"<a>\n";
  fs::create_directories(nr::ToUtf8(settings.m_strSessionDirectory));
  WriteBytes(fs::path(nr::ToUtf8(settings.m_strSessionDirectory)) / "Deep.sav", SessionBytes(text));
  std::string output;
  EXPECT_EQ(RunWithoutDisplay(root_, kTavrel + " /Session:Deep", output), 1) << output;
  EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;  // no crash
  EXPECT_NE(output.find("Tavrel: session \"Deep\""), std::string::npos) << output;
}

// What a run writes is the user's alone: its database, the run log and their folders.
TEST_F(CommandLineRun, RunLeavesItsDataPrivate) {
  std::string output;
  ASSERT_EQ(Run(kTavrel + " /Session:Plain", output), 0) << output;
  CHLVSettings settings;
  settings.LoadSettings();
  const auto mode = [](const fs::path& path) {
    std::error_code ec;
    return static_cast<unsigned>(fs::status(path, ec).permissions() & fs::perms::all);
  };
  const fs::path target = db2::DatabaseFolder(nr::StandinDataRoot(), u"TARGET");
  EXPECT_EQ(mode(target), 0700u);
  EXPECT_EQ(mode(target / "S1.schema.sqlite"), 0600u);
  const fs::path logs(nr::ToUtf8(settings.m_strLoggerDirectory));
  EXPECT_EQ(mode(logs), 0700u);
  EXPECT_EQ(mode(logs / nr::ToUtf8(settings.m_strLogFileName)), 0600u);
  EXPECT_EQ(mode(nr::ToUtf8(settings.m_strSessionDirectory)), 0700u);
}
