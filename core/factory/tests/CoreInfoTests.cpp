// The structure service's questions over a scripted connection maker.

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/NRCoreModule.h"
#include "core/factory/tests/FakeEngine.h"
#include "core/factory/tests/FakeWaitWindow.h"
#include "core/factory/tests/Watchdog.h"
#include "platform/ui/MessageBox.h"

using namespace factorytest;

namespace {

const std::u16string kUnhandled = u"Norrin core error. Unhandled exception. Operation stopped. Contact software vendor.";

// Fixture that puts scripted fakes behind the structure service: connections come from `server_`
// and message boxes are recorded in `boxes_`. Both are installed through process-wide setters, so
// each old value is kept and put back afterwards.
class CoreInfoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starting the core first loads the texts that the tests compare, such as `kUnhandled`.
    NRCoreInit(u"");
    previous_ = nrcore::SetInfoSource(FakeSource(server_));
    boxes_ = std::make_shared<nr::CapturingMessageBoxes>();
    previousBoxes_ = nr::SetMessageBoxHandler(boxes_);
  }
  void TearDown() override {
    // Undoes SetUp in reverse order. The fake source holds a reference to `server_`, so it has to
    // be taken out before the fixture and its server are destroyed.
    nr::SetMessageBoxHandler(previousBoxes_);
    nrcore::SetInfoSource(previous_);
    NRCoreDestroy();
  }
  // Runs a question under the watchdog, behind a fresh wait window.
  template <class Question>
  auto Ask(Question question) {
    // Calling the question with a null window happens only inside decltype, so nothing runs here;
    // it just yields the return type. The braces start the result at 0 or null.
    decltype(question(static_cast<CNRWaitWindow*>(nullptr))) result{};
    RunWithWatchdog("a structure question", [&] {
      FakeWaitWindow window;
      result = question(&window);
    });
    return result;
  }

  FakeServer server_;
  nrcore::InfoSource previous_;
  std::shared_ptr<nr::CapturingMessageBoxes> boxes_;
  std::shared_ptr<nr::MessageBoxHandler> previousBoxes_;
};

}  // namespace

