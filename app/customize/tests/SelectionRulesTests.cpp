// The selection rules shared by the customization tree and the table selection.
#include <gtest/gtest.h>

#include <ostream>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/HLVSelectionRules.h"
#include "app/customize/tests/CustomizeTestModel.h"

using namespace customize_test;

namespace {

// Exercises the selection rules on small databases built in memory. The click tests first make the
// model, then a tree of elements over it, and find an element through the model object it stands
// for. A click goes in through HLVClickSelection, and its effect is read both from the elements'
// check states and from the objects' selected flags, which have to agree. The last suite needs no
// tree: it asks whether a source table is listed and how it is preselected against a target
// database.
TEST(SelectionClick, OnlyAnUnselectedBoxBecomesSelected) {
  EXPECT_EQ(HLVSelectionAfterClick(kCheckUnselected), 1);
  // Mixed goes to unselected and not to selected, so selecting everything under a mixed element
  // takes two clicks.
  EXPECT_EQ(HLVSelectionAfterClick(kCheckMixed), 0);
  EXPECT_EQ(HLVSelectionAfterClick(kCheckSelected), 0);
  EXPECT_EQ(HLVSelectionAfterClick(kCheckNone), 0);
}

TEST(SelectionClick, MixedTableUnselectsThenSelectsEverythingUnderIt) {
  // The database is declared before the root, so it is destroyed after the elements that refer to
  // its objects. The "id" after the column list gives the table the index read below as
  // m_Indexes[0].
  auto db = MakeDatabase({{u"Orders", {u"id", u"note"}, u"id", u""}});
  CNRTableInfo* orders = Table(*db, u"Orders");
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* table = ElementOf(root, orders);
  // Taking out one column is what makes the table mixed, the state the first click below has to
  // start from.
  ASSERT_TRUE(HLVClickSelection(*ElementOf(root, Field(*db, u"Orders", u"note")), root));
  ASSERT_EQ(table->m_nCheckState, kCheckMixed);

  ASSERT_TRUE(HLVClickSelection(*table, root));
  EXPECT_EQ(table->m_nCheckState, kCheckUnselected);
  EXPECT_EQ(orders->GetSelected(), 0);
  EXPECT_EQ(orders->m_Fields[0]->GetSelected(), 0);
  EXPECT_EQ(orders->m_Indexes[0]->GetSelected(), 0);

  // The second click also selects the note column that was taken out by hand: the earlier choice
  // is not restored.
  ASSERT_TRUE(HLVClickSelection(*table, root));
  EXPECT_EQ(table->m_nCheckState, kCheckSelected);
  EXPECT_EQ(orders->m_Fields[1]->GetSelected(), 1);
  EXPECT_EQ(orders->m_Indexes[0]->GetSelected(), 1);
}

TEST(SelectionClick, FolderPassesTheSelectionToItsChildren) {
  auto db = MakeDatabase({{u"A", {u"id"}, u"", u""}, {u"B", {u"id"}, u"", u""}});
  CHLVStepConfigTreeElement root(1);
  CHLVStepConfigTreeElement* database = BuildElements(root, *db);
  CHLVStepConfigTreeElement* folder = database->m_Children[0].get();
  ASSERT_EQ(folder->m_nCheckState, kCheckSelected);
  ASSERT_TRUE(HLVClickSelection(*folder, root));
  EXPECT_EQ(Table(*db, u"A")->GetSelected(), 0);
  EXPECT_EQ(Table(*db, u"B")->GetSelected(), 0);
  // The table count includes unselected tables, so it stays 2 while the selected count falls to 0.
  EXPECT_EQ(HLVSelectionTableCount(root), 2);
  EXPECT_EQ(HLVSelectionSelectedCount(root), 0);
  ASSERT_TRUE(HLVClickSelection(*ElementOf(root, Table(*db, u"B")), root));
  EXPECT_EQ(HLVSelectionSelectedCount(root), 1);
}

TEST(SelectionClick, IndexOffObjectIsRefusedAndUntickedOnRefresh) {
  auto db = MakeDatabase({{u"A", {u"id"}, u"id", u""}});
  CNRIndexInfo* key = Table(*db, u"A")->m_Indexes[0];
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* element = ElementOf(root, key);

  key->SetIndexOff(1);  // still selected: the next item refresh takes it out
  // The refresh acts on a marked element only. It returns true when it found the mark and clears
  // it, so the second call below returns false.
  element->m_bChanged = 1;
  EXPECT_TRUE(HLVTakeItemRefresh(*element));
  EXPECT_EQ(key->GetSelected(), 0);
  EXPECT_EQ(element->m_nCheckState, kCheckUnselected);
  EXPECT_FALSE(HLVTakeItemRefresh(*element)) << "the mark is cleared";

  // While the index is off, a click is refused with false and leaves the flag at 0; a caller
  // cannot assume that a click changed anything.
  EXPECT_FALSE(HLVClickSelection(*element, root));
  EXPECT_EQ(key->GetSelected(), 0);
}

// The selected member is the flag expected after the call, because asking whether the table is
// listed also sets its preselection.
struct ListCase {
  const char* name;
  std::u16string table;
  int sourceKind;
  int targetMode;  // 0 no target, 1 target knows the table unselected, 2 new with auto update, 3 new without
  bool listed;
  int selected;
};

// GoogleTest finds this by the argument's namespace, so it has to stay beside the struct. Without
// it a case would be printed as raw bytes.
void PrintTo(const ListCase& c, std::ostream* out) { *out << c.name; }

class TableSelectionList : public ::testing::TestWithParam<ListCase> {};

TEST_P(TableSelectionList, ListsAndPreselects) {
  const ListCase& c = GetParam();
  auto source = MakeDatabase({{c.table, {u"id"}, u"", u""}});
  CNRTableInfo* table = Table(*source, c.table);
  auto target = MakeDatabase({{u"Known", {u"id"}, u"", u""}});
  if (c.targetMode == 1) {
    // The target's table keeps its own name and only its source name is set to the tested one, so
    // the match has to go by source name.
    Table(*target, u"Known")->SetSrcName(c.table);
    Table(*target, u"Known")->SetSelected(0);
  }
  target->SetAutoStructureUpdate(c.targetMode == 2);
  // Mode 0 passes null, which means no target to compare with and leaves the selection as it was.
  // This call must come before the selected flag is read.
  EXPECT_EQ(HLVListTableForSelection(*table, c.sourceKind, c.targetMode ? target.get() : nullptr), c.listed);
  EXPECT_EQ(table->GetSelected(), c.selected);
}

// A table the target already knows takes over the target's choice. One it does not know stays
// selected only with automatic structure update; without it the table is still listed but
// unselected. The spatial_ref_sys table is left out only for a PostgreSQL source.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableSelectionList,
    ::testing::Values(ListCase{"HistoryStoreAnyCase", u"History_Store", dbMSSQL, 0, false, 0},
                      ListCase{"SpatialRefSysOnPostgreSQL", u"spatial_ref_sys", dbPostgreSQL, 0, false, 0},
                      ListCase{"SpatialRefSysElsewhere", u"spatial_ref_sys", dbMSSQL, 0, true, 1},
                      ListCase{"NoTargetKeepsSelection", u"Orders", dbMSSQL, 0, true, 1},
                      ListCase{"KnownToTargetUnselected", u"Orders", dbMSSQL, 1, true, 0},
                      ListCase{"NewWithAutoUpdate", u"Orders", dbMSSQL, 2, true, 1},
                      ListCase{"NewWithoutAutoUpdate", u"Orders", dbMSSQL, 3, true, 0}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
