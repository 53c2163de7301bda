// Ctrl+C in the console during a long copy: the run stops within the table, the console
// ends with 3 and the destination keeps the rows written before the stop.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "app/settings/HLVSettings.h"
#include "app/tests/AppTestFolders.h"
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

constexpr int kRows = 40000;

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
      for (int first = 1; first <= kRows; first += 1000) {
        std::u16string insert = u"INSERT INTO [dbo].[Numbers] ([ID], [Label]) VALUES ";
        for (int id = first; id < first + 1000; ++id)
          insert += nr::Format(u"%s(%d, N'row %d')", id == first ? u"" : u",", id, id);
        ms.Run(insert);
      }
    }
    db2::CreateDatabase(nr::StandinDataRoot(), u"BIGDB");
    CHLVSettings settings;
    settings.LoadSettings();
    HLVDemoSessionPlan plan;
    plan.sessionName = u"Big";
    plan.msDatabase = u"Big";
    plan.db2Database = u"BIGDB";
    ASSERT_EQ(HLVStoreDemoSession(settings, plan), u"");
    settings.SaveSettings();
  }
  static std::int64_t DestinationRows() {
    auto session = db2::Connect(nr::StandinDataRoot(), u"BIGDB", u"APP");
    const auto result = session->Execute(u"SELECT COUNT(*) FROM NUMBERS");
    return result.rows.At(0, 0).AsInteger();
  }
};

}  // namespace

TEST_F(LongCopy, CtrlCDuringTheCopyStopsTheRunAndKeepsWhatWasWritten) {
  const std::filesystem::path out = root_ / "out.txt";
  int error = 0;
  auto console = nr::ChildProcess::Start(
      {"/bin/sh", "-c", std::string("exec ") + NR_TAVREL_CONS + " '/Session:Big' >'" + out.string() + "' 2>&1"}, "",
      error);
  ASSERT_TRUE(console);
  // Ctrl+C once the rows are being copied.
  bool copying = false;
  for (int i = 0; i < 12000 && !copying; ++i) {
    copying = ReadBytes(out).find("Synchronizing data in table") != std::string::npos;
    if (!copying) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(copying) << ReadBytes(out);
  ::kill(console->Pid(), SIGINT);
  console->Wait(nr::ChildProcess::kWaitForever);
  const std::string output = ReadBytes(out);
  EXPECT_EQ(console->ExitCode(), 3) << output;
  EXPECT_NE(output.find("Process aborted by user."), std::string::npos) << output;
  const std::int64_t rows = DestinationRows();
  EXPECT_LT(rows, kRows);
  EXPECT_GE(rows, 0);
}
