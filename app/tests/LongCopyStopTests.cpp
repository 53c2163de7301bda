// Ctrl+C in the console during a long copy: the run stops within the table, the console
// ends with 3 and the destination keeps the rows written before the stop. The copy waits at
// its first write for the destination's lock, which the test gives up only once the stop has
// reached the program, so the copy can never finish first.

#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>

#include "app/settings/HLVSettings.h"
#include "app/tests/AppTestFolders.h"
#include "app/tests/RunControl.h"
#include "app/tools/HLVDemoSession.h"
#include "core/factory/NRCoreModule.h"
#include "platform/process/ChildProcess.h"
#include "platform/settings/DataRoot.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "standins/db2/Session.h"
#include "standins/mssql/store/MsSession.h"

namespace {

// Drives the console program as a child process against a small source table and an empty
// destination, and judges it by exit code, captured output and row count. The fixture stores the
// session "Big" with its source table still empty; the test runs it once, fills the source, then
// runs it again and interrupts it. The second run is steered by a held write lock and by polling
// the output file and the command pipe, so no step relies on a fixed delay. FillSource inserts in
// thousands, so kRows must stay a multiple of 1000.
constexpr int kRows = 40000;

using namespace runcontrol;

class LongCopy : public UserFolders {
 protected:
  void SetUp() override {
    UserFolders::SetUp();
    ASSERT_EQ(NRCoreInit(u""), 1);
    {
      nr::mssql::MsSession ms(u"localhost", u"");
      ms.CreateDatabase(u"Big");
      ms.UseDatabase(u"Big");
      ms.Run(u"CREATE TABLE [dbo].[Numbers] ([ID] INT NOT NULL PRIMARY KEY, [Label] NVARCHAR(40) NULL)");
    }
    db2::CreateDatabase(nr::StandinDataRoot(), u"BIGDB");
    CHLVSettings settings;
    settings.LoadSettings();
    HLVDemoSessionPlan plan;
    plan.sessionName = u"Big";
    plan.msDatabase = u"Big";
    plan.db2Database = u"BIGDB";
    // The plan sets no db2Schema, while DestinationRows and the lock's path both name APP; the
    // plan's default has to agree with them.
    ASSERT_EQ(HLVStoreDemoSession(settings, plan), u"");
    settings.SaveSettings();
  }
  static void FillSource() {
    nr::mssql::MsSession ms(u"localhost", u"");
    ms.UseDatabase(u"Big");
    // SQL Server takes at most 1000 rows in one VALUES list, hence 40 inserts: the first covers
    // IDs 1 to 1000, the last 39001 to 40000.
    for (int first = 1; first <= kRows; first += 1000) {
      std::u16string insert = u"INSERT INTO [dbo].[Numbers] ([ID], [Label]) VALUES ";
      for (int id = first; id < first + 1000; ++id)
        insert += nr::Format(u"%s(%d, N'row %d')", id == first ? u"" : u",", id, id);
      ms.Run(insert);
    }
  }
  std::optional<nr::ChildProcess> StartConsole(const std::filesystem::path& out) {
    int error = 0;
    // The exec replaces the shell with the console, so Pid() is the console's own and the SIGINT
    // goes to it.
    return nr::ChildProcess::Start(
        {"/bin/sh", "-c", std::string("exec ") + NR_TAVREL_CONS + " '/Session:Big' >'" + out.string() + "' 2>&1"},
        "", error);
  }
  static std::int64_t DestinationRows() {
    auto session = db2::Connect(nr::StandinDataRoot(), u"BIGDB", u"APP");
    const auto result = session->Execute(u"SELECT COUNT(*) FROM NUMBERS");
    return result.rows.At(0, 0).AsInteger();
  }
};

}  // namespace

TEST_F(LongCopy, CtrlCDuringTheCopyStopsTheRunAndKeepsWhatWasWritten) {
  // A first run over the empty source makes the destination table.
  {
    const std::filesystem::path first = root_ / "first.txt";
    auto console = StartConsole(first);
    ASSERT_TRUE(console);
    console->Wait(nr::ChildProcess::kWaitForever);
    ASSERT_EQ(console->ExitCode(), 0) << ReadBytes(first);
    ASSERT_EQ(DestinationRows(), 0);
  }
  FillSource();

  const std::filesystem::path out = root_ / "out.txt";
  // Taken before the console starts, so the copy can't write a row first; held by pointer so that
  // it can be released mid-test.
  auto lock = std::make_unique<HeldWriteLock>(nr::StandinDataRoot() / "db2" / "BIGDB" / "APP.schema.sqlite");
  ASSERT_TRUE(lock->Held());
  auto console = StartConsole(out);
  ASSERT_TRUE(console);
  ASSERT_TRUE(WaitFor([&] { return ReadBytes(out).find("Synchronizing data in table") != std::string::npos; }))
      << ReadBytes(out);
  const std::filesystem::path pipes = root_ / "XDG_RUNTIME_DIR" / "velmora";
  // A signal sent before this connection exists would not test the stop's way through the pipe.
  ASSERT_TRUE(WaitFor([&] { return CommandPipeConnected(pipes); })) << "the console never connected its command pipe";
  ::kill(console->Pid(), SIGINT);
  ASSERT_TRUE(WaitFor([&] { return CommandPipeStates(pipes).empty(); })) << "the stop never reached the program";
  lock.reset();

  console->Wait(nr::ChildProcess::kWaitForever);
  const std::string output = ReadBytes(out);
  EXPECT_EQ(console->ExitCode(), 3) << output;
  EXPECT_NE(output.find("Process aborted by user."), std::string::npos) << output;
  const std::int64_t rows = DestinationRows();
  // Zero rows is a valid outcome, as the stop may take effect before anything is stored; 40000
  // would mean that the copy had finished.
  EXPECT_LT(rows, kRows);
  EXPECT_GE(rows, 0);
}
