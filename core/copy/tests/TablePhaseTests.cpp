// The table phase's passes and progress ranges, and the views and functions step.

#include <gtest/gtest.h>

#include <ostream>

#include "core/copy/tests/CopyTestSupport.h"

using namespace copytest;

namespace {

struct PhaseCase {
  const char* name;
  int withTriggers;
  int dropTotal;       // total percent when the fourth table is removed
  int structureTotal;  // ... and when it is created
};
void PrintTo(const PhaseCase& c, std::ostream* os) { *os << c.name; }

// Ten tables in 10..95 (span 85, tenth 8), or with triggers in 15..95 (span 80, tenth 8).
const PhaseCase kPhaseCases[] = {
    {"WithoutTriggers", 0, 10 + 8 * 3 / 10, 10 + 8 + 8 * 3 / 10},
    {"WithTriggers", 1, 15 + 8 + 8 * 3 / 10, 15 + 16 + 8 * 3 / 10},
};

class TablePhaseRanges : public CopyFixture, public ::testing::WithParamInterface<PhaseCase> {};

TEST_P(TablePhaseRanges, EachTableGetsItsShareOfItsPass) {
  const PhaseCase& c = GetParam();
  auto source = DB2Params(u"SRC");
  auto destination = DB2Params(u"DST");
  auto session = db2::Connect(root_, u"SRC", u"APP");
  auto other = db2::Connect(root_, u"DST", u"APP");
  for (int i = 0; i < 10; ++i) {
    const std::u16string name = u"APP.T" + nr::ToText(static_cast<std::int64_t>(i));
    session->Execute(u"CREATE TABLE " + name + u" (ID INTEGER NOT NULL PRIMARY KEY)");
    other->Execute(u"CREATE TABLE " + name + u" (ID INTEGER NOT NULL PRIMARY KEY)");
  }
  session.reset();
  other.reset();
  auto structure = ReadStructure(source.get());
  for (CNRTableInfo* table : structure->m_Tables) table->SetOverwriteTable(1);
  structure->SetWithTriggers(c.withTriggers);

  TestCopy copy;
  ASSERT_EQ(Run(copy, source.get(), destination.get(), structure.get(), structure.get()), orSuccess)
      << Recorder::Dump();
  EXPECT_EQ(Recorder::TotalAt(u"Removing table 'T3'."), c.dropTotal) << Recorder::Dump();
  EXPECT_EQ(Recorder::TotalAt(u"Creating table 'T3'."), c.structureTotal) << Recorder::Dump();
  ExpectInOrder({u"Removing table 'T9'.", u"Creating table 'T0'.", u"Creating table 'T9'.", u"Closing connections."});
  // With triggers each table's trigger steps and row step run their own 0..100 within the
  // table's share, so the bar starts over inside a table; the shares themselves are checked above.
  if (!c.withTriggers) ExpectProgressOnlyForward();
}

INSTANTIATE_TEST_SUITE_P(Cases, TablePhaseRanges, ::testing::ValuesIn(kPhaseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A table that takes no part is neither removed nor created.
TEST_F(CopyFixture, UnselectedTableIsLeftAlone) {
  auto source = DB2Params(u"SRC");
  auto destination = DB2Params(u"DST");
  auto session = db2::Connect(root_, u"SRC", u"APP");
  session->Execute(u"CREATE TABLE APP.KEEP (ID INTEGER NOT NULL)");
  session->Execute(u"CREATE TABLE APP.MAKE (ID INTEGER NOT NULL)");
  session.reset();
  auto structure = ReadStructure(source.get());
  structure->GetTableByName(u"KEEP")->SetSelected(0);
  TestCopy copy;
  ASSERT_EQ(Run(copy, source.get(), destination.get(), structure.get(), structure.get()), orSuccess)
      << Recorder::Dump();
  EXPECT_TRUE(Recorder::HasOperation(u"Creating table 'MAKE'."));
  EXPECT_FALSE(Recorder::HasOperation(u"Creating table 'KEEP'."));
  auto written = ReadStructure(destination.get());
  EXPECT_EQ(written->GetTableByName(u"KEEP"), nullptr);
  EXPECT_NE(written->GetTableByName(u"MAKE"), nullptr);
}

// On the sequential path a table that only deletes gets no row copy, only the deletion pass,
// which runs referencing tables first.
TEST_F(CopyFixture, SyncDropOnlyTableGetsOnlyTheDeletionPass) {
  auto source = DB2Params(u"SRC");
  auto destination = DB2Params(u"DST");
  auto session = db2::Connect(root_, u"SRC", u"APP");
  session->Execute(u"CREATE TABLE APP.DROPONLY (ID INTEGER NOT NULL)");
  session->Execute(u"CREATE TABLE APP.FULL (ID INTEGER NOT NULL)");
  session.reset();
  auto structure = ReadStructure(source.get());
  CNRTableInfo* dropOnly = structure->GetTableByName(u"DROPONLY");
  dropOnly->SetSyncInsert(0);
  dropOnly->SetSyncUpdate(0);
  TestCopy copy;
  ASSERT_EQ(Run(copy, source.get(), destination.get(), structure.get(), structure.get()), orSuccess)
      << Recorder::Dump();
  EXPECT_FALSE(Recorder::HasOperation(u"Copying data for table 'DROPONLY'.")) << Recorder::Dump();
  EXPECT_TRUE(Recorder::HasOperation(u"Synchronizing data in table 'DROPONLY'.")) << Recorder::Dump();
  ExpectInOrder({u"Copying data for table 'FULL'.", u"Synchronizing data in table 'FULL'."});
}

class ViewsAndFunctions : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    demo_ = MakeDemo(u"fnhost", u"Demo",
                     u"CREATE VIEW [dbo].[V1] AS SELECT [CustomerID], [Name] FROM [dbo].[Customers];\n"
                     u"CREATE VIEW [dbo].[V2] AS SELECT [Name] FROM [dbo].[V1];\n");
    source_ = ReadStructure(demo_.get());
    target_ = Converted(source_.get(), dbMSSQL);
    copy_.Prepare(demo_.get(), demo_.get(), target_.get(), source_.get());
    ASSERT_EQ(copy_.CopyConnect(), orSuccess);
    copy_.SetProgressTotalRange(10, 95);
    Recorder::Reset();
  }
  void TearDown() override {
    copy_.CopyDisconnect();
    CopyFixture::TearDown();
  }

  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> demo_;
  std::unique_ptr<CNRDatabaseInfo> source_;
  std::unique_ptr<CNRDatabaseInfo> target_;
  TestCopy copy_;
};

TEST_F(ViewsAndFunctions, EmptyFunctionListWritesNothing) {
  copy_.m_pDatabaseInfoDst->m_mapFunctions.clear();
  EXPECT_EQ(copy_.CopyFunctions(), orSuccess);
  EXPECT_TRUE(Recorder::operations.empty());
  EXPECT_TRUE(Recorder::progress.empty());
}

// A function that cannot be written shows its announcement and the engine's text, and the
// failure is also reported as an error so that the log marks it as one.
TEST_F(ViewsAndFunctions, FailedFunctionIsReportedAndTheOthersWritten) {
  copy_.m_pDatabaseInfoDst->m_mapFunctions = {{u"getdate", u"1"}, {u"nosuchfunction", u"not a number"}};
  EXPECT_EQ(copy_.CopyFunctions(), orCompletedWithErrors);
  ASSERT_EQ(Recorder::operations.size(), 3u) << Recorder::Dump();
  EXPECT_EQ(Recorder::operations[0], u"Create function 'getdate'.");
  EXPECT_EQ(Recorder::operations[1], u"Create function 'nosuchfunction'.");
  ASSERT_EQ(Recorder::errors.size(), 1u);
  EXPECT_EQ(Recorder::errors[0], Recorder::operations[2]);
}

TEST_F(ViewsAndFunctions, UnselectedViewIsOrderedButNotWritten) {
  // Listed reader first; the reader is written although what it reads is not selected.
  auto& views = copy_.m_pDatabaseInfoDst->m_Queries;
  if (views[0]->GetName() != u"V2") views.Swap(0, 1);
  copy_.m_pDatabaseInfoDst->GetQueryBySrcName(u"V1")->SetSelected(0);
  copy_.m_pDatabaseInfoDst->GetQueryBySrcName(u"V2")->SetSelected(1);
  const OperationResult result = copy_.CopyQuerys();
  EXPECT_EQ(views[0]->GetName(), u"V1");
  EXPECT_EQ(views[1]->GetName(), u"V2");
  EXPECT_FALSE(Recorder::HasOperation(u"Create view \"V1\""));
  // The destination already has V2 (it is the same database): as an existing table, it is
  // reported and left as it is, which is no error.
  EXPECT_FALSE(Recorder::HasOperation(u"Create view \"V2\""));
  EXPECT_TRUE(Recorder::HasOperation(u"View 'V2' exists. Skipping creation.")) << Recorder::Dump();
  EXPECT_FALSE(Recorder::HasOperation(u"View 'V1' exists. Skipping creation.")) << Recorder::Dump();
  EXPECT_EQ(result, orSuccess) << Recorder::Dump();
}

TEST_F(ViewsAndFunctions, PendingStopEndsBeforeTheFirstView) {
  copy_.OperationStop();
  EXPECT_EQ(copy_.CopyQuerys(), orAbortedByUser);
  EXPECT_TRUE(Recorder::operations.empty()) << Recorder::Dump();
}

TEST_F(CopyFixture, DB2DestinationWritesNoFunctionOrView) {
  auto db2 = DB2Params(u"DST");
  std::unique_ptr<CNRDatabaseInfo> target(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  target->m_mapFunctions[u"getdate"] = u"1";
  CNRQueryInfo* view = g_ClassFactory.CreateQueryInfo(dbMSSQL);
  view->SetName(u"V");
  target->m_Queries.Add(view);
  TestCopy copy;
  copy.Prepare(db2.get(), db2.get(), target.get(), target.get());
  ASSERT_EQ(copy.CopyConnect(), orSuccess);
  Recorder::Reset();
  EXPECT_EQ(copy.CopyFunctions(), orSuccess);
  EXPECT_EQ(copy.CopyQuerys(), orSuccess);
  EXPECT_TRUE(Recorder::operations.empty()) << Recorder::Dump();
  copy.CopyDisconnect();
}

}  // namespace
