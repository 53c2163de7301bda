/*
 * Exercises the description of a whole database: defaults, cloning, storing and reading back,
 * ordering views by use, and carrying a user's stored choices over to a freshly read structure.
 * Most of the flow is the same as in a session: a description is serialized, a factory builds
 * objects while UnSerialize reads the tree, and Configure then applies the result to another
 * description. Links between tables, indexes and keys come from names through RetrieveIDs.
 * Matching in Configure does not rest on IDs, because a fresh structure has new ones.
 */
#include <gtest/gtest.h>

#include "TestModel.h"
#include "platform/text/Text.h"

using namespace test_model;

namespace {

// Customers and Orders, as a catalog reader would build them: index columns and key pairs
// carry names only, and the foreign key names its referenced table.
void BuildShop(CNRDatabaseInfo& db) {
  TestTable* customers = AddTable(db, u"Customers");
  AddField(*customers, u"ID", 0);
  AddField(*customers, u"Name");
  // The column is added by hand after an empty column list, because AddIndex links the columns it
  // is given. This way the column has a name but no field ID until RetrieveIDs runs.
  AddIndex(*customers, u"PK_Customers", {}, 1, 1)->m_IndexFields.Add(new TestIndexField(u"ID"));
  TestTable* orders = AddTable(db, u"Orders");
  AddField(*orders, u"ID", 0);
  AddField(*orders, u"CustomerID");
  AddField(*orders, u"Total");
  AddIndex(*orders, u"PK_Orders", {}, 1, 1)->m_IndexFields.Add(new TestIndexField(u"ID"));
  AddForeignKey(*orders, u"FK_Orders_Customers", u"Customers", {{u"CustomerID", u"ID"}});
}

// Dereferences the result of the lookup, so the section must exist. Where a section may be absent,
// call the member function and test its pointer.
CNRMemorySerializer::Section& Child(CNRMemorySerializer::Section& s, const char16_t* name) {
  return *s.Child(name);
}

}  // namespace

// There are two sets of defaults. A new object starts with one, and reading a tree that lacks a
// key puts in the other: ThreadsCount goes from -1 to 1, MaxQuant from 100 to 1 and BulkInsert
// from 1 to 0. Changing one set must not change the other.
TEST(DatabaseInfo, ReadDefaultsDifferFromNewDescriptions) {
  TestDatabase fresh;
  EXPECT_EQ(fresh.GetOverwriteDatabase(), 0);
  EXPECT_EQ(fresh.GetBulkInsert(), 1);
  EXPECT_EQ(fresh.GetThreadsCount(), -1);
  EXPECT_EQ(fresh.GetMaxQuant(), 100);

  CNRMemorySerializer s;
  // These sections are created but left empty, so the read succeeds and finds no values in them.
  for (const char16_t* name : {u"Options", u"Common", u"Tables"}) {
    s.OpenSection(name, 1);
    s.CloseSection();
  }
  TestFactory factory;
  TestDatabase read;
  read.UnSerialize(&s, &factory);
  struct {
    const char* key;
    std::int32_t value, expected;
  } cases[] = {
      {"OverwriteDatabase", read.GetOverwriteDatabase(), 1},
      {"AutoStructureUpdate", read.GetAutoStructureUpdate(), 1},
      {"BulkInsert", read.GetBulkInsert(), 0},
      {"ThreadsCount", read.GetThreadsCount(), 1},
      {"MaxQuant", read.GetMaxQuant(), 1},
      {"MaxBulk", read.GetMaxBulk(), 1},
      {"MaxThreads", read.GetMaxThreads(), 1},
      {"UseHistoryCopyData", read.GetUseHistoryCopyData(), 0},
      {"CleanHistoryAfterUse", read.GetCleanHistoryAfterUse(), 0},
      {"ChunkTable", read.GetChunkTable(), 1},
      {"ChunkSizeMax", read.GetChunkSizeMax(), 200000},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value, c.expected) << c.key;
  EXPECT_TRUE(read.m_Queries.empty());  // no "Queries" section is no error

  // Unlike the missing "Queries" section accepted above, a missing "Tables" section makes the same
  // read throw.
  s.DeleteSection(u"Tables");
  TestDatabase missingTables;
  EXPECT_THROW(missingTables.UnSerialize(&s, &factory), CNRSerializerError);
}

