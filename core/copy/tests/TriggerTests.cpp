// The change logs and the change triggers against the MS SQL Server stand-in: which triggers
// each branch creates, re-makes or drops, what it reports, and the history-store step.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/copy/tests/CopyTestSupport.h"
#include "engines/NRTableSet.h"
#include "platform/text/Text.h"
#include "standins/mssql/store/MsHistory.h"

using namespace copytest;

namespace {

class TriggerCopy : public TestCopy {
 public:
  using CNRCoreCopy::CreateHistoryStore;
  using CNRCoreCopy::CreateHistoryStoreEx;
  using CNRCoreCopy::CreateTableTriggers;
  using CNRCoreCopy::DeleteAllTriggers;
  using CNRCoreCopy::m_pHistoryTableDst;
  using CNRCoreCopy::m_pHistoryTableSrc;
};

// Makes the change log of a database as a run would (the other side is a scratch database).
void SeedStore(CNRMSSQLDatabaseConnectionInfo* params) {
  // The counter gives each call its own host, scratch1, scratch2 and so on, so a test that seeds
  // two databases never creates the Scratch database twice on one host.
  static int seeded = 0;
  const std::u16string host = u"scratch" + nr::ToText(static_cast<std::int64_t>(++seeded));
  nr::mssql::MsSession scratch(host, u"");
  scratch.CreateDatabase(u"Scratch");
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> other(static_cast<CNRMSSQLDatabaseConnectionInfo*>(params->Clone()));
  other->SetHostName(host);
  other->SetDatabaseName(u"Scratch");
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(1);
  // Declared after the connection data and database info it is given as raw pointers, so it is
  // destroyed before them.
  TriggerCopy seed;
  seed.Prepare(params, other.get(), database.get(), database.get());
  seed.m_pConnectionSrc.reset(g_ClassFactory.CreateDatabaseConnection(params));
  seed.m_pConnectionDst.reset(g_ClassFactory.CreateDatabaseConnection(other.get()));
  // The step works on both sides at once, which is why a scratch database is needed although only
  // the log in params is wanted. ASSERT_EQ leaves this helper only, not the calling test, and
  // requires it to return void.
  ASSERT_EQ(seed.CreateHistoryStoreEx(), orSuccess);
  // Drops what the seeding itself reported, so the caller's exact comparison of messages starts
  // from an empty record.
  Recorder::Reset();
}

// Bits that are combined into a set of triggers: kInsert | kDelete is 5, and kAll is 1 + 2 + 4 =
// 7.
enum Present { kNone = 0, kInsert = 1, kUpdate = 2, kDelete = 4, kAll = 7 };

// One row of the trigger table: the state before the call, the two inputs that choose the branch,
// and the state and reports expected after it.
struct BranchCase {
  const char* name;
  int present;  // the triggers there before the call
  int create;   // the switch: create (1) or drop (0)
  int mark;     // the database carries triggers of an older version
  // Compared whole and in order, so an extra, missing or swapped message fails the case.
  std::vector<std::u16string> messages;
  // A flag, not a count: three new triggers give 1, and so does a single one, while triggers that
  // are only re-made or dropped give 0.
  int created;
  int presentAfter;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// BranchCase; a failing case is then printed by its name.
std::ostream& operator<<(std::ostream& out, const BranchCase& c) { return out << c.name; }

class TriggerBranches : public CopyFixture, public ::testing::WithParamInterface<BranchCase> {};

// Sets up the triggers of the case, makes one call to CreateTableTriggers, then checks the flag,
// the messages and the triggers really in the database. The space in the table name "my t" also
// puts the quoting of names to the test.
TEST_P(TriggerBranches, CreateModifyOrDropAsTheSwitchAndMarkSay) {
  const BranchCase& c = GetParam();
  auto params = MakeDemo(u"trighost", u"Trig", u"CREATE TABLE [my t] (id int PRIMARY KEY, v int)");
  // The mark travels on the connection data, the same object that is handed to CreateTableTriggers
  // below.
  params->SetTag(c.mark);
  SeedStore(params.get());
  {
    nr::mssql::MsSession session(u"trighost", u"");
    session.UseDatabase(u"Trig");
    using nr::mssql::MsTriggerKind;
    if (c.present & kInsert)
      nr::mssql::CreateHistoryTrigger(session, u"dbo", u"my t", MsTriggerKind::Insert, u"a_i_my t", false);
    if (c.present & kUpdate)
      nr::mssql::CreateHistoryTrigger(session, u"dbo", u"my t", MsTriggerKind::Update, u"a_u_my t", false);
    if (c.present & kDelete)
      nr::mssql::CreateHistoryTrigger(session, u"dbo", u"my t", MsTriggerKind::Delete, u"a_d_my t", false);
  }
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(c.create);
  TriggerCopy copy;
  // One database serves as both sides, because CreateTableTriggers is told its connection and
  // connection data by argument.
  copy.Prepare(params.get(), params.get(), database.get(), database.get());
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params.get()));

