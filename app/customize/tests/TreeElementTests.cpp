// The tree element's rules: check-state folding, error aggregation, texts and images, and the
// field refresh that forgets a mapping when the source kind changed.
#include <gtest/gtest.h>

#include "app/customize/CHLVStepConfigTreeElement.h"
#include "app/customize/tests/CustomizeTestModel.h"
#include "model/NRFilterInfo.h"
#include "core/factory/NRCoreClassFactory.h"

using namespace customize_test;

namespace {

// One row of the folding table. The numbers in children are check states: 0 for a folder with
// nothing in it, 1 unselected, 2 mixed, 3 selected.
struct FoldCase {
  const char* name;
  std::vector<int> children;
  int expected;
};

class CheckStateFolding : public ::testing::TestWithParam<FoldCase> {};

// Sets the stored state of each child by hand, with no model object behind it, so the result
// depends on the folding in GetCheckState alone.
TEST_P(CheckStateFolding, FoldsChildrenInListOrder) {
  CHLVStepConfigTreeElement folder(0);
  folder.m_nKind = kElementFieldsFolder;
  for (int state : GetParam().children) {
    auto child = std::make_unique<CHLVStepConfigTreeElement>(0);
    child->m_nCheckState = state;
    // The folder takes ownership of the child, so the moved pointer must not be used after this
    // call.
    folder.AddChild(std::move(child));
  }
  EXPECT_EQ(folder.GetCheckState(), GetParam().expected);
}

// Children in state 0 do not take part: {0, 3, 0, 3} folds like {3, 3} to selected, and {0, 0}
// leaves nothing to fold and gives none. Two different states that count give mixed in either
// order, and once mixed the result stays so, as {2, 3, 1} shows. The names become part of the test
// names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckStateFolding,
    ::testing::Values(FoldCase{"NoChildren", {}, kCheckNone}, FoldCase{"OnlyEmptyFolders", {0, 0}, kCheckNone},
                      FoldCase{"AllSelected", {3, 3}, kCheckSelected}, FoldCase{"NoneSelected", {1, 1}, kCheckUnselected},
                      FoldCase{"EmptyFolderIgnored", {0, 3, 0, 3}, kCheckSelected},
                      FoldCase{"SelectedThenUnselected", {3, 1}, kCheckMixed},
                      FoldCase{"UnselectedThenSelected", {1, 0, 3}, kCheckMixed},
                      FoldCase{"MixedChild", {3, 2}, kCheckMixed}, FoldCase{"FirstMixedStays", {2, 3, 1}, kCheckMixed}),
    [](const auto& info) { return std::string(info.param.name); });

// One of two fields is left out, so the mixed state has to climb from the fields folder to the
// table and on to the database, which is the root's first child.
TEST(TreeElement, TableWithPartlySelectedFieldsIsMixed) {
  auto db = MakeDatabase({{u"Orders", {u"id", u"note"}, u"id", u""}});
  Field(*db, u"Orders", u"note")->SetSelected(0);
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Orders"))->m_nCheckState, kCheckMixed);
  EXPECT_EQ(root.m_Children[0]->m_nCheckState, kCheckMixed);
}

// Code 109 marks a selected table that has no selected primary key. Each step changes one
// condition in the model and refreshes the tree, because the codes kept in the elements are
// recomputed by Refresh.
TEST(TreeElement, SelectedTableWithoutSelectedKeyWarns109UnlessAzure) {
  auto db = MakeDatabase({{u"Keyed", {u"id"}, u"id", u""}, {u"Heap", {u"id"}, u"", u""}});
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Keyed"))->m_nErrorCode, 0);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Heap"))->m_nErrorCode, 109);
  // The database gets the container code 102, not the table's own 109: what moves up is that there
  // is a warning below, not which one.
  EXPECT_EQ(root.m_Children[0]->m_nErrorCode, 102);  // the database carries its table's warning

  // The key still exists here but is not selected, which counts the same as having no key.
  Table(*db, u"Keyed")->m_Indexes[0]->SetSelected(0);
  root.Refresh(1);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Keyed"))->m_nErrorCode, 109);

  // The version text of the database switches the rule off, so the keyless table turns from 109 to
  // 0 with nothing else changed.
  db->SetVersion(u"Microsoft SQL AZURE (RTM) 12.0");
  root.Refresh(1);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Heap"))->m_nErrorCode, 0);

  // The version goes back to one that is not Azure. Otherwise the 0 expected below would already
  // follow from the step before and prove nothing about the unselected table.
  Table(*db, u"Heap")->SetSelected(0);
  db->SetVersion(u"DB2 11.5");
  root.Refresh(1);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Heap"))->m_nErrorCode, 0) << "an unselected table needs no key";
}