// A clone keeps the ID and the settings, yet two values are deliberately not carried over: the
// schema name comes out empty and the operation mode goes back from 2 to 0.
TEST(DatabaseInfo, CopyLeavesSchemaNameEmptyAndLinksChildren) {
  TestDatabase db;
  BuildShop(db);
  db.SetSchemaName(u"SHOP");
  db.SetVersion(u"11.5");
  db.SetGarbageSymbols(u"#");
  db.SetDiffDirectory(u"/tmp/diff/");
  db.SetThreadsCount(4);
  db.SetReservedOptionA(7);
  db.SetOperationMode(2);
  db.m_mapFunctions[u"f"] = u"3";
  auto* view = new TestQuery();
  // The nested view makes sure that the link to the database is also set below the top level.
  view->m_SubQueries.Add(new TestQuery());
  db.m_Queries.Add(view);
  // Clone(0) still copies this unselected table and gives two. Clone(1) leaves it out and gives
  // one.
  db.GetTableByName(u"Orders")->SetSelected(0);

  std::unique_ptr<CNRObjectInfo> copy(db.Clone(0));
  auto* c = static_cast<TestDatabase*>(copy.get());
  EXPECT_EQ(c->GetID(), db.GetID());
  EXPECT_EQ(c->GetSchemaName(), u"");
  EXPECT_EQ(c->GetVersion(), u"11.5");
  EXPECT_EQ(c->GetGarbageSymbols(), u"#");
  EXPECT_EQ(c->GetDiffDirectory(), u"/tmp/diff/");
  EXPECT_EQ(c->GetThreadsCount(), 4);
  EXPECT_EQ(c->GetReservedOptionA(), 7);
  EXPECT_EQ(c->GetOperationMode(), 0);
  EXPECT_EQ(c->m_mapFunctions[u"f"], u"3");
  ASSERT_EQ(c->GetTableCount(), 2);
  // Children must point to the copy and not to db, or they would refer to an object with a
  // lifetime of its own.
  EXPECT_EQ(c->m_Tables[0]->GetDatabase(), c);
  ASSERT_EQ(c->m_Queries.size(), 1u);
  EXPECT_EQ(c->m_Queries[0]->GetDatabase(), c);
  EXPECT_EQ(c->m_Queries[0]->m_SubQueries[0]->GetDatabase(), c);

  std::unique_ptr<CNRObjectInfo> selected(db.Clone(1));
  EXPECT_EQ(static_cast<TestDatabase*>(selected.get())->GetTableCount(), 1);
}

