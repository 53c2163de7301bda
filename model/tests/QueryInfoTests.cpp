/*
 * Checks how a CNRQueryInfo finds its sources, columns and aliases, and how it is judged,
 * resolved, copied and stored. The fixture builds a chain in one database: BigOrders reads from
 * OrderTotals, which reads from the table Orders. A lookup starts at a view, goes through
 * m_mapSources to the sources held by the database, and descends until it meets a table field or
 * an alias. Source IDs have to be filled in first, either by RetrieveSourceIDs or by hand. Lookups
 * and checks can change a view's mark and stored code, so the order of steps inside a test
 * matters, while each test gets a fresh fixture.
 */
#include <gtest/gtest.h>

#include <memory>

#include "TestModel.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRMemorySerializer.h"
#include "model/NRQueryInfo.h"

namespace {

using namespace test_model;

// A view class of the test kind; the model's own view logic unchanged.
class QueryTestView : public CNRQueryInfo {
 public:
  QueryTestView() = default;
  QueryTestView(const QueryTestView& other) = default;
  // Copying through the copy constructor keeps the dynamic type, so a cloned view is again a
  // QueryTestView.
  CNRObjectInfo* Clone(int) override { return new QueryTestView(*this); }
  DBTypes GetDBType() override { return kKind; }
};

// Makes views only for kKind and returns null for other kinds; a database being read back gets its
// view objects from here.
class QueryTestFactory : public TestFactory {
 public:
  CNRQueryInfo* CreateQueryInfo(DBTypes kind) override { return kind == kKind ? new QueryTestView() : nullptr; }
};

// Fills in only what a statement would spell out: qualifier, column and output alias. The resolved
// source, column and schema names are left for ResolveAll.
std::unique_ptr<SelectItemField> FieldItem(const std::u16string& qualifier, const std::u16string& column,
                                           const std::u16string& outputAlias = u"") {
  auto item = std::make_unique<SelectItemField>();
  item->SetWrittenQualifier(qualifier);
  item->SetWrittenColumn(column);
  item->SetOutputAlias(outputAlias);
  return item;
}

// Orders(Id, CustomerId, Total) and Customers(Id, Name); view OrderTotals over Orders with the
// alias Amount; view BigOrders over OrderTotals.
class QueryFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    db.SetSchemaName(u"dbo");
    orders = AddTable(db, u"Orders");
    ordersId = AddField(*orders, u"Id");
    AddField(*orders, u"CustomerId");
    ordersTotal = AddField(*orders, u"Total");
    customers = AddTable(db, u"Customers");
    AddField(*customers, u"Id");
    AddField(*customers, u"Name");

    totals = AddView(u"OrderTotals");
    // The empty value stands for an ID not yet known; RetrieveSourceIDs replaces it at the end of
    // SetUp.
    totals->m_mapSources[u"Orders"] = u"";
    AddOutput(totals, u"Orders", u"Id");
    AddOutput(totals, u"Orders", u"Total");
    auto alias = std::make_unique<CNRAliasInfo>();
    alias->SetName(u"Amount");
    alias->SetSrcName(u"Amount");
    alias->SetAliasedColumn(u"Total");
    // The plain pointer is taken before the move, because the map owns the alias from the next
    // line on.
    amount = alias.get();
    totals->m_mapAliases[u"Amount"] = std::move(alias);
    totals->m_SelectList.push_back(FieldItem(u"Orders", u"Id"));
    // Tests pick this item by its index 1, so its position in the list must not change.
    totals->m_SelectList.push_back(FieldItem(u"Orders", u"Total", u"Amount"));
    totals->m_FromList.push_back(FieldItem(u"Orders", u""));

    big = AddView(u"BigOrders");
    big->m_mapSources[u"OrderTotals"] = u"";
    AddOutput(big, u"OrderTotals", u"Id");
    big->m_FromList.push_back(FieldItem(u"OrderTotals", u""));

