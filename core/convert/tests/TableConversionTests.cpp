// Table conversion: what a converted table takes from its source and what it leaves.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"

using namespace convert_test;

namespace {

// Builds small schemas in memory, converts them to another database kind and checks the exact
// class, the names and the parts of what comes back. Two tests hand a single table and a target
// kind to CNRCoreConvertTable; the last hands a whole database and a destination object to
// CNRCoreConvertDatabase. Each result is a new object that the caller owns, so it goes straight
// into a unique_ptr.
TEST(TableConversion, TakesShapedNameAndIdentityButNotOptions) {
  CNRMSSQLDatabaseInfo database;
  auto* table = AddTable<CNRMSSQLTableInfo>(database, u"Order Lines");
  table->SetSrcName(u"OrderLinesSrc");
  table->SetCaseMode(1);
  AddField(*table, MakeField<CNRMSSQLFieldInfo>({u"A", u"int"}));
  table->SetCopyData(0);
  table->SetChunkSize(50);
  table->SetSelected(0);

  std::unique_ptr<CNRTableInfo> converted(CNRCoreConvertTable::Convert(table, dbDB2));
  ASSERT_EQ(typeid(CNRDB2TableInfo), typeid(*converted));
  EXPECT_EQ(u"id-Order Lines", converted->GetID());
  EXPECT_EQ(u"ORDER LINES", converted->GetName());
  EXPECT_EQ(0, converted->GetCaseMode());
  EXPECT_EQ(u"OrderLinesSrc", converted->GetSrcName());
  EXPECT_EQ(1, converted->GetCopyData());
  EXPECT_EQ(200000, converted->GetChunkSize());
  EXPECT_EQ(1, converted->GetSelected());
  EXPECT_EQ(nullptr, converted->GetDatabase());
  ASSERT_EQ(1, converted->m_Fields.GetSize());
  EXPECT_EQ(converted.get(), converted->m_Fields[0]->GetTable());
}

// A part whose kind has no route to the target is left out rather than kept as a hole.
TEST(TableConversion, PartWithoutRouteIsLeftOut) {
  CNRMSSQLTableInfo table;
  AddField(table, MakeField<CNRMSSQLFieldInfo>({u"A", u"int"}));
  auto stray = std::make_unique<KindField>(dbInterbase);
  Fill(*stray, {u"B", u"int"});
  // The stray goes in after A, so a hole left in its place would show as a size of 2.
  AddField(table, std::move(stray));
  std::unique_ptr<CNRTableInfo> converted(CNRCoreConvertTable::Convert(&table, dbDB2));
  ASSERT_EQ(1, converted->m_Fields.GetSize());
  EXPECT_EQ(u"A", converted->m_Fields[0]->GetName());
}

TEST(TableConversion, DB2ForAzureGivesMSSQLThroughout) {
  CNRDB2DatabaseInfo source;
  auto* parent = AddTable<CNRDB2TableInfo>(source, u"PARENT");
  AddField(*parent, MakeField<CNRDB2FieldInfo>({u"ID", u"INTEGER"}));
  AddIndex<CNRDB2IndexInfo>(*parent, u"PK", {u"ID"}, 1, 1, DB2Column);
  auto* child = AddTable<CNRDB2TableInfo>(source, u"CHILD");
  AddField(*child, MakeField<CNRDB2FieldInfo>({u"PID", u"INTEGER"}));
  AddForeignKey<CNRDB2ForeignKeyInfo, CNRDB2ForeignKeyFieldInfo>(*child, u"FK", *parent, {{u"PID", u"ID"}});
  CNRMSSQLAzureDatabaseInfo destination;
  destination.SetSchemaName(u"app");

  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(&source, &destination));
  // typeid compares the exact dynamic class, so a class derived from CNRMSSQLDatabaseInfo would
  // fail here even though the destination is the Azure one.
  ASSERT_EQ(typeid(CNRMSSQLDatabaseInfo), typeid(*converted));
  EXPECT_EQ(u"app", converted->GetSchemaName());
  for (CNRTableInfo* table : converted->m_Tables) {
    EXPECT_EQ(typeid(CNRMSSQLTableInfo), typeid(*table));
    for (CNRFieldInfo* field : table->m_Fields) EXPECT_EQ(dbMSSQL, field->GetDBType());
    for (CNRIndexInfo* index : table->m_Indexes) EXPECT_EQ(dbMSSQL, index->GetDBType());
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) EXPECT_EQ(dbMSSQL, key->GetDBType());
  }
  // The foreign key refers to its parent by ID, so that ID must lead to the same converted table
  // as "id-PARENT" does. m_Tables[1] is CHILD only while conversion keeps the order in which the
  // tables were added.
  EXPECT_EQ(converted->GetTableByID(u"id-PARENT"),
            converted->GetTableByID(converted->m_Tables[1]->m_ForeignKeys[0]->GetRefTableID()));
}

}  // namespace
