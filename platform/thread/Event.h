#pragma once
// Events in the Windows manner: manual-reset events stay set until reset, auto-reset
// events release one waiter and reset themselves. Waits take a timeout in milliseconds.

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace nr {

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;
constexpr int kWaitTimeout = -1;

class Event {
 public:
  explicit Event(bool manualReset = true, bool initiallySet = false);
  ~Event();
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  void Set();
  void Reset();
  bool IsSet() const;
  // True when the event was (or became) set within the timeout; consumes it when auto-reset.
  bool Wait(std::uint32_t timeoutMs = kInfinite);

  // Index of the first event that is or becomes set, or kWaitTimeout.
  static int WaitAny(const std::vector<Event*>& events, std::uint32_t timeoutMs = kInfinite);

  struct State;

 private:
  std::shared_ptr<State> state_;
};

void Sleep(std::uint32_t milliseconds);

}  // namespace nr