    // Runs last because source names are looked up in the database, which must already hold both
    // the tables and the views.
    totals->RetrieveSourceIDs();
    big->RetrieveSourceIDs();
  }

  // The database takes ownership of the new view, so the returned pointer is valid only as long as
  // db lives. The view starts without sources or output columns.
  QueryTestView* AddView(const std::u16string& name) {
    auto* view = new QueryTestView();
    db.m_Queries.Add(view);
    view->SetName(name);
    view->SetSrcName(name);
    view->SetDatabase(&db);
    return view;
  }

  static void AddOutput(CNRQueryInfo* view, const std::u16string& qualifier, const std::u16string& column) {
    // The suffix is the number of entries so far, which keeps keys apart even when a column is
    // listed twice: the first two calls for OrderTotals give "Orders.Id#0" and "Orders.Total#1".
    view->m_mapFields[qualifier + u"." + column + u"#" + std::u16string(1, char16_t(u'0' + view->m_mapFields.size()))] =
        std::make_unique<CFieldObject>(qualifier, column);
  }

  // Owns the tables and views that the pointers below refer to; amount belongs to the alias map of
  // totals.
  TestDatabase db;
  CNRTableInfo* orders = nullptr;
  CNRTableInfo* customers = nullptr;
  CNRFieldInfo* ordersId = nullptr;
  CNRFieldInfo* ordersTotal = nullptr;
  QueryTestView* totals = nullptr;
  QueryTestView* big = nullptr;
  CNRAliasInfo* amount = nullptr;
};

// The qualified call bypasses the view's own GetCorrect, which checks sources and columns anew,
// and reads just the code that was last stored.
NRTypeErrors StoredCode(CNRQueryInfo& view) { return view.CNRObjectInfo::GetCorrect(); }

}  // namespace

TEST_F(QueryFixture, SourcesResolveToTablesBeforeViews) {
  EXPECT_EQ(totals->m_mapSources[u"Orders"], orders->GetID());
  EXPECT_EQ(big->m_mapSources[u"OrderTotals"], totals->GetID());
  EXPECT_EQ(totals->FindSourceBySrcName(u"orders"), orders);
  // The search covers all views of the database without regard to case, so a view can find itself,
  // and also a view it does not read from.
  EXPECT_EQ(totals->FindSourceBySrcName(u"ordertotals"), totals);
  EXPECT_EQ(totals->FindSourceByID(totals->GetID()), totals);
  EXPECT_EQ(totals->FindTableBySrcName(u"OrderTotals"), nullptr);
  EXPECT_EQ(totals->FindQueryBySrcName(u"BIGORDERS"), big);

  // A view named like a table: the table wins.
  QueryTestView* clash = AddView(u"Customers");
  // The value "keep" tells the two outcomes apart: a name that is found has it overwritten by an
  // ID, an unknown name leaves it untouched.
  big->m_mapSources[u"Customers"] = u"keep";
  big->m_mapSources[u"Nowhere"] = u"keep";
  big->RetrieveSourceIDs();
  EXPECT_EQ(big->m_mapSources[u"Customers"], customers->GetID());
  EXPECT_NE(big->m_mapSources[u"Customers"], clash->GetID());
  EXPECT_EQ(big->m_mapSources[u"Nowhere"], u"keep");
}

