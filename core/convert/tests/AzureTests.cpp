// Conversion between MS SQL Server and Azure SQL: members copied as they are.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"

using namespace convert_test;

namespace {

// Every member that the comparison below reads gets a recognisable value, so one that a conversion
// forgets shows up as a difference. The length -1 stands for (max).
template <class Field>
std::unique_ptr<Field> IdentityField() {
  auto field = MakeField<Field>({u"Code", u"nvarchar", -1, 0, 1, 1});
  // Replaces the plain "nvarchar" that Fill stored, so the source type string and the SQL type
  // differ and a mix-up of the two is noticed.
  field->SetSrcTypeString(u"nvarchar(max)");
  field->SetSQLTypeExtra(u"extra");
  field->SetSQLTypeModifiers(u"COLLATE Latin1_General_CI_AS");
  field->SetSQLTypeValues(u"'a','b'");
  field->SetAutoIncrementStartValue(100);
  field->SetAutoIncrementStepValue(10);
  field->SetDefault(u"x", std::u16string());
  return field;
}

// Fits only fields built by IdentityField: the literals are the values set there. Both parameters
// have the MS SQL Server class, which Azure fields derive from, so one helper serves both
// directions. Nullability is left to the caller.
void ExpectSameMembers(CNRMSSQLFieldInfo& source, CNRMSSQLFieldInfo& copy) {
  EXPECT_EQ(source.GetID(), copy.GetID());
  EXPECT_EQ(source.GetName(), copy.GetName());
  EXPECT_EQ(source.GetSrcName(), copy.GetSrcName());
  EXPECT_EQ(source.GetSrcTypeString(), copy.GetSrcTypeString());
  EXPECT_EQ(u"nvarchar", copy.GetSQLType());
  EXPECT_EQ(-1, copy.GetSQLLength());
  EXPECT_EQ(source.GetSQLTypeExtra(), copy.GetSQLTypeExtra());
  EXPECT_EQ(source.GetSQLTypeModifiers(), copy.GetSQLTypeModifiers());
  EXPECT_EQ(source.GetSQLTypeValues(), copy.GetSQLTypeValues());
  EXPECT_EQ(1, copy.GetAutoIncrement());
  EXPECT_EQ(100, copy.GetAutoIncrementStartValue());
  EXPECT_EQ(10, copy.GetAutoIncrementStepValue());
  EXPECT_EQ(u"x", std::u16string(copy.GetDefault()->GetWideString()));
}

// The nullable field is put into a primary key because FillConvertedField, used towards DB2, makes
// a column of a selected primary key NOT NULL. Here the flag must come through as 1.
TEST(AzureField, FromMSSQLKeepsEveryMemberAndNullability) {
  CNRMSSQLTableInfo table;
  CNRFieldInfo* field = AddField(table, IdentityField<CNRMSSQLFieldInfo>());
  AddIndex<CNRMSSQLIndexInfo>(table, u"PK", {u"Code"}, 1, 1, MSSQLColumn);

  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(field, dbMSSQLAzure));
  // Fatal on purpose: the reference casts below would throw on a wrong class.
  ASSERT_EQ(typeid(CNRMSSQLAzureFieldInfo), typeid(*converted));
  EXPECT_EQ(dbMSSQLAzure, converted->GetDBType());
  ExpectSameMembers(dynamic_cast<CNRMSSQLFieldInfo&>(*field), dynamic_cast<CNRMSSQLFieldInfo&>(*converted));
  EXPECT_EQ(1, converted->GetNULLable());  // no NOT NULL rule between these two
}

// The field belongs to no table here, so the conversion has to manage without one.
TEST(AzureField, ToMSSQLKeepsEveryMember) {
  auto source = IdentityField<CNRMSSQLAzureFieldInfo>();
  std::unique_ptr<CNRFieldInfo> converted(CNRCoreConvertField::Convert(source.get(), dbMSSQL));
  // The exact class is compared because a dynamic_cast to the MS SQL Server class would also
  // accept an Azure field.
  ASSERT_EQ(typeid(CNRMSSQLFieldInfo), typeid(*converted));
  ExpectSameMembers(*source, dynamic_cast<CNRMSSQLFieldInfo&>(*converted));
}

