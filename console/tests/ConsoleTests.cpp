#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "console/ConsoleMain.h"
#include "console/ConsoleWriter.h"
#include "console/SessionRunner.h"
#include "platform/process/CommandLine.h"
#include "platform/registry/Registry.h"
#include "platform/text/Text.h"

namespace fs = std::filesystem;

namespace {

constexpr char16_t kTitle[] = u"Velmora for MSSQL & DB2";

// A fresh user with the fake windowed program installed as "Tavrel" in its program folder.
class Console : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/nr-console-XXXXXX";
    root_ = ::mkdtemp(pattern);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
      fs::create_directories(root_ / name);
      ::setenv(name, (root_ / name).c_str(), 1);
    }
    fs::create_directories(root_ / "program");
    fs::create_symlink(NR_FAKE_TAVREL, root_ / "program" / "Tavrel");
    Store().WriteString(u"Common", u"HomeDir", nr::FromUtf8((root_ / "program").string() + "/"));
  }
  void TearDown() override {
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "FAKE_TAVREL_MODE", "FAKE_TAVREL_RECORD"})
      ::unsetenv(name);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  static nr::RegistryStore Store() { return nr::RegistryStore(u"Korvane Technologies", kTitle); }

  // Runs one session through the runner; the output is what a log file would receive.
  int RunSession(const char* mode, CSessionRunner& runner, std::string& output) {
    ::setenv("FAKE_TAVREL_MODE", mode, 1);
    const fs::path out = root_ / "out.txt";
    std::FILE* file = std::fopen(out.c_str(), "w");
    int code;
    {
      CConsoleWriter writer(fileno(file), false);
      code = runner.Run(kTitle, u"Tavrel", u"Demo", &writer);
    }
    std::fclose(file);
    std::ifstream in(out);
    output.assign(std::istreambuf_iterator<char>(in), {});
    return code;
  }

  fs::path root_;
};

}  // namespace

TEST(ConsoleArguments, SessionArgumentAndElements) {
  struct Case {
    std::u16string argument, name;
  } cases[] = {{u"/Session:Demo run", u"Demo run"},
               {u"/Session:\"Demo run\"", u"Demo run"},
               {u"/session:Demo", u""},
               {u"/Session:", u""},
               {u"xx/Session:Demo", u""},  // a switch starts its argument
               {u"/Session:\"Demo\" x", u"\"Demo\" x"},  // a name is read whole
               {u"/Session:\"\"Demo\"\"", u"\"Demo\""},
               {u"Demo", u""}};
  for (const Case& c : cases) EXPECT_EQ(GetSessionArgument(c.argument), c.name) << nr::ToUtf8(c.argument);

  EXPECT_EQ(ExtractElement(u"<A>x</A>", u"<A>", u"</A>"), u"x");
  EXPECT_EQ(ExtractElement(u"<A>x</A><A>y</A>", u"<A>", u"</A>"), u"x");
  EXPECT_EQ(ExtractElement(u"</A><A>x", u"<A>", u"</A>"), u"");
  EXPECT_EQ(ExtractElement(u"<A>x", u"<A>", u"</A>"), u"");
  EXPECT_EQ(ExtractElement(u"<A>&lt;</A>", u"<A>", u"</A>"), u"&lt;");  // nothing is unescaped
}

TEST(ConsoleArguments, UsageOnWrongArgumentsEndsWithMinusOne) {
  struct Case {
    std::vector<std::string> args;
  } cases[] = {{{"Tavrel_Cons"}}, {{"Tavrel_Cons", "/Session:A", "B"}}, {{"Tavrel_Cons", "/session:A"}},
               {{"Tavrel_Cons", "/Session:"}}};
  for (const Case& c : cases) {
    std::vector<char*> argv;
    for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
    char pattern[] = "/tmp/nr-usage-XXXXXX";
    const int fd = ::mkstemp(pattern);
    {
      CConsoleWriter writer(fd, false);
      EXPECT_EQ(ConsoleMain(static_cast<int>(argv.size()), argv.data(), writer), -1);
    }
    ::close(fd);
    std::ifstream in(pattern);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ::unlink(pattern);
    EXPECT_EQ(text, "Tavrel command line helper.\nInvalid arguments.\n\nUsage: \n  Tavrel_Cons /Session:\"Session Name\"\n");
  }
}

TEST_F(Console, ShowsTheStatusAndReturnsTheProgramsExitCode) {
  CSessionRunner runner;
  std::string output;
  EXPECT_EQ(RunSession("exit:2", runner, output), 2);
  EXPECT_EQ(output, "Creating table 'T'.\n57%\nTable 'T' failed.\nDone.\nE\n0%\n");
}

TEST_F(Console, ProgramThatServesNoCommandPipe) {
  CSessionRunner runner;
  std::string output;
  EXPECT_EQ(RunSession("no-pipe", runner, output), -1);
  EXPECT_EQ(output, "-- Error connecting to converter. Check session name.\n");
}