// Follows columns down one and two levels of views. The result is the table's own field object or
// the alias object, never a copy, so the pointers can be compared directly.
TEST_F(QueryFixture, FieldsResolveThroughTablesAndViews) {
  EXPECT_EQ(totals->FindField(u"Orders", u"total"), ordersTotal);
  // Without a qualifier the sources are searched for the column.
  EXPECT_EQ(totals->FindField(u"", u"Total"), ordersTotal);
  EXPECT_EQ(totals->GetFieldBySrcName(u"Id"), ordersId);
  EXPECT_EQ(totals->GetFieldBySrcName(u"Amount"), amount);  // an alias stands for its column
  EXPECT_EQ(totals->m_nResolvedMark, 1);
  EXPECT_EQ(totals->GetFieldBySrcName(u"CustomerId"), nullptr);  // not selected by the view

  // A view over a view reaches the table's field.
  EXPECT_EQ(big->FindField(u"OrderTotals", u"Id"), ordersId);
  EXPECT_EQ(big->GetFieldBySrcName(u"Id"), ordersId);
  EXPECT_EQ(big->FindField(u"", u"Total"), ordersTotal);
  EXPECT_EQ(big->FindField(u"", u"Amount"), amount);
  EXPECT_TRUE(big->HasColumn(u"Amount"));
  EXPECT_FALSE(big->HasColumn(u"Nothing"));
  EXPECT_EQ(StoredCode(*big), nrteCorrect);  // an unknown unqualified column changes no code

  // A resolved view source answers through its output columns and aliases.
  totals->m_nResolvedMark = 1;
  EXPECT_EQ(big->FindField(u"OrderTotals", u"Total"), ordersTotal);
  // With a qualifier the alias leads on to the table field behind it, while the unqualified lookup
  // of Amount above returned the alias object itself.
  EXPECT_EQ(big->FindField(u"OrderTotals", u"Amount"), ordersTotal);

  // Lookups by ID and by name give null even for a column the view does have; the lookup by source
  // name is the one that finds it.
  EXPECT_EQ(big->GetFieldByID(ordersId->GetID()), nullptr);
  EXPECT_EQ(big->GetFieldByName(u"Id"), nullptr);
  EXPECT_EQ(big->HasQuerySource(), 1);
  EXPECT_EQ(totals->HasQuerySource(), 0);

  CNRQueryInfo* holder = nullptr;
  // Case does not matter, and holder receives the view that owns the alias, here the source and
  // not big itself.
  EXPECT_TRUE(big->IsAliasDefined(u"", u"amount", &holder));
  EXPECT_EQ(holder, totals);
  // Total is the column behind the alias Amount, but it is not an alias name.
  EXPECT_FALSE(big->IsAliasDefined(u"", u"Total", &holder));

  // An unknown qualifier, unlike an unknown bare column, changes the stored code of big. This has
  // to come after the check that the code is still nrteCorrect.
  EXPECT_EQ(big->FindField(u"Missing", u"Id"), nullptr);
  EXPECT_EQ(StoredCode(*big), nrteRequiredMissing);
}

TEST_F(QueryFixture, CorrectnessFollowsSourcesAndColumns) {
  EXPECT_EQ(totals->GetCorrect(), nrteCorrect);
  EXPECT_EQ(big->GetCorrect(), nrteCorrect);
  // A successful check also leaves the view marked as resolved.
  EXPECT_EQ(big->m_nResolvedMark, 1);

  // Deselecting one field of Orders breaks totals, which outputs it, and through totals also big.
  // The result is worked out on each call, so selecting the field again is enough to undo this
  // before the next case.
  ordersId->SetSelected(0);
  EXPECT_EQ(totals->GetCorrect(), nrteRequiredMissing);
  EXPECT_EQ(big->GetCorrect(), nrteRequiredMissing);
  ordersId->SetSelected(1);

  // Here the fields stay selected and the table as a whole is switched off, which has the same
  // effect.
  orders->SetSelected(0);
  EXPECT_EQ(totals->GetCorrect(), nrteRequiredMissing);
  orders->SetSelected(1);

  // Constants and "*" are never looked up; a source entry "*" ends the check.
  QueryTestView* star = AddView(u"Everything");
  // The ID is written directly, so RetrieveSourceIDs is not needed for this view.
  star->m_mapSources[u"Customers"] = customers->GetID();
  AddOutput(star, u"", u"*");
  AddOutput(star, u"", u"Yes");
  AddOutput(star, u"", u"no");
  EXPECT_EQ(star->GetCorrect(), nrteCorrect);
  auto failing = std::make_unique<QueryTestView>();
  failing->SetDatabase(&db);
  // The qualifier "Gone" is not among this query's sources, so its own check must fail and the
  // failure must reach the outer view.
  AddOutput(failing.get(), u"Gone", u"X");
  // The release hands the sub-query over to the list, which owns it from here on.
  star->m_SubQueries.Add(failing.release());
  EXPECT_EQ(star->GetCorrect(), nrteRequiredMissing);  // sub-queries are checked
  star->m_mapSources[u"*"] = u"";
  EXPECT_EQ(star->GetCorrect(), nrteCorrect);  // ... unless "*" ends the check first

  // The mark is raised first so that its fall to 0 below can be seen.
  star->m_nResolvedMark = 1;
  star->SetSelected(0);
  star->m_mapSources.clear();
  // This ID matches no table or view in the database, so the source cannot be found.
  star->m_mapSources[u"Lost"] = u"unknown-id";
  EXPECT_EQ(star->GetCorrect(), nrteRequiredMissing);
  EXPECT_EQ(star->m_nResolvedMark, 0);  // an unselected view loses its mark

  EXPECT_EQ(totals->CheckSources(big), nrteCorrect);
  // big reads from totals, so switching totals off turns the result from nrteCorrect to
  // nrteRequiredMissing.
  totals->SetSelected(0);
  EXPECT_EQ(totals->CheckSources(big), nrteRequiredMissing);
}