// A clustered index whose first column is descending, not nullable and a prefix, and whose
// second names a field the table lacks.
TEST(AzureIndex, KeepsClusteredAndEveryColumnWithOrderNullableAndSubPart) {
  CNRMSSQLTableInfo table;
  AddField(table, MakeField<CNRMSSQLFieldInfo>({u"A", u"nvarchar"}));
  // AddIndex passes IDs, not names, so the test is against "id-A". Column A differs from a default
  // column in order, nullable and sub-part; "Missing" keeps the constructor's defaults.
  auto* source = AddIndex<CNRMSSQLIndexInfo>(table, u"IX", {u"A", u"Missing"}, 1, 1, [](const std::u16string& id) {
    return id == u"id-A" ? std::make_unique<CNRMSSQLIndexFieldInfo>(id, 0, 0, 2147483647)
                         : std::make_unique<CNRMSSQLIndexFieldInfo>(id);
  });
  source->SetClustered(1);
  struct Column {
    const char16_t* fieldID;
    int order, nullable;
    std::int32_t subPart;
  };
  // A conversion that rebuilt columns from their ID alone would give 1, 1, 0 for both rows and
  // fail on the first.
  const Column expected[] = {{u"id-A", 0, 0, 2147483647}, {u"id-Missing", 1, 1, 0}};
  // Checks both legs of the round trip, with the column class and kind that each must produce. A
  // failed ASSERT in here leaves only this lambda, and the test goes on.
  auto expectColumns = [&](CNRIndexInfo& index, const std::type_info& columnClass, DBTypes kind) {
    // Conversion between MS SQL Server and DB2 drops columns whose field is not found and would
    // leave 1 here.
    ASSERT_EQ(2, index.m_IndexFields.GetSize());  // the table is not consulted
    for (int i = 0; i < 2; ++i) {
      ASSERT_EQ(columnClass, typeid(*index.m_IndexFields[i])) << i;
      auto& column = dynamic_cast<CNRMSSQLIndexFieldInfo&>(*index.m_IndexFields[i]);
      EXPECT_EQ(kind, column.GetDBType());
      EXPECT_EQ(expected[i].fieldID, column.GetFieldID());
      EXPECT_EQ(expected[i].order, column.GetOrder()) << i;
      EXPECT_EQ(expected[i].nullable, column.GetNULLable()) << i;
      EXPECT_EQ(expected[i].subPart, column.GetSubPart()) << i;
    }
  };

  std::unique_ptr<CNRIndexInfo> converted(CNRCoreConvertIndex::Convert(source, dbMSSQLAzure));
  ASSERT_EQ(typeid(CNRMSSQLAzureIndexInfo), typeid(*converted));
  auto& azure = dynamic_cast<CNRMSSQLAzureIndexInfo&>(*converted);
  EXPECT_EQ(1, azure.GetClustered());
  EXPECT_EQ(1, azure.GetPrimaryKey());
  expectColumns(azure, typeid(CNRMSSQLAzureIndexFieldInfo), dbMSSQLAzure);

  // The second leg starts from the converted index, not from source, so whatever the first leg
  // lost cannot come back.
  std::unique_ptr<CNRIndexInfo> back(CNRCoreConvertIndex::Convert(&azure, dbMSSQL));
  ASSERT_EQ(typeid(CNRMSSQLIndexInfo), typeid(*back));
  EXPECT_EQ(1, dynamic_cast<CNRMSSQLIndexInfo&>(*back).GetClustered());
  expectColumns(*back, typeid(CNRMSSQLIndexFieldInfo), dbMSSQL);
  EXPECT_TRUE(back->operator==(*source));
}

