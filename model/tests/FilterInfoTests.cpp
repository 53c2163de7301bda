/*
 * Checks filters and their conditions: the starting values of a condition, the stored layout, and
 * who holds which value. A filter holds an ordered list of conditions, and each condition keeps
 * its own copy of a value plus a link to a column that it does not own. Serializing writes one
 * numbered section per condition, and reading rebuilds the list through the factory.
 */
#include <gtest/gtest.h>

#include "TestModel.h"

using namespace test_model;

namespace {

// The value is often a temporary that is gone when the caller's statement ends, so the condition
// has to copy it and must not keep the pointer.
void AddCondition(CNRFilterInfo& filter, const std::u16string& fieldID, FilterConditions condition,
                  const CNRVariant& value, FilterJoins join) {
  filter.m_Items.Add(new TestFilterItem(fieldID, condition, &value, join));
}

}  // namespace

TEST(FilterInfo, NewConditionJoinsWithAndComparesEqualHoldsNull) {
  TestFilterItem item;
  EXPECT_EQ(item.GetConditionAdd(), fjAnd);
  EXPECT_EQ(item.GetCondition(), fcEqual);
  ASSERT_NE(item.GetValue(), nullptr);
  EXPECT_TRUE(item.GetValue()->IsNULL());
  EXPECT_EQ(item.GetField(), nullptr);
}

TEST(FilterInfo, EmptyFilterWritesOnlyItsTwoValues) {
  TestFilter filter;
  CNRMemorySerializer s;
  filter.Serialize(&s);
  EXPECT_EQ(s.GetValueNames(), (std::vector<std::u16string>{u"SQLQuery", u"UseSQLQuery"}));
  EXPECT_TRUE(s.GetSectionNames().empty());
}

TEST(FilterInfo, ConditionsRoundTripInOrder) {
  TestFilter filter;
  filter.SetSQLQuery(u"SELECT * FROM T");
  filter.SetUseSQLQuery(1);
  AddCondition(filter, u"Name", fcNotEqual, CNRVariant(u"Smith", dtText), fjAnd);
  AddCondition(filter, u"Age", fcGreaterOrEqual, CNRVariant(42, dtNumber), fjOr);
  AddCondition(filter, u"Note", fcEqual, CNRVariant(), fjAnd);

  CNRMemorySerializer s;
  filter.Serialize(&s);
  // Sections are numbered from 1 in list order, and that order has to come back because conditions
  // are joined in sequence.
  EXPECT_EQ(s.GetSectionNames(), (std::vector<std::u16string>{u"Condition1", u"Condition2", u"Condition3"}));

  TestFactory factory;
  TestFilter back;
  AddCondition(back, u"stale", fcLess, CNRVariant(), fjOr);  // reading first removes what was there
  back.UnSerialize(&s, &factory);
  EXPECT_EQ(back.GetSQLQuery(), u"SELECT * FROM T");
  EXPECT_EQ(back.GetUseSQLQuery(), 1);
  ASSERT_EQ(back.m_Items.size(), 3u);
  EXPECT_EQ(back.m_Items[0]->GetFieldID(), u"Name");
  EXPECT_EQ(back.m_Items[0]->GetCondition(), fcNotEqual);
  EXPECT_EQ(std::u16string(back.m_Items[0]->GetValue()->GetWideString()), u"Smith");
  EXPECT_EQ(back.m_Items[1]->GetConditionAdd(), fjOr);
  EXPECT_EQ(back.m_Items[1]->GetValue()->GetInt(), 42);
  EXPECT_TRUE(back.m_Items[2]->GetValue()->IsNULL());
}

TEST(FilterInfo, ConditionWithoutValueSectionReadsANullValue) {
  CNRMemorySerializer s;
  // This section is built by hand with neither a value nor a join. The condition must still get a
  // value object, holding NULL, so that callers can use GetValue without a check.
  s.OpenSection(u"Condition1", 1);
  s.WriteString(u"FieldID", u"Name", 0);
  s.WriteInt(u"Condition", fcNotEqual);
  s.CloseSection();
  TestFactory factory;
  TestFilter filter;
  filter.UnSerialize(&s, &factory);
  ASSERT_EQ(filter.m_Items.size(), 1u);
  EXPECT_EQ(filter.m_Items[0]->GetFieldID(), u"Name");
  EXPECT_TRUE(filter.m_Items[0]->GetValue()->IsNULL());
}

TEST(FilterInfo, CopyHoldsClonesOfTheConditions) {
  TestField field;
  auto original = std::make_unique<TestFilter>();
  AddCondition(*original, u"A", fcLess, CNRVariant(u"x", dtText), fjAnd);
  original->m_Items[0]->SetField(&field);
  std::unique_ptr<CNRFilterInfo> copy(original->Clone());
  ASSERT_EQ(copy->m_Items.size(), 1u);
  EXPECT_NE(copy->m_Items[0], original->m_Items[0]);
  EXPECT_NE(copy->m_Items[0]->GetValue(), original->m_Items[0]->GetValue());
  // The column is shared by both conditions, while the condition and its value are separate
  // objects.
  EXPECT_EQ(copy->m_Items[0]->GetField(), &field);
  // The copy is destroyed first. If it shared the value with the original, the read on the next
  // line would touch freed memory.
  copy.reset();
  EXPECT_EQ(std::u16string(original->m_Items[0]->GetValue()->GetWideString()), u"x");
}

TEST(FilterInfo, SetCopiesTheValueAndKeepsTheFieldLink) {
  TestField field;
  TestFilterItem item;
  item.SetField(&field);
  CNRVariant value(u"v", dtText);
  item.Set(u"Col", fcGreater, &value, fjOr);
  // The caller's variable changes after Set, and the condition must still hold "v".
  value.SetWideString(u"changed", dtText);
  EXPECT_EQ(std::u16string(item.GetValue()->GetWideString()), u"v");
  EXPECT_EQ(item.GetField(), &field);
  // A null pointer resets the value to NULL and does not remove the value object.
  item.SetValue(nullptr);
  EXPECT_TRUE(item.GetValue()->IsNULL());
}