// A search that followed sources blindly would recurse without end here. Reaching the end of the
// test is therefore a result in itself, besides the values that are compared.
TEST_F(QueryFixture, CyclesOfViewsEndTheSearch) {
  // Two views that read from each other, and one that reads from itself because its
  // source's name matches its own without regard to case.
  QueryTestView* a = AddView(u"LoopA");
  QueryTestView* b = AddView(u"LoopB");
  // The IDs are set directly to tie the two views into a ring.
  a->m_mapSources[u"LoopB"] = b->GetID();
  b->m_mapSources[u"LoopA"] = a->GetID();
  AddOutput(a, u"LoopB", u"X");
  AddOutput(b, u"LoopA", u"X");
  AddOutput(a, u"", u"*");
  QueryTestView* self = AddView(u"Sales");
  self->m_mapSources[u"SALES"] = self->GetID();
  AddOutput(self, u"SALES", u"Total");
  // A marked view answers through its output columns and aliases. The views a and self are marked
  // and b is not, so the ring is walked through both kinds of source.
  self->m_nResolvedMark = 1;
  a->m_nResolvedMark = 1;

  for (QueryTestView* view : {a, b, self}) {
    EXPECT_EQ(view->FindField(u"", u"X"), nullptr);
    EXPECT_EQ(view->FindField(u"LoopA", u"X"), nullptr);
    // Orders has a column Total, but self reads only from itself, so the name leads back to the
    // same view and ends in null.
    EXPECT_EQ(view->FindField(u"sales", u"Total"), nullptr);
    EXPECT_EQ(view->GetFieldBySrcName(u"X"), nullptr);
    EXPECT_EQ(view->FindFieldInSources(u"X"), nullptr);
    EXPECT_FALSE(view->IsAliasDefined(u"LoopA", u"X", nullptr));
    EXPECT_EQ(view->GetCorrect(), nrteRequiredMissing);  // the column X exists nowhere
  }
  // An alias found across the cycle is still found.
  auto alias = std::make_unique<CNRAliasInfo>();
  alias->SetName(u"Z");
  alias->SetSrcName(u"Z");
  CNRAliasInfo* z = alias.get();
  // Only b owns the alias; a has to reach it through its source.
  b->m_mapAliases[u"Z"] = std::move(alias);
  CNRQueryInfo* holder = nullptr;
  EXPECT_TRUE(a->IsAliasDefined(u"", u"Z", &holder));
  EXPECT_EQ(holder, b);
  EXPECT_EQ(a->FindField(u"", u"Z"), z);

  // Resolution over the cycle ends as well.
  a->m_SelectList.push_back(FieldItem(u"LoopB", u"X"));
  a->m_SelectList.push_back(FieldItem(u"", u"X"));
  b->m_SelectList.push_back(FieldItem(u"", u"*"));
  b->m_SelectList.push_back(FieldItem(u"LoopA", u"X"));
  // Nothing is compared after these calls; they only have to return.
  a->ResolveAll();
  b->ResolveAll();
  self->m_SelectList.push_back(FieldItem(u"SALES", u"Total"));
  self->ResolveAll();
}

