/*
 * Exercises events shared between threads, a string table parsed from tab-separated text, and
 * message boxes answered by a capturing handler. The event tests that start a thread use real time
 * limits and join it before they end.
 */
#include <gtest/gtest.h>

#include <memory>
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
  // The result is the position in the list, here 1 for b. The wait also consumes b's signal, which
  // is why b is unset below and the second wait times out.
  EXPECT_EQ(Event::WaitAny({&a, &b}, 10000), 1);
  setter.join();
  EXPECT_FALSE(b.IsSet());
  EXPECT_EQ(Event::WaitAny({&a, &b}, 10), kWaitTimeout);
}

// The setter may still be inside Set when the waiter it released destroys the event.
TEST(Event, WaiterMayDestroyTheEventItWasReleasedBy) {
  // Four rounds cover each pairing of manual or auto reset with a blocking wait or a polling loop.
  // The event is destroyed before the join so that destruction can overlap Set.
  for (int round = 0; round < 5000; ++round) {
    auto event = std::make_unique<Event>(round % 2 == 0);
    Event* raw = event.get();
    std::thread setter([raw] { raw->Set(); });
    if (round % 4 < 2) {
      EXPECT_TRUE(event->Wait(10000));
    } else {
      while (!event->IsSet()) std::this_thread::yield();  // leaves the moment the flag is up
    }
    event.reset();
    setter.join();
  }
}

TEST(StringTable, ParsesEscapesAndMissingIsEmpty) {
  StringTable table;
  table.Parse("# comment\n101\tLine one\\nLine two\r\n102\tTab\\there \xC3\xA4\nnot a line\n");
  EXPECT_EQ(table.Get(101), u"Line one\nLine two");
  EXPECT_EQ(table.Get(102), u"Tab\there ä");
  EXPECT_EQ(table.Get(999), u"");
  // The # line and the line without a number add no entry.
  EXPECT_EQ(table.Size(), 2u);
  EXPECT_FALSE(table.Load("/nonexistent", "Lib", "English"));

  StringTable marked;  // a byte order mark, and a number past 32 bits that must not wrap to 1
  marked.Parse("\xEF\xBB\xBF" "1\tFirst\n4294967297\tWrapped\n");
  EXPECT_EQ(marked.Get(1), u"First");
  EXPECT_EQ(marked.Size(), 1u);
}

TEST(MessageBoxes, CapturedAndAnsweredWithDefault) {
  auto fake = std::make_shared<CapturingMessageBoxes>();
  auto previous = SetMessageBoxHandler(fake);
  EXPECT_EQ(ShowMessageBox(u"Stop?", u"Title", kMbYesNo | kMbDefButton2), kIdNo);
  EXPECT_EQ(ShowMessageBox(u"Go", u"Title", kMbOkCancel), kIdOk);
  // Restored before the ASSERT, which would leave the test early on failure.
  SetMessageBoxHandler(previous);
  ASSERT_EQ(fake->boxes.size(), 2u);
  EXPECT_EQ(fake->boxes[0].text, u"Stop?");
}
