/*
 * Sends each box to the one installed handler, kept in a process-wide slot that starts with a
 * handler writing to standard error. Handlers here answer through DefaultAnswer, so they return at
 * once.
 */
#include "platform/ui/MessageBox.h"

#include <cstdio>
#include <mutex>

#include "platform/text/Text.h"

namespace nr {
namespace {

class UnattendedMessageBoxes : public MessageBoxHandler {
 public:
  int Show(const std::u16string& text, const std::u16string& caption, unsigned flags) override {
    std::fprintf(stderr, "[%s] %s\n", ToUtf8(caption).c_str(), ToUtf8(text).c_str());
    return DefaultAnswer(flags);
  }
};

// Guards the pointer returned by Current; hold it for every read or change.
std::mutex g_mutex;
std::shared_ptr<MessageBoxHandler>& Current() {
  static std::shared_ptr<MessageBoxHandler> handler = std::make_shared<UnattendedMessageBoxes>();
  return handler;
}

}  // namespace

int DefaultAnswer(unsigned flags) {
  const unsigned buttons = flags & 0xF;
  // For example, 0x104 holds buttons 4 (yes and no) and def 1, so the answer is kIdNo.
  const unsigned def = (flags & 0xF00) >> 8;  // 0 first, 1 second, 2 third button
  switch (buttons) {
    case kMbOkCancel: return def == 1 ? kIdCancel : kIdOk;
    case kMbYesNoCancel: return def == 1 ? kIdNo : def == 2 ? kIdCancel : kIdYes;
    case kMbYesNo: return def == 1 ? kIdNo : kIdYes;
    default: return kIdOk;
  }
}

int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  std::shared_ptr<MessageBoxHandler> handler;
  {
    // Only the pointer is copied under the lock. Show runs unlocked, so a waiting box does not
    // block SetMessageBoxHandler, and the copy keeps a replaced handler alive.
    std::lock_guard lock(g_mutex);
    handler = Current();
  }
  return handler->Show(text, caption, flags);
}

std::shared_ptr<MessageBoxHandler> SetMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler) {
  std::lock_guard lock(g_mutex);
  auto previous = Current();
  Current() = handler ? std::move(handler) : std::make_shared<UnattendedMessageBoxes>();
  return previous;
}

int CapturingMessageBoxes::Show(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  boxes.push_back({text, caption, flags});
  return DefaultAnswer(flags);
}

}  // namespace nr