// Walks one table through warning, error and back to warning. Containers show 102 for a warning
// below them and 2 for an error, and the error wins when both are present.
TEST(TreeElement, ErrorsAndWarningsAggregateUpwards) {
  auto db = MakeDatabase({{u"Orders", {u"id", u"note", u"extra"}, u"id", u""}});
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* table = ElementOf(root, Table(*db, u"Orders"));
  CHLVStepConfigTreeElement* fields = table->m_Children[0].get();

  // An unselected field that the destination requires warns its folder, table and database.
  Field(*db, u"Orders", u"note")->SetSelected(0);
  // Stops the test if the model does not report the missing field, since all the codes below are
  // derived from that state.
  ASSERT_EQ(Field(*db, u"Orders", u"note")->GetCorrect(), nrteRequiredFieldNotSelected);
  root.Refresh(1);
  EXPECT_EQ(fields->m_nErrorCode, 102);
  EXPECT_EQ(table->m_nErrorCode, 102);
  EXPECT_EQ(root.m_Children[0]->m_nErrorCode, 102);

  // An error of a selected field makes every container an error (2) at once.
  Field(*db, u"Orders", u"extra")->SetCorrect(nrteNameTooLong);
  // The field note still causes its warning at this point, so the change from 102 to 2 also shows
  // that an error outranks a warning.
  root.Refresh(1);
  // The field itself keeps its specific code 7, while the containers above it only get the general
  // 2.
  EXPECT_EQ(ElementOf(root, Field(*db, u"Orders", u"extra"))->m_nErrorCode, 7);
  EXPECT_EQ(fields->m_nErrorCode, 2);
  EXPECT_EQ(table->m_nErrorCode, 2);
  EXPECT_EQ(root.m_Children[0]->m_nErrorCode, 2);
  EXPECT_EQ(root.GetErrorCode(1), 2);

  // An error of an unselected field does not count.
  Field(*db, u"Orders", u"extra")->SetSelected(0);
  root.Refresh(1);
  // The code falls back to 102 and not to 0, because note is still left out and still required.
  EXPECT_EQ(table->m_nErrorCode, 102);
}

// The root is built with 1 instead of 0. The same keyless table would get code 109 in a tree built
// with 0, as the test for warning 109 shows.
TEST(TreeElement, SelectionNodesAreNeverValidated) {
  auto db = MakeDatabase({{u"Heap", {u"id"}, u"", u""}});
  CHLVStepConfigTreeElement root(1);
  BuildElements(root, *db);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Heap"))->m_nErrorCode, 0);
}

// The image number joins kind and severity: a table is 2, and a table with a warning is 2 + 20 =
// 22. Lines gets the warning because it has a foreign key but no primary key.
TEST(TreeElement, TextsAndImages) {
  auto db = MakeDatabase({{u"Orders", {u"id"}, u"id", u""}, {u"Lines", {u"order_id"}, u"", u"Orders"}});
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* orders = ElementOf(root, Table(*db, u"Orders"));
  EXPECT_EQ(orders->m_strText, u"Orders");
  EXPECT_EQ(orders->m_nImage, 2);
  EXPECT_EQ(ElementOf(root, Table(*db, u"Lines"))->m_nImage, 22);  // warning 109
  EXPECT_EQ(ElementOf(root, Table(*db, u"Orders")->m_Indexes[0])->m_nImage, 7);  // primary key
  EXPECT_EQ(ElementOf(root, Table(*db, u"Lines")->m_ForeignKeys[0])->m_strText, u"FK_Lines");
  EXPECT_EQ(ElementOf(root, Field(*db, u"Orders", u"id"))->m_strText, u"id (INTEGER, NOT NULL)");
  EXPECT_EQ(root.m_Children[0]->m_strText, u"TARGET");
  EXPECT_EQ(orders->m_Children[0]->m_nImage, 3);

  // The test owns the filter and hands the table a plain pointer. The filter is declared after the
  // database and is therefore destroyed before it.
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(dbDB2));
  filter->SetSQLQuery(u"SELECT * FROM Orders");
  Table(*db, u"Orders")->SetFilter(filter.get());
  // Cleared by hand so that the 1 expected below can only come from the refresh that follows.
  orders->m_bChanged = 0;
  root.Refresh(1);
  EXPECT_EQ(orders->m_strText, u"Orders (filtered)");
  EXPECT_EQ(orders->m_bChanged, 1);
}

