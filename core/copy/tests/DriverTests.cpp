// The operation driver: progress arithmetic, results and texts when a run stops, fails to
// connect or meets an engine error, thread counts, and the elapsed-time text.

#include <gtest/gtest.h>

#include <ostream>

#include <atomic>
#include <thread>

#include "core/copy/tests/CopyTestSupport.h"
#include "core/factory/NRCoreException.h"

using namespace copytest;

namespace {

struct ProgressCase {
  const char* name;
  int operationLow, operationHigh, totalLow, totalHigh, percent;
  int operation, total;
};
void PrintTo(const ProgressCase& c, std::ostream* os) { *os << c.name; }

const ProgressCase kProgressCases[] = {
    {"HalfOfConnecting", 0, 100, 5, 10, 50, 50, 7},
    {"StartOfTablePhase", 0, 100, 10, 95, 0, 0, 10},
    {"EndOfTablePhase", 0, 100, 10, 95, 100, 100, 95},
    {"FieldsSliceOfStructure", 0, 70, 18, 26, 50, 35, 20},
    {"ForeignKeysSlice", 80, 90, 0, 100, 99, 89, 89},
    {"TruncatedTowardZero", 0, 100, 0, 5, 33, 33, 1},
    {"EmptyTotalRange", 0, 100, 95, 95, 70, 70, 95},
};

class ProgressArithmetic : public CopyFixture, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressArithmetic, MapsThePercentThroughBothRanges) {
  const ProgressCase& c = GetParam();
  TestCopy copy;
  auto params = DB2Params(u"P", false);
  copy.Prepare(params.get(), params.get(), nullptr, nullptr);
  copy.SetProgressTotalRange(c.totalLow, c.totalHigh);
  copy.SetProgressOperationRange(c.operationLow, c.operationHigh);
  copy.SetProgressOperation(c.percent);
  ASSERT_EQ(Recorder::progress.size(), 1u);
  EXPECT_EQ(Recorder::progress.back(), std::make_pair(c.operation, c.total));
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgressArithmetic, ::testing::ValuesIn(kProgressCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The callback gets copies: what it does with them never moves the engine's own values.
TEST_F(CopyFixture, ProgressCallbackCannotChangeTheEnginesValues) {
  TestCopy copy;
  auto params = DB2Params(u"P", false);
  copy.Prepare(params.get(), params.get(), nullptr, nullptr);
  Recorder::scribble = true;
  copy.SetProgressTotalRange(0, 100);
  copy.SetProgressOperationRange(0, 100);
  copy.SetProgressOperation(40);
  copy.SetProgressOperation();  // one step further than 40
  EXPECT_EQ(Recorder::progress.back(), std::make_pair(41, 41));
}

// Reports from several threads at once reach the callback whole and in range.
TEST_F(CopyFixture, ProgressFromSeveralThreadsStaysInRange) {
  TestCopy copy;
  auto params = DB2Params(u"P", false);
  copy.Prepare(params.get(), params.get(), nullptr, nullptr);
  copy.SetProgressTotalRange(20, 60);
  copy.SetProgressOperationRange(0, 100);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&copy] {
      for (int p = 0; p <= 100; ++p) copy.SetProgressOperation(p);
    });
  for (auto& thread : threads) thread.join();
  ASSERT_EQ(Recorder::progress.size(), 404u);
  for (const auto& [operation, total] : Recorder::progress) {
    EXPECT_EQ(total, 40 * operation / 100 + 20);
  }
}

// A DB2 destination database that does not exist fails at once: the opening and closing
// texts still come, and the elapsed time counts whole hours past a day.
TEST_F(CopyFixture, ElapsedTimeShowsHoursMinutesAndSeconds) {
  auto source = MakeDemo(u"elapsed", u"Demo");
  auto structure = ReadStructure(source.get());
  auto missing = DB2Params(u"NOSUCHDB", false);
  auto target = Converted(structure.get(), dbDB2);
  const auto diffs = root_ / "diffs" / "run";
  target->SetDiffDirectory(nr::FromUtf8(diffs.string()));
  TestCopy copy;
  const auto start = std::chrono::system_clock::from_time_t(1700000000);
  int calls = 0;
  copy.SetClock([&] {
    return calls++ == 0 ? start : start + std::chrono::hours(25) + std::chrono::minutes(3) + std::chrono::seconds(4);
  });
  EXPECT_EQ(Run(copy, source.get(), missing.get(), target.get(), structure.get()), orFailed);
  ASSERT_GE(Recorder::operations.size(), 2u);
  EXPECT_EQ(Recorder::operations[Recorder::operations.size() - 2], u"Process failed.");
  EXPECT_EQ(Recorder::operations.back(), u"Total time elapsed - 25:03:04");
  EXPECT_EQ(Recorder::errors.size(), 1u) << Recorder::Dump();
  // The start time goes into file names without '/' or ':'.
  EXPECT_EQ(copy.m_strStartTime.size(), 17u);
  EXPECT_EQ(copy.m_strStartTime.find_first_of(u"/:"), std::u16string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(diffs));  // made at the start, with its parents
}

