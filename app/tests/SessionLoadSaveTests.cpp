// The current session to and from the store, with the demo database's whole description.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/settings/HLVSettings.h"
#include "app/tests/AppTestFolders.h"
#include "app/tools/HLVDemoSession.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/NRCoreModule.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"

namespace fs = std::filesystem;

namespace {

class SessionLoadSave : public UserFolders {
 protected:
  void SetUp() override {
    UserFolders::SetUp();
    ASSERT_EQ(NRCoreInit(u""), 1);
    {
      // Connects with no database named, since MsDemo does not exist until the next statement
      // creates it. The inner block ends this session before the settings are loaded and the demo
      // session is stored.
      nr::mssql::MsSession ms(u"localhost", u"");
      ms.CreateDatabase(u"MsDemo");
      ms.UseDatabase(u"MsDemo");
      nr::mssql::CreateDemoSchema(ms);
      // The one view of the source; StoredViewsComeBack counts on exactly one.
      ms.Run(u"CREATE VIEW [dbo].[BigOrders] AS SELECT [OrderID], [Total] FROM [dbo].[Orders] WHERE [Total] > 100");
    }
    settings_.LoadSettings();
    HLVDemoSessionPlan plan;
    plan.sessionName = u"Demo";
    plan.msDatabase = u"MsDemo";
    plan.db2Database = u"SAMPLE";
    // The non-ASCII letter makes the password check cover the text encoding as well as the
    // sealing.
    plan.password = u"pa\u00dfword";
    ASSERT_EQ(HLVStoreDemoSession(settings_, plan), u"");
  }
  // Asks the store for the file instead of building the name, because a session's file need not be
  // called after the session.
  fs::path SessionFile(const std::u16string& name) {
    return fs::path(nr::ToUtf8(settings_.m_strSessionDirectory)) /
           nr::ToUtf8(settings_.m_SessionManager.FindSessionFile(name));
  }
  // The file without its Name line and without the sealed password (sealed anew each time).
  std::string Comparable(const std::u16string& name) {
    std::string bytes = ReadBytes(SessionFile(name));
    // Both marks are searched through the whole file, so such a line is dropped in whichever
    // section it stands. Only the text up to the line end goes; the line break stays, so two files
    // still differ if one has such a line more than the other.
    for (const std::u16string& mark : {std::u16string(u"<Name>"), std::u16string(u"<UserPass>")}) {
      const std::string open = SessionBytes(mark), lineEnd = SessionBytes(u"\n");
      for (auto at = bytes.find(open); at != std::string::npos; at = bytes.find(open, at + 1))
        bytes.erase(at, bytes.find(lineEnd, at) - at);
    }
    return bytes;
  }
  // Built with the fixture, before SetUp has prepared the user's folders, which is why SetUp calls
  // LoadSettings itself.
  CHLVSettings settings_;
};

// Gives the message of a session manager exception, or an empty text if the action went through.
// Exceptions of other types are not caught and fail the test.
std::u16string ErrorOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const CHLVSessionManagerException& e) {
    return e.GetErrorMessage();
  }
  return u"";
}

}  // namespace

// Loading and saving again writes the same description: tables, fields, indexes, keys, views
// and options, and the password comes back.
TEST_F(SessionLoadSave, WholeDemoDescriptionSurvivesSaveAndLoad) {
  settings_.LoadSession(u"Demo");
  EXPECT_EQ(settings_.GetSessionName(), u"Demo");
  EXPECT_EQ(settings_.m_strLastSession, u"Demo");
  ASSERT_NE(settings_.m_pTargetStructure, nullptr);
  EXPECT_EQ(settings_.m_pTargetStructure->GetDBType(), dbDB2);
  EXPECT_EQ(settings_.m_pTargetStructure->GetTableCount(), 4);
  EXPECT_EQ(settings_.m_pSourceConnectionInfo->GetDBType(), dbMSSQL);
  EXPECT_EQ(settings_.m_pSourceConnectionInfo->GetUserPass(), u"pa\u00dfword");
  EXPECT_EQ(settings_.m_pDestinationConnectionInfo->GetDBType(), dbDB2);
  // Between operations the store holds only the root's values.
  EXPECT_TRUE(settings_.m_SessionManager.GetRoot().Children().empty());

  ASSERT_EQ(settings_.SaveSession(u"Again", 0, nullptr), 1);
  EXPECT_EQ(settings_.GetSessionName(), u"Again");
  EXPECT_EQ(Comparable(u"Again"), Comparable(u"Demo"));
  // Guards the comparison above: two nearly empty files would be equal too.
  EXPECT_GT(Comparable(u"Demo").size(), 20000u);

  std::u16string source, destination;
  settings_.GetSessionSummary(u"Demo", source, destination);
  EXPECT_EQ(source, u"MsDemo@localhost");
  EXPECT_NE(destination.find(u"SAMPLE"), std::u16string::npos);
  EXPECT_EQ(destination.find(u"pa\u00dfword"), std::u16string::npos);
}

