/*
 * Settles the race between a worker asking for the close and the asking thread opening its window,
 * with flags kept under one lock.
 */
#include "core/factory/NRCoreWaitWindow.h"

CNRWaitWindow::~CNRWaitWindow() = default;

void CNRWaitWindow::Prepare() {
  std::lock_guard<std::mutex> guard(lock_);
  closeRequested_ = false;
  loopOver_ = false;
  created_.store(false);
}

void CNRWaitWindow::RunModal() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (closeRequested_) return;
  }
  RunModalLoop();
  std::lock_guard<std::mutex> guard(lock_);
  loopOver_ = true;
  created_.store(false);
}

void CNRWaitWindow::RequestClose() {
  std::lock_guard<std::mutex> guard(lock_);
  closeRequested_ = true;
  // CloseWindow runs with lock_ held, so an implementation must not call back into WindowCreated
  // or RequestClose from it.
  if (created_.load() && !loopOver_) CloseWindow();
}

void CNRWaitWindow::WindowCreated() {
  std::lock_guard<std::mutex> guard(lock_);
  created_.store(true);
  if (closeRequested_) CloseWindow();
}