// Puts one item of each sort into a clause list and resolves them together, to show which names
// are filled in and which stay empty.
TEST_F(QueryFixture, ResolutionFillsSourceColumnAndSchema) {
  auto* qualified = static_cast<SelectItemField*>(totals->m_SelectList[1].get());
  auto* constant = new SelectItem();
  constant->SetOperator(u"ALIAS");
  // The plain pointers stay usable after the release because the clause list takes over ownership
  // in the loop below.
  auto* unknownWithFallback = FieldItem(u"", u"Nothing").release();
  unknownWithFallback->SetFallbackSourceName(u"Fallback");
  auto* unknown = FieldItem(u"", u"Nothing").release();
  auto* unqualified = FieldItem(u"", u"total").release();
  auto* star = FieldItem(u"orders", u"*").release();
  auto* bareSource = FieldItem(u"orders", u"").release();
  // The braced list needs one common element type, hence the casts to SelectItem*.
  for (SelectItem* item : {static_cast<SelectItem*>(unknownWithFallback), static_cast<SelectItem*>(unknown),
                           static_cast<SelectItem*>(unqualified), static_cast<SelectItem*>(star),
                           static_cast<SelectItem*>(bareSource), constant}) {
    totals->m_ClauseList3.emplace_back(item);
  }
  totals->ResolveAll();

  EXPECT_EQ(qualified->GetSourceName(), u"Orders");
  EXPECT_EQ(qualified->GetColumnName(), u"Total");
  EXPECT_EQ(qualified->GetSchemaName(), u"dbo");
  // Quotes can be set after resolution, since GetText puts the text together from the resolved
  // names when it is called.
  qualified->SetQuoteOpen(u"[");
  qualified->SetQuoteClose(u"]");
  EXPECT_EQ(qualified->GetText(), u"[Orders].[Total]");
  // The fallback source is used because the column is found nowhere. The next item has no fallback
  // and keeps an empty source; both keep the column as written.
  EXPECT_EQ(unknownWithFallback->GetSourceName(), u"Fallback");
  EXPECT_EQ(unknownWithFallback->GetColumnName(), u"Nothing");
  EXPECT_EQ(unknown->GetSourceName(), u"");
  EXPECT_EQ(unknown->GetColumnName(), u"Nothing");
  EXPECT_EQ(unqualified->GetWrittenColumn(), u"Total");  // takes the field's own spelling
  EXPECT_EQ(unqualified->GetColumnName(), u"Total");
  // The source was written as "orders" and comes out in the spelling of the table.
  EXPECT_EQ(star->GetSourceName(), u"Orders");
  EXPECT_EQ(star->GetDisplayText(), u"*");
  EXPECT_EQ(bareSource->GetSourceName(), u"Orders");
  EXPECT_EQ(bareSource->GetSchemaName(), u"dbo");
  EXPECT_EQ(StoredCode(*totals), nrteCorrect);

  // An unknown qualifier is recorded in the stored code. The unknown bare columns above left it at
  // nrteCorrect, so this item is added only after that check.
  auto* missing = FieldItem(u"Missing", u"").release();
  totals->m_ClauseList4.emplace_back(missing);
  // The second pass also goes over the items that are already resolved.
  totals->ResolveAll();
  EXPECT_EQ(missing->GetSourceName(), u"");
  EXPECT_EQ(StoredCode(*totals), nrteRequiredMissing);
}

// Resolves items of big that refer to columns of the view OrderTotals. Seen from outside, a column
// of that view carries the name the view gives it, not the name in the table.
TEST_F(QueryFixture, ReferencesThroughViewsTakeTheViewsNames) {
  // BigOrders.OrderTotals.Amount: an alias of the view source.
  auto* viaAlias = FieldItem(u"OrderTotals", u"Amount").release();
  // BigOrders.OrderTotals.Total: matched against the view's select list, named by its alias.
  auto* viaSelectList = FieldItem(u"OrderTotals", u"Total").release();
  // A kind-10 item whose name the view knows drops its children.
  auto* known = FieldItem(u"", u"").release();
  known->SetKind(sikKnownField);
  known->SetLookupName(u"Id");
  // This child must be gone after resolution; no pointer to it is kept because it is destroyed
  // with the list.
  known->AddChild(FieldItem(u"", u"Total"));
  big->m_SelectList.emplace_back(viaAlias);
  big->m_SelectList.emplace_back(viaSelectList);
  big->m_SubQueryItems.emplace_back(known);
  big->ResolveAll();

  // The item is flagged as an alias because its written column matched an alias of the source
  // view.
  EXPECT_EQ(viaAlias->GetAlias(), 1);
  EXPECT_EQ(viaAlias->GetColumnName(), u"Amount");
  EXPECT_EQ(viaAlias->GetSourceName(), u"OrderTotals");
  EXPECT_EQ(viaSelectList->GetSourceName(), u"OrderTotals");
  // Written as Total, it matched the select item Orders.Total of OrderTotals, whose output alias
  // is Amount, so Amount becomes the column name.
  EXPECT_EQ(viaSelectList->GetColumnName(), u"Amount");
  EXPECT_EQ(viaSelectList->GetSchemaName(), u"dbo");
  EXPECT_TRUE(known->GetChildren().empty());
  // The matched item of the view source was resolved on the way.
  auto* matched = static_cast<SelectItemField*>(totals->m_SelectList[1].get());
  EXPECT_EQ(matched->GetSourceName(), u"Orders");
}

