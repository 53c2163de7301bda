// The question protocol: whatever the worker or the wait window does, the asker is released.

#include <gtest/gtest.h>

#include <stdexcept>
#include <system_error>

#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreModule.h"
#include "core/factory/NRCoreQuestion.h"
#include "core/factory/tests/FakeWaitWindow.h"
#include "core/factory/tests/Watchdog.h"

using factorytest::FakeWaitWindow;
using factorytest::RunWithWatchdog;
using nrcore::QuestionOutcome;
using nrcore::QuestionRunner;

namespace {

// Fixture for the one shared QuestionRunner. Since that object outlives each test, TearDown clears
// the thread starter, or a test's replacement would go on serving the next.
class QuestionRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { NRCoreInit(u""); }
  void TearDown() override {
    QuestionRunner::Instance().SetThreadStarter({});
    NRCoreDestroy();
  }
  // Asks under the watchdog, so a question that never releases its asker fails the test instead of
  // hanging it.
  static QuestionOutcome Ask(const QuestionRunner::Work& work, CNRWaitWindow* window) {
    QuestionOutcome outcome;
    RunWithWatchdog("a question", [&] { outcome = QuestionRunner::Instance().Ask(work, window); });
    return outcome;
  }
};

// A default outcome means success: error 0 and no text.
QuestionOutcome Succeed() { return {}; }

}  // namespace

TEST_F(QuestionRunnerTest, WorkerOutcomesReachTheAsker) {
  struct Case {
    const char* name;
    QuestionRunner::Work work;
    int error;
    std::u16string text;
  };
  const std::u16string unhandled = u"Norrin core error. Unhandled exception. Operation stopped. Contact software vendor.";
  // The thrown integer is not derived from std::exception, so handling standard exceptions alone
  // would let it escape from the worker.
  const Case cases[] = {
      {"success", Succeed, 0, u""},
      {"engine error", []() -> QuestionOutcome { throw CNRCoreException(u"no such host", 42); }, 42, u"no such host"},
      {"standard exception", []() -> QuestionOutcome { throw std::runtime_error("boom"); }, nrceUnexpected, unhandled},
      {"thrown integer", []() -> QuestionOutcome { throw 7; }, nrceUnexpected, unhandled},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case runs with and without a window, because the asker waits differently: in the modal
    // loop or without one.
    for (bool withWindow : {false, true}) {
      FakeWaitWindow window;
      const auto outcome = Ask(c.work, withWindow ? &window : nullptr);
      EXPECT_EQ(outcome.error, c.error);
      EXPECT_EQ(outcome.text, c.text);
      if (withWindow) {
        // Zero loops is allowed as well, when the worker ends before the asker gets to its modal
        // wait.
        EXPECT_LE(window.loops.load(), 1);
      }
    }
  }
}

TEST_F(QuestionRunnerTest, MisbehavingWaitWindowsNeverHoldTheAsker) {
  for (auto mode : {FakeWaitWindow::Mode::Normal, FakeWaitWindow::Mode::NeverOpens,
                    FakeWaitWindow::Mode::ClosesEarly, FakeWaitWindow::Mode::OpensLate}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FakeWaitWindow window(mode);
    // Holds the worker back. For ClosesEarly it is set from inside the open window, so the worker
    // cannot end before the window has appeared; the other modes set it at once.
    nr::Event workMayEnd(true, false);
    // A window that closes early leaves while the worker still runs.
    if (mode == FakeWaitWindow::Mode::ClosesEarly) window.whileOpen = [&] { workMayEnd.Set(); };
    else workMayEnd.Set();
    const auto outcome = Ask(
        [&]() -> QuestionOutcome {
          workMayEnd.Wait();
          // Without this the loop of an OpensLate window would wait forever at its gate, and the
          // asker with it.
          window.openGate.Set();  // a late window appears only after the worker closed it
          throw std::logic_error("late failure");
        },
        &window);
    EXPECT_EQ(outcome.error, nrceUnexpected);
    // Whichever way the window went, its created flag must be cleared, so the next question does
    // not take it for an open one.
    EXPECT_FALSE(window.IsWindowCreated());
  }
}

