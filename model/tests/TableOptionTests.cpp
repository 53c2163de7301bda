/*
 * Checks how selection and copy options of a table, its parts and its database influence one
 * another. Most tests are rows of a case list: each row builds a new table in a database, runs one
 * action on it and compares a one-line summary of the resulting options. Changes travel both ways,
 * from database to table to parts and back up, so a single setter can alter many fields of the
 * summary. The remaining tests follow several steps on one database or look at a stored value
 * behind a getter.
 */
#include <gtest/gtest.h>

#include <functional>

#include "TestModel.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

using namespace test_model;

namespace {

// Works on any part list that yields pointers. Entries must not be null, as each one is
// dereferenced.
int CountSelected(const auto& parts) {
  int n = 0;
  for (auto* part : parts) n += part->GetSelected() ? 1 : 0;
  return n;
}

// The table's options and the number of selected fields, indexes and keys, in one line.
std::string Options(CNRTableInfo& t) {
  // The digit groups run in a fixed order: mod and parts are fields, indexes, keys; sync is
  // insert, update, drop. So "mod101" means only the index option is off, and "parts211" means two
  // fields, one index and one key are selected. The values come from the getters, which can differ
  // from the stored members.
  return nr::ToUtf8(nr::Format(u"sel%d struct%d idx%d fk%d data%d over%d trunc%d mod%d%d%d sync%d%d%d parts%d%d%d",
                               t.GetSelected(), t.GetCopyStructure(), t.GetCopyIndexes(), t.GetCopyForeignKeys(),
                               t.GetCopyData(), t.GetOverwriteTable(), t.GetTruncateTable(), t.GetModifyFields(),
                               t.GetModifyIndexes(), t.GetModifyForeignKeys(), t.GetSyncInsert(), t.GetSyncUpdate(),
                               t.GetSyncDrop(), CountSelected(t.m_Fields), CountSelected(t.m_Indexes),
                               CountSelected(t.m_ForeignKeys)));
}

// A table with two fields, one index and one foreign key, in a database that overwrites itself
// or not, with every Modify option and TruncateTable on.
struct TableInDatabase {
  explicit TableInDatabase(bool overwriting) {
    table = AddTable(db, u"T");
    // R has to exist before the key is added, or the key would have a table name but no ID.
    AddTable(db, u"R");
    AddField(*table, u"A");
    AddField(*table, u"B");
    AddIndex(*table, u"IX", {u"A"});
    AddForeignKey(*table, u"FK", u"R");
    table->SetTruncateTable(1);
    table->SetModifyFields(1);
    table->SetModifyIndexes(1);
    table->SetModifyForeignKeys(1);
    // Overwriting is switched on last. It clears the truncate and Modify options set above, and
    // the Modify setters would be refused if it were already on.
    if (overwriting) db.SetOverwriteDatabase(1);
  }
  TestDatabase db;
  TestTable* table;
};

struct OptionCase {
  const char* what;
  bool overwriting;
  std::function<void(CNRTableInfo&)> act;
  const char* expected;
};

// Each case gets its own fixture, so no case depends on the ones before it. A failing case is
// reported by its description and the rest still run.
void RunCases(const std::vector<OptionCase>& cases) {
  for (const auto& c : cases) {
    TableInDatabase fixture(c.overwriting);
    c.act(*fixture.table);
    EXPECT_EQ(Options(*fixture.table), c.expected) << c.what;
  }
}

}  // namespace

