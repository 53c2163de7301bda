/*
 * Checks how a table finds its parts, ranks and caches its indexes, reports faults, takes filters,
 * copies itself, adopts a stored customization and passes through a serializer. The tests build a
 * table with the Add helpers, change it through setters and read the effect through getters, so
 * the order of calls inside a test matters: a table has to be in its database before a foreign key
 * can resolve its target there. The ordering tests share a fixture with three tables linked by
 * keys, and the serializer tests share a sample table and a write-and-read helper.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "TestModel.h"
#include "platform/text/Text.h"

using namespace test_model;

TEST(TableInfo, LookupsIgnoreCaseExceptForeignKeyIDs) {
  TestTable table;
  TestField* field = AddField(table, u"Name");
  field->SetSrcName(u"SrcName");
  TestIndex* index = AddIndex(table, u"IX", {});
  TestForeignKey* key = AddForeignKey(table, u"FK", u"R");
  table.m_Fields.Add(std::unique_ptr<CNRFieldInfo>());  // null entries are skipped

  EXPECT_EQ(table.GetFieldByName(u"NAME"), field);
  EXPECT_EQ(table.GetFieldBySrcName(u"srcname"), field);
  EXPECT_EQ(table.GetFieldByID(nr::ToLower(field->GetID())), field);
  EXPECT_EQ(table.GetFieldByName(u"Other"), nullptr);
  EXPECT_EQ(table.GetIndexByName(u"ix"), index);
  EXPECT_EQ(table.GetIndexByID(nr::ToLower(index->GetID())), index);
  EXPECT_EQ(table.GetForeignKeyByName(u"fk"), key);
  EXPECT_EQ(table.GetForeignKeyByID(key->GetID()), key);
  // Key IDs are matched exactly. The check relies on the ID holding at least one upper-case
  // letter, since otherwise lowering it would change nothing and the key would be found.
  EXPECT_EQ(table.GetForeignKeyByID(nr::ToLower(key->GetID())), nullptr);
}

// GetKeyIndex ranks the candidates, primary key first and then the unique index with the fewest
// columns, while GetUniqueIndex takes the first unique index in list order whatever its size.
TEST(TableInfo, KeyIndexes) {
  TestTable table;
  for (const char16_t* name : {u"A", u"B", u"C", u"D"}) AddField(table, name);
  table.GetFieldByName(u"B")->SetSelected(1);
  AddIndex(table, u"plain", {u"A"});
  AddIndex(table, u"U3", {u"A", u"B", u"C"}, 1);
  // U2a and U2b both have two columns and beat U3 with three. The tie goes to the one added first.
  // The non-unique index has just one column but is no candidate.
  TestIndex* firstTwo = AddIndex(table, u"U2a", {u"A", u"B"}, 1);
  AddIndex(table, u"U2b", {u"C", u"D"}, 1);
  EXPECT_EQ(table.GetKeyIndex(), firstTwo);
  EXPECT_EQ(table.GetPrimaryKeyIndex(), nullptr);
  EXPECT_EQ(table.GetUniqueIndex(), table.GetIndexByName(u"U3"));

  TestIndex* single = AddIndex(table, u"U1", {u"D"}, 1);
  AddIndex(table, u"U1b", {u"C"}, 1);
  EXPECT_EQ(table.GetKeyIndex(), single);  // the search stops at the first one-column index
  // Four columns against one in U1: being the primary key outweighs the column count.
  TestIndex* primary = AddIndex(table, u"PK", {u"A", u"B", u"C", u"D"}, 1, 1);
  EXPECT_EQ(table.GetKeyIndex(), primary);
  EXPECT_EQ(table.GetPrimaryKeyIndex(), primary);
}

// The result of the search is kept even when it is null, so an index added after the first call
// stays unseen. Code that adds indexes after asking has to go through ClearChildren to get a new
// search.
TEST(TableInfo, UniqueIndexIsSearchedOnceUntilChildrenAreCleared) {
  TestTable table;
  AddField(table, u"A");
  EXPECT_EQ(table.GetUniqueIndex(), nullptr);
  AddIndex(table, u"U", {u"A"}, 1);
  EXPECT_EQ(table.GetUniqueIndex(), nullptr);  // cached answer
  table.ClearChildren();
  // The index has no columns here, which shows that the unique flag alone decides the search.
  TestIndex* later = AddIndex(table, u"U", {}, 1);
  EXPECT_EQ(table.GetUniqueIndex(), later);
}

TEST(TableInfo, KeyFieldNamesAndRowKeyIndex) {
  using Names = std::map<std::u16string, void*>;
  // Returns the map's keys alone. A map sorts them, so the result is in name order, not in column
  // order, and a column shared by two indexes appears once.
  auto keyNames = [](CNRTableInfo& t) {
    Names names;
    t.GetKeyFieldNames(names);
    std::vector<std::u16string> out;
    for (const auto& [name, value] : names) out.push_back(name);
    return out;
  };
  TestTable table;
  AddField(table, u"ID", 0);
  AddField(table, u"Code", 0);
  AddField(table, u"Mail", 1);
  TestIndex* primary = AddIndex(table, u"PK", {u"ID"}, 1, 1);
  TestIndex* byMail = AddIndex(table, u"UMail", {u"Mail"}, 1);
  // UCode mixes a nullable column with one that takes no nulls. UMail stands before it but has
  // only the nullable one, so the two can be told apart in the steps below.
  TestIndex* byCode = AddIndex(table, u"UCode", {u"Mail", u"Code"}, 1);

  EXPECT_EQ(keyNames(table), (std::vector<std::u16string>{u"ID"}));
  EXPECT_EQ(table.GetRowKeyIndex(), primary);

  // Without ID the primary key has no selected column left. UMail is passed over because Mail
  // takes nulls, and UCode qualifies through Code.
  table.GetFieldByName(u"ID")->SetSelected(0);
  // The first unique index with a selected field that takes no nulls, only those columns.
  EXPECT_EQ(keyNames(table), (std::vector<std::u16string>{u"Code"}));
  EXPECT_EQ(table.GetRowKeyIndex(), byCode);

  // Now no unique index has a selected column that refuses nulls, so the nullable ones are
  // accepted. Mail is in both UMail and UCode, and UMail comes first as the row key.
  table.GetFieldByName(u"Code")->SetSelected(0);
  // Every selected column of every unique index.
  EXPECT_EQ(keyNames(table), (std::vector<std::u16string>{u"Mail"}));
  EXPECT_EQ(table.GetRowKeyIndex(), byMail);

  table.GetFieldByName(u"Mail")->SetSelected(0);
  EXPECT_TRUE(keyNames(table).empty());
  EXPECT_EQ(table.GetRowKeyIndex(), nullptr);
}

// GetCorrectAll returns a single code, so the order in which parts are examined decides which
// fault is seen. Its argument tells whether a deselected field counts as a fault.
TEST(TableInfo, CorrectAllTakesTheFirstFault) {
  TestTable table;
  for (const char16_t* name : {u"A", u"B", u"C"}) AddField(table, name);
  TestIndex* index = AddIndex(table, u"IX", {u"A"});
  TestForeignKey* key = AddForeignKey(table, u"FK", u"R");
  EXPECT_EQ(table.GetCorrectAll(1), nrteCorrect);

  // B is deselected and C, after it, carries a type fault. With argument 1 the missing B is
  // reported; with 0 B is skipped and the search goes on to C.
  table.m_Fields[1]->SetSelected(0);
  table.m_Fields[2]->SetCorrect(nrteTypeNarrower);
  EXPECT_EQ(table.GetCorrectAll(1), nrteRequiredMissing);
  EXPECT_EQ(table.GetCorrectAll(0), nrteTypeNarrower);
  table.m_Fields[2]->SetCorrect(nrteCorrect);

  // The key gets its fault before the index does, yet the index fault is returned: indexes are
  // examined before foreign keys, regardless of when the codes were set.
  key->SetCorrect(nrteForeignKeyCycle);
  index->SetCorrect(nrteIndexFieldNullable);
  EXPECT_EQ(table.GetCorrectAll(0), nrteIndexFieldNullable);
  index->SetSelected(0);  // unselected parts do not count
  EXPECT_EQ(table.GetCorrectAll(0), nrteForeignKeyCycle);
  key->SetSelected(0);
  EXPECT_EQ(table.GetCorrectAll(0), nrteCorrect);
  // The parts still selected are correct at this point, so the code returned can only be the
  // table's own.
  table.SetCorrect(nrteGarbageInName);
  EXPECT_EQ(table.GetCorrectAll(0), nrteGarbageInName);
}

// SetFilter stores a reduced copy: conditions that match no field of the table are dropped, and if
// neither a condition nor a query text remains, the table has no filter at all.
TEST(TableInfo, FilterKeepsOnlyConditionsOnItsColumns) {
  TestTable table;
  AddField(table, u"Name")->SetSrcName(u"SrcName");
  TestFilter filter;
  filter.m_Items.Add(new TestFilterItem(u"Missing", fcEqual, nullptr, fjAnd));
  table.SetFilter(&filter);
  EXPECT_EQ(table.GetFilter(), nullptr);

  // A query text keeps the filter alive although its only condition is dropped, so the table holds
  // a filter with zero items.
  filter.SetSQLQuery(u"SELECT * FROM T");
  table.SetFilter(&filter);
  ASSERT_NE(table.GetFilter(), nullptr);
  EXPECT_NE(table.GetFilter(), &filter);  // the caller keeps its own
  EXPECT_TRUE(table.GetFilter()->m_Items.empty());
  EXPECT_EQ(filter.m_Items.size(), 1u);

  filter.SetSQLQuery(u"");
  // The caller's filter now has two items, Missing and srcname. Only the second matches a field,
  // so it becomes item 0 of the table's copy.
  filter.m_Items.Add(new TestFilterItem(u"srcname", fcLess, nullptr, fjOr));  // by source name, case ignored
  table.SetFilter(&filter);
  ASSERT_NE(table.GetFilter(), nullptr);
  ASSERT_EQ(table.GetFilter()->m_Items.size(), 1u);
  EXPECT_EQ(table.GetFilter()->m_Items[0]->GetCondition(), fcLess);

  table.SetFilter(nullptr);
  EXPECT_EQ(table.GetFilter(), nullptr);
}

// The argument is the very object the table is about to replace. The setter has to copy it before
// letting go of the old one, or the condition on A would be lost or read after release.
TEST(TableInfo, FilterCanBeGivenItsOwnFilter) {
  TestTable table;
  AddField(table, u"A");
  TestFilter filter;
  filter.m_Items.Add(new TestFilterItem(u"A", fcGreater, nullptr, fjAnd));
  table.SetFilter(&filter);
  table.SetFilter(table.GetFilter());
  ASSERT_NE(table.GetFilter(), nullptr);
  ASSERT_EQ(table.GetFilter()->m_Items.size(), 1u);
  EXPECT_EQ(table.GetFilter()->m_Items[0]->GetFieldID(), u"A");
}

namespace {

// Tables A -> B -> C by foreign key, plus a key of A to itself.
class TableOrdering : public ::testing::Test {
 protected:
  // The three tables are added before any key, because AddForeignKey looks the referenced table up
  // by name and sets its ID only if it is already in the database.
  void SetUp() override {
    a = AddTable(db, u"A");
    b = AddTable(db, u"B");
    c = AddTable(db, u"C");
    AddForeignKey(*a, u"FK_AB", u"B");
    AddForeignKey(*b, u"FK_BC", u"C");
    AddForeignKey(*a, u"FK_AA", u"A");
  }
  TestDatabase db;
  // The pointers are borrowed from db, which holds the tables, and are valid only as long as it
  // lives.
  TestTable *a, *b, *c;
};

}  // namespace

// A table is ready when the tables on the other end of its keys are finished. Walking A -> B -> C,
// C has no keys and is ready at once, B waits for C, and A waits for B.
TEST_F(TableOrdering, ReferencedAndReferencingTablesFinished) {
  db.SetTablesFinished(0);
  EXPECT_EQ(c->AreReferencedTablesFinished(), 1);
  EXPECT_EQ(b->AreReferencedTablesFinished(), 0);
  c->SetFinished(1);
  EXPECT_EQ(b->AreReferencedTablesFinished(), 1);
  EXPECT_EQ(a->AreReferencedTablesFinished(), 0);
  b->SetFinished(1);
  EXPECT_EQ(a->AreReferencedTablesFinished(), 1);  // its key to itself does not hold it back

  db.SetTablesFinished(0);
  EXPECT_EQ(a->AreReferencingTablesFinished(), 1);  // only A references A
  // B references C and is not finished yet, so C has to wait in this direction.
  EXPECT_EQ(c->AreReferencingTablesFinished(), 0);
  b->SetFinished(1);
  EXPECT_EQ(c->AreReferencingTablesFinished(), 1);

  // A table without a database and without keys has nothing to wait for in either direction.
  TestTable lone;
  EXPECT_EQ(lone.AreReferencedTablesFinished(), 1);
  EXPECT_EQ(lone.AreReferencingTablesFinished(), 1);
}

TEST_F(TableOrdering, FinishedFlagIsSharedSafelyBetweenThreads) {
  db.SetTablesFinished(0);
  std::atomic<bool> seen{false};
  std::thread reader([&] {
    // The loop is bounded so that the test ends even if the reader uses up its turns before the
    // writer starts. For the same reason `seen` is not checked afterwards.
    for (int i = 0; i < 100000 && !seen; ++i) seen = c->GetFinished() == 1;
  });
  std::thread writer([&] { c->SetFinished(1); });
  // Both threads have to be joined before the flag is read for the final checks, and before the
  // captured locals go out of scope.
  writer.join();
  reader.join();
  EXPECT_EQ(c->GetFinished(), 1);
  EXPECT_EQ(b->AreReferencedTablesFinished(), 1);
}

// Clone(0) takes each part and Clone(1) leaves out the deselected ones: here field B and the key,
// so two fields become one and one key becomes none.
TEST(TableInfo, CopyTakesSelectedPartsLinkedToTheCopy) {
  TestDatabase db;
  TestTable* table = AddTable(db, u"T");
  AddField(*table, u"A");
  AddField(*table, u"B")->SetSelected(0);
  AddIndex(*table, u"IX", {u"A"});
  AddForeignKey(*table, u"FK", u"T")->SetSelected(0);
  table->m_mapExtraTexts[u"k"] = u"v";
  table->SetChunkSize(500);
  table->SetFinished(1);
  TestFilter filter;
  filter.m_Items.Add(new TestFilterItem(u"A", fcEqual, nullptr, fjAnd));
  table->SetFilter(&filter);

  std::unique_ptr<CNRObjectInfo> all(table->Clone(0));
  std::unique_ptr<CNRObjectInfo> selected(table->Clone(1));
  auto* copyAll = static_cast<TestTable*>(all.get());
  auto* copySelected = static_cast<TestTable*>(selected.get());
  EXPECT_EQ(copyAll->GetID(), table->GetID());
  // A copy belongs to no database and starts unfinished, whatever the original's state, while its
  // settings, texts and IDs carry over.
  EXPECT_EQ(copyAll->GetDatabase(), nullptr);
  EXPECT_EQ(copyAll->GetFinished(), 0);
  EXPECT_EQ(copyAll->GetChunkSize(), 500);
  EXPECT_EQ(copyAll->m_mapExtraTexts[u"k"], u"v");
  EXPECT_EQ(copyAll->m_Fields.size(), 2u);
  EXPECT_EQ(copyAll->m_ForeignKeys.size(), 1u);
  // The parts must point at their new table. A link left on the original would send later changes
  // to the wrong table and dangle once that one is gone.
  EXPECT_EQ(copyAll->m_Fields[0]->GetTable(), copyAll);
  EXPECT_EQ(copyAll->m_Indexes[0]->GetTable(), copyAll);
  EXPECT_EQ(copyAll->m_Fields[0]->GetID(), table->m_Fields[0]->GetID());
  ASSERT_NE(copyAll->GetFilter(), nullptr);
  EXPECT_NE(copyAll->GetFilter(), table->GetFilter());
  EXPECT_EQ(copySelected->m_Fields.size(), 1u);
  EXPECT_EQ(copySelected->m_Indexes.size(), 1u);
  EXPECT_EQ(copySelected->m_ForeignKeys.size(), 0u);
}

// Configure matches parts by source name, so a part renamed by the user is still recognized.
// Names, types, options and selection come from the stored table; IDs and source names stay those
// of the fresh one.
TEST(TableInfo, ConfigureTakesTheStoredCustomizationBySourceName) {
  TestDatabase freshDb, storedDb;
  freshDb.SetAutoStructureUpdate(0);
  TestTable* fresh = AddTable(freshDb, u"T");
  AddField(*fresh, u"Kept");
  AddField(*fresh, u"New");
  AddIndex(*fresh, u"IX", {u"Kept"});
  TestTable* stored = AddTable(storedDb, u"T");
  // In case mode 2 the table name reads in lower case, so T_CUSTOM is expected as t_custom. The
  // field keeps its spelling Renamed.
  stored->SetCaseMode(2);
  stored->SetName(u"T_CUSTOM");
  TestField* storedField = AddField(*stored, u"Kept");
  storedField->SetName(u"Renamed");
  storedField->SetTypeMapped(u"BIGINT");
  AddIndex(*stored, u"IX", {u"Kept"})->SetSelected(0);
  stored->SetChunkSize(1000);
  stored->SetSyncDrop(0);
  stored->SetTruncateTable(1);
  TestFilter filter;
  filter.m_Items.Add(new TestFilterItem(u"Kept", fcEqual, nullptr, fjAnd));
  stored->SetFilter(&filter);

  fresh->Configure(stored, kKind);
  EXPECT_EQ(fresh->GetName(), u"t_custom");
  EXPECT_EQ(fresh->GetCaseMode(), 2);
  EXPECT_EQ(fresh->GetSrcName(), u"T");
  EXPECT_EQ(fresh->GetChunkSize(), 1000);
  EXPECT_EQ(fresh->GetSyncDrop(), 0);
  EXPECT_EQ(fresh->GetTruncateTable(), 1);
  EXPECT_EQ(fresh->m_Fields[0]->GetName(), u"Renamed");
  EXPECT_EQ(fresh->m_Fields[0]->GetTypeMapped(), u"BIGINT");
  EXPECT_NE(fresh->m_Fields[0]->GetID(), storedField->GetID());  // identity stays
  EXPECT_EQ(fresh->m_Fields[1]->GetSelected(), 0);  // unknown to the stored table
  EXPECT_EQ(fresh->m_Indexes[0]->GetSelected(), 0);
  EXPECT_EQ(fresh->GetSelected(), 1);
  ASSERT_NE(fresh->GetFilter(), nullptr);

  // A filter of another kind is not taken; a table without database deselects unknown parts.
  TestFilter otherKind(dbMSSQL);
  // The query text is needed for the stored table to keep this filter, which has no conditions.
  otherKind.SetSQLQuery(u"x");
  stored->SetFilter(&otherKind);
  TestTable orphan;
  AddField(orphan, u"Other");
  orphan.SetFilter(&filter);
  orphan.Configure(stored, kKind);
  EXPECT_EQ(orphan.GetFilter(), nullptr);
  EXPECT_EQ(orphan.m_Fields[0]->GetSelected(), 0);
}

TEST(TableInfo, ConfigureSelectsUnknownPartsWithAutoStructureUpdate) {
  TestDatabase freshDb, storedDb;
  // The flag is set on the database of the table being configured. With it on, a part unknown to
  // the stored table is selected, even though it was deselected before the call.
  freshDb.SetAutoStructureUpdate(1);
  TestTable* fresh = AddTable(freshDb, u"T");
  AddField(*fresh, u"New");
  fresh->m_Fields[0]->SetSelected(0);
  TestTable* stored = AddTable(storedDb, u"T");
  fresh->Configure(stored, kKind);
  EXPECT_EQ(fresh->m_Fields[0]->GetSelected(), 1);
}

namespace {

std::unique_ptr<TestTable> SampleTable() {
  auto table = std::make_unique<TestTable>();
  table->SetName(u"Orders");
  AddField(*table, u"ID", 0);
  AddField(*table, u"Total");
  AddIndex(*table, u"PK", {u"ID"}, 1, 1);
  AddForeignKey(*table, u"FK", u"Customers");
  // The values 77 and 0 differ from the read defaults 200000 and 1, so an option lost on the way
  // would show.
  table->SetChunkSize(77);
  table->SetSyncUpdate(0);
  return table;
}

// Writes the table into `s` and reads it back through the test factory.
std::unique_ptr<TestTable> WriteAndReadBack(CNRTableInfo& table, CNRMemorySerializer& s) {
  table.Serialize(&s);
  // The factory is needed only while reading. It makes the part objects, which then belong to the
  // table, so it may end with this function while `s` stays with the caller for comparison.
  TestFactory factory;
  auto back = std::make_unique<TestTable>();
  back->UnSerialize(&s, &factory);
  return back;
}

}  // namespace

TEST(TableInfo, SerializeRoundTrip) {
  auto table = SampleTable();
  TestFilter filter;
  filter.m_Items.Add(new TestFilterItem(u"Total", fcGreater, nullptr, fjAnd));
  table->SetFilter(&filter);
  CNRMemorySerializer s;
  auto readBack = WriteAndReadBack(*table, s);
  TestTable& back = *readBack;
  EXPECT_EQ(back.m_Fields.size(), 2u);
  EXPECT_EQ(back.m_Indexes.size(), 1u);
  EXPECT_EQ(back.m_ForeignKeys.size(), 1u);
  EXPECT_EQ(back.m_Fields[1]->GetName(), u"Total");
  EXPECT_EQ(back.m_Fields[0]->GetTable(), nullptr);  // the caller links the parts
  EXPECT_EQ(back.GetChunkSize(), 77);
  EXPECT_EQ(back.GetSyncUpdate(), 0);
  ASSERT_NE(back.GetFilter(), nullptr);
  EXPECT_EQ(back.GetFilter()->m_Items.size(), 1u);

  // Writing the read table again and comparing the trees covers the values that have no check of
  // their own above.
  CNRMemorySerializer again;
  back.Serialize(&again);
  std::string where;
  EXPECT_TRUE(SameTree(s.Root(), again.Root(), &where)) << where;
}

TEST(TableInfo, RewritingLeavesNoStaleSections) {
  auto table = SampleTable();
  TestFilter filter;
  filter.SetSQLQuery(u"x");
  table->SetFilter(&filter);
  CNRMemorySerializer s;
  table->Serialize(&s);
  // The second write has one field and no filter. Were the old sections not removed first, Field2
  // and Filter would survive and come back on the next read.
  table->m_Fields.RemoveAt(1);
  table->SetFilter(nullptr);
  table->Serialize(&s);
  EXPECT_EQ(s.SectionExists(u"Filter"), 0);
  // Section names are listed for the open section, so Fields has to be opened first. Numbering
  // starts at 1.
  s.OpenSection(u"Fields", 0);
  EXPECT_EQ(s.GetSectionNames(), std::vector<std::u16string>{u"Field1"});
}

// Fields and Indexes have to exist even when empty, while ForeignKeys and Filter may be absent and
// then read as none.
TEST(TableInfo, ReadDefaultsAndOptionalSections) {
  CNRMemorySerializer s;
  for (const char16_t* name : {u"Options", u"Common", u"Fields", u"Indexes"}) {
    s.OpenSection(name, 1);
    s.CloseSection();
  }
  TestFactory factory;
  // Starting from a filled table shows that reading replaces the old parts and options instead of
  // adding to them.
  auto table = SampleTable();
  table->SetFilter(nullptr);
  table->UnSerialize(&s, &factory);
  EXPECT_TRUE(table->m_Fields.empty());
  EXPECT_TRUE(table->m_ForeignKeys.empty());
  EXPECT_EQ(table->GetFilter(), nullptr);
  EXPECT_EQ(table->GetChunkSize(), 200000);
  EXPECT_EQ(table->GetSyncUpdate(), 1);
  EXPECT_EQ(table->GetState(), 0);  // the object base's read default

  s.DeleteSection(u"Fields");
  TestTable missingFields;
  EXPECT_THROW(missingFields.UnSerialize(&s, &factory), CNRSerializerError);
}

TEST(TableInfo, PartsOfKindsWithoutClassesAreSkipped) {
  // A filter stored for a kind the factory cannot make is left out.
  auto table = SampleTable();
  TestFilter foreign(dbMSSQL);
  // With a query text the table keeps the filter, so it does get written and the skipping happens
  // on reading, where the factory returns null for its kind.
  foreign.SetSQLQuery(u"x");
  table->SetFilter(&foreign);
  CNRMemorySerializer s;
  auto back = WriteAndReadBack(*table, s);
  EXPECT_EQ(back->GetFilter(), nullptr);
  EXPECT_EQ(back->m_Fields.size(), 2u);
}
