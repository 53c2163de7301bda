/*
 * Runs one piece of work at a time on a worker thread and hands its outcome to the waiting asker.
 * An atomic flag admits a single asker; exceptions in the work become error outcomes, and the
 * asker leaves only after joining the worker.
 */
#include "core/factory/NRCoreQuestion.h"

#include <utility>

#include "core/factory/NRCoreException.h"
#include "core/factory/NRCoreTexts.h"

namespace nrcore {
namespace {

std::thread StartStdThread(std::function<void()> body) { return std::thread(std::move(body)); }

class BusyRelease {
 public:
  explicit BusyRelease(std::atomic<bool>& busy) : busy_(busy) {}
  ~BusyRelease() { busy_.store(false); }
  BusyRelease(const BusyRelease&) = delete;
  BusyRelease& operator=(const BusyRelease&) = delete;

 private:
  std::atomic<bool>& busy_;
};

}  // namespace

QuestionRunner::QuestionRunner() : starter_(StartStdThread) {}

QuestionRunner& QuestionRunner::Instance() {
  static QuestionRunner runner;
  return runner;
}

QuestionRunner::ThreadStarter QuestionRunner::SetThreadStarter(ThreadStarter starter) {
  if (!starter) starter = StartStdThread;
  std::swap(starter_, starter);
  return starter;
}

QuestionOutcome QuestionRunner::RunGuarded(const Work& work) {
  // An exception that left the thread's function would end the process.
  try {
    return work();
  } catch (CNRException& error) {
    return {error.GetErrNumber(), error.GetErrString()};
  } catch (...) {
    return {nrceUnexpected, LoadCoreString(116)};
  }
}

QuestionOutcome QuestionRunner::Ask(const Work& work, CNRWaitWindow* window) {
  bool idle = false;
  if (!busy_.compare_exchange_strong(idle, true)) return {nrceBusy, DiagnosticText(403)};
  // Created only after the flag is won, so a refused asker cannot clear the running question's
  // flag.
  BusyRelease release(busy_);

  // Must precede the worker's start: a fast worker may request the close at once, and a later
  // Prepare would erase that request.
  if (window) window->Prepare();
  done_.Reset();
  QuestionOutcome outcome;
  std::thread worker;
  try {
    worker = starter_([&] {
      outcome = RunGuarded(work);
      if (window) window->RequestClose();
      done_.Set();
    });
  } catch (...) {
    return {nrceThreadStart, DiagnosticText(404)};
  }
  if (!worker.joinable()) return {nrceThreadStart, DiagnosticText(404)};

  if (window) window->RunModal();
  // The modal loop may end before the work does, and outcome is captured by reference, so it is
  // read only after the wait and the join.
  done_.Wait();
  worker.join();
  return outcome;
}

}  // namespace nrcore