// A structure of the source's own kind keeps its views; they come back with their tables.
TEST_F(SessionLoadSave, StoredViewsComeBack) {
  settings_.LoadSession(u"Demo");
  CNRCoreInfo service(nullptr);
  // Reads the structure from the server again, because the session's own target structure is of
  // the DB2 kind.
  CNRDatabaseInfo* read = service.GetDatabaseStructure(settings_.m_pSourceConnectionInfo, 0, 1, nullptr, 0);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->m_Queries.GetSize(), 1);
  // The settings hold plain pointers, so the old object is deleted before its place is taken. They
  // get clones, never the objects read or used elsewhere, so the source and destination
  // connections do not share one object.
  delete settings_.m_pTargetStructure;
  settings_.m_pTargetStructure = dynamic_cast<CNRDatabaseInfo*>(read->Clone(0));
  delete settings_.m_pDestinationConnectionInfo;
  settings_.m_pDestinationConnectionInfo = settings_.m_pSourceConnectionInfo->Clone();
  ASSERT_EQ(settings_.SaveSession(u"Views", 0, nullptr), 1);

  settings_.LoadSession(u"Views");
  ASSERT_NE(settings_.m_pTargetStructure, nullptr);
  EXPECT_EQ(settings_.m_pTargetStructure->GetDBType(), dbMSSQL);
  EXPECT_EQ(settings_.m_pTargetStructure->m_Queries.GetSize(), 1);
  EXPECT_EQ(settings_.m_pTargetStructure->GetTableCount(), 4);
  // A second save shows that the views were rebuilt completely, not just counted.
  ASSERT_EQ(settings_.SaveSession(u"Views again", 0, nullptr), 1);
  EXPECT_EQ(Comparable(u"Views again"), Comparable(u"Views"));
}

TEST_F(SessionLoadSave, MissingSectionsAndKinds) {
  settings_.LoadSession(u"Demo");
  // Set to null after the delete, so that the save finds no destination and no dangling pointer.
  // The save still returns 1; only loading reports the absent section.
  delete settings_.m_pDestinationConnectionInfo;
  settings_.m_pDestinationConnectionInfo = nullptr;
  ASSERT_EQ(settings_.SaveSession(u"No destination", 0, nullptr), 1);
  EXPECT_EQ(ErrorOf([&] { settings_.LoadSession(u"No destination"); }),
            u"The stored session has no section of that name.");
  EXPECT_NE(settings_.m_pSourceConnectionInfo, nullptr);  // rebuilt before the failure
  // The name is already that of the new session although its load failed halfway.
  EXPECT_EQ(settings_.GetSessionName(), u"No destination");

  // A kind of 0 fails the load and leaves that side's summary as it was.
  std::string bytes = ReadBytes(SessionFile(u"Demo"));
  const std::string kind = SessionBytes(u"<DBType>8</DBType>");
  // Replaces the first match, which is the source's kind, as the summary below shows. If the text
  // were not in the file, replace would throw on npos and the test could not pass on an unchanged
  // file.
  bytes.replace(bytes.find(kind), kind.size(), SessionBytes(u"<DBType>0</DBType>"));
  WriteBytes(SessionFile(u"Demo"), bytes);
  EXPECT_EQ(ErrorOf([&] { settings_.LoadSession(u"Demo"); }),
            u"The session file is not well formed, or the stored session cannot be rebuilt.");
  // Filled beforehand to tell a summary that was left alone from one that was emptied.
  std::u16string source = u"unchanged", destination;
  settings_.GetSessionSummary(u"Demo", source, destination);
  EXPECT_EQ(source, u"unchanged");
  EXPECT_NE(destination.find(u"SAMPLE"), std::u16string::npos);
}