  // No case expects -1, so the check passes only if the call writes the flag, also when it has
  // nothing to do.
  int created = -1;
  EXPECT_EQ(copy.CreateTableTriggers(u"my t", connection.get(), params.get(), &created), orSuccess);
  EXPECT_EQ(created, c.created);
  EXPECT_EQ(Recorder::operations, c.messages) << Recorder::Dump();
  EXPECT_TRUE(Recorder::errors.empty()) << Recorder::Dump();
  EXPECT_TRUE(Recorder::progress.empty());

  nr::mssql::MsSession session(u"trighost", u"");
  session.UseDatabase(u"Trig");
  EXPECT_EQ(nr::mssql::TriggerExists(session, u"dbo", u"a_i_my t"), (c.presentAfter & kInsert) != 0);
  EXPECT_EQ(nr::mssql::TriggerExists(session, u"dbo", u"a_u_my t"), (c.presentAfter & kUpdate) != 0);
  EXPECT_EQ(nr::mssql::TriggerExists(session, u"dbo", u"a_d_my t"), (c.presentAfter & kDelete) != 0);
  // The log is emptied first, so exactly one entry must come from the one inserted row; two would
  // mean that the change was recorded twice.
  if (c.presentAfter == kAll) {
    // The triggers there now record a change.
    session.Run(u"DELETE FROM history_store; INSERT INTO [my t] VALUES (1, 2)");
    EXPECT_EQ(session.Run(u"SELECT pk_date_src FROM history_store").rows.size(), 1u);
  }
}

const std::u16string kCreate = u"Creating trigger '";
// The wording differs by action and is matched to the letter: creating puts database and table in
// one pair of quotes, 'Trig.my t', while modifying and dropping quote them apart, 'Trig'.'my t'.
std::u16string Creating(const std::u16string& trigger) { return kCreate + trigger + u"' for 'Trig.my t'"; }
std::u16string Modifying(const std::u16string& trigger) {
  return u"Modifying trigger '" + trigger + u"' for 'Trig'.'my t'";
}
std::u16string Dropping(const std::u16string& trigger) {
  return u"Dropping trigger '" + trigger + u"' for 'Trig'.'my t'";
}

// Messages follow the order update, insert, delete in every case. In
// UnmarkedOneMissingCreatesOnlyIt, for example, the set before is 1 + 4 = 5; only the update
// trigger is reported, the flag becomes 1 and the set after is 7. With the switch at 0 the mark
// makes no difference: DropAll carries it and still only drops. The case names become test names,
// so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerBranches,
    ::testing::Values(
        BranchCase{"NoneCreatesAllInUpdateInsertDeleteOrder", kNone, 1, 0,
                   {Creating(u"a_u_my t"), Creating(u"a_i_my t"), Creating(u"a_d_my t")}, 1, kAll},
        BranchCase{"AllPresentUnmarkedLeftAlone", kAll, 1, 0, {}, 0, kAll},
        BranchCase{"AllPresentMarkedRemadeAll", kAll, 1, 1,
                   {Modifying(u"a_u_my t"), Modifying(u"a_i_my t"), Modifying(u"a_d_my t")}, 0, kAll},
        // The mark asks for the current triggers: the two there are re-made, the missing one created.
        BranchCase{"MarkedOneMissingRemadeAndCreated", kInsert | kUpdate, 1, 1,
                   {Modifying(u"a_u_my t"), Modifying(u"a_i_my t"), Creating(u"a_d_my t")}, 1, kAll},
        BranchCase{"UnmarkedOneMissingCreatesOnlyIt", kInsert | kDelete, 1, 0, {Creating(u"a_u_my t")}, 1, kAll},
        BranchCase{"DropRemovesOnlyThosePresent", kInsert, 0, 0, {Dropping(u"a_i_my t")}, 0, kNone},
        BranchCase{"DropAllInUpdateInsertDeleteOrder", kAll, 0, 1,
                   {Dropping(u"a_u_my t"), Dropping(u"a_i_my t"), Dropping(u"a_d_my t")}, 0, kNone},
        BranchCase{"DropWithNoneDoesNothing", kNone, 0, 0, {}, 0, kNone}),
    [](const ::testing::TestParamInfo<BranchCase>& info) { return std::string(info.param.name); });

