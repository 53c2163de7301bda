#pragma once
// The one route of every message box. The windowed program installs a Qt box in an
// interactive run; unattended runs and tests never wait for a person: the default
// handler logs the box to standard error and answers with the default button.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace nr {

// Buttons and answers keep the Windows numbers the callers compare against.
enum MessageBoxFlags : unsigned {
  kMbOk = 0x0,
  kMbOkCancel = 0x1,
  kMbYesNoCancel = 0x3,
  kMbYesNo = 0x4,
  kMbIconError = 0x10,
  kMbIconQuestion = 0x20,
  kMbIconWarning = 0x30,
  kMbIconInformation = 0x40,
  kMbDefButton2 = 0x100,
  kMbDefButton3 = 0x200,
};
enum MessageBoxAnswer : int { kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7 };

class MessageBoxHandler {
 public:
  virtual ~MessageBoxHandler() = default;
  virtual int Show(const std::u16string& text, const std::u16string& caption, unsigned flags) = 0;
};

// The answer a box gives when nobody presses a button: its default button.
int DefaultAnswer(unsigned flags);

// Shows a box through the installed handler.
int ShowMessageBox(const std::u16string& text, const std::u16string& caption, unsigned flags = kMbOk);
// Installs a handler (null restores the unattended one) and returns the previous one.
std::shared_ptr<MessageBoxHandler> SetMessageBoxHandler(std::shared_ptr<MessageBoxHandler> handler);

// Records every box and answers with its default button, for tests.
class CapturingMessageBoxes : public MessageBoxHandler {
 public:
  struct Box {
    std::u16string text, caption;
    unsigned flags;
  };
  int Show(const std::u16string& text, const std::u16string& caption, unsigned flags) override;
  std::vector<Box> boxes;
};

}  // namespace nr