// The copy options of a stored session, as nr-session-admin reads them after the names: what
// they set comes back from the store, and a value they cannot take is refused with the reason.
TEST_F(SessionLoadSave, CopyOptionsAreReadStoredAndRefused) {
  struct Refused {
    std::vector<std::string> options;
    std::u16string reason;
  };
  // 0 and 17 lie just outside the range of 1 to 16; "+4" and "4x" show that the whole value must
  // be digits. 99999999999 does not fit in 32 bits, and "--thread" shows that a shortened option
  // name is not accepted.
  const Refused refused[] = {
      {{"--threads", "0"}, u"--threads 0: the number of threads is a whole number from 1 to 16"},
      {{"--threads", "17"}, u"--threads 17: the number of threads is a whole number from 1 to 16"},
      {{"--threads", "+4"}, u"--threads +4: the number of threads is a whole number from 1 to 16"},
      {{"--threads", "4x"}, u"--threads 4x: the number of threads is a whole number from 1 to 16"},
      {{"--chunk-size", "0"}, u"--chunk-size 0: the rows per chunk are a whole number from 1, or off"},
      {{"--chunk-size", "99999999999"}, u"--chunk-size 99999999999: the rows per chunk are a whole number from 1, or off"},
      {{"--sync", "history"}, u"--sync history: the synchronization is keys or triggers"},
      {{"--chunk-size"}, u"--chunk-size needs a value"},
      {{"--thread", "4"}, u"unknown option \"--thread\""},
  };
  for (const Refused& r : refused) {
    // A new plan for each case, so nothing set before a refusal reaches the next one.
    HLVDemoSessionPlan plan;
    EXPECT_EQ(HLVReadDemoSessionOptions(r.options, plan), r.reason) << r.options.front();
  }

  HLVDemoSessionPlan plan;
  ASSERT_EQ(HLVReadDemoSessionOptions({"--threads", "4", "--chunk-size", "3000", "--sync", "keys"}, plan), u"");
  plan.sessionName = u"Chunks";
  plan.msDatabase = u"MsDemo";
  plan.db2Database = u"SAMPLE";
  ASSERT_EQ(HLVStoreDemoSession(settings_, plan), u"");
  settings_.LoadSession(u"Chunks");
  CNRDatabaseInfo* stored = settings_.m_pTargetStructure;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetThreadsCount(), 4);
  // Giving a chunk size also switches chunking on for the structure, and the size itself is kept
  // in each table.
  EXPECT_EQ(stored->GetChunkTable(), 1);
  EXPECT_EQ(stored->GetWithTriggers(), 0);
  EXPECT_EQ(stored->GetCleanHistoryAfterUse(), 0);
  for (CNRTableInfo* table : stored->m_Tables) EXPECT_EQ(table->GetChunkSize(), 3000) << nr::ToUtf8(table->GetName());

  // Tables side by side; triggers need a history store on both sides, which DB2 has not.
  plan = {};
  // Reading accepts triggers, as the options alone do not tell the destination; the refusal comes
  // when the plan is stored.
  ASSERT_EQ(HLVReadDemoSessionOptions({"--chunk-size", "off", "--sync", "triggers"}, plan), u"");
  plan.sessionName = u"Triggers";
  plan.msDatabase = u"MsDemo";
  plan.db2Database = u"SAMPLE";
  EXPECT_EQ(HLVStoreDemoSession(settings_, plan),
            u"--sync triggers needs a history store on both sides (MS SQL Server to MS SQL Server)");
  // The DB2 name stays in the plan, yet the MS SQL Server destination takes precedence: the same
  // triggers are now accepted.
  plan.msDestinationHost = u"localhost";
  plan.msDestinationDatabase = u"MsCopy";
  ASSERT_EQ(HLVStoreDemoSession(settings_, plan), u"");
  settings_.LoadSession(u"Triggers");
  // Fetched again, since the earlier pointer was to the structure of the session loaded before.
  stored = settings_.m_pTargetStructure;
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->GetChunkTable(), 0);
  EXPECT_EQ(stored->GetWithTriggers(), 1);
  // Triggers bring the cleaning of the history with them; with keys, above, both are 0.
  EXPECT_EQ(stored->GetCleanHistoryAfterUse(), 1);
}
