/*
 * Links an unattended run to the console through two local pipes. Open starts a listener thread
 * for the command pipe and connects the status pipe; the engine's reports then go out as single
 * elements, and "<STOP>" calls the callback given to Open. Close ends both and must not be called
 * from that callback, since the listener would wait for itself.
 */
#include "app/runner/HLVPipeLink.h"

#include "platform/process/CommandLine.h"
#include "platform/text/Format.h"

namespace {

// Longest single wait of the listener; between waits it looks at m_bStop, which keeps Close short.
constexpr std::uint32_t kSliceMs = 250;
constexpr std::size_t kMaxUnits = CHLVPipeLink::kMessageBytes / 2 - 1;  // 2047, the NUL aside

}  // namespace

std::u16string GetQuotedSwitchValue(std::u16string_view name) {
  return nr::SwitchValue(nr::ProcessArguments(), name).value_or(std::u16string());
}

std::vector<std::uint8_t> HLVStatusMessage(std::u16string_view tag, std::u16string_view value) {
  // For "ERROR" the frame is 15 units, leaving 2032 for the value: 2047 units and the NUL fill the
  // 4096 bytes exactly.
  const std::size_t frame = 2 * tag.size() + 5;  // "<tag>" and "</tag>"
  std::size_t keep = kMaxUnits > frame ? kMaxUnits - frame : 0;
  if (value.size() > keep) {
    // Never leave half of a surrogate pair at the cut.
    if (keep > 0 && value[keep - 1] >= 0xD800 && value[keep - 1] <= 0xDBFF) --keep;
    value = value.substr(0, keep);
  }
  return nr::Utf16Message(nr::Format(u"<%s>%s</%s>", tag, value, tag));
}

CHLVPipeLink::~CHLVPipeLink() { Close(); }

bool CHLVPipeLink::Open(std::function<void()> onStop) {
  // Assigning to a std::thread that is still joinable would end the process.
  if (m_CommandThread.joinable()) Close();
  // The listener reads the callback without a lock, so it must be in place before the thread
  // starts.
  m_OnStop = std::move(onStop);
  m_bStop = false;
  m_CommandThread = std::thread(&CHLVPipeLink::CommandPipeThreadProc, this, GetQuotedSwitchValue(u"/Pipe_Command:"));
  std::lock_guard<std::mutex> guard(m_StatusLock);
  int error = 0;
  // When this fails the listener still runs, so a stop can arrive although status elements are
  // dropped.
  if (auto pipe = nr::ConnectPipe(GetQuotedSwitchValue(u"/Pipe_Status:"), error)) m_StatusPipe = std::move(*pipe);
  return m_StatusPipe.IsOpen();
}

void CHLVPipeLink::Close() {
  {
    std::lock_guard<std::mutex> guard(m_StatusLock);
    m_StatusPipe.Close();
  }
  m_bStop = true;
  if (m_CommandThread.joinable()) m_CommandThread.join();
}

void CHLVPipeLink::SendStatusElement(std::u16string_view tag, std::u16string_view value) {
  std::lock_guard<std::mutex> guard(m_StatusLock);
  if (!m_StatusPipe.IsOpen()) return;
  m_StatusPipe.Send(HLVStatusMessage(tag, value));  // a console that is gone is no reason to stop
}

void CHLVPipeLink::SendStatusElement(std::u16string_view tag, int value) {
  SendStatusElement(tag, nr::Format(u"%d", value));
}

void CHLVPipeLink::CommandPipeThreadProc(std::u16string pipeName) {
  int error = 0;
  auto listener = nr::PipeListener::Create(pipeName, error);
  if (!listener) return;  // the run then cannot be stopped through the pipe
  nr::PipeEnd console;
  for (;;) {
    if (m_bStop) return;
    const auto status = listener->Accept(console, kSliceMs);
    if (status == nr::PipeListener::Status::Connected) break;
    if (status == nr::PipeListener::Status::Error) return;
  }
  std::vector<std::uint8_t> message;
  while (!m_bStop) {
    const auto status = console.Receive(message, CHLVPipeLink::kMessageBytes, kSliceMs);
    if (status == nr::PipeEnd::Status::Timeout) continue;
    if (status != nr::PipeEnd::Status::Message) return;  // the console closed its end
    if (nr::Utf16MessageText(message) == u"<STOP>") {
      if (m_OnStop) m_OnStop();
      // One stop is enough: the callback runs at most once for each Open.
      return;
    }
  }
}