// DB2 databases are made by their administrator: asked to remove one, the engine refuses,
// and the run fails before it connects.
TEST_F(CopyFixture, OverwritingADB2DatabaseFailsBeforeConnecting) {
  auto source = DB2Params(u"SRC");
  auto destination = DB2Params(u"DST");
  auto structure = ReadStructure(source.get());
  structure->SetOverwriteDatabase(1);
  TestCopy copy;
  EXPECT_EQ(Run(copy, source.get(), destination.get(), structure.get(), structure.get()), orFailed);
  EXPECT_TRUE(Recorder::HasOperation(u"Removing database 'DST'.")) << Recorder::Dump();
  EXPECT_EQ(Recorder::errors, std::vector<std::u16string>{u"Unsuported operation."});
  EXPECT_FALSE(Recorder::HasOperation(u"Connecting to the source database."));
  EXPECT_TRUE(Recorder::HasOperation(u"Process failed."));
}

// An MS SQL Server destination is removed and made anew: what it held before is gone.
TEST_F(CopyFixture, OverwrittenMSSQLDatabaseIsMadeAnew) {
  auto demo = MakeDemo(u"overhost", u"Demo");
  auto source = ReadStructure(demo.get());
  auto destination = MakeDemo(u"overhost", u"Old", u"CREATE TABLE [dbo].[Leftover] ([ID] int NOT NULL);");
  auto target = Converted(source.get(), dbMSSQL);
  target->SetOverwriteDatabase(1);
  TestCopy copy;
  ASSERT_EQ(Run(copy, demo.get(), destination.get(), target.get(), source.get()), orSuccess) << Recorder::Dump();
  ExpectInOrder({u"Removing database 'Old'.", u"Creating database 'Old'.", u"Connecting to the source database."});
  auto written = ReadStructure(destination.get());
  EXPECT_EQ(written->GetTableByName(u"Leftover"), nullptr);
  EXPECT_EQ(CatalogLines(*written), CatalogLines(*target));
}

struct StopCase {
  const char* name;
  const char16_t* stopAfter;  // the operation text after which the stop is requested
  bool connected;              // the run had opened its connections
};
void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

const StopCase kStopCases[] = {
    {"WhileCreatingTheDatabase", u"Creating database 'Copy'.", false},
    {"WhileConnecting", u"Connecting to the destination database.", true},
    {"InTheStructurePass", u"Creating table 'Customers'.", true},
    {"WhileWritingViews", u"Create view \"CustomerOrders\"", true},
};