TEST_F(CoreInfoTest, CheckConnectionReportsEveryOutcome) {
  struct Case {
    const char* name;
    DBTypes kind;
    std::function<void()> onOpen;
    int result, error;
    std::u16string text;
  };
  // Each row gives the kind, the script run on opening, and the expected result, error number and
  // text. The last row needs no script, because the fake source returns no connection for dbMySQL
  // before it looks at `onOpen`.
  const Case cases[] = {
      {"success", dbDB2, nullptr, 1, 0, u""},
      {"engine error", dbMSSQL, [] { throw CNRCoreException(u"Login failed for user 'sa'.", 18456); }, 0, 18456,
       u"Login failed for user 'sa'."},
      {"other exception", dbDB2, [] { throw std::bad_alloc(); }, 0, nrceUnexpected, kUnhandled},
      {"kind without engine", dbMySQL, nullptr, 0, nrceNoConnection, kUnhandled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server_.onOpen = c.onOpen;
    FakeConnectionInfo params(c.kind);
    // A new service object for each row, so an error number left by the previous row cannot pass
    // for this one.
    CNRCoreInfo info;
    boxes_->boxes.clear();
    // The second argument, 1, asks for errors to be shown in a message box, so each failing row
    // must leave exactly one box.
    EXPECT_EQ(Ask([&](CNRWaitWindow* w) { return info.CheckConnection(&params, 1, w); }), c.result);
    EXPECT_EQ(info.GetLastErrorNumber(), c.error);
    EXPECT_EQ(info.GetLastErrorString(), c.text);
    if (c.error == 0) {
      EXPECT_TRUE(boxes_->boxes.empty());
    } else {
      // Fatal on purpose: the lines below index `boxes[0]`, which must not be read when no box was
      // recorded.
      ASSERT_EQ(boxes_->boxes.size(), 1u);
      EXPECT_EQ(boxes_->boxes[0].text, c.text);
      EXPECT_EQ(boxes_->boxes[0].caption, u"Norrin. Core library 1.6 (Unicode).");
      EXPECT_EQ(boxes_->boxes[0].flags, unsigned(nr::kMbIconError));
    }
  }
  // Without the show-error flag nothing is shown; a missing description is no connection.
  CNRCoreInfo info;
  boxes_->boxes.clear();
  EXPECT_EQ(info.CheckConnection(nullptr, 0, nullptr), 0);
  EXPECT_EQ(info.GetLastErrorNumber(), nrceNoConnection);
  EXPECT_TRUE(boxes_->boxes.empty());
}

// Follows one server through two creation checks. `openedWith` tells which database name each
// connection used, and `created` tells how often NewDB ran.
TEST_F(CoreInfoTest, CheckCreationConnectsServersWithoutTheDatabase) {
  CNRCoreInfo info;
  FakeConnectionInfo mssql(dbMSSQL);
  mssql.SetDatabaseName(u"Sales");
  EXPECT_EQ(Ask([&](CNRWaitWindow* w) { return info.CheckCreation(&mssql, 0, w); }), 1);
  // The single connection was opened with an empty name, since a database still to be made cannot
  // be the one connected to. `databases` starts empty, so ExistDB answers 0 and NewDB is called
  // with Sales.
  EXPECT_EQ(server_.openedWith, std::vector<std::u16string>{u""});
  EXPECT_EQ(server_.created, std::vector<std::u16string>{u"Sales"});
  EXPECT_EQ(mssql.GetDatabaseName(), u"Sales");  // the caller's parameters stay as they were

  // An existing database is not created again; DB2 connects to the database itself.
  FakeConnectionInfo db2(dbDB2);
  db2.SetDatabaseName(u"Sales");
  // The first check also added Sales to the server's `databases`, so it now exists and `created`
  // stays at one entry.
  EXPECT_EQ(info.CheckCreation(&db2, 0, nullptr), 1);
  EXPECT_EQ(server_.openedWith.back(), u"Sales");
  EXPECT_EQ(server_.created.size(), 1u);

  // The fake runs `onOpen` before it makes a connection, so this failure arises while connecting
  // and its text has to reach the asker unchanged.
  server_.onOpen = [] { throw CNRCoreException(u"SQL30081N", 30081); };
  EXPECT_EQ(info.CheckCreation(&db2, 0, nullptr), 0);
  EXPECT_EQ(info.GetLastErrorString(), u"SQL30081N");
}

TEST_F(CoreInfoTest, StructureIsTheServicesCopyUntilTheNextReadOrAnyDestruction) {
  // The count already includes `server_.structure`, so the checks compare against this start value
  // and not against zero.
  const int before = FakeDatabaseInfo::alive;
  FakeConnectionInfo params(dbDB2);
  {
    CNRCoreInfo info;
    auto* first = Ask([&](CNRWaitWindow* w) { return info.GetDatabaseStructure(&params, 0, 1, w, 1); });
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, &server_.structure);  // a copy, not the connection's own description
    // `lastOnlyTables` starts at -1, so the 1 proves that the structure was read and that the flag
    // reached GetDatabaseInfo.
    EXPECT_EQ(server_.lastOnlyTables, 1);
    EXPECT_EQ(FakeDatabaseInfo::alive, before + 1);

    // This read frees the structure behind `first`, so from here on that pointer may not be
    // followed.
    auto* second = info.GetDatabaseStructure(&params, 0, 0, nullptr, 0);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(server_.lastOnlyTables, 0);
    EXPECT_EQ(FakeDatabaseInfo::alive, before + 1);  // the first one is gone

    // A failed read leaves no structure.
    server_.onOpen = [] { throw CNRCoreException(u"gone", 5); };
    // The old structure is dropped even though the new read fails: the count returns to `before`
    // instead of staying at `before + 1`.
    EXPECT_EQ(info.GetDatabaseStructure(&params, 0, 0, nullptr, 0), nullptr);
    EXPECT_EQ(FakeDatabaseInfo::alive, before);
    server_.onOpen = nullptr;

    ASSERT_NE(info.GetDatabaseStructure(&params, 0, 0, nullptr, 0), nullptr);
    { CNRCoreInfo another; }  // any object's end drops the kept structure
    // `another` asked nothing, yet its destructor freed the structure obtained through `info`. A
    // caller must therefore be done with a structure before any CNRCoreInfo goes away.
    EXPECT_EQ(FakeDatabaseInfo::alive, before);
  }
  EXPECT_EQ(FakeDatabaseInfo::alive, before);
}