// Converting a single table changes the class of the table and the kind of its parts, unlike the
// database conversion below, which leaves tables in their own kind.
TEST(AzureTable, TableEntryConvertsEveryPart) {
  CNRMSSQLDatabaseInfo database;
  auto* table = AddTable<CNRMSSQLTableInfo>(database, u"T");
  AddField(*table, IdentityField<CNRMSSQLFieldInfo>());
  AddIndex<CNRMSSQLIndexInfo>(*table, u"PK", {u"Code"}, 1, 1, MSSQLColumn);
  // The key references its own table, so no second table is needed.
  AddForeignKey<CNRMSSQLForeignKeyInfo, CNRMSSQLForeignKeyFieldInfo>(*table, u"FK", *table, {{u"Code", u"Code"}});

  std::unique_ptr<CNRTableInfo> converted(CNRCoreConvertTable::Convert(table, dbMSSQLAzure));
  ASSERT_EQ(typeid(CNRMSSQLAzureTableInfo), typeid(*converted));
  EXPECT_EQ(dbMSSQLAzure, converted->m_Fields[0]->GetDBType());
  // The parts must point to the new table; a pointer left on the source table would tie the result
  // to an object it does not own.
  EXPECT_EQ(converted.get(), converted->m_Fields[0]->GetTable());
  EXPECT_EQ(dbMSSQLAzure, converted->m_Indexes[0]->GetDBType());
  EXPECT_EQ(converted.get(), converted->m_Indexes[0]->GetTable());
  EXPECT_EQ(converted.get(), converted->m_ForeignKeys[0]->GetTable());
}

// A whole database keeps its tables as full copies of their own kind; the Azure classes
// derive from the MS SQL Server ones, so either engine reads them safely.
TEST(AzureDatabase, TablesTravelAsCopiesOfTheirOwnKind) {
  CNRMSSQLDatabaseInfo source;
  auto* table = AddTable<CNRMSSQLTableInfo>(source, u"T");
  AddField(*table, IdentityField<CNRMSSQLFieldInfo>());
  // The unselected field and the unselected index below show that the copy is not limited to the
  // selection: both must still be counted in the result.
  AddField(*table, MakeField<CNRMSSQLFieldInfo>({u"Hidden", u"int"}))->SetSelected(0);
  AddIndex<CNRMSSQLIndexInfo>(*table, u"PK", {u"Code"}, 1, 1, MSSQLColumn)->SetSelected(0);
  CNRMSSQLAzureDatabaseInfo destination;
  // Only the destination is given a schema name, so finding "sales" in the result proves where it
  // was taken from.
  destination.SetSchemaName(u"sales");

  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(&source, &destination));
  ASSERT_EQ(typeid(CNRMSSQLAzureDatabaseInfo), typeid(*converted));
  EXPECT_EQ(u"sales", converted->GetSchemaName());
  CNRTableInfo* copy = converted->m_Tables[0];
  EXPECT_EQ(typeid(CNRMSSQLTableInfo), typeid(*copy));
  EXPECT_EQ(converted.get(), copy->GetDatabase());
  ASSERT_EQ(2, copy->m_Fields.GetSize());
  // The field travels together with its unselected state and keeps its position.
  EXPECT_EQ(0, copy->m_Fields[1]->GetSelected());
  EXPECT_EQ(typeid(CNRMSSQLFieldInfo), typeid(*copy->m_Fields[0]));
  EXPECT_EQ(1, copy->m_Indexes.GetSize());
  EXPECT_NE(nullptr, dynamic_cast<CNRMSSQLTableInfo*>(copy));

  // The way back starts from an Azure database that holds MS SQL Server tables: the database class
  // changes again, the table class stays.
  CNRMSSQLDatabaseInfo msDestination;
  std::unique_ptr<CNRDatabaseInfo> back(CNRCoreConvertDatabase::Convert(converted.get(), &msDestination));
  ASSERT_EQ(typeid(CNRMSSQLDatabaseInfo), typeid(*back));
  EXPECT_EQ(typeid(CNRMSSQLTableInfo), typeid(*back->m_Tables[0]));
}

// The reverse mix: the database has the MS SQL Server class while its table still reports Azure,
// so a table's kind cannot be inferred from its database.
TEST(AzureDatabase, AzureTablesInAnMSSQLDescriptionStayAzure) {
  CNRMSSQLAzureDatabaseInfo source;
  AddTable<CNRMSSQLAzureTableInfo>(source, u"T");
  CNRMSSQLDatabaseInfo destination;
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(&source, &destination));
  ASSERT_EQ(typeid(CNRMSSQLDatabaseInfo), typeid(*converted));
  EXPECT_EQ(dbMSSQLAzure, converted->m_Tables[0]->GetDBType());
  // The cast works through inheritance, which lets code written for MS SQL Server tables take this
  // one.
  EXPECT_NE(nullptr, dynamic_cast<CNRMSSQLTableInfo*>(converted->m_Tables[0]));
}

}  // namespace
