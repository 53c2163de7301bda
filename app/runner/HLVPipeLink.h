#pragma once
// The windowed program's end of the link to the console program in an unattended run.
//
// Status pipe (served by the console, opened here once, without waiting): each message is
// one element "<OPERATION>text</OPERATION>", "<ERROR>text</ERROR>" or
// "<PROGRESS>percent</PROGRESS>" in UTF-16LE with its terminating NUL, at most 4096 bytes:
// a value is cut so that the element keeps to 2047 units. Values are not escaped.
// Command pipe (served here by the listener thread, opened by the console): the message
// "<STOP>" with its NUL (14 bytes) asks the run to stop; any other text is ignored.
// Both pipe names come from the command line: "/Pipe_Status:" and "/Pipe_Command:".

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/process/LocalPipe.h"

// The value of a "/Switch:" of the process's command line; empty when missing.
std::u16string GetQuotedSwitchValue(std::u16string_view name);

// The bytes of one status message: the element with its value cut to fit, and the NUL.
std::vector<std::uint8_t> HLVStatusMessage(std::u16string_view tag, std::u16string_view value);

class CHLVPipeLink {
 public:
  static constexpr std::size_t kMessageBytes = 4096;

  CHLVPipeLink() = default;
  ~CHLVPipeLink();
  CHLVPipeLink(const CHLVPipeLink&) = delete;
  CHLVPipeLink& operator=(const CHLVPipeLink&) = delete;

  // Starts the command listener, which calls onStop when "<STOP>" arrives, then opens the
  // status pipe once. Returns whether the status pipe is open.
  bool Open(std::function<void()> onStop);
  // Closes the status pipe and waits for the listener to end.
  void Close();

  void SendStatusElement(std::u16string_view tag, std::u16string_view value);
  void SendStatusElement(std::u16string_view tag, int value);
  void SetOperation(std::u16string_view text) { SendStatusElement(u"OPERATION", text); }
  void SetError(std::u16string_view text) { SendStatusElement(u"ERROR", text); }
  void SetProgress(int percent) { SendStatusElement(u"PROGRESS", percent); }

 private:
  void CommandPipeThreadProc(std::u16string pipeName);

  std::mutex m_StatusLock;  // sends come from the engine's threads; Close from the runner's
  nr::PipeEnd m_StatusPipe;
  std::thread m_CommandThread;
  std::atomic<bool> m_bStop{false};
  std::function<void()> m_OnStop;
};
