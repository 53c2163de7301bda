// Routing of the five conversion entries, the null-argument error, the history-store removal
// and the structure check that follows a database conversion.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertException.h"
#include "core/convert/tests/ConvertTestSupport.h"

using namespace convert_test;

namespace {

// Feeds the Convert entries with small hand-built objects and checks what comes back, or that
// nothing does. The routing tests run through pairs of source and target kind, where a pair leads
// to a result of a given kind or to null, written as kNoResult. The database tests look at the
// inputs too, because a conversion takes the history store out of them but leaves the source's
// keys alone. Results are raw pointers that the caller owns, hence the unique_ptr around them.
constexpr int kNoResult = 0;

// One pair and the kind its result must report. In the field cases this is the target kind or
// kNoResult. It is an int so that it can hold kNoResult beside the kinds.
struct RouteCase {
  DBTypes source;
  DBTypes target;
  int resultKind;  // kNoResult: null
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// RouteCase. Without it a failing parameter would be printed as raw bytes.
void PrintTo(const RouteCase& c, std::ostream* out) { *out << c.source << "->" << c.target; }

// DB2 gets its real field class, and the other kinds get a KindField built from the kind value.
// That way a pair can be tried for kinds such as dbInterbase without a field class of their own.
std::unique_ptr<CNRFieldInfo> SourceField(DBTypes kind) {
  std::unique_ptr<CNRFieldInfo> field;
  if (kind == dbDB2)
    field = std::make_unique<CNRDB2FieldInfo>();
  else
    field = std::make_unique<KindField>(kind);
  Fill(*field, {u"c", u"VARCHAR", 10});
  return field;
}

// The parameterized cases run under the suite name Pairs/FieldRouting, so the plain tests below
// that also use the name FieldRouting form a separate suite.
class FieldRouting : public testing::TestWithParam<RouteCase> {};

TEST_P(FieldRouting, GivesTheTargetKindOrNothing) {
  const RouteCase& c = GetParam();
  auto source = SourceField(c.source);
  std::unique_ptr<CNRFieldInfo> result(CNRCoreConvertField::Convert(source.get(), c.target));
  if (c.resultKind == kNoResult) {
    // A pair without a route is answered with null and not with an exception; exceptions are for
    // null arguments.
    EXPECT_EQ(nullptr, result);
  } else {
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(c.resultKind, result->GetDBType());
    // The ID has to be carried over because indexes and foreign keys refer to their fields by ID.
    EXPECT_EQ(source->GetID(), result->GetID());
  }
}

// Routes are not symmetric: dbMSSQLOdbc leads to dbMSSQLAzure but not to dbMSSQL. A field from
// dbDB2 to dbMSSQLAzure gives null, while a whole database of the same pair does give a result.
// The casts of 22 and 0 check that such target values end in null as well.
INSTANTIATE_TEST_SUITE_P(
    Pairs, FieldRouting,
    testing::Values(RouteCase{dbMSSQL, dbDB2, dbDB2}, RouteCase{dbMSSQLAzure, dbDB2, dbDB2},
                    RouteCase{dbMSSQLOdbc, dbDB2, dbDB2}, RouteCase{dbDB2, dbMSSQL, dbMSSQL},
                    RouteCase{dbMSSQL, dbMSSQLAzure, dbMSSQLAzure}, RouteCase{dbMSSQLOdbc, dbMSSQLAzure, dbMSSQLAzure},
                    RouteCase{dbMSSQLAzure, dbMSSQL, dbMSSQL},
                    // Same kind: a copy, also of kinds that have no routine at all.
                    RouteCase{dbMSSQL, dbMSSQL, dbMSSQL}, RouteCase{dbDB2, dbDB2, dbDB2},
                    RouteCase{dbInterbase, dbInterbase, dbInterbase},
                    // Not routed.
                    RouteCase{dbMSSQLOdbc, dbMSSQL, kNoResult}, RouteCase{dbDB2, dbMSSQLAzure, kNoResult},
                    RouteCase{dbInterbase, dbDB2, kNoResult}, RouteCase{dbFirebird, dbMSSQL, kNoResult},
                    RouteCase{dbMSSQL, dbOracle, kNoResult}, RouteCase{dbDB2, dbDB2Dump, kNoResult},
                    RouteCase{dbMSSQL, dbMSSQLDump, kNoResult}, RouteCase{dbMySQL, dbPostgreSQL, kNoResult},
                    RouteCase{dbMSSQL, static_cast<DBTypes>(22), kNoResult},
                    RouteCase{dbMSSQL, static_cast<DBTypes>(0), kNoResult}));

// Sweeps the kind values 1 to 23 on both sides. A kind numbered above 23 would need both loop
// limits raised to be covered.
TEST(FieldRouting, EveryOtherKindOfEveryPairGivesNothing) {
  const std::vector<int> family = {dbMSSQL, dbDB2, dbMSSQLAzure, dbMSSQLOdbc};
  for (int source = 1; source <= 23; ++source)
    for (int target = 1; target <= 23; ++target) {
      const bool bothFamily = std::count(family.begin(), family.end(), source) &&
                              std::count(family.begin(), family.end(), target);
      // Same-kind pairs give a copy, and pairs inside the family have mixed outcomes, so neither
      // fits the single expectation of null below.
      if (source == target || bothFamily) continue;
      auto field = SourceField(static_cast<DBTypes>(source));
      std::unique_ptr<CNRFieldInfo> result(CNRCoreConvertField::Convert(field.get(), static_cast<DBTypes>(target)));
      EXPECT_EQ(nullptr, result) << source << "->" << target;
    }
}

// The column is nullable and part of the primary key, a case in which a conversion to another kind
// would make it NOT NULL. The copy must keep 1, and also the lower-case type name.
TEST(FieldRouting, SameKindIsAPlainCopyWithoutAnyRule) {
  CNRMSSQLTableInfo table;
  CNRFieldInfo* id = AddField(table, MakeField<CNRMSSQLFieldInfo>({u"ID", u"int", 10, 0, 1}));
  AddIndex<CNRMSSQLIndexInfo>(table, u"PK", {u"ID"}, 1, 1, MSSQLColumn);
  std::unique_ptr<CNRFieldInfo> copy(CNRCoreConvertField::Convert(id, dbMSSQL));
  EXPECT_EQ(u"int", copy->GetSQLType());
  EXPECT_EQ(1, copy->GetNULLable());
}

// Every entry reports a missing object as an engine error that callers already catch.
TEST(NullArgument, EveryEntryThrowsAnEngineError) {
  CNRDB2DatabaseInfo database;
  // The database entry takes two pointers and therefore appears three times: both null, then each
  // one alone.
  const std::vector<std::function<void()>> calls = {
      [] { CNRCoreConvertDatabase::Convert(nullptr, nullptr); },
      [&] { CNRCoreConvertDatabase::Convert(&database, nullptr); },
      [&] { CNRCoreConvertDatabase::Convert(nullptr, &database); },
      [] { CNRCoreConvertTable::Convert(nullptr, dbDB2); },
      [] { CNRCoreConvertField::Convert(nullptr, dbDB2); },
      [] { CNRCoreConvertIndex::Convert(nullptr, dbDB2); },
      [] { CNRCoreConvertForeignKey::Convert(nullptr, dbDB2); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      // This failure is not fatal, so the remaining entries are still tried.
      ADD_FAILURE() << "call " << i << " did not throw";
    } catch (CNRException& error) {
      EXPECT_EQ(u"Memory error!!! NULL pointer.", error.GetErrString()) << i;
      EXPECT_EQ(u"Memory error!!! NULL pointer.", error.GetErrMessage()) << i;
      EXPECT_NE(0, error.GetErrNumber()) << i;
    }
  }
}

TEST(NullArgument, MissingDestinationChangesNothing) {
  CNRMSSQLDatabaseInfo source;
  AddTable<CNRMSSQLTableInfo>(source, u"history_store");
  // Here the exact class is named, while the test above catches the same error as CNRException, so
  // callers that handle the base class also get this one.
  EXPECT_THROW(CNRCoreConvertDatabase::Convert(&source, nullptr), CNRCoreConvertException);
  // The argument check has to come before the history store is removed. With a destination
  // present, this source would lose its one table.
  EXPECT_EQ(1, source.GetTableCount());
}

// The result kind can differ from the one asked for: dbDB2 to dbMSSQLAzure gives a dbMSSQL
// database. A pair of equal kinds, such as dbOracle, gives a copy although no other route for it
// is listed.
TEST(DatabaseRouting, ResultKindsOfEveryPair) {
  struct Case {
    DBTypes source, target;
    int resultKind;
  };
  const Case cases[] = {
      {dbMSSQL, dbDB2, dbDB2},           {dbMSSQLAzure, dbDB2, dbDB2},          {dbMSSQLOdbc, dbDB2, dbDB2},
      {dbDB2, dbMSSQL, dbMSSQL},         {dbDB2, dbMSSQLAzure, dbMSSQL},         {dbMSSQL, dbMSSQLAzure, dbMSSQLAzure},
      {dbMSSQLOdbc, dbMSSQLAzure, dbMSSQLAzure}, {dbMSSQLAzure, dbMSSQL, dbMSSQL}, {dbMSSQLOdbc, dbMSSQL, kNoResult},
      {dbInterbase, dbDB2, kNoResult},   {dbDB2, dbFirebird, kNoResult},         {dbOracle, dbOracle, dbOracle},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CNRDatabaseInfo> source;
    if (c.source == dbDB2)
      source = std::make_unique<CNRDB2DatabaseInfo>();
    else
      source = std::make_unique<KindDatabase>(c.source);
    KindDatabase destination(c.target);
    std::unique_ptr<CNRDatabaseInfo> result(CNRCoreConvertDatabase::Convert(source.get(), &destination));
    if (c.resultKind == kNoResult) {
      EXPECT_EQ(nullptr, result) << c.source << "->" << c.target;
    } else {
      ASSERT_NE(nullptr, result) << c.source << "->" << c.target;
      EXPECT_EQ(c.resultKind, result->GetDBType()) << c.source << "->" << c.target;
    }
  }
}

TEST(DatabaseConversion, TakesTheDestinationTextsButNotOnTheSameKind) {
  CNRMSSQLDatabaseInfo source;
  source.SetGarbageSymbols(u"#");
  source.SetSchemaName(u"dbo");
  CNRDB2DatabaseInfo destination;
  destination.SetGarbageSymbols(u" -");
  destination.SetGarbageReplace(u"_");
  destination.SetSchemaName(u"SALES");

  // Garbage symbols, their replacement and the schema name come from the destination, so neither
  // the "#" nor the dbo of the source shows up in the result.
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(&source, &destination));
  ASSERT_NE(nullptr, converted);
  EXPECT_EQ(0, converted->GetTableCount());
  EXPECT_EQ(u" -", converted->GetGarbageSymbols());
  EXPECT_EQ(u"_", converted->GetGarbageReplace());
  EXPECT_EQ(u"SALES", converted->GetSchemaName());

