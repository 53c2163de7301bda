// The database pane's rules: kind rules, control states, click rules, letter case, the name
// replacement with its clash report and the one-step type remapping.
#include <gtest/gtest.h>

#include <ostream>

#include "app/customize/HLVDatabaseOptions.h"
#include "app/customize/tests/CustomizeTestModel.h"
#include "core/typemap/NRCoreFieldTypeMapping.h"

using namespace customize_test;

namespace {

// The rows below fill these fields by position, so the four flags must keep their order: a swap
// would still compile and test the wrong rule.
struct KindCase {
  const char* name;
  int kind;
  bool closeConnections, bulkInsert, quant, caseBoxes;
};

// GoogleTest finds this function by the argument's type and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const KindCase& c, std::ostream* out) { *out << c.name; }

class KindRules : public ::testing::TestWithParam<KindCase> {};

TEST_P(KindRules, ShowAndOffer) {
  const KindCase& c = GetParam();
  EXPECT_EQ(HLVShowsCloseConnections(c.kind), c.closeConnections);
  EXPECT_EQ(HLVShowsBulkInsert(c.kind), c.bulkInsert);
  EXPECT_EQ(HLVOffersQuant(c.kind), c.quant);
  EXPECT_EQ(HLVShowsCaseBoxes(c.kind), c.caseBoxes);
}

// Each row gives the four answers for one kind. Kinds 0 and 24 pin down that a number without a
// known engine gets no box at all. The lambda turns the row's name into part of the test name, so
// names must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, KindRules,
                         ::testing::Values(KindCase{"MSSQL", 8, true, true, true, true},
                                           KindCase{"DB2", 18, false, true, true, true},
                                           KindCase{"Azure", 20, false, true, true, true},
                                           KindCase{"PostgreSQL", 5, true, true, true, true},
                                           KindCase{"MSSQLOdbc", 23, true, true, true, true},
                                           KindCase{"Access", 2, false, false, false, false},
                                           KindCase{"DB2Dump", 19, false, false, false, false},
                                           KindCase{"SQLite", 13, false, true, true, false},
                                           KindCase{"Oracle", 16, false, false, false, true},
                                           KindCase{"Unknown", 0, false, false, false, false},
                                           KindCase{"OutOfRange", 24, false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Computes the pane anew on each call, so a check made after a setter sees its effect. The default
// pair is MS SQL Server to DB2; tests about a control that depends on the engine pass their own
// pair.
HLVControlState StateOf(CNRDatabaseInfo& db, int id, int source = dbMSSQL, int destination = dbDB2) {
  return HLVDatabasePaneState(db, source, destination, true).at(id);
}

TEST(DatabasePaneState, LogsEnableTheirScriptsAndUntickingClearsThem) {
  auto db = MakeDatabase({});
  EXPECT_FALSE(StateOf(*db, kDbCreateDiff).enabled);
  HLVSetCreateLogs(*db, 1);
  // Both scripts are ticked first; otherwise the zeros expected after unticking the logs would
  // prove nothing.
  db->SetCreateDiff(1);
  db->SetCreateUndiff(1);
  EXPECT_TRUE(StateOf(*db, kDbCreateDiff).enabled);
  EXPECT_EQ(StateOf(*db, kDbCreateUndiff).checked, 1);
  HLVSetCreateLogs(*db, 0);
  EXPECT_EQ(db->GetCreateDiff(), 0);
  EXPECT_EQ(db->GetCreateUndiff(), 0);
  EXPECT_FALSE(StateOf(*db, kDbCreateUndiff).enabled);
  EXPECT_EQ(StateOf(*db, kDbCreateUndiff).checked, 0);
}

// Visibility is expected to follow the two description flags at each call, with nothing remembered
// from an earlier showing.
TEST(DatabasePaneState, TriggerGroupFollowsTheDescriptionEachTime) {
  auto db = MakeDatabase({});
  EXPECT_FALSE(StateOf(*db, kDbCleanHistory).visible);
  db->SetWithTriggers(1);
  db->SetCleanHistoryAfterUse(1);
  EXPECT_TRUE(StateOf(*db, kDbCleanHistory).visible);
  EXPECT_TRUE(StateOf(*db, kDbOnlyMaster).visible);
  // Triggers alone are not enough for this box, which also needs the bidirectional flag set in the
  // next step.
  EXPECT_FALSE(StateOf(*db, kDbBidirectional).visible) << "no bidirectional offer";
  db->SetWithBidirectional(1);
  EXPECT_TRUE(StateOf(*db, kDbBidirectional).visible);
  // The same pane shown for a pair without triggers hides the group again.
  db->SetWithTriggers(0);
  for (int id : {kDbCleanHistory, kDbBidirectional, kDbOnlyMaster, kDbTriggersLabel}) {
    EXPECT_FALSE(StateOf(*db, id).visible) << id;
  }
}

TEST(DatabasePaneState, ShowingThePaneOffersTriggersOnlyToAPairThatHasThem) {
  auto target = MakeDatabase({}, dbMSSQL);
  auto ms = MakeDatabase({}, dbMSSQL);
  auto db2 = MakeDatabase({});
  // Any count other than 1 would do: it makes the reset by the defaults visible.
  target->SetThreadsCount(4);
  HLVApplyDatabasePaneDefaults(*target, ms.get(), db2.get());
  EXPECT_EQ(target->GetWithTriggers(), 0);
  EXPECT_EQ(target->GetCleanHistoryAfterUse(), 0) << "no history mode without triggers";
  EXPECT_EQ(target->GetThreadsCount(), 1) << "the disabled thread slider stores its position";
  // The history mode is set by hand before the second call, which shows that the defaults keep it
  // for a pair with triggers, while the first pair ended with 0.
  target->SetCleanHistoryAfterUse(1);
  // The same database serves as source and destination, which makes a pair of two MS SQL Server
  // sides.
  HLVApplyDatabasePaneDefaults(*target, ms.get(), ms.get());
  EXPECT_EQ(target->GetWithTriggers(), 1);
  EXPECT_EQ(target->GetCleanHistoryAfterUse(), 1);
}

// The clicks form a chain: bidirectional excludes the master-only mode, and switching the history
// off takes both away. Each step builds on the state the one before it left.
TEST(DatabasePaneState, HistoryAndDirectionClicks) {
  auto db = MakeDatabase({});
  db->SetWithTriggers(1);
  db->SetWithBidirectional(1);
  HLVSetCleanHistory(*db, 1);
  db->SetUseTriggersOnlyMaster(1);
  EXPECT_TRUE(StateOf(*db, kDbOnlyMaster).enabled);
  // Master-only was ticked and enabled just before, so this click has to clear its value as well
  // as close its box.
  HLVSetBidirectional(*db, 1);
  EXPECT_EQ(db->GetUseTriggersOnlyMaster(), 0);
  EXPECT_FALSE(StateOf(*db, kDbOnlyMaster).enabled);
  // Bidirectional is still on at this point, so its later 0 comes from this click.
  HLVSetCleanHistory(*db, 0);
  EXPECT_EQ(db->GetBidirectionalSync(), 0);
  EXPECT_EQ(db->GetUseTriggersOnlyMaster(), 0);
  EXPECT_FALSE(StateOf(*db, kDbBidirectional).enabled);
  EXPECT_FALSE(StateOf(*db, kDbTriggersLabel).enabled);
}

TEST(DatabasePaneState, OverwriteEnablesCloseConnectionsAndUntickingClearsIt) {
  // The target is MS SQL Server, and the pair is turned round in the calls below, because the DB2
  // row of the kind rules has no such box.
  auto db = MakeDatabase({}, dbMSSQL);
  EXPECT_FALSE(StateOf(*db, kDbCloseConnections, dbDB2, dbMSSQL).enabled);
  HLVSetOverwriteDatabase(*db, 1);
  db->SetCloseExistingConnections(1);
  EXPECT_TRUE(StateOf(*db, kDbCloseConnections, dbDB2, dbMSSQL).enabled);
  HLVSetOverwriteDatabase(*db, 0);
  EXPECT_EQ(db->GetCloseExistingConnections(), 0);
}

// The slider and its text appear only with the option on, whereas the thread control stays
// disabled regardless.
TEST(DatabasePaneState, QuantShowsItsSliderAndThreadsStayDisabled) {
  auto db = MakeDatabase({});
  EXPECT_FALSE(StateOf(*db, kDbMaxQuant).visible);
  db->SetQuant(1);
  EXPECT_TRUE(StateOf(*db, kDbMaxQuant).visible);
  EXPECT_TRUE(StateOf(*db, kDbMaxQuantText).visible);
  EXPECT_FALSE(StateOf(*db, kDbThreads).enabled);
  EXPECT_FALSE(StateOf(*db, kDbHidden1).visible);
  // The option is still on and the destination is unchanged, so it is the Access source that hides
  // the box.
  EXPECT_FALSE(HLVDatabasePaneState(*db, dbAccess, dbDB2, true).at(kDbQuant).visible);
}

TEST(CaseMode, BoxesAreExclusiveAndTheModeReachesEveryName) {
  // Ticking a box gives its own mode, which replaces the previous one; unticking gives 0, no mode.
  // This is how the boxes exclude each other.
  EXPECT_EQ(HLVCaseModeForClick(kDbCaseLower, true), 2);
  EXPECT_EQ(HLVCaseModeForClick(kDbCaseUpper, true), 1);
  EXPECT_EQ(HLVCaseModeForClick(kDbCaseWords, true), 3);
  EXPECT_EQ(HLVCaseModeForClick(kDbCaseWords, false), 0);

  // The shape has a primary key so that an index name, PK_OrderLines, is covered along with the
  // table and field names.
  auto db = MakeDatabase({{u"OrderLines", {u"LineId"}, u"LineId", u""}});
  HLVSetCaseMode(*db, 1);
  EXPECT_EQ(db->GetCaseState(), 1);
  EXPECT_EQ(db->m_Tables[0]->GetName(), u"ORDERLINES");
  EXPECT_EQ(db->m_Tables[0]->m_Fields[0]->GetName(), u"LINEID");
  EXPECT_EQ(db->m_Tables[0]->m_Indexes[0]->GetName(), u"PK_ORDERLINES");
  EXPECT_EQ(StateOf(*db, kDbCaseUpper).checked, 1);
  EXPECT_EQ(StateOf(*db, kDbCaseLower).checked, 0);
  // The second mode starts from names that are already upper case, so it shows a direct change
  // from one mode to another.
  HLVSetCaseMode(*db, 2);
  EXPECT_EQ(db->m_Tables[0]->GetName(), u"orderlines");
}

// The second argument is a set of single characters, not a phrase: the dash and the blank of the
// first name are replaced separately. An empty replacement removes the character, and a name
// without one stays as it is.
TEST(NameReplacement, EverySymbolBecomesTheReplacement) {
  EXPECT_EQ(HLVReplaceNameCharacters(u"order-line item", u"- ", u"_"), u"order_line_item");
  EXPECT_EQ(HLVReplaceNameCharacters(u"a$b", u"$", u""), u"ab");
  EXPECT_EQ(HLVReplaceNameCharacters(u"plain", u"-", u"_"), u"plain");
}

TEST(NameReplacement, AClashLeavesTheNameAndIsReported) {
  // There are two clashes: "x-y" and "x y" both lead to x_y within one table, and "a-b" and "a b"
  // both lead to a_b among the tables.
  auto db = MakeDatabase({{u"a-b", {u"x-y", u"x y", u"x_z"}, u"", u""}, {u"a b", {u"id"}, u"", u""},
                          {u"c d", {u"id"}, u"", u""}});
  db->SetGarbageSymbols(u"- ");
  db->SetGarbageReplace(u"_");
  std::vector<std::u16string> asked;
  // The callback accepts each proposal unchanged and leaves the last argument alone, so it is
  // asked again for the next name.
  const auto left = HLVReplaceNameCharactersEverywhere(*db, [&](const std::u16string& old, std::u16string&, int&) {
    asked.push_back(old);
    return true;
  });
  // The five are a-b, x-y, x y, a b and c d; x_z and the id fields hold no symbol and raise no
  // question.
  EXPECT_EQ(asked.size(), 5u);
  EXPECT_NE(db->GetTableByName(u"a_b"), nullptr);
  EXPECT_NE(db->GetTableByName(u"a b"), nullptr) << "its new name is taken: it stays";
  EXPECT_NE(db->GetTableByName(u"c_d"), nullptr);
  // The table must be looked up by its new name, as it has been renamed by now.
  EXPECT_NE(Field(*db, u"a_b", u"x_y"), nullptr);
  EXPECT_NE(Field(*db, u"a_b", u"x y"), nullptr);
  // The order counts in this comparison: the clash of the field in the first table comes before
  // that of the second table.
  EXPECT_EQ(left, (std::vector<std::u16string>{u"x y -> x_y", u"a b -> a_b"}));
}

TEST(NameReplacement, CancelSkipsOneObjectAndApplyToAllStopsAsking) {
  auto db = MakeDatabase({{u"a-1", {u"id"}, u"", u""}, {u"a-2", {u"id"}, u"", u""}, {u"a-3", {u"id"}, u"", u""}});
  db->SetGarbageSymbols(u"-");
  db->SetGarbageReplace(u"_");
  int asks = 0;
  HLVReplaceNameCharactersEverywhere(*db, [&](const std::u16string&, std::u16string& proposal, int& all) {
    ++asks;
    // Returning false skips this object only, so a-1 keeps its name and the run goes on.
    if (asks == 1) return false;
    // The callback may edit the proposal: a_2 becomes a_2x, and that is the name the table gets.
    proposal += u"x";
    all = 1;
    return true;
  });
  // The third table is renamed without a question. It becomes a_3 and not a_3x, so the edit made
  // for one name is not carried over to the next.
  EXPECT_EQ(asks, 2);
  EXPECT_NE(db->GetTableByName(u"a-1"), nullptr);
  EXPECT_NE(db->GetTableByName(u"a_2x"), nullptr);
  EXPECT_NE(db->GetTableByName(u"a_3"), nullptr);
}

TEST(TypeRemapping, EveryFieldOfTheTypeGetsTheNewType) {
  auto db = MakeDatabase({{u"A", {u"x", u"y"}, u"", u""}, {u"B", {u"z"}, u"", u""}});
  // One field leaves the INTEGER group, which leaves x and z as the two expected changes.
  Field(*db, u"A", u"y")->SetSQLType(u"SMALLINT");
  auto mapping = HLVMakeFieldTypeMapping(dbDB2, u"");
  ASSERT_NE(mapping, nullptr);
  const auto names = HLVSortedTypeNames(*mapping);
  ASSERT_FALSE(names.empty());
  // A non-empty list is required first, since an empty one would pass as sorted.
  EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
  // The type is given in lower case while the fields hold INTEGER, so the match must ignore case.
  EXPECT_EQ(HLVRemapFieldTypes(*db, *mapping, u"integer", u"BIGINT"), 2);
  EXPECT_EQ(Field(*db, u"A", u"x")->GetTypeMapped(), u"BIGINT");
  EXPECT_EQ(Field(*db, u"B", u"z")->GetTypeMapped(), u"BIGINT");
  // A field of another type keeps an empty mapped type, which shows that it was passed over.
  EXPECT_EQ(Field(*db, u"A", u"y")->GetTypeMapped(), u"");
  // Kinds without a type mapping give null, so callers have to check the result before using it.
  EXPECT_EQ(HLVMakeFieldTypeMapping(dbExcel, u""), nullptr);
  EXPECT_EQ(HLVMakeFieldTypeMapping(22, u""), nullptr);
}

}  // namespace