TEST_F(CoreInfoTest, ListsShareOneServiceListAndKeepNamesReadBeforeAFailure) {
  server_.names = {u"ADMIN", u"SALES"};
  FakeConnectionInfo params(dbDB2);
  CNRCoreInfo info;
  // This pointer is used until the end of the test, because later questions change the list it
  // points to.
  auto* databases = Ask([&](CNRWaitWindow* w) { return info.GetDatabaseList(&params, 0, w); });
  ASSERT_NE(databases, nullptr);
  EXPECT_EQ(*databases, (std::list<std::u16string>{u"ADMIN", u"SALES"}));

  server_.names = {u"DBO"};
  auto* schemas = info.GetSchemaList(&params, 0, nullptr);
  // Pointer equality shows that database and schema names share one list. A caller who wants to
  // keep names across another question has to copy them.
  EXPECT_EQ(schemas, databases);  // the same list, refilled
  EXPECT_EQ(*databases, std::list<std::u16string>{u"DBO"});

  // A kind without lists gives an empty list without error.
  FakeConnectionInfo postgres(dbPostgreSQL);
  auto* empty = info.GetDatabaseList(&postgres, 0, nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->empty());
  EXPECT_EQ(info.GetLastErrorNumber(), 0);

  server_.names = {u"A", u"B"};
  // The fake adds A, then throws before it reaches B. The asker gets null and an error, while the
  // shared list still holds A.
  server_.failListAfterFirst = true;
  EXPECT_EQ(info.GetSchemaList(&params, 0, nullptr), nullptr);
  EXPECT_EQ(info.GetLastErrorNumber(), nrceUnexpected);
  EXPECT_EQ(*databases, std::list<std::u16string>{u"A"});
}

TEST_F(CoreInfoTest, SecondObjectAskingMeanwhileIsToldBusy) {
  nr::Event opening(true, false), release(true, false);
  // Holds the first question inside the opening of its connection, so that it is certainly running
  // when the second object asks.
  server_.onOpen = [&] {
    opening.Set();
    release.Wait();
  };
  FakeConnectionInfo params(dbDB2);
  CNRCoreInfo first, second;
  int firstResult = -1, secondResult = -1;
  RunWithWatchdog("two objects asking at once", [&] {
    std::thread asker([&] { firstResult = first.CheckConnection(&params, 0, nullptr); });
    // Without this wait the second question could be asked before the first had begun, and would
    // not find the service busy.
    opening.Wait();
    secondResult = second.CheckConnection(&params, 1, nullptr);
    // Has to come before the join, since the asker thread cannot end while its worker still waits
    // for `release`.
    release.Set();
    asker.join();
  });
  EXPECT_EQ(firstResult, 1);
  EXPECT_EQ(first.GetLastErrorNumber(), 0);
  EXPECT_EQ(secondResult, 0);
  EXPECT_EQ(second.GetLastErrorNumber(), nrceBusy);
  EXPECT_EQ(second.GetLastErrorString(), u"Another database question is still running. Try again when it has finished.");
  // The one box belongs to the second object, which asked with the show-error flag; the first
  // passed 0.
  ASSERT_EQ(boxes_->boxes.size(), 1u);
}
