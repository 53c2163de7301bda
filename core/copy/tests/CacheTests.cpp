// Per-slot caches of engine objects: one table set and table per slot and table, one
// destination recordset per slot, and fresh objects after a free.

#include <gtest/gtest.h>

#include "core/copy/tests/CopyTestSupport.h"

using namespace copytest;

namespace {

// Checks which engine objects the copy reuses within a slot and which it opens anew. SetUp creates
// two tables, reads their structure back and connects a copy whose source and destination are the
// same database, prepared for two threads. The tests then request objects through Destination or
// the getters and compare the returned pointers or the sizes of the slot's maps. CopyConnect must
// succeed before a slot is used, because the tables are opened on its connections.
class SlotCaches : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    params_ = DB2Params(u"CACHE");
    auto session = db2::Connect(root_, u"CACHE", u"APP");
    session->Execute(u"CREATE TABLE APP.A (ID INTEGER NOT NULL PRIMARY KEY)");
    session->Execute(u"CREATE TABLE APP.B (ID INTEGER NOT NULL PRIMARY KEY)");
    session.reset();
    auto structure = ReadStructure(params_.get());
    copy_.Prepare(params_.get(), params_.get(), structure.get(), structure.get(), 2);
    ASSERT_EQ(copy_.CopyConnect(), orSuccess) << Recorder::Dump();
    // Prepare cloned the structure, so these pointers lead into the copy's own clone and stay
    // usable after the local one ends with SetUp.
    a_ = copy_.m_pDatabaseInfoDst->GetTableByName(u"A");
    b_ = copy_.m_pDatabaseInfoDst->GetTableByName(u"B");
    ASSERT_NE(a_, nullptr);
    ASSERT_NE(b_, nullptr);
  }
  void TearDown() override {
    // Disconnect first: the base TearDown stops the engines and deletes the data root.
    copy_.CopyDisconnect();
    CopyFixture::TearDown();
  }

  CNRTable* Destination(CNRTableInfo* table, int slot) {
    return copy_.GetTableDst(table, copy_.GetTableSetDst(table, slot), slot);
  }

  std::unique_ptr<CNRDB2DatabaseConnectionInfo> params_;
  TestCopy copy_;
  CNRTableInfo* a_ = nullptr;
  CNRTableInfo* b_ = nullptr;
};

TEST_F(SlotCaches, EachSlotOpensItsOwnObjectsAndReusesThem) {
  CNRTable* slot0 = Destination(a_, 0);
  CNRTable* slot1 = Destination(a_, 1);
  ASSERT_NE(slot0, nullptr);
  ASSERT_NE(slot1, nullptr);
  EXPECT_NE(slot0, slot1);
  EXPECT_NE(copy_.GetTableSetDst(a_, 0), copy_.GetTableSetDst(a_, 1));
  EXPECT_EQ(Destination(a_, 0), slot0);  // a later chunk on slot 0 gets the first one's objects
  EXPECT_EQ(copy_.GetTableSrc(a_, copy_.GetTableSetSrc(a_, 0), 0),
            copy_.GetTableSrc(a_, copy_.GetTableSetSrc(a_, 0), 0));
  // Slot 0 uses the main connection and the extra ones begin with slot 1, which therefore sits at
  // index 0.
  EXPECT_EQ(slot1->GetDatabaseConnection(), copy_.m_ConnectionsDst[0].get());
  EXPECT_EQ(slot0->GetDatabaseConnection(), copy_.m_pConnectionDst.get());
}

TEST_F(SlotCaches, RecordsetFollowsTheTableOfTheSlot) {
  CNRTable* tableA = Destination(a_, 0);
  CNRTable* tableB = Destination(b_, 0);
  CNRRecordset* first = copy_.GetRecordsetDst(tableA, dbDB2, 0);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(copy_.GetRecordsetDst(tableA, dbDB2, 0), first);  // refreshed, not reopened
  CNRRecordset* second = copy_.GetRecordsetDst(tableB, dbDB2, 0);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetTable(), tableB);
  // The recordset over B took the place of the one over A; a cache keyed by table would hold 2
  // here.
  EXPECT_EQ(copy_.m_mapRecordsetDst[0].size(), 1u);
}

TEST_F(SlotCaches, FreeingMakesTheNextRequestOpenAgain) {
  Destination(a_, 0);
  copy_.GetRecordsetDst(Destination(a_, 0), dbDB2, 0);
  EXPECT_EQ(copy_.FreeTableMap(), orSuccess);
  EXPECT_TRUE(copy_.m_mapTableDst[0].empty());
  EXPECT_TRUE(copy_.m_mapTableSetDst[0].empty());
  // The recordset was opened over a freed table: it goes with it.
  EXPECT_TRUE(copy_.m_mapRecordsetDst[0].empty());
  EXPECT_NE(Destination(a_, 0), nullptr);
  // The count proves the reopening. Comparing addresses would not, since a new object may land
  // where the freed one was.
  EXPECT_EQ(copy_.m_mapTableDst[0].size(), 1u);
}

TEST_F(SlotCaches, KeysAreCaseSensitive) {
  Destination(a_, 0);
  std::unique_ptr<CNRTableInfo> lower(static_cast<CNRTableInfo*>(a_->Clone(0)));
  // The clone now differs from a_ only in the case of its name, so a key that ignored case would
  // leave the count at 1.
  lower->SetName(u"a");
  copy_.GetTableSetDst(lower.get(), 0);
  EXPECT_EQ(copy_.m_mapTableSetDst[0].size(), 2u);
}

}  // namespace