// Hides queries at several depths: one in a union item, one in a clause list of that union's
// query, and one below two levels of a condition. A single call on the outer view has to reach
// them all.
TEST_F(QueryFixture, NestedStatementsReceiveTheDatabase) {
  auto unionQuery = std::make_unique<CNRQueryInfo>();
  auto innerSub = std::make_unique<SelectItemSubQuery>();
  auto innerQuery = std::make_unique<CNRQueryInfo>();
  // Plain pointers are taken before ownership moves into the items, to check the queries in place
  // later.
  CNRQueryInfo* inner = innerQuery.get();
  innerSub->SetQuery(std::move(innerQuery));
  unionQuery->m_ClauseList6.push_back(std::move(innerSub));
  CNRQueryInfo* unionDescription = unionQuery.get();
  auto unionItem = std::make_unique<SelectItemUnion>();
  unionItem->SetQuery(std::move(unionQuery));

  auto deepSub = std::make_unique<SelectItemSubQuery>();
  deepSub->SetQuery(std::make_unique<CNRQueryInfo>());
  CNRQueryInfo* deep = deepSub->GetQuery();
  auto condition = std::make_unique<SelectItem>();
  // AddChild returns the child it added, so the second call hangs the sub-query below that child
  // and not directly below the condition.
  condition->AddChild(std::make_unique<SelectItem>())->AddChild(std::move(deepSub));
  big->SetConditionItem(std::move(condition));
  big->m_SubQueryItems.push_back(std::move(unionItem));

  big->SetDatabaseToSubQueries();
  EXPECT_EQ(unionDescription->GetDatabase(), &db);
  EXPECT_EQ(inner->GetDatabase(), &db);
  EXPECT_EQ(deep->GetDatabase(), &db);
}

