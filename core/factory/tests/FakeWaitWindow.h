#pragma once
// A wait window without a GUI: its modal loop waits for the close, and it can misbehave
// the ways a real window can.

#include <atomic>
#include <functional>

#include "core/factory/NRCoreWaitWindow.h"
#include "platform/thread/Event.h"

namespace factorytest {

class FakeWaitWindow : public CNRWaitWindow {
 public:
  enum class Mode {
    Normal,       // the window appears at once and stays until closed
    NeverOpens,   // the window cannot be made: the loop returns at once
    ClosesEarly,  // the window appears and goes away by itself before the worker ends
    OpensLate,    // the window appears only once `openGate` is set
  };

  explicit FakeWaitWindow(Mode mode = Mode::Normal) : mode_(mode) {}

  std::atomic<int> loops{0};
  std::atomic<int> closes{0};
  nr::Event openGate{true, false};
  std::function<void()> whileOpen;  // runs inside the loop once the window exists

 protected:
  void RunModalLoop() override {
    ++loops;
    closed_.Reset();
    if (mode_ == Mode::NeverOpens) return;
    if (mode_ == Mode::OpensLate) openGate.Wait();
    WindowCreated();
    if (whileOpen) whileOpen();
    if (mode_ == Mode::ClosesEarly) return;
    closed_.Wait();
  }
  void CloseWindow() override {
    ++closes;
    closed_.Set();
  }

 private:
  Mode mode_;
  nr::Event closed_{true, false};
};

}  // namespace factorytest
