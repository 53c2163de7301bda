#include "platform/thread/Event.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace nr {

namespace {
// One waiter of WaitAny: every event it waits on wakes it through this.
struct Waiter {
  std::mutex mutex;
  std::condition_variable cv;
  bool woken = false;
  void Wake() {
    {
      std::lock_guard lock(mutex);
      woken = true;
    }
    cv.notify_all();
  }
};

// All events share one lock: WaitAny must test several events at once without races,
// and events are few and set rarely.
std::mutex& EventsMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

struct Event::State {
  bool manual;
  bool set;
  std::condition_variable cv;
  std::vector<Waiter*> waiters;
};

Event::Event(bool manualReset, bool initiallySet) : state_(std::make_shared<State>()) {
  state_->manual = manualReset;
  state_->set = initiallySet;
}

Event::~Event() = default;

void Event::Set() {
  // A waiter may destroy the event as soon as the lock is released: keep its state alive
  // for the notification.
  const std::shared_ptr<State> state = state_;
  {
    std::lock_guard lock(EventsMutex());
    state->set = true;
    // Wake the waiters while still holding the lock, so none can leave and be destroyed meanwhile.
    for (Waiter* w : state->waiters) w->Wake();
  }
  if (state->manual) state->cv.notify_all();
  else state->cv.notify_one();
}

void Event::Reset() {
  std::lock_guard lock(EventsMutex());
  state_->set = false;
}

bool Event::IsSet() const {
  std::lock_guard lock(EventsMutex());
  return state_->set;
}

bool Event::Wait(std::uint32_t timeoutMs) {
  std::unique_lock lock(EventsMutex());
  auto ready = [&] { return state_->set; };
  if (timeoutMs == kInfinite) state_->cv.wait(lock, ready);
  else if (!state_->cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) return false;
  if (!state_->manual) state_->set = false;
  return true;
}

int Event::WaitAny(const std::vector<Event*>& events, std::uint32_t timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  Waiter waiter;
  std::unique_lock lock(EventsMutex());
  for (;;) {
    for (std::size_t i = 0; i < events.size(); ++i) {
      State& s = *events[i]->state_;
      if (s.set) {
        if (!s.manual) s.set = false;
        return static_cast<int>(i);
      }
    }
    if (timeoutMs == 0) return kWaitTimeout;
    for (Event* e : events) e->state_->waiters.push_back(&waiter);
    {
      std::unique_lock wl(waiter.mutex);
      waiter.woken = false;
      lock.unlock();
      if (timeoutMs == kInfinite) waiter.cv.wait(wl, [&] { return waiter.woken; });
      else waiter.cv.wait_until(wl, deadline, [&] { return waiter.woken; });
    }
    lock.lock();
    for (Event* e : events) {
      auto& ws = e->state_->waiters;
      ws.erase(std::remove(ws.begin(), ws.end(), &waiter), ws.end());
    }
    if (timeoutMs != kInfinite && std::chrono::steady_clock::now() >= deadline) {
      for (std::size_t i = 0; i < events.size(); ++i) {
        State& s = *events[i]->state_;
        if (s.set) {
          if (!s.manual) s.set = false;
          return static_cast<int>(i);
        }
      }
      return kWaitTimeout;
    }
  }
}

void Sleep(std::uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

}  // namespace nr
