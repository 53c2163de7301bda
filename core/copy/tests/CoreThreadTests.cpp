// Worker thread objects: start, wait, results, copies, failures.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <thread>

#include "core/copy/NRCoreThread.h"
#include "platform/thread/Event.h"

namespace {

// A small worker drives CNRCoreThread through its life: Start launches Run, Wait reports a timeout
// or the end, and GetResult gives what Run returned. An optional event holds Run back so that a
// test can observe the running state, and a flag makes it throw. The run counter shows whether the
// work really took place.
class Work : public CNRCoreThread {
 public:
  explicit Work(nr::Event* release = nullptr, bool fail = false) : release_(release), fail_(fail) {}
  Work(const Work& other) : CNRCoreThread(other), release_(other.release_), fail_(other.fail_) {}
  // Stop belongs in this destructor: Run uses members of this class, which are gone by the time
  // the base destructor runs.
  ~Work() override { Stop(); }
  int Run(void*) override {
    if (release_) release_->Wait();
    ++runs;
    if (fail_) throw std::runtime_error("work failed");
    return 2;
  }
  std::atomic<int> runs{0};

 private:
  // Not owned. The tests declare the event before the worker so that it outlives a Run still
  // waiting on it.
  nr::Event* release_;
  bool fail_;
};

TEST(CoreThread, RecordsTheResultAndSignalsTheEnd) {
  nr::Event release(true, false);
  Work work(&release);
  ASSERT_EQ(work.Start(), 1);
  EXPECT_EQ(work.Wait(0), CNRCoreThread::kWaitTimeout);
  EXPECT_FALSE(work.GetFinishedEvent().IsSet());
  release.Set();
  EXPECT_EQ(work.Wait(nr::kInfinite), CNRCoreThread::kWaitEnded);
  EXPECT_TRUE(work.GetFinishedEvent().IsSet());
  EXPECT_EQ(work.GetResult(), 2);
}

TEST(CoreThread, DestroyingARunningThreadWaitsForItsWork) {
  nr::Event release(true, false);
  std::atomic<bool> destroyed{false};
  auto work = std::make_unique<Work>(&release);
  ASSERT_EQ(work->Start(), 1);
  std::thread releaser([&] {
    nr::Sleep(20);
    EXPECT_FALSE(destroyed.load());
    release.Set();
  });
  // Must block until the releaser sets the event; an early return would let destroyed turn true
  // before the releaser checks it.
  work.reset();
  destroyed = true;
  releaser.join();
}

TEST(CoreThread, ACopyHasNoThreadAndNoResult) {
  Work work;
  ASSERT_EQ(work.Start(), 1);
  work.Wait(nr::kInfinite);
  Work copy(work);
  EXPECT_EQ(copy.Wait(0), CNRCoreThread::kWaitEnded);
  EXPECT_EQ(copy.GetResult(), 0);
  EXPECT_FALSE(copy.IsEqual(work));
}

TEST(CoreThread, WorkThatThrowsFails) {
  Work work(nullptr, true);
  ASSERT_EQ(work.Start(), 1);
  work.Wait(nr::kInfinite);
  // The exception stays inside the thread and becomes result 1, distinct from the 2 of a normal
  // run and the 0 of a worker without one.
  EXPECT_EQ(work.GetResult(), 1);
}

TEST(CoreThread, StartedTwiceRunsTwice) {
  Work work;
  ASSERT_EQ(work.Start(), 1);
  work.Wait(nr::kInfinite);
  ASSERT_EQ(work.Start(), 1);
  work.Wait(nr::kInfinite);
  EXPECT_EQ(work.runs.load(), 2);
}

TEST(CoreThread, AThreadThatCannotStartReadsAsEnded) {
  Work work;
  CNRCoreThread::FailNextStarts(1);
  EXPECT_EQ(work.Start(), 0);
  // An endless wait must return at once here, or a caller would hang on a thread that never
  // existed.
  EXPECT_EQ(work.Wait(nr::kInfinite), CNRCoreThread::kWaitEnded);
  EXPECT_TRUE(work.GetFinishedEvent().IsSet());
  EXPECT_EQ(work.runs.load(), 0);
  EXPECT_EQ(work.Start(), 1);  // only the next start failed
  work.Wait(nr::kInfinite);
  EXPECT_EQ(work.runs.load(), 1);
}

}  // namespace