TEST(DatabaseInfo, ViewsRoundTripInOrderAndUnknownViewsAreDeselectedByConfigure) {
  TestDatabase db;
  for (const char16_t* name : {u"V1", u"V2", u"V3"}) {
    auto* view = new TestQuery();
    view->SetName(name);
    view->SetSrcName(name);
    db.m_Queries.Add(view);
  }
  CNRMemorySerializer s;
  db.Serialize(&s);
  TestFactory factory;
  TestDatabase back;
  back.UnSerialize(&s, &factory);
  ASSERT_EQ(back.m_Queries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(back.m_Queries[i]->GetName(), db.m_Queries[i]->GetName());

  // V2 is now unknown to the stored description and V3 has moved up to its position. Matching by
  // position would keep V2 and deselect V3. The checks below expect the reverse, so views are
  // matched by what they are and not by where they stand.
  back.m_Queries.RemoveAt(1);
  back.m_Queries[0]->SetState(5);
  db.Configure(&back, kKind);
  EXPECT_EQ(db.m_Queries[0]->GetState(), 5);
  EXPECT_EQ(db.m_Queries[1]->GetSelected(), 0);
  EXPECT_EQ(db.m_Queries[2]->GetSelected(), 1);
}

TEST(DatabaseInfo, SortQueriesPutsUsedViewsFirst) {
  TestDatabase db;
  // The view is handed to the database and its pointer is kept. Sorting moves pointers and not
  // objects, so the results can be compared with these.
  auto view = [&](const char16_t* name) {
    auto* v = new TestQuery();
    v->SetName(name);
    db.m_Queries.Add(v);
    return v;
  };
  TestQuery* top = view(u"top");
  TestQuery* middle = view(u"middle");
  TestQuery* base = view(u"base");
  // The source is stored as a lowered ID, so the search for used views has to ignore case.
  top->m_mapSources[u"m"] = nr::ToLower(middle->GetID());
  auto* nested = new TestQuery();
  // The use of base sits in a nested view only, so QueryUsesQuery has to look into the subqueries
  // of middle as well.
  nested->m_mapSources[u"b"] = base->GetID();
  // A source that is not the ID of a view must not disturb the order.
  middle->m_mapSources[u"t"] = u"{some table}";
  middle->m_SubQueries.Add(nested);

  EXPECT_EQ(db.QueryUsesQuery(top, middle), 1);
  EXPECT_EQ(db.QueryUsesQuery(middle, base), 1);
  EXPECT_EQ(db.QueryUsesQuery(base, top), 0);
  // The views were added as top, middle, base. Since top uses middle and middle uses base, the
  // order has to be fully reversed.
  db.SortQueries();
  EXPECT_EQ(db.m_Queries[0], base);
  EXPECT_EQ(db.m_Queries[1], middle);
  EXPECT_EQ(db.m_Queries[2], top);
}

// With a cycle no order can put both used views first, so the test asks only that sorting ends and
// loses nothing. The resulting order is left open.
TEST(DatabaseInfo, SortQueriesEndsOnViewsThatUseEachOther) {
  TestDatabase db;
  auto* a = new TestQuery();
  auto* b = new TestQuery();
  db.m_Queries.Add(a);
  db.m_Queries.Add(b);
  a->m_mapSources[u"b"] = b->GetID();
  b->m_mapSources[u"a"] = a->GetID();
  db.SortQueries();  // must return
  EXPECT_EQ(db.m_Queries.size(), 2u);
}

// The order of the arguments matters: MSSQL to DB2 is accepted, and the same two kinds swapped are
// not.
TEST(DatabaseInfo, CheckKindPair) {
  EXPECT_EQ(CNRDatabaseInfo::CheckKindPair(dbMSSQL, dbDB2), 1);
  EXPECT_EQ(CNRDatabaseInfo::CheckKindPair(dbDB2, dbMSSQL), 0);
  EXPECT_EQ(CNRDatabaseInfo::CheckKindPair(dbMSSQL, dbSQLite), 0);
}

TEST(DatabaseInfo, ConfigureGivesUnknownTablesTheStoredChoices) {
  // One row gives the stored settings and the four flags expected on a table that the stored
  // description does not know. Without automatic update the table is left out entirely, "0000".
  // With it the table is selected, the copy flags follow the stored selected table, and the last
  // digit follows overwriteTables. So {1, 0, 0, 1} gives "1010": selected, no data, structure, no
  // overwrite.
  struct Case {
    int autoUpdate, overwriteTables, storedData, storedStructure;
    const char* expected;  // selected, CopyData, CopyStructure, OverwriteTable
  } cases[] = {
      {0, 1, 1, 1, "0000"},
      {1, 0, 1, 1, "1110"},
      {1, 1, 1, 1, "1111"},
      {1, 0, 0, 1, "1010"},
      {1, 0, 1, 0, "1100"},
  };
  for (const auto& c : cases) {
    TestDatabase stored, fresh;
    stored.SetAutoStructureUpdate(c.autoUpdate);
    stored.SetOverwriteTables(c.overwriteTables);
    TestTable* known = AddTable(stored, u"Known");
    AddField(*known, u"ID");
    known->SetCopyData(c.storedData);
    known->SetCopyStructure(c.storedStructure);
    // Both copy flags are on here, so if this table counted, the rows with storedData or
    // storedStructure at 0 would come out wrong.
    TestTable* unselected = AddTable(stored, u"Other");  // unselected stored tables do not count
    AddField(*unselected, u"ID");
    unselected->SetCopyData(1);
    unselected->SetCopyStructure(1);
    unselected->SetSelected(0);
    // This table exists on both sides, which leaves "Added" as the one unknown table.
    AddField(*AddTable(fresh, u"Known"), u"ID");
    TestTable* added = AddTable(fresh, u"Added");
    AddField(*added, u"ID");

    fresh.Configure(&stored, kKind);
    std::string got = std::to_string(added->GetSelected()) + std::to_string(added->GetCopyData()) +
                      std::to_string(added->GetCopyStructure()) + std::to_string(added->GetOverwriteTable());
    // The four inputs are printed on failure to tell which row it was.
    EXPECT_EQ(got, c.expected) << c.autoUpdate << c.overwriteTables << c.storedData << c.storedStructure;
  }
}

// Follows one customization through its life: it is built, written, read back through the factory,
// written again for comparison, and finally applied to a newly read structure with different IDs.
TEST(DatabaseInfo, WholeSessionRoundTripRelinkAndConfigure) {
  // The user's stored customization.
  TestDatabase stored;
  BuildShop(stored);
  stored.SetSchemaName(u"SHOP");
  stored.SetOverwriteTables(1);
  stored.SetCreateDiff(1);
  stored.SetThreadsCount(4);
  stored.SetCaseState(-2);
  stored.SetMaxThreads(200);
  stored.SetGarbageSymbols(u"#$");
  stored.m_mapFunctions[u"fn"] = u"1";
  CNRTableInfo* orders = stored.GetTableByName(u"Orders");
  orders->SetChunkSize(5000);
  // The rename changes what GetFieldByName finds, so the next line must ask for "Amount". The
  // source name stays "Total", and that is how the column is found again after Configure.
  orders->GetFieldByName(u"Total")->SetName(u"Amount");
  static_cast<CNRFieldInfo*>(orders->GetFieldByName(u"Amount"))->SetTypeMapped(u"DECIMAL");
  stored.GetTableByName(u"Customers")->GetFieldByName(u"Name")->SetSelected(0);
  TestFilter filter;
  // One condition holds a number given as text and the other holds NULL, so both kinds of value
  // have to survive storing and configuring.
  CNRVariant big(u"100", dtNumber), none;
  filter.m_Items.Add(new TestFilterItem(u"Total", fcGreater, &big, fjAnd));
  filter.m_Items.Add(new TestFilterItem(u"CustomerID", fcEqual, &none, fjOr));
  orders->SetFilter(&filter);
  TestConnectionInfo source, destination;
  source.SetDatabaseName(u"SRC");
  destination.SetDatabaseName(u"DST");
  destination.SetUserPass(u"pw");

  CNRMemorySerializer session;
  // Writes the three parts as sibling sections. Both trees are built by this one function, so a
  // difference between them comes from what reading lost or changed.
  auto write = [&](CNRMemorySerializer& s, CNRDatabaseConnectionInfo& from, CNRDatabaseConnectionInfo& to,
                   CNRDatabaseInfo& structure) {
    s.OpenSection(u"ConnectionSource", 1);
    from.Serialize(&s);
    s.CloseSection();
    s.OpenSection(u"ConnectionDestination", 1);
    to.Serialize(&s);
    s.CloseSection();
    s.OpenSection(u"Structure", 1);
    structure.Serialize(&s);
    s.CloseSection();
  };
  write(session, source, destination, stored);

  // Read back as the session store does: connections by their stored kind.
  TestFactory factory;
  // The kind has to be known before the factory can create the object, so it is read first. Common
  // is then closed again, since UnSerialize opens it itself, while the outer section stays open
  // until the object has been read.
  auto readConnection = [&](const char16_t* section) {
    session.OpenSection(section, 0);
    session.OpenSection(u"Common", 0);
    auto kind = static_cast<DBTypes>(session.ReadInt(u"DBType", 0));
    session.CloseSection();
    std::unique_ptr<CNRDatabaseConnectionInfo> info(factory.CreateDatabaseConnectionInfo(kind));
    info->UnSerialize(&session);
    session.CloseSection();
    return info;
  };
  auto readSource = readConnection(u"ConnectionSource");
  auto readDestination = readConnection(u"ConnectionDestination");
  EXPECT_EQ(readDestination->GetUserPass(), u"pw");
  session.OpenSection(u"Structure", 0);
  std::unique_ptr<CNRDatabaseInfo> readBack(factory.CreateDatabaseInfo(kKind));
  readBack->UnSerialize(&session, &factory);
  session.CloseSection();
  EXPECT_EQ(readBack->GetMaxThreads(), 200);
  EXPECT_EQ(readBack->GetCaseState(), -2);
  EXPECT_EQ(readBack->GetSchemaName(), u"SHOP");
  EXPECT_TRUE(readBack->m_mapFunctions.empty());  // never stored
  ASSERT_NE(readBack->GetTableByName(u"Orders")->GetFilter(), nullptr);
  EXPECT_EQ(readBack->GetTableByName(u"Orders")->GetFilter()->m_Items.size(), 2u);

  CNRMemorySerializer rewritten;
  write(rewritten, *readSource, *readDestination, *readBack);
  std::string where;
  EXPECT_TRUE(SameTree(session.Root(), rewritten.Root(), &where)) << where;
  // Orders is the second table, and numbering starts at 1. The two trees would also match if both
  // lacked the filter, so its presence is checked separately.
  EXPECT_TRUE(Child(Child(session.Root(), u"Structure"), u"Tables").Child(u"Table2")->Child(u"Filter"));

  // A freshly read source structure: new IDs everywhere, links rebuilt from names.
  TestDatabase fresh;
  // The same shop is built again, which gives equal names but new IDs for tables and columns.
  BuildShop(fresh);
  fresh.SetSchemaName(u"NEWSCHEMA");
  fresh.SetDiffDirectory(u"/d/");
  TestTable* freshOrders = static_cast<TestTable*>(fresh.GetTableByName(u"Orders"));
  TestTable* freshCustomers = static_cast<TestTable*>(fresh.GetTableByName(u"Customers"));
  AddField(*freshOrders, u"Shipped");  // a column the stored customization does not know
  // This one call must fill in the field IDs of index columns, the ID of the referenced table and
  // both sides of the key pair, from names alone.
  fresh.RetrieveIDs();
  EXPECT_EQ(freshOrders->m_Indexes[0]->m_IndexFields[0]->GetFieldID(), freshOrders->GetFieldByName(u"ID")->GetID());
  CNRForeignKeyInfo* key = freshOrders->m_ForeignKeys[0];
  EXPECT_EQ(key->GetRefTableID(), freshCustomers->GetID());
  EXPECT_EQ(key->m_ForeignKeyFields[0]->GetFieldID(), freshOrders->GetFieldByName(u"CustomerID")->GetID());
  EXPECT_EQ(key->m_ForeignKeyFields[0]->GetRefFieldID(), freshCustomers->GetFieldByName(u"ID")->GetID());

  fresh.Configure(readBack.get(), kKind);
  // The schema name and the diff directory belong to the fresh structure and stay as they are,
  // although the stored description holds "SHOP". The options after them are taken over.
  EXPECT_EQ(fresh.GetSchemaName(), u"NEWSCHEMA");
  EXPECT_EQ(fresh.GetDiffDirectory(), u"/d/");
  EXPECT_EQ(fresh.GetOverwriteTables(), 1);
  EXPECT_EQ(fresh.GetCreateDiff(), 1);
  EXPECT_EQ(fresh.GetThreadsCount(), 4);
  EXPECT_EQ(fresh.GetGarbageSymbols(), u"#$");
  EXPECT_EQ(freshOrders->GetChunkSize(), 5000);
  // The column now has the user's name, so it is looked up by source name. It takes over the name
  // and the mapped type but keeps its own ID, as the links made above depend on it.
  CNRSourceFildInfo* amount = freshOrders->GetFieldBySrcName(u"Total");
  EXPECT_EQ(amount->GetName(), u"Amount");
  EXPECT_EQ(amount->GetTypeMapped(), u"DECIMAL");
  EXPECT_NE(amount->GetID(), readBack->GetTableByName(u"Orders")->GetFieldBySrcName(u"Total")->GetID());
  EXPECT_EQ(freshCustomers->GetFieldByName(u"Name")->GetSelected(), 0);
  // The stored description reads AutoStructureUpdate as written: 0, so the unknown column is left out.
  EXPECT_EQ(freshOrders->GetFieldByName(u"Shipped")->GetSelected(), 0);
  ASSERT_NE(freshOrders->GetFilter(), nullptr);
  ASSERT_EQ(freshOrders->GetFilter()->m_Items.size(), 2u);
  // The number was written as the text "100" and is still readable as an integer.
  EXPECT_EQ(freshOrders->GetFilter()->m_Items[0]->GetValue()->GetInt(), 100);
  EXPECT_TRUE(freshOrders->GetFilter()->m_Items[1]->GetValue()->IsNULL());
}

// Stored entries win over fresh ones: b changes from 9 to 2, a is added, and c stays because the
// stored map does not know it.
TEST(DatabaseInfo, ConfigureMergesTheFunctions) {
  TestDatabase stored, fresh;
  stored.m_mapFunctions = {{u"a", u"1"}, {u"b", u"2"}};
  fresh.m_mapFunctions = {{u"b", u"9"}, {u"c", u"3"}};
  fresh.Configure(&stored, kKind);
  EXPECT_EQ(fresh.m_mapFunctions,
            (std::map<std::u16string, std::u16string>{{u"a", u"1"}, {u"b", u"2"}, {u"c", u"3"}}));
}

TEST(DatabaseInfo, ChildrenOfKindsWithoutClassesAreSkipped) {
  class NoTables : public TestFactory {
   public:
    // The tree does hold two tables, but a null from the factory means that there is no class for
    // them. Reading has to pass over those sections without failing.
    CNRTableInfo* CreateTableInfo(DBTypes) override { return nullptr; }
  } factory;
  TestDatabase db;
  BuildShop(db);
  CNRMemorySerializer s;
  db.Serialize(&s);
  TestDatabase back;
  back.UnSerialize(&s, &factory);
  EXPECT_EQ(back.GetTableCount(), 0);
}