TEST_F(Console, ProgramThatCannotBeStarted) {
  Store().WriteString(u"Common", u"HomeDir", u"");  // no program folder: "Tavrel" alone is not found
  CSessionRunner runner;
  std::string output;
  EXPECT_EQ(RunSession("exit:0", runner, output), -1);
  EXPECT_EQ(output, "-- Error creating process: No such file or directory\n");
}

// A stop request made while the program starts goes out once the command pipe is connected:
// one "<STOP>" of 14 bytes.
TEST_F(Console, StopGoesOutAsTheFourteenBytesOfStop) {
  const fs::path record = root_ / "stop.bin";
  ::setenv("FAKE_TAVREL_RECORD", record.c_str(), 1);
  CSessionRunner runner;
  std::thread stopper([&runner] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    runner.RequestStop();
  });
  std::string output;
  EXPECT_EQ(RunSession("stop", runner, output), 3);
  stopper.join();
  std::ifstream in(record, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(bytes, std::string("<\0S\0T\0O\0P\0>\0\0\0", 14));
}

// A program that ignores the stop is ended by force after the grace; the run counts as
// stopped (3), not as a success.
TEST_F(Console, ProgramThatOutlivesTheGraceIsEndedAndTheRunStopped) {
  CSessionRunner runner;
  runner.SetStopGrace(200);
  std::thread stopper([&runner] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    runner.RequestStop();
  });
  std::string output;
  EXPECT_EQ(RunSession("ignore-stop", runner, output), CSessionRunner::kExitStopped);
  stopper.join();
}

// A program that never serves its command pipe, with a stop asked for once it runs: after
// the grace the console ends the program before it ends itself, and the run is stopped.
TEST_F(Console, ProgramThatNeverConnectsIsEndedWhenTheConsoleGivesUp) {
  const fs::path record = root_ / "pid.txt";
  ::setenv("FAKE_TAVREL_RECORD", record.c_str(), 1);
  CSessionRunner runner;
  runner.SetStopGrace(100);
  pid_t pid = 0;
  std::thread stopper([&] {
    while (pid <= 0) {  // the program has started once it wrote its id
      std::ifstream(record) >> pid;
      if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    runner.RequestStop();
  });
  std::string output;
  EXPECT_EQ(RunSession("silent", runner, output), CSessionRunner::kExitStopped);
  stopper.join();
  EXPECT_EQ(output, "");
  EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped
}

TEST(ConsoleArguments, NameThatCannotBePassedWholeIsRefused) {
  const std::vector<std::string> arguments{"/Session:caf\xE9", "/Session:" + std::string(nr::kMaxPassedNameLength + 1, 'x')};
  for (const std::string& arg : arguments) {
    std::vector<char*> argv{const_cast<char*>("Tavrel_Cons"), const_cast<char*>(arg.c_str())};
    char pattern[] = "/tmp/nr-usage-XXXXXX";
    const int fd = ::mkstemp(pattern);
    {
      CConsoleWriter writer(fd, false);
      EXPECT_EQ(ConsoleMain(2, argv.data(), writer), -1);
    }
    ::close(fd);
    std::ifstream in(pattern);
    const std::string text(std::istreambuf_iterator<char>(in), {});
    ::unlink(pattern);
    EXPECT_NE(text.find("cannot be passed to Tavrel whole"), std::string::npos) << text;
  }
}

TEST_F(Console, HiddenWindowSettingIsRead) {
  EXPECT_FALSE(IsCommandLineWindowHidden(kTitle));
  Store().WriteDword(u"SessionManager", u"HideCommandLineWindow", 1);
  EXPECT_TRUE(IsCommandLineWindowHidden(kTitle));
  EXPECT_EQ(CSessionRunner::ReadHomeDir(kTitle), nr::FromUtf8((root_ / "program").string() + "/"));
  Store().WriteString(u"Common", u"HomeDir", std::u16string(260, u'x'));  // too long for the program
  EXPECT_EQ(CSessionRunner::ReadHomeDir(kTitle), u"");
}

TEST(ConsoleWriterOnTerminal, PercentStandsAtTheRightEdgeOfTheTextsRow) {
  char pattern[] = "/tmp/nr-term-XXXXXX";
  const int fd = ::mkstemp(pattern);
  {
    CConsoleWriter writer(fd, true);  // not a real terminal: the width is the default 80
    writer.WriteOperation(u"Copying 'T'.");
    writer.WriteProgress(57);
    writer.WriteError(u"failed");
  }
  ::close(fd);
  std::ifstream in(pattern);
  const std::string text(std::istreambuf_iterator<char>(in), {});
  ::unlink(pattern);
  EXPECT_EQ(text, "\r\x1b[75C    \r\nCopying 'T'.\r\x1b[75C57%\r\x1b[75C    \r\n-- failed");
}