  CNRMSSQLDatabaseInfo sameKind;
  sameKind.SetGarbageSymbols(u"$");
  sameKind.SetSchemaName(u"other");
  // With equal kinds the destination's texts are ignored: the copy keeps "#" from the source and
  // does not take "$".
  std::unique_ptr<CNRDatabaseInfo> copy(CNRCoreConvertDatabase::Convert(&source, &sameKind));
  EXPECT_EQ(u"#", copy->GetGarbageSymbols());
  EXPECT_EQ(u"", copy->GetSchemaName());  // a copy never carries the schema name
}

// The removal ignores letter case and also applies to a plain copy. Table B is not selected but is
// still copied with its flag at 0, and the order of the remaining tables stays.
TEST(DatabaseConversion, SameKindCopiesUnselectedTablesAndDropsTheHistoryStore) {
  CNRMSSQLDatabaseInfo source;
  AddTable<CNRMSSQLTableInfo>(source, u"A");
  AddTable<CNRMSSQLTableInfo>(source, u"History_Store");
  AddTable<CNRMSSQLTableInfo>(source, u"B")->SetSelected(0);
  CNRMSSQLDatabaseInfo destination;
  std::unique_ptr<CNRDatabaseInfo> copy(CNRCoreConvertDatabase::Convert(&source, &destination));
  ASSERT_EQ(2, copy->GetTableCount());
  EXPECT_EQ(u"A", copy->m_Tables[0]->GetName());
  EXPECT_EQ(u"B", copy->m_Tables[1]->GetName());
  EXPECT_EQ(0, copy->m_Tables[1]->GetSelected());
  EXPECT_EQ(dbMSSQL, copy->GetDBType());
}

TEST(DatabaseConversion, OnlyTheFirstHistoryStoreGoesFromBothInputsEvenWithoutResult) {
  KindDatabase source(dbInterbase);
  // The two history stores differ by name in letter case alone, so the source names first and
  // second tell which one was removed.
  AddTable<CNRMSSQLTableInfo>(source, u"HISTORY_STORE")->SetSrcName(u"first");
  AddTable<CNRMSSQLTableInfo>(source, u"keep");
  AddTable<CNRMSSQLTableInfo>(source, u"history_store")->SetSrcName(u"second");
  CNRDB2DatabaseInfo destination;
  AddTable<CNRDB2TableInfo>(destination, u"history_store");
  AddTable<CNRDB2TableInfo>(destination, u"T");

  // This pair has no route, yet the removal has already run on both inputs: the source goes from
  // three tables to two and the destination from two to one.
  EXPECT_EQ(nullptr, CNRCoreConvertDatabase::Convert(&source, &destination));
  ASSERT_EQ(2, source.GetTableCount());
  EXPECT_EQ(u"keep", source.m_Tables[0]->GetName());
  EXPECT_EQ(u"second", source.m_Tables[1]->GetSrcName());
  ASSERT_EQ(1, destination.GetTableCount());
  EXPECT_EQ(u"T", destination.m_Tables[0]->GetName());
}

TEST(DatabaseConversion, HistoryStoreIsFoundByTheCaseShapedName) {
  CNRMSSQLDatabaseInfo source;
  CNRTableInfo* table = AddTable<CNRMSSQLTableInfo>(source, u"HistoryStore");
  table->SetCaseMode(3);  // HistoryStore reads as history_store
  CNRDB2DatabaseInfo destination;
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(&source, &destination));
  // An empty result shows that the shaped name was matched; the stored text HistoryStore has no
  // underscore and would not match by itself.
  EXPECT_EQ(0, converted->GetTableCount());
}