TEST_F(QuestionRunnerTest, CloseBeforeTheModalWaitReturnsAtOnce) {
  // The worker has ended before the asker reaches its modal wait.
  QuestionRunner::Instance().SetThreadStarter([](std::function<void()> body) {
    // Shared between starter and thread, because the starter can return while the worker is still
    // inside Set, and a local event would then be gone.
    auto ended = std::make_shared<nr::Event>(true, false);
    std::thread worker([body = std::move(body), ended] {
      body();
      ended->Set();
    });
    // Returns the thread only after its body has finished, which forces the rare order: the close
    // comes first, the wait second. The loop must then not be entered, hence zero loops.
    ended->Wait();
    return worker;
  });
  FakeWaitWindow window;
  EXPECT_EQ(Ask(Succeed, &window).error, 0);
  EXPECT_EQ(window.loops.load(), 0);
}

TEST_F(QuestionRunnerTest, WorkerThreadThatCannotStartEndsTheQuestion) {
  // Fails the way std::thread itself does when the system has no room for another thread.
  QuestionRunner::Instance().SetThreadStarter([](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  FakeWaitWindow window;
  const auto outcome = Ask(Succeed, &window);
  EXPECT_EQ(outcome.error, nrceThreadStart);
  EXPECT_EQ(outcome.text, u"The worker thread for the database question could not be started.");
  // With no worker there is nobody to close the window, so entering the loop would hold the asker
  // for good.
  EXPECT_EQ(window.loops.load(), 0);
  // The failed start must also release the runner, or every later question would be told it is
  // busy.
  EXPECT_FALSE(QuestionRunner::Instance().IsBusy());
}

TEST_F(QuestionRunnerTest, QuestionWhileOneRunsIsBusyAndLeavesTheRunningOneAlone) {
  const std::u16string busy = u"Another database question is still running. Try again when it has finished.";
  nr::Event firstRunning(true, false), releaseFirst(true, false);
  QuestionOutcome first, second;
  RunWithWatchdog("two questions at once", [&] {
    std::thread asker([&] {
      first = QuestionRunner::Instance().Ask(
          [&]() -> QuestionOutcome {
            firstRunning.Set();
            releaseFirst.Wait();
            return {0, u""};
          },
          nullptr);
    });
    // Makes sure that the first question is running, so the second surely overlaps it.
    firstRunning.Wait();
    second = QuestionRunner::Instance().Ask(Succeed, nullptr);
    releaseFirst.Set();
    asker.join();
  });
  EXPECT_EQ(first.error, 0);
  EXPECT_EQ(second.error, nrceBusy);
  EXPECT_EQ(second.text, busy);

  // Asked again from inside the wait window's modal loop, on the asking thread itself.
  FakeWaitWindow window;
  QuestionOutcome reentrant;
  // Runs on the thread that is asking the outer question. The inner one has to be refused at once:
  // waiting for the outer to end would block the very thread that must end it.
  window.whileOpen = [&] { reentrant = QuestionRunner::Instance().Ask(Succeed, nullptr); };
  // The worker stays until the window exists. If it ended sooner, the loop might be skipped,
  // `whileOpen` would not run and `reentrant` would keep error 0.
  const auto outer = Ask(
      [&]() -> QuestionOutcome {
        while (!window.IsWindowCreated()) nr::Sleep(1);
        return {};
      },
      &window);
  EXPECT_EQ(outer.error, 0);
  EXPECT_EQ(reentrant.error, nrceBusy);
  // Afterwards the service answers again.
  EXPECT_EQ(Ask(Succeed, nullptr).error, 0);
}

TEST_F(QuestionRunnerTest, OneWaitWindowServesSeveralQuestions) {
  FakeWaitWindow window;
  // The short sleep gives the asker time to enter the loop but does not guarantee it, so the
  // counts are compared with each other and not with 3.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Ask([] { nr::Sleep(5); return QuestionOutcome{}; }, &window).error, 0);
  // Each question either closed the loop it entered or ended before the loop began.
  EXPECT_EQ(window.loops.load(), window.closes.load());
}
