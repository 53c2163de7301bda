/*
 * Checks connection descriptions by writing them to an in-memory serializer, reading them back and
 * assigning one to another. The tests pin down how the password is held in the stored tree, how
 * the map of selected tables is filled, and which values an assignment or a clone carries over.
 * Each test builds its own objects, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "TestModel.h"

using namespace test_model;

TEST(ConnectionInfo, StoresCommonValuesWithAHiddenPassword) {
  TestConnectionInfo info;
  info.SetDatabaseName(u"SALES");
  info.SetUserName(u"db2admin");
  info.SetUserPass(u"s3cret pass");
  CNRMemorySerializer s;
  s.OpenSection(u"ConnectionSource", 1);
  info.Serialize(&s);
  s.CloseSection();

  // ConnectionSource stays open after this block, because UnSerialize looks for Common under the
  // current section.
  s.OpenSection(u"ConnectionSource", 0);
  s.OpenSection(u"Common", 0);
  EXPECT_EQ(s.ReadInt(u"DBType", 0), kKind);
  auto* stored = s.Current().Find(u"UserPass");
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->secret);
  EXPECT_NE(stored->text, u"s3cret pass");
  s.CloseSection();

  TestConnectionInfo back;
  back.UnSerialize(&s);
  EXPECT_EQ(back.GetDatabaseName(), u"SALES");
  EXPECT_EQ(back.GetUserName(), u"db2admin");
  EXPECT_EQ(back.GetUserPass(), u"s3cret pass");
}

TEST(ConnectionInfo, MissingPasswordReadsEmpty) {
  CNRMemorySerializer s;
  s.OpenSection(u"Common", 1);
  s.WriteString(u"DatabaseName", u"X", 0);
  s.CloseSection();
  TestConnectionInfo info;
  // The earlier password shows that a missing key overwrites the old value with an empty one
  // instead of leaving it.
  info.SetUserPass(u"before");
  info.UnSerialize(&s);
  EXPECT_EQ(info.GetUserPass(), u"");
  EXPECT_EQ(info.GetDatabaseName(), u"X");
}

TEST(ConnectionInfo, SelectedTablesByNameOrSourceName) {
  TestDatabase db;
  TestTable* orders = AddTable(db, u"Orders");
  // The case mode turns the name into "orders" while the source name stays "Orders", so the two
  // maps below differ.
  orders->SetCaseMode(2);
  AddField(*orders, u"ID");
  TestTable* skipped = AddTable(db, u"Skipped");
  AddField(*skipped, u"ID");
  skipped->SetSelected(0);

  TestConnectionInfo byName, bySource;
  byName.SetSelectedTables(&db, 0);
  bySource.SetSelectedTables(&db, 1);
  EXPECT_EQ(*byName.GetSelectedTables(), (std::map<std::u16string, std::u16string>{{u"orders", u"orders"}}));
  EXPECT_EQ(*bySource.GetSelectedTables(), (std::map<std::u16string, std::u16string>{{u"Orders", u"Orders"}}));
  // A null database adds nothing and leaves the one entry in place. The next call adds "orders"
  // beside "Orders", since keys differing in case are separate.
  bySource.SetSelectedTables(nullptr, 1);
  EXPECT_EQ(bySource.GetSelectedTables()->size(), 1u);
  bySource.SetSelectedTables(&db, 0);  // adds without emptying
  EXPECT_EQ(bySource.GetSelectedTables()->size(), 2u);
}

TEST(ConnectionInfo, AssignmentKeepsOwnTableNamesWhenTheOtherHasNone) {
  TestConnectionInfo withNames, withoutNames, otherNames;
  (*withNames.GetSelectedTables())[u"T1"] = u"T1";
  (*otherNames.GetSelectedTables())[u"T2"] = u"T2";
  withoutNames.SetUserPass(u"pw");
  withoutNames.SetTag(3);
  withoutNames.SetExtraValue(0);

  // The right side has an empty table map, which must not wipe out T1, while its plain values do
  // replace the old ones.
  withNames = withoutNames;
  EXPECT_EQ(withNames.GetUserPass(), u"pw");
  EXPECT_EQ(withNames.GetTag(), 3);
  EXPECT_EQ(withNames.GetExtraValue(), 0);
  EXPECT_EQ(withNames.GetSelectedTables()->count(u"T1"), 1u);

  // A map with entries replaces the old one instead of merging into it, so T1 is gone.
  withNames = otherNames;
  EXPECT_EQ(*withNames.GetSelectedTables(), (std::map<std::u16string, std::u16string>{{u"T2", u"T2"}}));

  std::unique_ptr<CNRDatabaseConnectionInfo> copy(withNames.Clone());
  EXPECT_EQ(copy->GetSelectedTables()->count(u"T2"), 1u);
  EXPECT_EQ(copy->GetUserPass(), withNames.GetUserPass());
  EXPECT_EQ(copy->GetTag(), 0);
  EXPECT_EQ(copy->GetExtraValue(), 1);
}