// An engine error leaves "nothing created": the caller must not clear the table's changes.
TEST_F(CopyFixture, TriggerErrorReportsAndSaysNothingCreated) {
  auto params = MakeDemo(u"trigerr", u"Trig");
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(1);
  TriggerCopy copy;
  copy.Prepare(params.get(), params.get(), database.get(), database.get());
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params.get()));
  // Starts at a value other than 0, so the check below proves that the failing call itself resets
  // the flag.
  int created = 7;
  EXPECT_EQ(copy.CreateTableTriggers(u"no such table", connection.get(), params.get(), &created),
            orCompletedWithErrors);
  EXPECT_EQ(created, 0);
  EXPECT_FALSE(Recorder::errors.empty());
}

// Every table loses its triggers; the change log itself is never treated as a user table.
TEST_F(CopyFixture, DeleteAllTriggersVisitsEveryTableButTheChangeLog) {
  auto params = MakeDemo(u"trigall", u"Trig", u"CREATE TABLE a (id int PRIMARY KEY); CREATE TABLE b (id int PRIMARY KEY)");
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(1);
  TriggerCopy copy;
  copy.Prepare(params.get(), params.get(), database.get(), database.get());
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params.get()));
  // Puts history_store beside a and b, so the visit has a change log to pass over.
  SeedStore(params.get());
  int created = 0;
  for (const char16_t* table : {u"a", u"b"})
    ASSERT_EQ(copy.CreateTableTriggers(table, connection.get(), params.get(), &created), orSuccess);
  // Forgets the messages from creating the triggers; only those of the removal are counted below.
  Recorder::Reset();
  std::unique_ptr<CNRTableSet> tables(g_ClassFactory.CreateTableSet(connection.get(), dbMSSQL));
  copy.DeleteAllTriggers(tables.get(), u"Trig", params.get());
  nr::mssql::MsSession session(u"trigall", u"");
  session.UseDatabase(u"Trig");
  for (const char16_t* trigger : {u"a_i_a", u"a_u_a", u"a_d_a", u"a_i_b", u"a_u_b", u"a_d_b"})
    EXPECT_FALSE(nr::mssql::TriggerExists(session, u"dbo", trigger)) << nr::ToUtf8(trigger);
  for (const auto& text : Recorder::operations) EXPECT_EQ(text.find(u"history_store"), std::u16string::npos);
  // Two tables with three triggers each give six messages, so nothing is reported for a further
  // table.
  EXPECT_EQ(Recorder::operations.size(), 6u) << Recorder::Dump();
}

// One row of the history-store table: which sides have a log beforehand, the switch, and which
// sides must have one afterwards.
struct StoreCase {
  const char* name;
  bool sourceHas, destinationHas;
  int create;
  std::vector<std::u16string> messages;
  bool liveSource, liveDestination;
};

std::ostream& operator<<(std::ostream& out, const StoreCase& c) { return out << c.name; }

class HistoryStoreStep : public CopyFixture, public ::testing::WithParamInterface<StoreCase> {};

// Looks in the database itself, not in the copy engine's state. The database name is fixed, so it
// serves only hosts that hold a database called Db.
bool HasStore(const std::u16string& host) {
  nr::mssql::MsSession session(host, u"");
  session.UseDatabase(u"Db");
  for (const auto& name : session.TableNames(u"dbo"))
    if (nr::EqualsNoCase(name, u"history_store")) return true;
  return false;
}

