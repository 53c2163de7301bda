/*
 * Checks foreign keys: finding cycles, linking by name, looking up and comparing column pairs, and
 * cloning. IsCyclic walks from the referenced table along the keys of further tables and asks
 * whether it gets back to the table it started from. That walk needs a key inside a table, a table
 * inside a database, and selected tables on the way. The fixture supplies three tables with equal
 * columns, and the tests add the keys they need.
 */
#include <gtest/gtest.h>

#include "TestModel.h"

using namespace test_model;

namespace {

// Tables A, B and C in one database, each with the columns ID and Ref.
class ForeignKeyInfo : public ::testing::Test {
 protected:
  // The cycle test calls this again for each case after emptying the table list, so it must work
  // more than once on the same database.
  void SetUp() override {
    for (const char16_t* name : {u"A", u"B", u"C"}) {
      TestTable* t = AddTable(db, name);
      AddField(*t, u"ID");
      AddField(*t, u"Ref");
    }
  }
  // The lookup result is dereferenced, so the name must be one of the tables in the database.
  TestTable& T(const char16_t* name) { return *static_cast<TestTable*>(db.GetTableByName(name)); }
  // Adds a key such as "FK_AB" to the first table, pairing its Ref column with ID of the second.
  TestForeignKey* Key(const char16_t* from, const char16_t* to) {
    return AddForeignKey(T(from), std::u16string(u"FK_") + from + to, to, {{u"Ref", u"ID"}});
  }
  TestDatabase db;
};

}  // namespace

TEST_F(ForeignKeyInfo, CyclesAreFoundOnlyThroughTheStartingTable) {
  // Each row lists the keys and the expected answer for each of them. In the third row A points
  // into a loop between B and C. The walk from the A key never returns to A, so it gives 0, while
  // the keys of B and C do return and give 1. A key from a table to itself does not count as a
  // cycle.
  struct Case {
    const char* what;
    std::vector<std::pair<const char16_t*, const char16_t*>> keys;
    std::vector<int> cyclic;  // per key, flag clear
  } cases[] = {
      {"self reference", {{u"A", u"A"}}, {0}},
      {"two tables", {{u"A", u"B"}, {u"B", u"A"}}, {1, 1}},
      {"loop not through the start", {{u"A", u"B"}, {u"B", u"C"}, {u"C", u"B"}}, {0, 1, 1}},
      {"chain", {{u"A", u"B"}, {u"B", u"C"}}, {0, 0}},
      {"self reference inside a cycle", {{u"A", u"B"}, {u"B", u"B"}, {u"B", u"A"}}, {1, 0, 1}},
  };
  for (const auto& c : cases) {
    db.m_Tables.RemoveAll();
    SetUp();
    // The list is rebuilt for each case, since pointers from the case before belong to tables that
    // have been removed.
    std::vector<TestForeignKey*> keys;
    for (const auto& [from, to] : c.keys) keys.push_back(Key(from, to));
    for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(keys[i]->IsCyclic(0), c.cyclic[i]) << c.what << " key " << i;
  }
}

TEST_F(ForeignKeyInfo, UnselectedKeysAreFollowedOnlyWithTheFlagAndWithoutStructure) {
  TestForeignKey* ab = Key(u"A", u"B");
  TestForeignKey* ba = Key(u"B", u"A");
  // This key is the only way back to A, so deselecting it breaks the cycle for the plain call.
  ba->SetSelected(0);
  EXPECT_EQ(ab->IsCyclic(0), 0);
  T(u"B").SetCopyStructure(0);
  ASSERT_TRUE(T(u"B").GetSelected());  // still copies data
  // With the flag set, an unselected key is still followed if its table is selected but does not
  // copy its structure.
  EXPECT_EQ(ab->IsCyclic(1), 1);
  T(u"B").SetCopyStructure(1);  // selects B's keys again
  // Turning the structure back on has selected the key, so it must be deselected again. Otherwise
  // the check would find an ordinary cycle.
  ba->SetSelected(0);
  EXPECT_EQ(ab->IsCyclic(1), 0);
}

TEST_F(ForeignKeyInfo, AnUnselectedReferencedTableEndsTheWalk) {
  TestForeignKey* ab = Key(u"A", u"B");
  Key(u"B", u"A");
  T(u"B").SetSelected(0);
  EXPECT_EQ(ab->IsCyclic(0), 0);
  EXPECT_EQ(ab->IsCyclic(1), 0);
}

TEST_F(ForeignKeyInfo, KeyWithoutTableOrDatabaseIsNotCyclic) {
  TestForeignKey lone;
  // The referenced table does exist, so the answer 0 comes from the missing owner alone.
  lone.SetRefTableID(T(u"A").GetID());
  EXPECT_EQ(lone.IsCyclic(1), 0);
  TestTable orphan;
  TestForeignKey* key = AddForeignKey(orphan, u"FK", u"A");
  key->SetRefTableID(T(u"A").GetID());
  EXPECT_EQ(key->IsCyclic(1), 0);
  // A referenced table that the database does not hold.
  TestForeignKey* dangling = Key(u"A", u"B");
  dangling->SetRefTableID(u"{nowhere}");
  EXPECT_EQ(dangling->IsCyclic(1), 0);
}