// Sets as many members as possible to telling values and then checks the clone member by member,
// including the few that deliberately differ.
TEST_F(QueryFixture, CopiesAreDeepAndKeepTheDatabase) {
  // Each line break becomes one space and trailing blanks go, so ",\r\nTotal" turns into ", Total"
  // and nothing is left after "Orders".
  totals->SetSQL(u"SELECT Id,\r\nTotal AS Amount\r\nFROM Orders \t\r\n");
  EXPECT_EQ(totals->GetSQL(), u"SELECT Id, Total AS Amount FROM Orders");
  EXPECT_EQ(totals->GetSQLText(), totals->GetSQL());
  totals->SetOptions(3);
  totals->SetEngineNumber1(1);
  totals->SetEngineNumber2(2);
  totals->SetEngineNumber3(3);
  totals->SetEngineNumber4(4);
  totals->SetPairedValues(5, 6);
  totals->SetSourceDBType(dbMSSQL);
  totals->m_nResolvedMark = 1;
  // The condition is built as a field item on purpose: the copy turns it into a plain SelectItem
  // but keeps its child.
  auto condition = std::make_unique<SelectItemField>();
  condition->AddChild(FieldItem(u"Orders", u"Id"));
  totals->SetConditionItem(std::move(condition));
  auto part = std::make_unique<CNRQueryUnionInfo>();
  part->m_pQuery = std::make_unique<CNRQueryInfo>();
  part->m_nNumber = 7;
  part->m_strText = u"UNION ALL";
  totals->m_Unions.Add(std::move(part));
  totals->m_SubQueries.Add(new CNRQueryInfo());

  std::unique_ptr<CNRQueryInfo> copy(static_cast<CNRQueryInfo*>(totals->Clone(0)));
  EXPECT_NE(dynamic_cast<QueryTestView*>(copy.get()), nullptr);
  // A copy keeps the ID, so an ID alone does not tell a view from its clone.
  EXPECT_EQ(copy->GetID(), totals->GetID());
  EXPECT_EQ(copy->GetDatabase(), &db);
  EXPECT_EQ(copy->GetSQL(), totals->GetSQL());
  EXPECT_EQ(copy->GetOptions(), 3);
  // The sum 1 + 2 + 3 + 4 = 10 covers the four numbers in one check.
  EXPECT_EQ(copy->GetEngineNumber1() + copy->GetEngineNumber2() + copy->GetEngineNumber3() +
                copy->GetEngineNumber4(),
            10);
  int first = 0, second = 0;
  copy->GetPairedValues(first, second);
  EXPECT_EQ(copy->GetPairedSwitch(), 1);
  // 5 * 10 + 6 = 56 also catches the two values being swapped.
  EXPECT_EQ(first * 10 + second, 56);
  EXPECT_EQ(copy->GetSourceDBType(), dbMSSQL);
  EXPECT_EQ(copy->m_nResolvedMark, 1);
  EXPECT_EQ(copy->m_mapSources, totals->m_mapSources);
  ASSERT_EQ(copy->m_mapAliases.size(), 1u);
  EXPECT_NE(copy->m_mapAliases[u"Amount"].get(), amount);
  EXPECT_EQ(copy->m_mapAliases[u"Amount"]->m_nAliasMark, 1);
  EXPECT_EQ(copy->m_mapAliases[u"Amount"]->GetAliasedColumn(), u"Total");
  EXPECT_EQ(copy->m_mapFields.size(), totals->m_mapFields.size());
  ASSERT_EQ(copy->m_SelectList.size(), 2u);
  EXPECT_NE(copy->m_SelectList[0].get(), totals->m_SelectList[0].get());
  EXPECT_EQ(static_cast<SelectItemField*>(copy->m_SelectList[1].get())->GetOutputAlias(), u"Amount");
  ASSERT_NE(copy->GetConditionItem(), nullptr);
  EXPECT_EQ(dynamic_cast<SelectItemField*>(copy->GetConditionItem()), nullptr);  // a plain item
  EXPECT_EQ(copy->GetConditionItem()->GetChildren().size(), 1u);
  ASSERT_EQ(copy->m_Unions.size(), 1u);
  EXPECT_EQ(copy->m_Unions[0]->m_nNumber, 7);
  // The number of a union part is copied, but its text is not.
  EXPECT_EQ(copy->m_Unions[0]->m_strText, u"");
  EXPECT_NE(copy->m_Unions[0]->m_pQuery.get(), totals->m_Unions[0]->m_pQuery.get());
  ASSERT_EQ(copy->m_SubQueries.size(), 1u);
  // Both lists own their queries, so sharing one object would delete it twice.
  EXPECT_NE(copy->m_SubQueries[0], totals->m_SubQueries[0]);

  // The copy resolves like the original.
  EXPECT_EQ(copy->GetFieldBySrcName(u"Id"), ordersId);
  EXPECT_EQ(*copy == *totals, true);
  EXPECT_EQ(*copy != *totals, false);
}

// A cloned view keeps its database pointer, so copying a database has to redirect its views and
// their nested queries to the new one. Otherwise they would go on using the original.
TEST_F(QueryFixture, DatabaseCopyLinksViewsToTheCopy) {
  totals->m_SubQueries.Add(new CNRQueryInfo());
  auto* deeper = new CNRQueryInfo();
  // This query, two levels down, points at the original database explicitly, so its link has to be
  // replaced and not merely filled in.
  deeper->SetDatabase(&db);
  deeper->m_mapSources[u"Orders"] = orders->GetID();
  totals->m_SubQueries[0]->m_SubQueries.Add(deeper);
  std::unique_ptr<CNRDatabaseInfo> copy(static_cast<CNRDatabaseInfo*>(db.Clone(0)));
  CNRQueryInfo* copiedDeeper = copy->GetQueryBySrcName(u"OrderTotals")->m_SubQueries[0]->m_SubQueries[0];
  EXPECT_EQ(copiedDeeper->GetDatabase(), copy.get());
  CNRQueryInfo* copiedBig = copy->GetQueryBySrcName(u"BigOrders");
  ASSERT_NE(copiedBig, nullptr);
  EXPECT_EQ(copiedBig->GetDatabase(), copy.get());
  EXPECT_EQ(copy->GetQueryBySrcName(u"OrderTotals")->m_SubQueries[0]->GetDatabase(), copy.get());
  CNRTableInfo* copiedOrders = copy->GetTableBySrcName(u"Orders");
  // The field found belongs to the copied table, which shows that the lookup stays inside the
  // copy.
  EXPECT_EQ(copiedBig->GetFieldBySrcName(u"Id"), copiedOrders->GetFieldBySrcName(u"Id"));
  EXPECT_EQ(copiedBig->GetCorrect(), nrteCorrect);
}

