/*
 * Writes task definitions and run state into a temporary folder through a TaskStore and checks
 * what comes back. Everything() builds a definition that is awkward to store as text; it goes
 * through SerializeTask and ParseTask alone first, then through the store. The fixture gives each
 * test its own folder, lets store_ work on it and removes it afterwards. Changes go through
 * callbacks, whose result decides whether Update writes the file.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "platform/tasks/TaskStore.h"
#include "platform/text/Text.h"
#include "platform/tasks/tests/TaskTestSupport.h"

namespace nr::tasks {
namespace {
using namespace nr::tasks::testing;
namespace fs = std::filesystem;

class TaskStoreTest : public ::testing::Test {
 protected:
  void TearDown() override { fs::remove_all(folder_); }
  // The mask drops the file type and keeps the nine permission bits. st starts zeroed, so a path
  // that cannot be found reads as 0 and fails the comparison with 0600 or 0700.
  unsigned ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 0777;
  }
  // Must stay above store_: members are initialised in declaration order, and store_ is built from
  // this path.
  fs::path folder_ = FreshFolder("store");
  TaskStore store_{folder_};
};

// Tests call this again for the expected value, so it has to return an equal definition on each
// call.
TaskDefinition Everything() {
  TaskDefinition task;
  task.application = u"/home/u/Tasks/[Velmora__Ünïcode 'q' $HOME `x`].sh";
  task.workingDirectory = u"/opt/velmora/";
  // Holds what a text of key=value lines could lose: line breaks, backslashes, an equals sign, and
  // an emoji that takes two UTF-16 units.
  task.comment = u"line one\nline two \\ back\\slash\r\n = ünï 🙂";
  task.account = u"jürgen";
  task.flags = TASK_FLAG_RUN_ONLY_IF_LOGGED_ON | TASK_FLAG_DISABLED;
  TASK_TRIGGER weekly = Daily({2026, 5, 1}, 9, 30);
  weekly.TriggerType = TASK_TIME_TRIGGER_WEEKLY;
  weekly.Type.Weekly = WEEKLY{3, TASK_MONDAY | TASK_SUNDAY};
  TASK_TRIGGER monthly = Daily({2026, 5, 1}, 23, 59);
  monthly.TriggerType = TASK_TIME_TRIGGER_MONTHLYDATE;
  // The day mask sets the lowest and the highest of 32 bits, so a signed or narrower conversion on
  // the way would show. 0xFFF sets one bit for each of the twelve months.
  monthly.Type.MonthlyDate = MONTHLYDATE{0x80000001u, 0xFFF};
  monthly.rgFlags = TASK_TRIGGER_FLAG_HAS_END_DATE | TASK_TRIGGER_FLAG_KILL_AT_DURATION_END;
  monthly.MinutesInterval = 10;
  monthly.MinutesDuration = 10080;
  TASK_TRIGGER unreadable = ZeroTrigger();
  // The largest 16-bit value is no valid year or hour, yet the trigger has to come back with it
  // unchanged.
  unreadable.wBeginYear = unreadable.wStartHour = 0xFFFF;
  unreadable.TriggerType = TASK_EVENT_TRIGGER_AT_LOGON;
  task.triggers = {Daily({2026, 5, 1}, 0, 0, 720), weekly, monthly, unreadable};
  return task;
}

TEST_F(TaskStoreTest, EveryMemberSurvivesTheFile) {
  const TaskDefinition task = Everything();
  const auto back = ParseTask(SerializeTask(task));
  ASSERT_TRUE(back);
  EXPECT_TRUE(*back == task);
  EXPECT_FALSE(ParseTask("Application=/bin/true\n")) << "a file without the header is not a task";
  // The added trigger has a begin date without a day. One bad line refuses the whole text instead
  // of dropping that trigger.
  EXPECT_FALSE(ParseTask(SerializeTask({}) + "Trigger=begin=2026-5\n"));
}

TEST_F(TaskStoreTest, CreateUpdateListAndDelete) {
  // Brackets, quotes, spaces and $PATH are legal in a file name and must be taken literally, not
  // expanded as a shell would.
  const std::u16string name = u"[Velmora__Nächtlich \"Kopie\" $PATH 'x']";
  ASSERT_EQ(store_.Create(name), StoreResult::Ok);
  EXPECT_EQ(store_.Create(name), StoreResult::AlreadyExists);
  ASSERT_EQ(store_.Update(name, [](TaskDefinition& t) {
    t = Everything();
    return true;
  }), StoreResult::Ok);
  EXPECT_EQ(store_.List(), std::vector<std::u16string>{name + u".job"});
  const auto loaded = store_.Load(name + u".job");  // the listed name finds it too
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(*loaded == Everything());
  EXPECT_EQ(ModeOf(folder_), 0700u);
  EXPECT_EQ(ModeOf(folder_ / fs::path(nr::ToUtf8(name + u".job"))), 0600u);
  EXPECT_EQ(store_.Delete(name), StoreResult::Ok);
  EXPECT_TRUE(store_.List().empty());
  EXPECT_EQ(store_.Delete(name), StoreResult::NotFound);
}

TEST_F(TaskStoreTest, NamesThatCannotBeFilesAreRefused) {
  // The 300 letters exceed the 255 bytes that common Linux file systems allow for one name.
  for (const std::u16string& bad : std::vector<std::u16string>{u"", u"a/b", u".", u"..", u"line\nbreak", std::u16string(300, u'x')})
    EXPECT_EQ(store_.Create(bad), StoreResult::InvalidName);
  EXPECT_EQ(store_.Delete(u"a/b"), StoreResult::InvalidName);
}

TEST_F(TaskStoreTest, AChangeThatDeclinesWritesNothing) {
  ASSERT_EQ(store_.Create(u"t"), StoreResult::Ok);
  // The callback edits the definition first and then returns false, so the empty comment loaded
  // below shows that the edit never reached the file.
  EXPECT_EQ(store_.Update(u"t", [](TaskDefinition& t) {
    t.comment = u"changed";
    return false;
  }), StoreResult::Failed);
  EXPECT_EQ(store_.Load(u"t")->comment, u"");
  // This callback agrees to the change, so NotFound can only come from the missing task.
  EXPECT_EQ(store_.Update(u"missing", [](TaskDefinition&) { return true; }), StoreResult::NotFound);
}

TEST_F(TaskStoreTest, FilesOthersCanChangeAreNotTasks) {
  ASSERT_EQ(store_.Create(u"t"), StoreResult::Ok);
  ::chmod((folder_ / "t.job").c_str(), 0666);
  EXPECT_TRUE(store_.List().empty());
  EXPECT_FALSE(store_.Load(u"t"));
}

TEST_F(TaskStoreTest, ConcurrentChangesAreNeitherLostNorTorn) {
  ASSERT_EQ(store_.Create(u"busy"), StoreResult::Ok);
  std::vector<std::thread> writers;
  // Six writers add 15 triggers each, 6 * 15 = 90. If two updates read the same old file, one
  // would overwrite the other's trigger and the count would fall short.
  for (int w = 0; w < 6; ++w) {
    writers.emplace_back([w, this] {
      TaskStore mine(folder_);  // each writer as if it were another process
      for (int i = 0; i < 15; ++i) {
        mine.Update(u"busy", [&](TaskDefinition& t) {
          t.triggers.push_back(Daily({2026, 1, 1}, w, i));
          return true;
        });
      }
    });
  }
  for (auto& t : writers) t.join();
  EXPECT_EQ(store_.Load(u"busy")->triggers.size(), 90u);
  for (const auto& entry : fs::directory_iterator(folder_))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".busy")) << "temporary file left behind";
}

TEST_F(TaskStoreTest, RunStateIsKeptApartFromTheDefinition) {
  ASSERT_EQ(store_.Create(u"t"), StoreResult::Ok);
  const std::string before = SerializeTask(*store_.Load(u"t"));
  ASSERT_EQ(store_.UpdateState(u"t", [](TaskRunState& s) {
    // Update callbacks return a bool, but this one returns nothing: a state change cannot be
    // declined.
    s.lastRun = 1'800'000'000;
    s.pid = 42;
    s.processStartTicks = 7;
  }), StoreResult::Ok);
  EXPECT_EQ(store_.LoadState(u"t.job").lastRun, 1'800'000'000);
  EXPECT_EQ(SerializeTask(*store_.Load(u"t")), before);
  // Delete has to take the run state along, or the task created next under this name would inherit
  // the last run set above.
  ASSERT_EQ(store_.Delete(u"t"), StoreResult::Ok);
  ASSERT_EQ(store_.Create(u"t"), StoreResult::Ok);
  EXPECT_EQ(store_.LoadState(u"t").lastRun, 0) << "a new task of an old name starts afresh";
}

}  // namespace
}  // namespace nr::tasks