// Data needs only the fields, while indexes and keys need the structure: with structure off,
// "parts200" keeps both fields for the data. Once structure and data are both off, nothing is left
// to copy and the table is deselected. Selecting it again brings back the copy options and parts,
// but truncate, Modify and Sync stay off.
TEST(TableOptions, SelectionAndCopyOptionsCascade) {
  RunCases({
      {"new table", false, [](CNRTableInfo&) {},
       "sel1 struct1 idx1 fk1 data1 over0 trunc1 mod111 sync111 parts211"},
      {"deselected", false, [](CNRTableInfo& t) { t.SetSelected(0); },
       "sel0 struct0 idx0 fk0 data0 over0 trunc0 mod000 sync000 parts000"},
      {"deselected and selected again", false, [](CNRTableInfo& t) { t.SetSelected(0); t.SetSelected(1); },
       "sel1 struct1 idx1 fk1 data1 over0 trunc0 mod000 sync000 parts211"},
      {"structure off, data stays", false, [](CNRTableInfo& t) { t.SetCopyStructure(0); },
       "sel1 struct0 idx0 fk0 data1 over0 trunc0 mod000 sync111 parts200"},
      {"structure off in an overwriting database takes the data too", true,
       [](CNRTableInfo& t) { t.SetCopyStructure(0); },
       "sel0 struct0 idx0 fk0 data0 over0 trunc0 mod000 sync000 parts000"},
      {"data off, structure stays", false, [](CNRTableInfo& t) { t.SetCopyData(0); },
       "sel1 struct1 idx1 fk1 data0 over0 trunc1 mod111 sync000 parts211"},
      {"structure and data off deselect the fields", false,
       [](CNRTableInfo& t) { t.SetCopyData(0); t.SetCopyStructure(0); },
       "sel0 struct0 idx0 fk0 data0 over0 trunc0 mod000 sync000 parts000"},
      {"data on without structure selects the fields only", false,
       [](CNRTableInfo& t) { t.SetSelected(0); t.SetCopyData(1); },
       "sel1 struct0 idx0 fk0 data1 over0 trunc0 mod000 sync000 parts200"},
      {"data on without structure in an overwriting database creates and overwrites", true,
       [](CNRTableInfo& t) { t.SetSelected(0); t.SetCopyData(1); },
       "sel1 struct1 idx1 fk1 data1 over1 trunc0 mod000 sync000 parts211"},
      {"indexes cannot be copied without the structure", false,
       [](CNRTableInfo& t) { t.SetCopyStructure(0); t.SetCopyIndexes(1); t.SetCopyForeignKeys(1); },
       "sel1 struct0 idx0 fk0 data1 over0 trunc0 mod000 sync111 parts200"},
      {"indexes off clear their Modify option", false, [](CNRTableInfo& t) { t.SetCopyIndexes(0); },
       "sel1 struct1 idx0 fk1 data1 over0 trunc1 mod101 sync111 parts201"},
      {"keys off clear their Modify option", false, [](CNRTableInfo& t) { t.SetCopyForeignKeys(0); },
       "sel1 struct1 idx1 fk0 data1 over0 trunc1 mod110 sync111 parts210"},
  });
}

TEST(TableOptions, OverwriteAndModifyRules) {
  RunCases({
      {"overwrite clears truncate, Modify and Sync", false, [](CNRTableInfo& t) { t.SetOverwriteTable(1); },
       "sel1 struct1 idx1 fk1 data1 over1 trunc0 mod000 sync000 parts211"},
      {"an overwriting database overwrites its tables", true, [](CNRTableInfo&) {},
       "sel1 struct1 idx1 fk1 data1 over1 trunc0 mod000 sync000 parts211"},
      {"overwrite off refused while the database overwrites", true,
       [](CNRTableInfo& t) { t.SetOverwriteTable(0); },
       "sel1 struct1 idx1 fk1 data1 over1 trunc0 mod000 sync000 parts211"},
      {"overwrite on refused without structure", false,
       [](CNRTableInfo& t) { t.SetCopyStructure(0); t.SetOverwriteTable(1); },
       "sel1 struct0 idx0 fk0 data1 over0 trunc0 mod000 sync111 parts200"},
      {"Modify on refused while overwriting", false,
       [](CNRTableInfo& t) {
         // Overwriting comes first, so the three calls after it are refused and the group stays
         // mod000.
         t.SetOverwriteTable(1);
         t.SetModifyFields(1);
         t.SetModifyIndexes(1);
         t.SetModifyForeignKeys(1);
       },
       "sel1 struct1 idx1 fk1 data1 over1 trunc0 mod000 sync000 parts211"},
      {"Modify on needs structure, stored CopyIndexes and CopyForeignKeys", false,
       [](CNRTableInfo& t) {
         // Switching the structure off also clears CopyIndexes and CopyForeignKeys, so each of the
         // three Modify calls lacks what it needs.
         t.SetCopyStructure(0);
         t.SetModifyFields(1);
         t.SetModifyIndexes(1);
         t.SetModifyForeignKeys(1);
       },
       "sel1 struct0 idx0 fk0 data1 over0 trunc0 mod000 sync111 parts200"},
      {"Modify off always accepted; truncate and Sync unchecked", false,
       [](CNRTableInfo& t) {
         t.SetCopyStructure(0);
         t.SetModifyFields(0);
         // Truncate was cleared with the structure and is accepted again here, giving trunc1.
         // SyncDrop changes alone, giving sync110.
         t.SetTruncateTable(1);
         t.SetSyncDrop(0);
       },
       "sel1 struct0 idx0 fk0 data1 over0 trunc1 mod000 sync110 parts200"},
  });
}

