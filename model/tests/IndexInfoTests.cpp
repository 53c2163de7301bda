/*
 * Checks how indexes link their columns to table fields, how two indexes compare, and what a clone
 * keeps. Comparison runs in two passes: first the index's own columns look for partners in the
 * other index, then the other index's columns are checked against this one. Fields are matched by
 * name, since the two tables have different IDs. The passes treat unknown fields differently, so
 * the result can depend on which index stands on the left.
 */
#include <gtest/gtest.h>

#include "TestModel.h"
#include "platform/text/Text.h"

using namespace test_model;

namespace {

class IndexInfo : public ::testing::Test {
 protected:
  // Both tables get the same column names but separate field IDs, so a comparison by ID could not
  // succeed.
  void SetUp() override {
    for (auto* t : {&left, &right}) {
      AddField(*t, u"A");
      AddField(*t, u"B");
      AddField(*t, u"C");
    }
  }
  TestTable left, right;
};

}  // namespace

TEST_F(IndexInfo, WithoutTableNothingIsLinkedAndEverythingIsEqual) {
  TestIndex lone;
  lone.m_IndexFields.Add(new TestIndexField(u"A"));
  lone.m_IndexFields[0]->SetFieldID(u"old");
  lone.RetrieveFieldIDs();
  EXPECT_EQ(lone.m_IndexFields[0]->GetFieldID(), u"old");
  EXPECT_EQ(lone.GetIndexFieldByName(u"A"), nullptr);
  TestIndex* other = AddIndex(right, u"IX", {u"A", u"B"});
  // Without a table of its own, the left index has no fields to look up and so finds no
  // difference, even against an index with two columns.
  EXPECT_TRUE(lone == *other);
  EXPECT_FALSE(lone != *other);
}

TEST_F(IndexInfo, AgainstAnIndexWithoutTableIsUnequalOnceAColumnHasAField) {
  TestIndex* index = AddIndex(left, u"IX", {u"A"});
  TestIndex lone;
  // The sides are swapped here. Column A has a field but finds no partner in an index without a
  // table, so the result is unequal.
  EXPECT_FALSE(*index == lone);
  EXPECT_TRUE(*index != lone);
}

// Order and repetition do not count, so A, B equals B, A and also A, B, A. Against A alone, column
// B has no partner in the first pass. Against A, B, C, the second pass finds C, which the left
// table has but this index lacks.
TEST_F(IndexInfo, ComparesAsSetsOfColumnsMatchedByFieldName) {
  TestIndex* a = AddIndex(left, u"IX1", {u"A", u"B"});
  TestIndex* reordered = AddIndex(right, u"IX2", {u"B", u"A"});
  TestIndex* twice = AddIndex(right, u"IX3", {u"A", u"B", u"A"});
  TestIndex* fewer = AddIndex(right, u"IX4", {u"A"});
  TestIndex* more = AddIndex(right, u"IX5", {u"A", u"B", u"C"});
  EXPECT_TRUE(*a == *reordered);
  EXPECT_TRUE(*a == *twice);
  EXPECT_FALSE(*a == *fewer);
  EXPECT_FALSE(*a == *more);

  // The engine's column comparison decides between partners.
  TestIndex* descending = AddIndex(right, u"IX6", {u"A", u"B"});
  // The names still match, so only the comparison of the columns themselves can tell these two
  // apart.
  static_cast<TestIndexField*>(descending->m_IndexFields[1])->descending = 1;
  EXPECT_FALSE(*a == *descending);
  EXPECT_TRUE(*a != *descending);
}

TEST_F(IndexInfo, UnknownFieldsCountDifferentlyInTheTwoPasses) {
  TestIndex* a = AddIndex(left, u"IX1", {u"A"});
  // A column whose ID this index's own table does not know is skipped...
  a->m_IndexFields.Add(new TestIndexField(u"gone"));
  a->m_IndexFields[1]->SetFieldID(u"{unknown}");
  TestIndex* b = AddIndex(right, u"IX2", {u"A"});
  EXPECT_TRUE(*a == *b);
  // ...but the other index's unknown column makes them unequal.
  EXPECT_FALSE(*b == *a);
  // A name this table lacks is skipped in the second pass.
  AddField(right, u"Extra");
  // "Extra" exists in the right table but not in the left one, so it is passed over. Column C in
  // the test above was known to both tables and therefore counted.
  TestIndex* c = AddIndex(right, u"IX3", {u"A", u"Extra"});
  EXPECT_TRUE(*a == *c);
}

TEST_F(IndexInfo, RetrieveFieldIDsStopsAtTheFirstUnknownName) {
  TestIndex* index = AddIndex(left, u"IX", {});
  // "C" does exist in the table. It comes after the unknown name to show that linking ends there
  // and does not merely skip one column.
  for (const char16_t* name : {u"b", u"Missing", u"C"}) {
    index->m_IndexFields.Add(new TestIndexField(name));
    // The column just added is the last one, so its position is the size minus 1.
    index->m_IndexFields[index->m_IndexFields.size() - 1]->SetFieldID(u"old");
  }
  index->RetrieveFieldIDs();
  EXPECT_EQ(index->m_IndexFields[0]->GetFieldID(), left.GetFieldByName(u"B")->GetID());  // lookup ignores case
  EXPECT_EQ(index->m_IndexFields[1]->GetFieldID(), u"old");
  EXPECT_EQ(index->m_IndexFields[2]->GetFieldID(), u"old");
}

TEST_F(IndexInfo, ColumnLookups) {
  TestIndex* index = AddIndex(left, u"IX", {u"A", u"B"});
  EXPECT_EQ(index->GetIndexField(0), index->m_IndexFields[0]);
  EXPECT_EQ(index->GetIndexField(-1), nullptr);
  EXPECT_EQ(index->GetIndexField(2), nullptr);
  EXPECT_EQ(index->GetIndexFieldByName(u"b"), index->m_IndexFields[1]);
  EXPECT_EQ(index->GetIndexFieldByName(u"C"), nullptr);

  // This column was never linked. An empty ID means "no field" and must not find it.
  index->m_IndexFields.Add(new TestIndexField(u"empty"));
  EXPECT_EQ(index->GetIndexFieldByID(u""), nullptr);  // even though a column has an empty ID
  std::u16string id = left.GetFieldByName(u"A")->GetID();
  EXPECT_EQ(index->GetIndexFieldByID(id), index->m_IndexFields[0]);
  EXPECT_EQ(index->GetIndexFieldByID(nr::ToLower(id)), nullptr);  // exact comparison
}

TEST_F(IndexInfo, CopyKeepsIdentityAndClonesColumnsWithoutTable) {
  TestIndex* index = AddIndex(left, u"IX", {u"A", u"B"}, 1);
  std::unique_ptr<CNRObjectInfo> copy(index->Clone(0));
  auto* c = static_cast<TestIndex*>(copy.get());
  EXPECT_EQ(c->GetID(), index->GetID());
  // The columns keep their field IDs, but lookups by column name need a table and find nothing
  // until the copy is given one.
  EXPECT_EQ(c->GetTable(), nullptr);
  ASSERT_EQ(c->m_IndexFields.size(), 2u);
  EXPECT_NE(c->m_IndexFields[0], index->m_IndexFields[0]);
  EXPECT_EQ(c->m_IndexFields[1]->GetFieldID(), index->m_IndexFields[1]->GetFieldID());
  EXPECT_EQ(c->m_IndexFields[1]->GetFieldName(), u"B");
}