// After a conversion, index columns without a field go; a key goes with its last unmatched pair.
TEST(StructureCheck, DropsColumnsAndPairsThatNameNoField) {
  CNRMSSQLDatabaseInfo source;
  CNRMSSQLTableInfo* parent = AddTable<CNRMSSQLTableInfo>(source, u"Parent");
  AddField(*parent, MakeField<CNRMSSQLFieldInfo>({u"A", u"int"}));
  AddField(*parent, MakeField<CNRMSSQLFieldInfo>({u"B", u"int"}));
  CNRMSSQLTableInfo* child = AddTable<CNRMSSQLTableInfo>(source, u"Child");
  AddField(*child, MakeField<CNRMSSQLFieldInfo>({u"A", u"int"}));
  AddField(*child, MakeField<CNRMSSQLFieldInfo>({u"B", u"int"}));

  CNRIndexInfo* partial = AddIndex<CNRMSSQLIndexInfo>(*child, u"IX_partial", {u"A", u"B"}, 0, 0, MSSQLColumn);
  // Emptying an ID after the index is built leaves a column that names no field. IX_partial keeps
  // one good column beside it, IX_empty below keeps none.
  partial->m_IndexFields[1]->SetFieldID(u"");
  CNRIndexInfo* empty = AddIndex<CNRMSSQLIndexInfo>(*child, u"IX_empty", {u"A"}, 0, 0, MSSQLColumn);
  empty->m_IndexFields[0]->SetFieldID(u"");

  using Key = CNRMSSQLForeignKeyInfo;
  using Pair = CNRMSSQLForeignKeyFieldInfo;
  AddForeignKey<Key, Pair>(*child, u"FK_single", *parent, {{u"A", u"A"}})->m_ForeignKeyFields[0]->SetRefFieldID(u"");
  // Both pairs of this key are broken and stand next to each other, so the check must still reach
  // the second after it has removed the first.
  Key* twoGone = AddForeignKey<Key, Pair>(*child, u"FK_both", *parent, {{u"A", u"A"}, {u"B", u"B"}});
  twoGone->m_ForeignKeyFields[0]->SetRefFieldID(u"");
  twoGone->m_ForeignKeyFields[1]->SetRefFieldID(u"");
  Key* oneGone = AddForeignKey<Key, Pair>(*child, u"FK_one", *parent, {{u"A", u"A"}, {u"B", u"B"}});
  oneGone->m_ForeignKeyFields[0]->SetRefFieldID(u"");
  // Here the key's own field is emptied and the referenced one is kept. The key is expected to
  // stay, so a pair is dropped for its referenced field and not for this side.
  AddForeignKey<Key, Pair>(*child, u"FK_noField", *parent, {{u"A", u"A"}})->m_ForeignKeyFields[0]->SetFieldID(u"");

  CNRDB2DatabaseInfo destination;
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(&source, &destination));
  CNRTableInfo* out = converted->GetTableByID(u"id-Child");
  ASSERT_NE(nullptr, out);
  ASSERT_EQ(2, out->m_Indexes.GetSize());
  ASSERT_EQ(1, out->m_Indexes[0]->m_IndexFields.GetSize());
  EXPECT_EQ(u"id-A", out->m_Indexes[0]->m_IndexFields[0]->GetFieldID());
  EXPECT_EQ(0, out->m_Indexes[1]->m_IndexFields.GetSize());  // stays, without columns

  std::vector<std::u16string> keys;
  for (CNRForeignKeyInfo* key : out->m_ForeignKeys) keys.push_back(key->GetName());
  // Of the four keys, FK_single and FK_both lost their last pair and are gone. FK_one lives on
  // with the pair for B.
  EXPECT_EQ((std::vector<std::u16string>{u"FK_one", u"FK_noField"}), keys);
  CNRForeignKeyInfo* one = out->GetForeignKeyByID(u"id-FK_one");
  ASSERT_EQ(1, one->m_ForeignKeyFields.GetSize());
  EXPECT_EQ(u"id-B", one->m_ForeignKeyFields[0]->GetFieldID());

  // The same check runs on a same-kind copy.
  CNRMSSQLDatabaseInfo sameKind;
  // The check works on the result: the copy has two keys left while the source still has its four,
  // which is also why the source can be converted a second time here.
  std::unique_ptr<CNRDatabaseInfo> copy(CNRCoreConvertDatabase::Convert(&source, &sameKind));
  EXPECT_EQ(2, copy->GetTableByID(u"id-Child")->m_ForeignKeys.GetSize());
  // The source itself is left as it was.
  EXPECT_EQ(4, child->m_ForeignKeys.GetSize());
}

TEST(DatabaseConversion, ValidateForeingKeysDoesNothing) {
  CNRDB2DatabaseInfo a, b;
  // Two empty databases are enough, as the return value is the one thing checked.
  EXPECT_EQ(0, CNRCoreConvertDatabase::ValidateForeingKeys(&a, &b));
}

}  // namespace