// Here the change starts at a part and the table derives its options from what is still selected.
// Truncate and Sync are left as they were, unlike when the table itself is deselected.
TEST(TableOptions, SelectingPartsRecomputesTheOptions) {
  RunCases({
      {"last field deselected with the index still selected", false,
       [](CNRTableInfo& t) { t.m_Fields[0]->SetSelected(0); t.m_Fields[1]->SetSelected(0); },
       "sel1 struct1 idx1 fk1 data0 over0 trunc1 mod011 sync111 parts011"},
      {"every part deselected", false,
       [](CNRTableInfo& t) {
         t.m_Fields[0]->SetSelected(0);
         t.m_Fields[1]->SetSelected(0);
         t.m_Indexes[0]->SetSelected(0);
         // This removes the last selected part, and with it the structure and the table's own
         // selection. Up to then the key alone was still holding them.
         t.m_ForeignKeys[0]->SetSelected(0);
       },
       "sel0 struct0 idx0 fk0 data0 over0 trunc1 mod000 sync111 parts000"},
      {"a field selected in an unselected table switches structure and data on", false,
       [](CNRTableInfo& t) { t.SetSelected(0); t.m_Fields[1]->SetSelected(1); },
       "sel1 struct1 idx0 fk0 data1 over0 trunc0 mod000 sync000 parts100"},
      {"the index deselected", false, [](CNRTableInfo& t) { t.m_Indexes[0]->SetSelected(0); },
       "sel1 struct1 idx0 fk1 data1 over0 trunc1 mod101 sync111 parts201"},
  });
}

// The getter answers 0 when there is no index to copy, but the member keeps its 1 and is what gets
// written. Serializing through the getter would lose the setting.
TEST(TableOptions, CopyIndexesReadsZeroWithoutIndexesButStoresTheMember) {
  TestTable table;
  AddField(table, u"A");
  EXPECT_EQ(table.GetCopyIndexes(), 0);
  EXPECT_EQ(table.GetCopyForeignKeys(), 0);
  CNRMemorySerializer s;
  table.Serialize(&s);
  s.OpenSection(u"Options", 0);
  // The fallback of -1 tells a value that was never written from a stored 0 or 1.
  EXPECT_EQ(s.ReadInt(u"CopyIndexes", -1), 1);
  EXPECT_EQ(s.ReadInt(u"CopyForeignKeys", -1), 1);
}

// Selection runs down from the database to tables and fields, and up again from a field. The
// database stays selected as long as one table is.
TEST(DatabaseOptions, SelectionCascades) {
  TestDatabase db;
  TestTable* a = AddTable(db, u"A");
  TestTable* b = AddTable(db, u"B");
  for (TestTable* t : {a, b}) AddField(*t, u"ID");
  auto* view = new TestQuery();
  db.m_Queries.Add(view);

  db.SetSelected(0);
  EXPECT_EQ(db.GetSelected(), 0);
  EXPECT_EQ(a->GetSelected() + b->GetSelected(), 0);
  EXPECT_EQ(a->m_Fields[0]->GetSelected(), 0);
  EXPECT_EQ(view->GetSelected(), 1);  // views keep their selection

  a->m_Fields[0]->SetSelected(1);  // field -> table -> database
  EXPECT_EQ(a->GetSelected(), 1);
  EXPECT_EQ(db.GetSelected(), 1);

  a->SetSelected(0);  // the last selected table: views do not count
  EXPECT_EQ(db.GetSelected(), 0);

  db.SetSelected(1);
  EXPECT_EQ(a->GetSelected() + b->GetSelected(), 2);
  // Data off alone leaves b selected for its structure. Only the second call deselects it, and the
  // database stays selected because of a.
  b->SetCopyData(0);
  b->SetCopyStructure(0);
  EXPECT_EQ(db.GetSelected(), 1);
}

TEST(DatabaseOptions, OverwriteDatabaseReachesTablesThatCreateTheirStructure) {
  TestDatabase db;
  TestTable* created = AddTable(db, u"A");
  TestTable* kept = AddTable(db, u"B");
  for (TestTable* t : {created, kept}) AddField(*t, u"ID");
  // Without its structure this table is not created by the copy, so the database's overwrite
  // option must pass it by.
  kept->SetCopyStructure(0);
  created->SetSyncInsert(1);

  db.SetOverwriteDatabase(1);
  EXPECT_EQ(db.GetOverwriteDatabase(), 1);
  EXPECT_EQ(created->GetOverwriteTable(), 1);
  EXPECT_EQ(created->GetSyncInsert(), 0);
  EXPECT_EQ(kept->GetOverwriteTable(), 0);

  // Switching the option off does not undo what it did to the tables: the table keeps its own
  // overwrite flag until that is cleared separately.
  db.SetOverwriteDatabase(0);
  EXPECT_EQ(db.GetOverwriteDatabase(), 0);
  EXPECT_EQ(created->GetOverwriteTable(), 1);
  created->SetOverwriteTable(0);  // accepted once the database no longer overwrites
  EXPECT_EQ(created->GetOverwriteTable(), 0);
}
