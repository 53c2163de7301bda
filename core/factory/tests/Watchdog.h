#pragma once
// Runs a piece of a test that could hang on its own thread. A hang is reported and ends
// the test program: a stuck thread cannot be stopped, and waiting for it would hang ctest.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <utility>

#include "platform/thread/Event.h"

namespace factorytest {

constexpr std::uint32_t kWatchdogMs = 30000;

template <class Body>
void RunWithWatchdog(const std::string& what, Body body) {
  auto finished = std::make_shared<nr::Event>(true, false);
  std::thread runner([finished, body = std::move(body)]() mutable {
    body();
    finished->Set();
  });
  if (!finished->Wait(kWatchdogMs)) {
    std::fprintf(stderr, "HANG: %s did not end within %u ms\n", what.c_str(), kWatchdogMs);
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }
  runner.join();
}

}  // namespace factorytest
