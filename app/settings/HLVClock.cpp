/*
 * Supplies the current time from a replaceable clock and formats local times; one mutex guards the
 * clock and stays locked while an installed clock runs, so that function must not call HLVNow or
 * HLVSetClock.
 */
#include "app/settings/HLVClock.h"

#include <mutex>

#include "platform/text/Text.h"

namespace {
std::mutex g_lock;
std::function<std::time_t()>& Clock() {
  static std::function<std::time_t()> clock;
  return clock;
}
}  // namespace

std::time_t HLVNow() {
  std::lock_guard<std::mutex> guard(g_lock);
  return Clock() ? Clock()() : std::time(nullptr);
}

void HLVSetClock(std::function<std::time_t()> clock) {
  std::lock_guard<std::mutex> guard(g_lock);
  Clock() = std::move(clock);
}

std::u16string HLVFormatLocalTime(std::time_t when, const char* format) {
  std::tm local{};
  localtime_r(&when, &local);
  char buffer[64];
  // strftime returns 0 when the text doesn't fit, which gives an empty result.
  const std::size_t n = std::strftime(buffer, sizeof buffer, format, &local);
  return nr::FromAscii(std::string_view(buffer, n));
}

std::u16string HLVNowText() { return HLVFormatLocalTime(HLVNow(), "%Y-%m-%d %H:%M:%S"); }
