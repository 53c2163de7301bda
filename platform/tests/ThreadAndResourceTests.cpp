#include <gtest/gtest.h>

#include <thread>

#include "platform/resources/StringTable.h"
#include "platform/thread/Event.h"
#include "platform/ui/MessageBox.h"

using namespace nr;

TEST(Event, ManualAndAutoReset) {
  Event manual(true), autoReset(false);
  EXPECT_FALSE(manual.Wait(0));
  manual.Set();
  EXPECT_TRUE(manual.Wait(0));
  EXPECT_TRUE(manual.Wait(0));  // stays set
  autoReset.Set();
  EXPECT_TRUE(autoReset.Wait(0));
  EXPECT_FALSE(autoReset.Wait(0));  // consumed
}

TEST(Event, WaitAnyWakesOnSetFromAnotherThread) {
  Event a(true), b(false);
  std::thread setter([&] {
    Sleep(20);
    b.Set();
  });
  EXPECT_EQ(Event::WaitAny({&a, &b}, 10000), 1);
  setter.join();
  EXPECT_FALSE(b.IsSet());
  EXPECT_EQ(Event::WaitAny({&a, &b}, 10), kWaitTimeout);
}

TEST(StringTable, ParsesEscapesAndMissingIsEmpty) {
  StringTable table;
  table.Parse("# comment\n101\tLine one\\nLine two\r\n102\tTab\\there \xC3\xA4\nnot a line\n");
  EXPECT_EQ(table.Get(101), u"Line one\nLine two");
  EXPECT_EQ(table.Get(102), u"Tab\there ä");
  EXPECT_EQ(table.Get(999), u"");
  EXPECT_EQ(table.Size(), 2u);
  EXPECT_FALSE(table.Load("/nonexistent", "Lib", "English"));
}

TEST(MessageBoxes, CapturedAndAnsweredWithDefault) {
  auto fake = std::make_shared<CapturingMessageBoxes>();
  auto previous = SetMessageBoxHandler(fake);
  EXPECT_EQ(ShowMessageBox(u"Stop?", u"Title", kMbYesNo | kMbDefButton2), kIdNo);
  EXPECT_EQ(ShowMessageBox(u"Go", u"Title", kMbOkCancel), kIdOk);
  SetMessageBoxHandler(previous);
  ASSERT_EQ(fake->boxes.size(), 2u);
  EXPECT_EQ(fake->boxes[0].text, u"Stop?");
}
