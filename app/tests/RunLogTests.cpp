// The run log shared by runs of several processes: no run's lines are lost to another's start.

#include <gtest/gtest.h>

#include "app/runner/HLVRunLog.h"
#include "app/tests/AppTestFolders.h"

TEST_F(UserFolders, TwoRunsAtOnceKeepEveryLineOfBoth) {
  const auto log = root_ / "Tavrel.log";
  WriteBytes(log, "an earlier run\n");
  CHLVRunLog first, second;
  ASSERT_TRUE(first.Open(log));  // alone: the log starts empty
  EXPECT_TRUE(first.WriteLine(u"first: started"));
  ASSERT_TRUE(second.Open(log));  // the first run writes it: nothing is emptied
  EXPECT_TRUE(second.WriteLine(u"second: started \u00e9"));
  EXPECT_TRUE(first.WriteLine(u"first: done"));
  second.Close();
  EXPECT_TRUE(CHLVRunLog::AppendLine(log, u"after"));
  first.Close();
  EXPECT_EQ(ReadBytes(log), "first: started\nsecond: started \xC3\xA9\nfirst: done\nafter\n");

  CHLVRunLog third;
  ASSERT_TRUE(third.Open(log));  // alone again: a fresh log
  EXPECT_TRUE(third.WriteLine(u"third"));
  third.Close();
  EXPECT_EQ(ReadBytes(log), "third\n");
}