TEST_P(HistoryStoreStep, CreatesWhereMissingAndOpensWhatExists) {
  const StoreCase& c = GetParam();
  auto source = MakeDemo(u"srchost", u"Db");
  auto destination = MakeDemo(u"dsthost", u"Db");
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(1);
  // Change logs left by an earlier run.
  if (c.sourceHas) SeedStore(source.get());
  if (c.destinationHas) SeedStore(destination.get());
  // This is the value the step under test sees; SeedStore uses a database info of its own.
  database->SetCleanHistoryAfterUse(c.create);
  TriggerCopy copy;
  copy.Prepare(source.get(), destination.get(), database.get(), database.get());
  copy.m_pConnectionSrc.reset(g_ClassFactory.CreateDatabaseConnection(source.get()));
  copy.m_pConnectionDst.reset(g_ClassFactory.CreateDatabaseConnection(destination.get()));
  EXPECT_EQ(copy.CreateHistoryStoreEx(), orSuccess);
  EXPECT_EQ(Recorder::operations, c.messages) << Recorder::Dump();
  // The engine must hold a history table for exactly those sides whose database has a log, whether
  // it was just created or found there.
  EXPECT_EQ(copy.m_pHistoryTableSrc != nullptr, c.liveSource);
  EXPECT_EQ(copy.m_pHistoryTableDst != nullptr, c.liveDestination);
  EXPECT_EQ(HasStore(u"srchost"), c.liveSource);
  EXPECT_EQ(HasStore(u"dsthost"), c.liveDestination);
  // Must stop the test when nothing was reported, since front() and back() are undefined on an
  // empty container.
  ASSERT_FALSE(Recorder::progress.empty());
  EXPECT_EQ(Recorder::progress.front().first, 0);
  EXPECT_EQ(Recorder::progress.back().first, 100);
  // Two messages mean that both logs were created, and each side then accounts for half of the
  // progress: 0, 50, 100.
  if (c.messages.size() == 2) {
    std::vector<int> percents;
    for (const auto& [operation, total] : Recorder::progress) percents.push_back(operation);
    EXPECT_EQ(percents, (std::vector<int>{0, 50, 100}));
  }
  // Released by hand while copy still holds its connections, so this does not depend on the order
  // in which its members are destroyed.
  copy.m_pHistoryTableSrc.reset();
  copy.m_pHistoryTableDst.reset();
}

// With the switch at 0 this form leaves an existing log alone: in SwitchClearOpensOnlyWhatExists
// the destination keeps its log and it is opened, while the source gets none and its pointer stays
// null.
INSTANTIATE_TEST_SUITE_P(
    Cases, HistoryStoreStep,
    ::testing::Values(
        StoreCase{"NoneCreatesBothSourceFirst", false, false, 1,
                  {u"Creating history store for Db", u"Creating history store for Db"}, true, true},
        StoreCase{"BothPresentSaysNothing", true, true, 1, {}, true, true},
        StoreCase{"SwitchClearOpensOnlyWhatExists", false, true, 0, {}, false, true},
        StoreCase{"SwitchClearCreatesNothing", false, false, 0, {}, false, false}),
    [](const ::testing::TestParamInfo<StoreCase>& info) { return std::string(info.param.name); });

// The older form removes a change log and the triggers that write into it.
TEST_F(CopyFixture, OlderHistoryStepRemovesTheChangeLogWhenSwitchedOff) {
  auto params = MakeDemo(u"oldform", u"Db", u"CREATE TABLE a (id int PRIMARY KEY)");
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(dbMSSQL));
  database->SetCleanHistoryAfterUse(1);
  auto other = MakeDemo(u"oldother", u"Db");
  TriggerCopy copy;
  copy.Prepare(params.get(), other.get(), database.get(), database.get());
  copy.m_pConnectionSrc.reset(g_ClassFactory.CreateDatabaseConnection(params.get()));
  copy.m_pConnectionDst.reset(g_ClassFactory.CreateDatabaseConnection(other.get()));
  ASSERT_EQ(copy.CreateHistoryStore(), orSuccess);
  EXPECT_TRUE(HasStore(u"oldform"));
  EXPECT_TRUE(HasStore(u"oldother"));
  int created = 0;
  // Only the source gets triggers, so the removal below has drop messages for one side only.
  ASSERT_EQ(copy.CreateTableTriggers(u"a", copy.m_pConnectionSrc.get(), params.get(), &created), orSuccess);
  EXPECT_EQ(created, 1);

  // Clearing the switch here is enough for both sides; Prepare was given the same database info
  // for source and destination.
  copy.m_pDatabaseInfoDst->SetCleanHistoryAfterUse(0);
  Recorder::Reset();
  ASSERT_EQ(copy.CreateHistoryStore(), orSuccess);
  EXPECT_FALSE(HasStore(u"oldform"));
  EXPECT_FALSE(HasStore(u"oldother"));
  // The source comes first, its removal message followed by its three triggers in the order
  // update, insert, delete. The destination has no triggers and adds one line, which reads the
  // same because both databases are called Db.
  EXPECT_EQ(Recorder::operations, (std::vector<std::u16string>{u"Removing history store for Db",
                                                                u"Dropping trigger 'a_u_a' for 'Db'.'a'",
                                                                u"Dropping trigger 'a_i_a' for 'Db'.'a'",
                                                                u"Dropping trigger 'a_d_a' for 'Db'.'a'",
                                                                u"Removing history store for Db"}))
      << Recorder::Dump();
  nr::mssql::MsSession session(u"oldform", u"");
  session.UseDatabase(u"Db");
  EXPECT_FALSE(nr::mssql::TriggerExists(session, u"dbo", u"a_i_a"));
}

}  // namespace
