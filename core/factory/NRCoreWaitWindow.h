#pragma once
// The modal wait window that a caller of the structure service shows while a worker
// answers its question. The windowed program implements it with its wait dialog; tests
// implement it without a window.
//
// The service drives the protocol; an implementation only runs its modal loop, reports
// when its window exists and ends the loop on request. A close can arrive from the worker
// at any moment: before the modal loop starts (the loop is then not entered), before the
// window exists (it is closed as soon as it does) or after the loop ended early (ignored).

#include <atomic>
#include <mutex>

#include "core/factory/NRCoreModule.h"

class NRCORE_EXPORT CNRWaitWindow {
 public:
  CNRWaitWindow() = default;
  CNRWaitWindow(const CNRWaitWindow&) = delete;
  CNRWaitWindow& operator=(const CNRWaitWindow&) = delete;
  virtual ~CNRWaitWindow();

  // A new question begins: no close pending, no window yet.
  void Prepare();
  // On the asking thread: runs the modal loop until the close arrives; returns at once when
  // it arrived already.
  void RunModal();
  // From the worker, any time after Prepare.
  void RequestClose();
  bool IsWindowCreated() const { return created_.load(); }

 protected:
  // Shows the window, calls WindowCreated once it exists, and returns when CloseWindow ended
  // the loop (or when the window could not be made).
  virtual void RunModalLoop() = 0;
  // Ends the modal loop; called from any thread (the program posts it to its window).
  virtual void CloseWindow() = 0;
  // The implementation reports that its window exists.
  void WindowCreated();

 private:
  std::mutex lock_;
  bool closeRequested_ = false;
  bool loopOver_ = false;
  std::atomic<bool> created_{false};
};
