// Table order by foreign keys and view order by use, both directions, with self keys, mutual
// keys, unselected keys and cycles that must still end.

#include <gtest/gtest.h>

#include "core/copy/tests/CopyTestSupport.h"
#include "model/NRSelectItem.h"

using namespace copytest;

namespace {

class TableOrder : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    database_.reset(g_ClassFactory.CreateDatabaseInfo(dbDB2));
  }

  CNRTableInfo* Add(const std::u16string& name) {
    CNRTableInfo* table = g_ClassFactory.CreateTableInfo(dbDB2);
    table->SetName(name);
    table->SetSrcName(name);
    table->SetDatabase(database_.get());
    database_->m_Tables.Add(table);
    table->SetSelected(1);
    return table;
  }

  CNRForeignKeyInfo* Reference(CNRTableInfo* from, CNRTableInfo* to) {
    CNRForeignKeyInfo* key = g_ClassFactory.CreateForeignKeyInfo(dbDB2);
    key->SetName(u"FK_" + from->GetName() + u"_" + to->GetName());
    key->SetRefTableID(to->GetID());
    key->SetTable(from);
    from->m_ForeignKeys.Add(key);
    key->SetSelected(1);
    return key;
  }

  std::u16string Order(int direction) {
    copy_.SortTables(database_.get(), direction);
    std::u16string names;
    for (CNRTableInfo* table : database_->m_Tables) names += table->GetName();
    return names;
  }

  std::unique_ptr<CNRDatabaseInfo> database_;
  TestCopy copy_;
};

TEST_F(TableOrder, ChainInBothDirections) {
  CNRTableInfo* c = Add(u"C");
  CNRTableInfo* b = Add(u"B");
  CNRTableInfo* a = Add(u"A");
  Reference(c, b);
  Reference(b, a);
  EXPECT_EQ(Order(0), u"CBA");
  EXPECT_EQ(Order(1), u"ABC");
  EXPECT_EQ(Order(0), u"CBA");
}

TEST_F(TableOrder, SelfKeyKeepsItsPlace) {
  CNRTableInfo* a = Add(u"A");
  Add(u"B");
  Reference(a, a);
  EXPECT_EQ(copy_.SortTablesIsRelated(a, a), 1);  // the relation sees it; the walk never compares a table with itself
  EXPECT_EQ(Order(1), u"AB");
  EXPECT_EQ(Order(0), u"AB");
}

TEST_F(TableOrder, MutualKeysKeepTheirOrder) {
  CNRTableInfo* a = Add(u"A");
  CNRTableInfo* b = Add(u"B");
  CNRTableInfo* c = Add(u"C");
  Reference(a, b);
  Reference(b, a);
  Reference(c, a);
  EXPECT_EQ(copy_.SortTablesIsRelated(a, b), 0);  // both keys are on a cycle
  EXPECT_EQ(Order(1), u"ABC");
  EXPECT_EQ(Order(0), u"CBA");  // C moves ahead of A, past B: the walk is not a stable sort
}

TEST_F(TableOrder, UnselectedKeyOrdersNothing) {
  CNRTableInfo* a = Add(u"A");
  CNRTableInfo* b = Add(u"B");
  Reference(a, b)->SetSelected(0);
  EXPECT_EQ(copy_.SortTablesIsRelated(a, b), 0);
  EXPECT_EQ(Order(1), u"AB");
}

TEST_F(TableOrder, KeyToATableOutsideTheListOrdersNothing) {
  CNRTableInfo* a = Add(u"A");
  Add(u"B");
  std::unique_ptr<CNRTableInfo> elsewhere(g_ClassFactory.CreateTableInfo(dbDB2));
  Reference(a, elsewhere.get());
  EXPECT_EQ(Order(1), u"AB");
}

TEST_F(TableOrder, EmptyListStaysEmpty) { EXPECT_EQ(Order(1), u""); }

// Keys of unselected tables are not seen as a cycle (a stored session can hold selected keys
// on unselected tables): the walk must end all the same, leaving those tables in list order.
TEST_F(TableOrder, CycleThroughUnselectedTablesEnds) {
  CNRTableInfo* a = Add(u"A");
  CNRTableInfo* b = Add(u"B");
  CNRTableInfo* c = Add(u"C");
  a->SetSelected(0);
  b->SetSelected(0);
  // Keys selected before they are attached, so that their tables stay unselected.
  auto selectedKey = [&](CNRTableInfo* from, CNRTableInfo* to) {
    CNRForeignKeyInfo* key = g_ClassFactory.CreateForeignKeyInfo(dbDB2);
    key->SetRefTableID(to->GetID());
    key->SetSelected(1);
    key->SetTable(from);
    from->m_ForeignKeys.Add(key);
  };
  selectedKey(a, b);
  selectedKey(b, a);
  Reference(c, b);
  ASSERT_EQ(copy_.SortTablesIsRelated(a, b), 1);
  ASSERT_EQ(copy_.SortTablesIsRelated(b, a), 1);
  EXPECT_EQ(Order(1), u"ABC");
  EXPECT_EQ(Order(0), u"ACB");  // C still goes before the table it references
}

class ViewOrder : public CopyFixture {
 protected:
  void SetUp() override {
    CopyFixture::SetUp();
    database_.reset(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  }
  CNRQueryInfo* Add(const std::u16string& name) {
    CNRQueryInfo* view = g_ClassFactory.CreateQueryInfo(dbMSSQL);
    view->SetName(name);
    view->SetSrcName(name);
    view->SetDatabase(database_.get());
    database_->m_Queries.Add(view);
    return view;
  }
  static void Reads(CNRQueryInfo* view, CNRQueryInfo* source) { view->m_mapSources[source->GetName()] = source->GetID(); }
  std::u16string Order() {
    copy_.SortQuerys(database_.get());
    std::u16string names;
    for (CNRQueryInfo* view : database_->m_Queries) names += view->GetName();
    return names;
  }

  std::unique_ptr<CNRDatabaseInfo> database_;
  TestCopy copy_;
};

TEST_F(ViewOrder, ChainIsWrittenFromItsEnd) {
  CNRQueryInfo* v1 = Add(u"1");
  CNRQueryInfo* v2 = Add(u"2");
  CNRQueryInfo* v3 = Add(u"3");
  Reads(v1, v2);
  Reads(v2, v3);
  EXPECT_EQ(Order(), u"321");
}

TEST_F(ViewOrder, ANestedQueryCountsOnlyBesideAnAlias) {
  CNRQueryInfo* outer = Add(u"O");
  CNRQueryInfo* used = Add(u"U");
  auto nested = std::make_unique<SelectItemSubQuery>();
  std::unique_ptr<CNRQueryInfo> inner(g_ClassFactory.CreateQueryInfo(dbMSSQL));
  inner->m_mapSources[u"U"] = used->GetID();
  nested->SetQuery(std::move(inner));
  outer->m_SubQueryItems.push_back(std::move(nested));
  EXPECT_EQ(copy_.IsReferenceToQuery(outer, used), 0);  // no source of its own
  outer->m_mapSources[u"T"] = u"{some table}";
  EXPECT_EQ(copy_.IsReferenceToQuery(outer, used), 1);
  EXPECT_EQ(Order(), u"UO");
}

TEST_F(ViewOrder, ViewsThatReadEachOtherEnd) {
  CNRQueryInfo* a = Add(u"A");
  CNRQueryInfo* b = Add(u"B");
  CNRQueryInfo* c = Add(u"C");
  Reads(a, b);
  Reads(b, a);
  Reads(c, a);
  EXPECT_EQ(Order(), u"ABC");
}

}  // namespace
