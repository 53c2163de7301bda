#pragma once
// Runs the structure service's questions: one at a time in the whole process, each on a
// worker thread while the asking thread waits, behind a wait window when it has one.
// Every path releases the asker: engine errors, any other exception, a window that closes
// early or never appears, and a worker thread that cannot start.

#include <atomic>
#include <functional>
#include <string>
#include <thread>

#include "core/factory/NRCoreModule.h"
#include "core/factory/NRCoreWaitWindow.h"
#include "platform/thread/Event.h"

namespace nrcore {

// How a question ended: error 0 is success.
struct QuestionOutcome {
  int error = 0;
  std::u16string text;
};

class NRCORE_EXPORT QuestionRunner {
 public:
  using Work = std::function<QuestionOutcome()>;
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  static QuestionRunner& Instance();

  // Runs the work on a worker thread and waits for it; a question asked while another one
  // runs fails at once as busy, leaving the running one alone.
  QuestionOutcome Ask(const Work& work, CNRWaitWindow* window);
  bool IsBusy() const { return busy_.load(); }

  // Replaces how worker threads are started (tests simulate a failing start); an empty
  // starter restores std::thread. Gives back the previous one.
  ThreadStarter SetThreadStarter(ThreadStarter starter);

 private:
  QuestionRunner();
  static QuestionOutcome RunGuarded(const Work& work);

  std::atomic<bool> busy_{false};
  nr::Event done_{true, false};  // set when a worker ends; lives with the process
  ThreadStarter starter_;
};

}  // namespace nrcore