// The first refresh finds the element as it was and must leave the flag at 0; the second one sees
// a new name and sets it.
TEST(TreeElement, RefreshMarksChangedOnlyWhenSomethingDiffers) {
  auto db = MakeDatabase({{u"Orders", {u"id"}, u"id", u""}});
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* orders = ElementOf(root, Table(*db, u"Orders"));
  orders->m_bChanged = 0;
  root.Refresh(1);
  EXPECT_EQ(orders->m_bChanged, 0);
  Table(*db, u"Orders")->SetName(u"orders");  // a change of letter case is a change
  root.Refresh(1);
  EXPECT_EQ(orders->m_bChanged, 1);
}

// The field remembers the source kind it was last refreshed for. A refresh with the same kind
// keeps the user's mapping, and one with another kind drops it and undoes the deselection that
// came with it.
TEST(TreeElement, FieldForgetsItsMappingWhenTheSourceKindChanged) {
  auto db = MakeDatabase({{u"Orders", {u"id", u"note"}, u"id", u""}});
  CNRFieldInfo* id = Field(*db, u"Orders", u"id");
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db, dbMSSQL);
  EXPECT_EQ(id->GetDbTypeSrcLast(), dbMSSQL);

  // The user maps the field to another type; the refresh writes it into the field.
  id->SetTypeMapped(u"BIGINT");
  id->UpdateTypeMappedString();
  // Still the same source kind, so the mapping survives and becomes the SQL type of the field.
  root.Refresh(1);
  EXPECT_EQ(id->GetSQLType(), u"BIGINT");

  // The type change took the field out and its key with it.
  id->SetSelected(0);
  // Field and index are both deselected and marked with the index-off flag, the state from which
  // the next build must bring them back.
  id->SetIndexOff(1);
  Table(*db, u"Orders")->m_Indexes[0]->SetSelected(0);
  Table(*db, u"Orders")->m_Indexes[0]->SetIndexOff(1);

  // The source is now another kind: the mapping is forgotten, field and key come back.
  CHLVStepConfigTreeElement again(0);
  BuildElements(again, *db, dbMSSQLAzure);
  EXPECT_EQ(id->GetTypeMapped(), u"");
  EXPECT_EQ(id->GetSelected(), 1);
  EXPECT_EQ(id->GetIndexOff(), 0);
  EXPECT_EQ(Table(*db, u"Orders")->m_Indexes[0]->GetSelected(), 1);
  EXPECT_EQ(Table(*db, u"Orders")->m_Indexes[0]->GetIndexOff(), 0);
  EXPECT_EQ(id->GetDbTypeSrcLast(), dbMSSQLAzure);
}

// The field looked for sits in the second table, so the search has to go through the whole branch
// of A before it finds it.
TEST(TreeElement, FindsByItemAndObjectDepthFirst) {
  auto db = MakeDatabase({{u"A", {u"x"}, u"", u""}, {u"B", {u"y"}, u"", u""}});
  CHLVStepConfigTreeElement root(0);
  BuildElements(root, *db);
  CHLVStepConfigTreeElement* y = ElementOf(root, Field(*db, u"B", u"y"));
  ASSERT_NE(y, nullptr);
  int handle = 0;
  // The address of a local variable serves as the item handle; here the handle is only compared.
  y->m_hItem = &handle;
  EXPECT_EQ(root.FindByItem(&handle), y);
  // The root has no model object, so a search for null matches it before any child is looked at.
  EXPECT_EQ(root.FindByObject(nullptr), &root);
  // This destroys the elements below the root, so y must not be used from here on.
  root.DeleteChildren();
  EXPECT_TRUE(root.m_Children.empty());
}

}  // namespace