TEST_F(ForeignKeyInfo, RetrieveFieldIDsLinksTableAndPairsByName) {
  TestForeignKey* key = AddForeignKey(T(u"A"), u"FK", u"b", {{u"ref", u"id"}, {u"Missing", u"ID"}, {u"ID", u"Ref"}});
  // Marker values tell an ID that was left alone from one that was cleared.
  for (CNRForeignKeyFieldInfo* pair : key->m_ForeignKeyFields) {
    pair->SetFieldID(u"old");
    pair->SetRefFieldID(u"oldRef");
  }
  key->RetrieveFieldIDs();
  EXPECT_EQ(key->GetRefTableID(), T(u"B").GetID());
  EXPECT_EQ(key->m_ForeignKeyFields[0]->GetFieldID(), T(u"A").GetFieldByName(u"Ref")->GetID());
  EXPECT_EQ(key->m_ForeignKeyFields[0]->GetRefFieldID(), T(u"B").GetFieldByName(u"ID")->GetID());
  // Linking stops at the first pair with an unknown name.
  EXPECT_EQ(key->m_ForeignKeyFields[1]->GetFieldID(), u"old");
  // The third pair has names that exist on both sides. It keeps its marker because the walk ended
  // at "Missing" before it.
  EXPECT_EQ(key->m_ForeignKeyFields[2]->GetRefFieldID(), u"oldRef");

  TestForeignKey* unknown = AddForeignKey(T(u"A"), u"FK2", u"Nowhere", {{u"Ref", u"ID"}});
  unknown->SetRefTableID(u"kept");
  unknown->m_ForeignKeyFields[0]->SetFieldID(u"old");
  unknown->RetrieveFieldIDs();
  // When the referenced table is unknown, nothing is changed: neither the table ID nor the pairs.
  EXPECT_EQ(unknown->GetRefTableID(), u"kept");
  EXPECT_EQ(unknown->m_ForeignKeyFields[0]->GetFieldID(), u"old");
}

TEST_F(ForeignKeyInfo, PairLookupsAndComparison) {
  TestForeignKey* key = AddForeignKey(T(u"A"), u"FK", u"B", {{u"Ref", u"ID"}});
  key->RetrieveFieldIDs();
  EXPECT_EQ(key->GetForeignKeyFieldByName(u"REF"), key->m_ForeignKeyFields[0]);
  EXPECT_EQ(key->GetForeignKeyFieldByName(u"ID"), nullptr);
  EXPECT_EQ(key->GetForeignKeyFieldByID(u""), nullptr);
  EXPECT_EQ(key->GetForeignKeyField(0), key->m_ForeignKeyFields[0]);
  EXPECT_EQ(key->GetForeignKeyField(1), nullptr);
  EXPECT_EQ(key->GetForeignKeyField(-1), nullptr);

  // Pairs compare by their two IDs, and case counts: "r" and "R" differ although name lookups
  // ignore case.
  TestForeignKeyField p(u"x", u"y"), q(u"a", u"b");
  p.SetFieldID(u"f");
  p.SetRefFieldID(u"r");
  q.SetFieldID(u"f");
  q.SetRefFieldID(u"r");
  EXPECT_TRUE(p == q);  // names do not count
  q.SetRefFieldID(u"R");
  EXPECT_TRUE(p != q);
  q.SetRefFieldID(u"r");
  q.SetFieldID(u"F");
  EXPECT_FALSE(p == q);

  // Whole keys report unequal even with the same name and pairs, and even against themselves.
  // Compare the pairs to learn whether two keys match.
  TestForeignKey* same = AddForeignKey(T(u"A"), u"FK", u"B", {{u"Ref", u"ID"}});
  EXPECT_FALSE(*key == *same);
  EXPECT_TRUE(*key != *key);
}

TEST_F(ForeignKeyInfo, CopyKeepsIdentityTextsAndClonedPairsWithoutTable) {
  TestForeignKey* key = Key(u"A", u"B");
  std::unique_ptr<CNRObjectInfo> copy(key->Clone(0));
  auto* c = static_cast<TestForeignKey*>(copy.get());
  EXPECT_EQ(c->GetID(), key->GetID());
  // The copy belongs to no table yet, so IsCyclic gives 0 for it until it has one, although the
  // referenced table ID is kept.
  EXPECT_EQ(c->GetTable(), nullptr);
  EXPECT_EQ(c->GetRefTableID(), T(u"B").GetID());
  EXPECT_EQ(c->GetRefTableName(), u"B");
  ASSERT_EQ(c->m_ForeignKeyFields.size(), 1u);
  EXPECT_NE(c->m_ForeignKeyFields[0], key->m_ForeignKeyFields[0]);
  EXPECT_EQ(c->m_ForeignKeyFields[0]->GetRefFieldName(), u"ID");
}
