/*
 * Checks how a column affects the table that holds it, what a copied column keeps, and how the
 * text of its mapped type is put together.
 */
#include <gtest/gtest.h>

#include "TestModel.h"

using namespace test_model;

TEST(FieldInfo, DeselectingTheOnlySelectedPartDeselectsTheTable) {
  TestTable table;
  TestField* only = AddField(table, u"ID");
  only->SetSelected(0);
  // A table without a selected part has nothing to copy, so both copy flags go off with it.
  // Selecting the column again brings all three back.
  EXPECT_EQ(table.GetSelected(), 0);
  EXPECT_EQ(table.GetCopyStructure(), 0);
  EXPECT_EQ(table.GetCopyData(), 0);
  only->SetSelected(1);
  EXPECT_EQ(table.GetSelected(), 1);
  EXPECT_EQ(table.GetCopyStructure(), 1);
  EXPECT_EQ(table.GetCopyData(), 1);
}

TEST(FieldInfo, WithoutTableOnlyTheFieldChanges) {
  TestField field;
  field.SetSelected(0);
  EXPECT_EQ(field.GetSelected(), 0);
}

TEST(FieldInfo, CopyKeepsIdentityAndSourceNameButNotTheTable) {
  TestTable table;
  TestField* field = AddField(table, u"Name");
  field->SetSrcName(u"SrcName");
  TestField copy(*field);
  EXPECT_EQ(copy.GetID(), field->GetID());
  EXPECT_EQ(copy.GetSrcName(), u"SrcName");
  EXPECT_EQ(copy.GetTable(), nullptr);
}

TEST(FieldInfo, TypeMappedStringCarriesTheCollationWhenThereIsOne) {
  TestField field;
  field.sqlType = u"CHAR";
  field.length = 8;
  // The text is stored, so the update is called after the parts change: CHAR with length 8 gives
  // "CHAR(8)", and a collation is appended after a comma.
  field.UpdateTypeMappedString();
  EXPECT_EQ(field.GetTypeMappedString(), u"CHAR(8)");
  field.collation = u"Latin1_General_CI_AS";
  field.UpdateTypeMappedString();
  EXPECT_EQ(field.GetTypeMappedString(), u"CHAR(8), COLLATE Latin1_General_CI_AS");

  // Objects that are not columns keep theirs.
  TestTable table;
  table.UpdateTypeMappedString();
  EXPECT_EQ(table.GetTypeMappedString(), u"");
}
