/*
 * Drives CSchedulerManager against a store in a folder of its own and checks what callers rely on:
 * list order, name rules, accounts, triggers and the records a refresh reads. Message boxes are
 * captured, so a silent failure can be told from a reported one. Changes reach the task files at
 * once, but the list behind GetTasks and TaskExists moves only with Refresh, so tests call it
 * between a change and a look at the list.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/scheduler/SchedulerManager.h"
#include "app/scheduler/tests/SchedulerTestSupport.h"
#include "platform/tasks/TaskTrigger.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

namespace {
using namespace nr::tasks;
using scheduler_testing::ManagedStore;

class SchedulerManagerTest : public ::testing::Test {
 protected:
  // The handler is shared by the whole program, so the previous one is kept and put back;
  // otherwise later tests would report to this fixture's boxes.
  void SetUp() override { previous_ = nr::SetMessageBoxHandler(boxes_); }
  void TearDown() override { nr::SetMessageBoxHandler(previous_); }

  std::vector<std::u16string> Listed() {
    std::vector<std::u16string> names;
    for (const CSchedulerTask& t : store_.manager.GetTasks()) names.push_back(t.GetName());
    return names;
  }
  // Reads the file past the manager, so a test sees what is really on disk. A missing file gives
  // an empty text.
  std::string FileOf(const std::u16string& name) {
    std::ifstream in(store_.folder / "tasks" / (nr::ToUtf8(name) + ".job"));
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }

  ManagedStore store_{"manager"};
  // Refers into store_, which must therefore be declared first.
  CSchedulerManager& manager_ = store_.manager;
  std::shared_ptr<nr::CapturingMessageBoxes> boxes_ = std::make_shared<nr::CapturingMessageBoxes>();
  std::shared_ptr<nr::MessageBoxHandler> previous_;
};

TEST_F(SchedulerManagerTest, NoTasksNoRows) {
  manager_.Refresh();
  EXPECT_TRUE(manager_.GetTasks().empty());
}

TEST_F(SchedulerManagerTest, LaterBatchesOfFiveStandFirst) {
  // Twelve tasks make batches of five, five and two. Each batch goes in front of the earlier ones
  // but keeps its own order, so the list opens with e11 and e12 and ends with e01 to e05.
  for (const char* n : {"e01", "e02", "e03", "e04", "e05", "e06", "e07", "e08", "e09", "e10", "e11", "e12"})
    ASSERT_TRUE(manager_.CreateTask(nr::FromUtf8(n)));
  manager_.Refresh();
  std::vector<std::u16string> expected;
  for (const char* n : {"e11", "e12", "e06", "e07", "e08", "e09", "e10", "e01", "e02", "e03", "e04", "e05"})
    expected.push_back(nr::FromUtf8(n) + u".job");
  EXPECT_EQ(Listed(), expected);
}

TEST_F(SchedulerManagerTest, TaskExistsLooksAtTheLastRefreshWithoutRegardToCase) {
  ASSERT_TRUE(manager_.CreateTask(u"Nächtlich"));
  EXPECT_FALSE(manager_.TaskExists(u"Nächtlich")) << "not refreshed yet";
  manager_.Refresh();
  // Ignoring case has to work beyond ASCII too: "Ä" matches "ä".
  EXPECT_TRUE(manager_.TaskExists(u"NÄCHTLICH"));
  // TaskExists takes the bare name, whereas DeleteTask wants the listed one.
  EXPECT_FALSE(manager_.TaskExists(u"Nächtlich.job"));
  // Leaves open whether the first call succeeds beside "Nächtlich", but a name just created can't
  // be created again.
  EXPECT_FALSE(manager_.CreateTask(u"nächtlich") && manager_.CreateTask(u"nächtlich"));
}

TEST_F(SchedulerManagerTest, DeleteTakesTheListedName) {
  ASSERT_TRUE(manager_.CreateTask(u"nightly"));
  // The cut goes by length, not by the ending: "nightly" becomes "nig", and there is no such task.
  EXPECT_FALSE(manager_.DeleteTask(u"nightly")) << "loses its last four characters";
  EXPECT_TRUE(boxes_->boxes.empty());
  EXPECT_TRUE(manager_.DeleteTask(u"nightly.job"));
  EXPECT_FALSE(manager_.DeleteTask(u"nightly.job"));
  EXPECT_TRUE(boxes_->boxes.empty()) << "a missing task fails without a message";
  // The cut leaves "a/b", and the slash makes it invalid. That is the case that shows a message,
  // unlike a task that is merely missing.
  EXPECT_FALSE(manager_.DeleteTask(u"a/b.job"));
  ASSERT_EQ(boxes_->boxes.size(), 1u) << "an invalid name is reported";
}

TEST_F(SchedulerManagerTest, AccountChangeKeepsTheOtherFlagsAndNeverStoresThePassword) {
  ASSERT_TRUE(manager_.CreateTask(u"t"));
  // The manager has no call to disable a task, so the flag is written through the store.
  manager_.GetStore().Update(u"t", [](TaskDefinition& t) {
    t.flags = TASK_FLAG_DISABLED;
    return true;
  });
  const std::u16string me = CSchedulerManager::CurrentUserName();
  ASSERT_TRUE(manager_.SetTaskAccount(u"t", me, u"s3cr3t-Pässwort", true));
  // The account change may touch only its own bit; writing the flags afresh would enable a
  // disabled task again.
  EXPECT_EQ(manager_.GetTaskFlags(u"t"), TASK_FLAG_DISABLED | TASK_FLAG_RUN_ONLY_IF_LOGGED_ON);
  ASSERT_TRUE(manager_.SetTaskAccount(u"t", me, u"s3cr3t-Pässwort", false));
  EXPECT_EQ(manager_.GetTaskFlags(u"t"), TASK_FLAG_DISABLED) << "a disabled task stays disabled";
  EXPECT_EQ(manager_.GetTaskAccount(u"t"), me);
  // Only the ASCII start of the password is searched for, so the result doesn't hang on how "ä" is
  // written in the file.
  EXPECT_EQ(FileOf(u"t").find("s3cr3t"), std::string::npos);
}

TEST_F(SchedulerManagerTest, AnotherUsersAccountIsRefusedWithAReason) {
  ASSERT_TRUE(manager_.CreateTask(u"t"));
  const std::string before = FileOf(u"t");
  EXPECT_FALSE(manager_.SetTaskAccount(u"t", u"someone-else", u"pw", false));
  // The reason has to name the refused account, since the caller shows this text to the user.
  EXPECT_NE(manager_.GetLastError().find(u"someone-else"), std::u16string::npos);
  // Comparing the whole file shows that a refusal changes nothing, not even the flags.
  EXPECT_EQ(FileOf(u"t"), before);
  EXPECT_EQ(manager_.GetTaskAccount(u"t"), u"") << "a task with no account";
}

TEST_F(SchedulerManagerTest, TriggersByIndex) {
  ASSERT_TRUE(manager_.CreateTask(u"t"));
  TASK_TRIGGER daily = ZeroTrigger();
  daily.TriggerType = TASK_TIME_TRIGGER_DAILY;
  daily.Type.Daily.DaysInterval = 2;
  // A zeroed trigger already is a once trigger, as the check after the removal confirms, so no
  // type is set.
  TASK_TRIGGER once = ZeroTrigger();
  ASSERT_TRUE(manager_.AddTrigger(u"t", daily));
  ASSERT_TRUE(manager_.AddTrigger(u"t", once));
  EXPECT_EQ(manager_.GetTaskTriggerCount(u"t"), 2);
  EXPECT_FALSE(manager_.GetTaskTrigger(u"t", 2)) << "index equal to the count";
  daily.Type.Daily.DaysInterval = 5;
  // Replaces in place: the once trigger keeps index 1.
  ASSERT_TRUE(manager_.ReplaceTrigger(u"t", 0, daily));
  EXPECT_EQ(manager_.GetTaskTrigger(u"t", 0)->Type.Daily.DaysInterval, 5);
  EXPECT_FALSE(manager_.ReplaceTrigger(u"t", 7, daily));
  // Later triggers move down, so the once trigger goes from index 1 to 0. A caller holding indexes
  // must read them again after a removal.
  ASSERT_TRUE(manager_.RemoveTrigger(u"t", 0));
  EXPECT_EQ(manager_.GetTaskTrigger(u"t", 0)->TriggerType, TASK_TIME_TRIGGER_ONCE);
  EXPECT_FALSE(manager_.AddTrigger(u"missing", daily));
  // A missing task reads like one without triggers or comment, so these getters can't tell whether
  // a task exists.
  EXPECT_EQ(manager_.GetTaskTriggerCount(u"missing"), 0);
  EXPECT_EQ(manager_.GetTaskComment(u"missing"), u"");
}

TEST_F(SchedulerManagerTest, CommandAndCommentReachTheListedRecord) {
  ASSERT_TRUE(manager_.CreateTask(u"t"));
  ASSERT_TRUE(manager_.SetTaskCommand(u"t", u"/x/t.sh", u"/x/"));
  // The listed name works here as well as the bare one used above. The line break must survive
  // being written to the file and read back.
  ASSERT_TRUE(manager_.SetTaskComment(u"t.job", u"nightly\ncopy"));
  EXPECT_FALSE(manager_.SetTaskCommand(u"missing", u"/x", u"/"));
  // The listed records are copies made by Refresh, so the new command and comment show only after
  // it.
  manager_.Refresh();
  const CSchedulerTask& task = manager_.GetTasks().front();
  EXPECT_EQ(task.GetApplicationName(), u"/x/t.sh");
  EXPECT_EQ(task.GetWorkingDirectory(), u"/x/");
  EXPECT_EQ(task.GetComment(), u"nightly\ncopy");
  // The task has a command but no trigger, and that alone makes it not scheduled.
  EXPECT_EQ(task.GetStatusText(), u"Task is not scheduled");
}

TEST(SchedulerTaskStatus, TextsOfTheCodes) {
  // SCHED_S_TASK_TERMINATED has no case in StatusText, so it shares "Unknown" with 0. A code given
  // a text of its own needs a row here and an entry in AllStatusTexts.
  const std::pair<std::uint32_t, const char16_t*> table[] = {
      {SCHED_S_TASK_READY, u"Task is ready"},
      {SCHED_S_TASK_RUNNING, u"Task is running"},
      {SCHED_S_TASK_DISABLED, u"Task has been disabled"},
      {SCHED_S_TASK_HAS_NOT_RUN, u"Task has not been run"},
      {SCHED_S_TASK_NO_MORE_RUNS, u"Task has no more runs"},
      {SCHED_S_TASK_NOT_SCHEDULED, u"Task is not scheduled"},
      {SCHED_S_TASK_NO_VALID_TRIGGERS, u"Task has no valid triggers"},
      {SCHED_S_TASK_TERMINATED, u"Unknown"},
      {0, u"Unknown"},
  };
  for (const auto& [code, text] : table) EXPECT_EQ(CSchedulerTask::StatusText(code), text) << code;
}

}  // namespace
