// Indexes and foreign keys between the MS SQL Server family and DB2.

#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/ConvertTestSupport.h"

using namespace convert_test;

namespace {

// Descending, not nullable, a 10-character prefix: none of it may reach DB2.
std::unique_ptr<CNRIndexFieldInfo> DescendingMSSQLColumn(const std::u16string& fieldID) {
  // After the ID come order 0, nullable 0 and a sub part of 10. The function takes and returns the
  // same types as MSSQLColumn, so AddIndex can use either to make its columns.
  return std::make_unique<CNRMSSQLIndexFieldInfo>(fieldID, 0, 0, 10);
}

TEST(IndexToDB2, KeepsFlagsAndFoundColumnsAllAscending) {
  CNRMSSQLTableInfo table;
  AddField(table, MakeField<CNRMSSQLFieldInfo>({u"OrderDate", u"date"}));
  AddField(table, MakeField<CNRMSSQLFieldInfo>({u"CustomerID", u"int"}));
  // Gone has no field in the table, so the ID made for its column leads nowhere. The two numbers
  // are the primary and the unique flag, both set so that each can be seen to arrive.
  CNRIndexInfo* source = AddIndex<CNRMSSQLIndexInfo>(table, u"IX_Orders_Date", {u"OrderDate", u"CustomerID", u"Gone"},
                                                     1, 1, DescendingMSSQLColumn);
  source->m_IndexFields[1]->SetFieldID(u"ID-CUSTOMERID");  // matches its field only when case is ignored
  source->SetSrcName(u"ix_src");
  // Set to 0 so that the 1 expected below cannot have been copied from the source.
  source->SetSelected(0);

  std::unique_ptr<CNRIndexInfo> converted(CNRCoreConvertIndex::Convert(source, dbDB2));
  ASSERT_NE(nullptr, dynamic_cast<CNRDB2IndexInfo*>(converted.get()));
  // Test IDs are the name with id- in front, so this shows the source's ID carried over and not a
  // new one made.
  EXPECT_EQ(u"id-IX_Orders_Date", converted->GetID());
  EXPECT_EQ(u"IX_Orders_Date", converted->GetName());
  EXPECT_EQ(u"ix_src", converted->GetSrcName());
  EXPECT_EQ(1, converted->GetPrimaryKey());
  EXPECT_EQ(1, converted->GetUnique());
  EXPECT_EQ(1, converted->GetSelected());  // selection is not carried
  EXPECT_EQ(nullptr, converted->GetTable());
  ASSERT_EQ(2, converted->m_IndexFields.GetSize());  // the column of a missing field is left out
  for (CNRIndexFieldInfo* column : converted->m_IndexFields) {
    auto* db2Column = dynamic_cast<CNRDB2IndexFieldInfo*>(column);
    ASSERT_NE(nullptr, db2Column);
    // The source columns hold order 0. Finding 1 on both means the conversion sets ascending order
    // itself, where the way to MS SQL Server copies the order.
    EXPECT_EQ(1, db2Column->GetOrder());
    // A converted column is tied to its field by ID alone, and its name is left empty.
    EXPECT_EQ(u"", db2Column->GetFieldName());
  }
  EXPECT_EQ(u"id-OrderDate", converted->m_IndexFields[0]->GetFieldID());
  // The ID stays as the index column wrote it. It is not replaced by the field's own spelling,
  // id-CustomerID, although the two match.
  EXPECT_EQ(u"ID-CUSTOMERID", converted->m_IndexFields[1]->GetFieldID());
}

TEST(IndexToDB2, IndexWithoutTableGivesNothing) {
  CNRMSSQLIndexInfo loose;
  // With a column in place, the null result comes from the lack of a table and not from an empty
  // index. Columns are checked against the table's fields, so without a table there is nothing to
  // check them against, and callers must be ready for null.
  loose.m_IndexFields.Add(MSSQLColumn(u"id-A"));
  EXPECT_EQ(nullptr, CNRCoreConvertIndex::Convert(&loose, dbDB2));
  CNRDB2IndexInfo looseDB2;
  EXPECT_EQ(nullptr, CNRCoreConvertIndex::Convert(&looseDB2, dbMSSQL));
}

TEST(IndexToMSSQL, KeepsEachColumnsOrderAndMakesThemNullableWhole) {
  CNRDB2TableInfo table;
  AddField(table, MakeField<CNRDB2FieldInfo>({u"A", u"INTEGER"}));
  AddField(table, MakeField<CNRDB2FieldInfo>({u"B", u"INTEGER"}));
  CNRIndexInfo* source = AddIndex<CNRDB2IndexInfo>(table, u"IX", {u"A", u"B"}, 0, 1, DB2Column);
  // A cast to a reference throws std::bad_cast on a wrong class, so the test would fail here and
  // not go on. Only this first column is changed below; the second keeps what DB2Column gave it,
  // so a copy made column by column can be told from one value used for both.
  auto& first = dynamic_cast<CNRDB2IndexFieldInfo&>(*source->m_IndexFields[0]);
  first.SetOrder(0);
  first.SetNULLable(0);
  first.SetSubPart(4);

  std::unique_ptr<CNRIndexInfo> converted(CNRCoreConvertIndex::Convert(source, dbMSSQL));
  ASSERT_NE(nullptr, dynamic_cast<CNRMSSQLIndexInfo*>(converted.get()));
  EXPECT_EQ(dbMSSQL, converted->GetDBType());
  EXPECT_EQ(0, converted->GetPrimaryKey());
  EXPECT_EQ(1, converted->GetUnique());
  ASSERT_EQ(2, converted->m_IndexFields.GetSize());
  // 0 is the order set on the first column, 1 that of the untouched second one.
  const int expectedOrders[] = {0, 1};
  for (int i = 0; i < 2; ++i) {
    // typeid asks for exactly this class, where dynamic_cast would also accept one derived from
    // it.
    ASSERT_EQ(typeid(CNRMSSQLIndexFieldInfo), typeid(*converted->m_IndexFields[i]));
    auto& column = dynamic_cast<CNRMSSQLIndexFieldInfo&>(*converted->m_IndexFields[i]);
    EXPECT_EQ(expectedOrders[i], column.GetOrder()) << i;
    // The first column went in as not nullable with a sub part of 4. Both values are dropped for
    // fixed ones, 1 and 0, so only the order survives from the source column.
    EXPECT_EQ(1, column.GetNULLable()) << i;
    EXPECT_EQ(0, column.GetSubPart()) << i;
  }
}

// Foreign keys of every pair keep actions, referenced table ID and all pairs, by ID only.
struct KeyCase {
  // Goes into the failure messages, because these cases are numbered and not named.
  const char* pair;
  DBTypes sourceKind;
  DBTypes target;
  // Held by reference because std::type_info cannot be copied. The objects that typeid gives live
  // until the program ends, so the reference stays valid.
  const std::type_info& keyClass;
  const std::type_info& pairClass;
};

class ForeignKeyConversion : public testing::TestWithParam<KeyCase> {};

// Builds a key with two field pairs, the key and its pairs from the same family of classes. Kinds
// other than DB2 and Azure SQL get the MS SQL Server classes. What does not depend on the kind is
// set once, after the branches.
std::unique_ptr<CNRForeignKeyInfo> SourceKey(DBTypes kind) {
  std::unique_ptr<CNRForeignKeyInfo> key;
  if (kind == dbDB2) {
    key = std::make_unique<CNRDB2ForeignKeyInfo>();
    key->m_ForeignKeyFields.Add(std::make_unique<CNRDB2ForeignKeyFieldInfo>(u"id-A", u"id-PA"));
    // The second pair has no referenced field on purpose, here and in the other two branches. It
    // must be copied as it is, unlike an index column without a field, which is left out.
    key->m_ForeignKeyFields.Add(std::make_unique<CNRDB2ForeignKeyFieldInfo>(u"id-B", u""));
  } else {
    if (kind == dbMSSQLAzure) {
      key = std::make_unique<CNRMSSQLAzureForeignKeyInfo>();
      key->m_ForeignKeyFields.Add(std::make_unique<CNRMSSQLAzureForeignKeyFieldInfo>(u"id-A", u"id-PA"));
      key->m_ForeignKeyFields.Add(std::make_unique<CNRMSSQLAzureForeignKeyFieldInfo>(u"id-B", u""));
    } else {
      key = std::make_unique<CNRMSSQLForeignKeyInfo>();
      key->m_ForeignKeyFields.Add(std::make_unique<CNRMSSQLForeignKeyFieldInfo>(u"id-A", u"id-PA"));
      key->m_ForeignKeyFields.Add(std::make_unique<CNRMSSQLForeignKeyFieldInfo>(u"id-B", u""));
    }
  }
  key->SetID(u"id-FK");
  key->SetName(u"FK_Child_Parent");
  key->SetSrcName(u"fk_src");
  key->SetRefTableID(u"id-Parent");
  // Given a value so that a later test can show it does not reach the DB2 key.
  key->SetRefTableName(u"Parent");
  // Update and delete get different actions, so a conversion that swapped them would be caught.
  key->SetActionUpdate(faSetNull);
  key->SetActionDelete(faCascade);
  return key;
}

TEST_P(ForeignKeyConversion, KeepsActionsReferenceAndEveryPair) {
  const KeyCase& c = GetParam();
  auto source = SourceKey(c.sourceKind);
  // The source key stands in no table and is still converted, where an index without a table gives
  // null. The pairs are copied by ID, with no look at the fields they name.
  std::unique_ptr<CNRForeignKeyInfo> converted(CNRCoreConvertForeignKey::Convert(source.get(), c.target));
  ASSERT_NE(nullptr, converted) << c.pair;
  // Dereferencing the pointer makes typeid report the class of the object itself and not the
  // declared base class.
  EXPECT_EQ(c.keyClass, typeid(*converted)) << c.pair;
  EXPECT_EQ(c.target, converted->GetDBType()) << c.pair;
  EXPECT_EQ(u"id-FK", converted->GetID());
  EXPECT_EQ(u"FK_Child_Parent", converted->GetName());
  EXPECT_EQ(u"fk_src", converted->GetSrcName());
  EXPECT_EQ(u"id-Parent", converted->GetRefTableID());
  EXPECT_EQ(faSetNull, converted->GetActionUpdate());
  EXPECT_EQ(faCascade, converted->GetActionDelete());
  // An ASSERT, since the lines below read entries 0 and 1.
  ASSERT_EQ(2, converted->m_ForeignKeyFields.GetSize());
  EXPECT_EQ(u"id-A", converted->m_ForeignKeyFields[0]->GetFieldID());
  EXPECT_EQ(u"id-PA", converted->m_ForeignKeyFields[0]->GetRefFieldID());
  EXPECT_EQ(u"id-B", converted->m_ForeignKeyFields[1]->GetFieldID());
  EXPECT_EQ(u"", converted->m_ForeignKeyFields[1]->GetRefFieldID());  // copied; the structure check judges it
  for (CNRForeignKeyFieldInfo* pair : converted->m_ForeignKeyFields) {
    EXPECT_EQ(c.pairClass, typeid(*pair)) << c.pair;
    EXPECT_EQ(c.target, pair->GetDBType()) << c.pair;
    // The source pairs were made from IDs only, and the conversion must not fill in names of its
    // own.
    EXPECT_EQ(u"", pair->GetFieldName());
    EXPECT_EQ(u"", pair->GetRefFieldName());
  }
}

INSTANTIATE_TEST_SUITE_P(Pairs, ForeignKeyConversion,
                         testing::Values(KeyCase{"MS SQL Server to DB2", dbMSSQL, dbDB2, typeid(CNRDB2ForeignKeyInfo),
                                                 typeid(CNRDB2ForeignKeyFieldInfo)},
                                         KeyCase{"DB2 to MS SQL Server", dbDB2, dbMSSQL, typeid(CNRMSSQLForeignKeyInfo),
                                                 typeid(CNRMSSQLForeignKeyFieldInfo)},
                                         KeyCase{"Azure SQL to MS SQL Server", dbMSSQLAzure, dbMSSQL,
                                                 typeid(CNRMSSQLForeignKeyInfo), typeid(CNRMSSQLForeignKeyFieldInfo)},
                                         KeyCase{"MS SQL Server to Azure SQL", dbMSSQL, dbMSSQLAzure,
                                                 typeid(CNRMSSQLAzureForeignKeyInfo),
                                                 typeid(CNRMSSQLAzureForeignKeyFieldInfo)},
                                         KeyCase{"Azure SQL to DB2", dbMSSQLAzure, dbDB2, typeid(CNRDB2ForeignKeyInfo),
                                                 typeid(CNRDB2ForeignKeyFieldInfo)}));

TEST(ForeignKeyToDB2, ReferencedTableNameStaysEmpty) {
  auto source = SourceKey(dbMSSQL);
  std::unique_ptr<CNRForeignKeyInfo> converted(CNRCoreConvertForeignKey::Convert(source.get(), dbDB2));
  // The source key names its referenced table Parent, but the DB2 key carries the reference only
  // as the ID id-Parent.
  EXPECT_EQ(u"", dynamic_cast<CNRDB2ForeignKeyInfo&>(*converted).GetRefTableName());
}

}  // namespace
