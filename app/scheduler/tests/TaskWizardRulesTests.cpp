/*
 * Runs the task wizard's rules against a real manager over a temporary store, so that task and
 * script are both checked as they end up. Most of the work goes through CreateTaskFromSession,
 * whose outcome is compared with what the manager and the script file hold afterwards. The fixture
 * builds the requests, with each script path derived from the task name. Naming and account rules
 * are plain functions and are checked by their return values.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/scheduler/BatchFileWriter.h"
#include "app/scheduler/TaskWizardRules.h"
#include "app/scheduler/tests/SchedulerTestSupport.h"
#include "platform/text/Text.h"

namespace {
using namespace task_wizard_rules;
using scheduler_testing::ManagedStore;
namespace fs = std::filesystem;

// Reads in binary mode so that two versions of a script can be compared byte for byte. A file that
// can't be opened gives an empty string.
std::string ReadBytes(const std::u16string& p) {
  std::ifstream in(nr::ToUtf8(p), std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class TaskWizardRulesTest : public ::testing::Test {
 protected:
  CreateRequest Request(const std::u16string& name, const std::u16string& session) {
    return {name, BatchPathFor(scripts_, name), session, u"/opt/velmora/"};
  }
  ManagedStore store_{"wizard-rules"};
  CSchedulerManager& manager_ = store_.manager;
  // Ends in a slash because BatchPathFor joins folder and name as they are: "/s/" and
  // "[Velmora__Nightly]" give "/s/[Velmora__Nightly].sh". It is declared after store_, whose
  // folder it reads.
  std::u16string scripts_ = nr::FromUtf8((store_.folder / "scripts").string()) + u"/";
};

TEST_F(TaskWizardRulesTest, NamesOfASession) {
  EXPECT_EQ(DefaultTaskName(u"Velmora for MSSQL & DB2", u"Nightly"), u"[Velmora__Nightly]");
  EXPECT_EQ(DefaultTaskName(u"Brenvik Studio", u"Nightly"), u"[Brenvik__Nightly]");
  EXPECT_EQ(BatchPathFor(u"/s/", u"[Velmora__Nightly]"), u"/s/[Velmora__Nightly].sh");
  EXPECT_EQ(GetProductKey(u"Velmora for MSSQL & DB2"), u"Tavrel");
  EXPECT_EQ(GetProductKey(u"Other"), u"");
}

TEST_F(TaskWizardRulesTest, CreatesScriptTaskAndCommand) {
  // Quotes, a dollar sign, a space and letters outside ASCII have to survive in the task name and
  // in the script's path.
  const std::u16string name = u"[Velmora__Größe \"x\" $y]";
  std::u16string created;
  ASSERT_EQ(CreateTaskFromSession(manager_, Request(name, u"Größe \"x\" $y"), nullptr, &created),
            CreateOutcome::Created);
  EXPECT_EQ(created, name);
  const auto task = manager_.ActivateTask(name);
  ASSERT_TRUE(task);
  EXPECT_EQ(task->application, BatchPathFor(scripts_, name));
  EXPECT_EQ(task->workingDirectory, u"/opt/velmora/");
  EXPECT_TRUE(CBatchFileWriter::IsTaskScript(task->application));
}

TEST_F(TaskWizardRulesTest, RefusedNames) {
  EXPECT_EQ(CreateTaskFromSession(manager_, Request(u"", u"s"), nullptr, nullptr), CreateOutcome::EmptyName);
  EXPECT_EQ(CreateTaskFromSession(manager_, Request(u"Converting_", u"s"), nullptr, nullptr),
            CreateOutcome::ReservedName);
  EXPECT_EQ(CreateTaskFromSession(manager_, Request(u"Synchronization_", u"s"), nullptr, nullptr),
            CreateOutcome::ReservedName);
  EXPECT_EQ(CreateTaskFromSession(manager_, Request(u"converting_", u"s"), nullptr, nullptr), CreateOutcome::Created)
      << "another letter case is accepted";
}

TEST_F(TaskWizardRulesTest, KeepingTheExistingTaskLeavesItAndItsScriptUntouched) {
  ASSERT_EQ(CreateTaskFromSession(manager_, Request(u"t", u"first"), nullptr, nullptr), CreateOutcome::Created);
  const std::string script = ReadBytes(BatchPathFor(scripts_, u"t"));
  manager_.Refresh();
  int asked = 0;
  // The callback counts its calls and then answers false, which keeps the old task. The comma
  // operator makes false the returned value.
  EXPECT_EQ(CreateTaskFromSession(manager_, Request(u"t", u"second"), [&] { return ++asked, false; }, nullptr),
            CreateOutcome::NotCreated);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(ReadBytes(BatchPathFor(scripts_, u"t")), script);
  // Answering true replaces the task, and the script then names the second session.
  EXPECT_EQ(CreateTaskFromSession(manager_, Request(u"t", u"second"), [] { return true; }, nullptr),
            CreateOutcome::Created);
  EXPECT_NE(ReadBytes(BatchPathFor(scripts_, u"t")).find("/Session:\"second\""), std::string::npos);
}

TEST_F(TaskWizardRulesTest, NoTaskWithoutItsScript) {
  CreateRequest request = Request(u"t", u"s");
  fs::create_directories(store_.folder / "blocked");
  request.batchPath = nr::FromUtf8((store_.folder / "blocked").string());  // a folder stands where the script goes
  EXPECT_EQ(CreateTaskFromSession(manager_, request, nullptr, nullptr), CreateOutcome::ScriptFailed);
  // The failed script must not leave a task behind that has nothing to run.
  EXPECT_FALSE(manager_.ActivateTask(u"t"));
}

TEST_F(TaskWizardRulesTest, AccountChecksInOrder) {
  // The first argument set to true skips the other checks, so even a missing name and unequal
  // passwords give 0. With false, the empty name is reported first, then passwords that differ,
  // where "a" and "A" count as different, and last an empty password.
  EXPECT_EQ(AccountProblem(true, u"", u"", u"x"), 0);
  EXPECT_EQ(AccountProblem(false, u"", u"a", u"a"), 4581);
  EXPECT_EQ(AccountProblem(false, u"me", u"a", u"A"), 4582);
  EXPECT_EQ(AccountProblem(false, u"me", u"", u""), 4586);
  EXPECT_EQ(AccountProblem(false, u"me", u"a", u"a"), 0);
}

}  // namespace