// Only the customized properties survive storing: selection, case mode, names and the stored code.
// Statement and sources come back empty.
TEST_F(QueryFixture, ViewsAreStoredByTheirObjectPartAndReadBack) {
  totals->SetSelected(0);
  totals->SetCaseMode(1);
  totals->SetSQL(u"SELECT 1");
  big->SetCorrect(nrteRequiredMissing);
  CNRMemorySerializer store;
  db.Serialize(&store);

  QueryTestFactory factory;
  TestDatabase back;
  back.UnSerialize(&store, &factory);
  ASSERT_EQ(back.m_Queries.size(), 2u);
  EXPECT_NE(dynamic_cast<QueryTestView*>(back.m_Queries[0]), nullptr);
  EXPECT_EQ(back.m_Queries[0]->GetSrcName(), u"OrderTotals");
  // Case mode 1 came back too, so the name reads in capitals while the source name keeps its
  // spelling.
  EXPECT_EQ(back.m_Queries[0]->GetName(), u"ORDERTOTALS");
  EXPECT_EQ(back.m_Queries[0]->GetSelected(), 0);
  EXPECT_EQ(back.m_Queries[0]->GetSQL(), u"");  // the statement comes from the source afresh
  EXPECT_TRUE(back.m_Queries[0]->m_mapSources.empty());
  EXPECT_EQ(back.m_Queries[1]->GetSrcName(), u"BigOrders");
  // The stored code is read directly, because GetCorrect would judge the view anew.
  EXPECT_EQ(StoredCode(*back.m_Queries[1]), nrteRequiredMissing);

  // The stored views customize fresh ones by source name.
  TestDatabase fresh;
  auto* view = new QueryTestView();
  view->SetName(u"OrderTotals");
  view->SetSrcName(u"OrderTotals");
  fresh.m_Queries.Add(view);
  // This view has no counterpart in the stored database, and Configure deselects it.
  auto* dropped = new QueryTestView();
  dropped->SetName(u"Elsewhere");
  fresh.m_Queries.Add(dropped);
  fresh.Configure(&back, kKind);
  EXPECT_EQ(view->GetSelected(), 0);
  EXPECT_EQ(view->GetCaseMode(), 1);
  EXPECT_EQ(view->GetSrcName(), u"OrderTotals");
  EXPECT_EQ(dropped->GetSelected(), 0);
}

TEST_F(QueryFixture, FunctionsGoToTheDatabase) {
  totals->AddFunction(u"fnTax", 12);
  // A second call with the same name replaces the entry, so 12 gives way to -3; numbers are kept
  // as decimal text.
  totals->AddFunction(u"fnTax", -3);
  big->AddFunction(u"fnRound", 0);
  EXPECT_EQ(db.m_mapFunctions[u"fnTax"], u"-3");
  EXPECT_EQ(db.m_mapFunctions[u"fnRound"], u"0");

  CNRQueryInfo loose;  // a view without a database finds nothing and records nothing
  loose.m_mapSources[u"Orders"] = u"";
  loose.AddFunction(u"f", 1);
  loose.RetrieveSourceIDs();
  EXPECT_EQ(loose.m_mapSources[u"Orders"], u"");
  EXPECT_EQ(loose.FindSourceBySrcName(u"Orders"), nullptr);
  EXPECT_EQ(loose.FindField(u"", u"Id"), nullptr);
}