class StopAtEachPhase : public CopyFixture, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopAtEachPhase, EndsWithAbortedAndTheClosingTexts) {
  const StopCase& c = GetParam();
  auto demo = MakeDemo(u"stophost", u"Demo",
                       u"CREATE VIEW [dbo].[CustomerOrders] AS SELECT o.[OrderID], c.[Name] FROM [dbo].[Orders] o "
                       u"JOIN [dbo].[Customers] c ON c.[CustomerID] = o.[CustomerID];");
  auto source = ReadStructure(demo.get());
  auto destination = MSSQLParams(dbMSSQL, u"stophost", u"Copy");
  auto target = Converted(source.get(), dbMSSQL);
  TestCopy copy;
  Recorder::onOperation = [&](const std::u16string& text) {
    if (text == c.stopAfter) copy.OperationStop();
  };
  EXPECT_EQ(Run(copy, demo.get(), destination.get(), target.get(), source.get()), orAbortedByUser)
      << Recorder::Dump();
  ASSERT_GE(Recorder::operations.size(), 3u);
  const auto& texts = Recorder::operations;
  EXPECT_EQ(texts[texts.size() - 2], u"Process aborted by user.");
  EXPECT_EQ(texts.back().rfind(u"Total time elapsed - ", 0), 0u);
  EXPECT_EQ(Recorder::HasOperation(u"Connecting to the source database."), c.connected) << Recorder::Dump();
  EXPECT_EQ(Recorder::HasOperation(u"Closing connections."), c.connected);
  EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
  EXPECT_EQ(copy.m_pConnectionSrc, nullptr);
  EXPECT_EQ(copy.m_pConnectionDst, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAtEachPhase, ::testing::ValuesIn(kStopCases),
                         [](const auto& info) { return std::string(info.param.name); });

// DB2 parameters whose copies refuse to be made once armed: the DB2 connection copies its
// parameters after opening, so the n-th connection after arming fails with an engine error.
class RefusingDB2Params : public CNRDB2DatabaseConnectionInfo {
 public:
  RefusingDB2Params() : CNRDB2DatabaseConnectionInfo(u"") {}
  CNRDatabaseConnectionInfo* Clone() override {
    if (armed && --allowed < 0) throw CNRCoreException(u"Connection refused for the test.", -1);
    return new RefusingDB2Params(*this);
  }
  static inline bool armed = false;
  static inline int allowed = 0;
};

TEST_F(CopyFixture, FailedExtraConnectionEndsWithFailedAndClosesEveryConnection) {
  auto source = DB2Params(u"SRC");
  DB2Params(u"DST");
  RefusingDB2Params destination;
  destination.SetHostName(u"localhost");
  destination.SetDatabaseName(u"DST");
  destination.SetSchema(u"APP");
  auto sourceStructure = ReadStructure(source.get());
  std::unique_ptr<CNRDatabaseInfo> target(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  target->SetThreadsCount(4);

  TestCopy copy;
  RefusingDB2Params::armed = false;
  Recorder::onOperation = [](const std::u16string& text) {
    // The main destination connection and the first extra one open; the second extra fails.
    if (text == u"Connecting to the destination database.") RefusingDB2Params::armed = true, RefusingDB2Params::allowed = 2;
  };
  EXPECT_EQ(Run(copy, source.get(), &destination, target.get(), sourceStructure.get()), orFailed);
  RefusingDB2Params::armed = false;
  EXPECT_EQ(Recorder::errors, std::vector<std::u16string>{u"Connection refused for the test."}) << Recorder::Dump();
  EXPECT_TRUE(Recorder::HasOperation(u"Closing connections."));
  EXPECT_TRUE(Recorder::HasOperation(u"Process failed."));
  EXPECT_EQ(copy.m_pConnectionSrc, nullptr);
  EXPECT_EQ(copy.m_pConnectionDst, nullptr);
  for (int k = 0; k < CNRCoreCopy::kMaxThreads; ++k) {
    EXPECT_EQ(copy.m_ConnectionsSrc[k], nullptr);
    EXPECT_EQ(copy.m_ConnectionsDst[k], nullptr);
  }
}

// The description's thread count sizes arrays of sixteen: it is kept within 1..16.
TEST_F(CopyFixture, ThreadCountIsKeptWithinTheSlots) {
  auto source = DB2Params(u"SRC");
  auto destination = DB2Params(u"DST");
  auto sourceStructure = ReadStructure(source.get());
  for (const auto& [asked, used] : {std::pair{40, 16}, std::pair{0, 1}, std::pair{-3, 1}, std::pair{3, 3}}) {
    SCOPED_TRACE(asked);
    Recorder::Reset();
    std::unique_ptr<CNRDatabaseInfo> target(g_ClassFactory.CreateDatabaseInfo(dbDB2));
    target->SetThreadsCount(asked);
    TestCopy copy;
    EXPECT_EQ(Run(copy, source.get(), destination.get(), target.get(), sourceStructure.get()), orSuccess)
        << Recorder::Dump();
    EXPECT_EQ(copy.m_nThreadsCount, used);
  }
}

// A later run with fewer threads finds no cached object of a slot the earlier run used.
TEST_F(CopyFixture, DisconnectFreesTheCachesOfEverySlot) {
  auto source = DB2Params(u"SRC");
  auto destination = DB2Params(u"DST");
  auto session = db2::Connect(root_, u"DST", u"APP");
  session->Execute(u"CREATE TABLE APP.T (ID INTEGER NOT NULL PRIMARY KEY)");
  session.reset();
  auto structure = ReadStructure(destination.get());
  TestCopy copy;
  copy.Prepare(source.get(), destination.get(), structure.get(), structure.get(), 16);
  ASSERT_EQ(copy.CopyConnect(), orSuccess) << Recorder::Dump();
  CNRTableInfo* table = copy.m_pDatabaseInfoDst->GetTableByName(u"T");
  ASSERT_NE(table, nullptr);
  CNRTableSet* tableSet = copy.GetTableSetDst(table, 9);
  ASSERT_NE(tableSet, nullptr);
  CNRTable* live = copy.GetTableDst(table, tableSet, 9);
  ASSERT_NE(live, nullptr);
  ASSERT_NE(copy.GetRecordsetDst(live, dbDB2, 9), nullptr);
  copy.m_nThreadsCount = 1;  // as a description with fewer threads would leave it
  EXPECT_EQ(copy.CopyDisconnect(), orSuccess);
  EXPECT_TRUE(copy.m_mapTableSetDst[9].empty());
  EXPECT_TRUE(copy.m_mapTableDst[9].empty());
  EXPECT_TRUE(copy.m_mapRecordsetDst[9].empty());
}

}  // namespace
