#include "console/SessionRunner.h"

#include <cstring>
#include <thread>

#include "console/ConsoleWriter.h"
#include "platform/process/ChildProcess.h"
#include "platform/process/CommandLine.h"
#include "platform/registry/Registry.h"
#include "platform/text/Format.h"
#include "platform/text/Guid.h"
#include "platform/text/LeadingInt.h"
#include "platform/text/Text.h"

namespace {

constexpr char16_t kCompanyKey[] = u"Korvane Technologies";
constexpr std::uint32_t kSliceMs = 250;
constexpr std::uint32_t kConnectSliceMs = 50;
constexpr std::size_t kMessageBytes = 4096;

}  // namespace

std::u16string GetSessionArgument(const std::u16string& argument) {
  return nr::ArgumentSwitchValue(argument, u"/Session:").value_or(std::u16string());
}

std::u16string ExtractElement(const std::u16string& message, const std::u16string& openTag,
                              const std::u16string& closeTag) {
  const auto open = message.find(openTag);
  const auto close = message.find(closeTag);
  if (open == std::u16string::npos || close == std::u16string::npos) return {};
  const auto start = open + openTag.size();
  if (close < start) return {};
  return message.substr(start, close - start);
}

bool IsCommandLineWindowHidden(const std::u16string& title) {
  const auto value = nr::RegistryStore(kCompanyKey, title).ReadDword(u"SessionManager", u"HideCommandLineWindow");
  return value && *value != 0;
}

std::u16string CSessionRunner::ReadHomeDir(const std::u16string& title) {
  auto home = nr::RegistryStore(kCompanyKey, title).ReadString(u"Common", u"HomeDir");
  if (!home || home->size() > 259) return {};
  return *home;
}

std::u16string CSessionRunner::CreatePipeBaseName() { return nr::NewGuidText().value_or(std::u16string()); }

std::vector<std::string> CSessionRunner::BuildCommandLine(const std::u16string& homeFolder,
                                                          const std::u16string& productKey,
                                                          const std::u16string& sessionName,
                                                          const std::u16string& commandPipeName,
                                                          const std::u16string& statusPipeName) {
  // Each value is one argument of its own, in quotes: nothing in a session name can split or
  // end it, and the program reads it back as it was.
  return {nr::ToUtf8(homeFolder + productKey), nr::ToUtf8(nr::QuotedSwitch(u"/Session:", sessionName)),
          nr::ToUtf8(nr::QuotedSwitch(u"/Pipe_Command:", commandPipeName)),
          nr::ToUtf8(nr::QuotedSwitch(u"/Pipe_Status:", statusPipeName))};
}

int CSessionRunner::Run(const std::u16string& title, const std::u16string& productKey,
                        const std::u16string& sessionName, CConsoleWriter* writer) {
  m_pWriter = writer;
  m_nExitCode = 0;
  // A stop requested since the program started (the banner is out by then) is kept.
  m_bFinished = false;
  const std::u16string base = CreatePipeBaseName();
  m_strCommandPipeName = nr::Format(u"\\\\.\\pipe\\%s_Command", base);
  m_strStatusPipeName = nr::Format(u"\\\\.\\pipe\\%s_Status", base);
  m_strHomeFolder = ReadHomeDir(title);
  m_CommandLine = BuildCommandLine(m_strHomeFolder, productKey, sessionName, m_strCommandPipeName, m_strStatusPipeName);

  // The status pipe exists before the program starts, which opens it once without waiting.
  int error = 0;
  if (auto listener = nr::PipeListener::Create(m_strStatusPipeName, error)) m_StatusListener = std::move(*listener);

  std::thread status, process;
  try {
    status = std::thread(&CSessionRunner::StatusThreadProc, this);
    process = std::thread(&CSessionRunner::ProcessThreadProc, this);
  } catch (const std::exception&) {
    m_bFinished = true;
    if (status.joinable()) status.join();
    m_StatusListener.reset();
    return -1;
  }
  process.join();
  m_bFinished = true;
  status.join();
  m_StatusListener.reset();
  return m_nExitCode;
}

void CSessionRunner::ProcessThreadProc() {
  std::u16string failure;
  int error = 0;
  auto child = nr::ChildProcess::Start(m_CommandLine, nr::ToUtf8(m_strHomeFolder), error);
  if (!child) {
    failure = u"Error creating process: " + nr::FromUtf8(std::strerror(error));
  } else {
    std::optional<nr::PipeEnd> command;
    // The program serves its command pipe only once its run starts. A stop asked for while
    // it prepares waits for the pipe up to the grace; then the program is ended: stopped.
    std::uint32_t waitedSinceStopMs = 0;
    bool endedBeforeConnecting = false;
    while (!command) {
      command = nr::ConnectPipe(m_strCommandPipeName, error);
      if (command) break;
      if (error != ENOENT) {
        failure = u"Error connecting to converter.";
        break;
      }
      if (child->Wait(kConnectSliceMs)) {
        failure = u"Error connecting to converter. Check session name.";
        break;
      }
      if (m_bStopRequested && (waitedSinceStopMs += kConnectSliceMs) >= m_nStopGraceMs) {
        if (!child->Terminate()) {
          failure = u"Error killing process...";
          break;
        }
        child->Wait(nr::ChildProcess::kWaitForever);
        endedBeforeConnecting = true;
        break;
      }
    }
    if (endedBeforeConnecting) {
      m_nExitCode = kExitStopped;
    } else if (failure.empty()) {
      bool forced = false;
      // A stop requested while the program was starting goes out as soon as the pipe is
      // connected; later ones within a slice.
      while (m_bStopRequested || !child->Wait(kSliceMs)) {
        if (!m_bStopRequested) continue;
        command->Send(nr::Utf16Message(u"<STOP>"));  // 14 bytes with the NUL
        if (!child->Wait(m_nStopGraceMs)) {
          if (!child->Terminate()) {
            failure = u"Error killing process...";
            break;
          }
          forced = true;
          child->Wait(nr::ChildProcess::kWaitForever);
        }
        break;
      }
      // A program ended by force has stopped, whatever its last status was.
      if (failure.empty()) m_nExitCode = forced ? kExitStopped : child->ExitCode().value_or(1);
    }
  }
  if (!failure.empty()) {
    // Nothing the console gives up on goes on copying unseen: the program ends first.
    if (child && !child->Wait(0) && child->Terminate()) child->Wait(nr::ChildProcess::kWaitForever);
    if (m_pWriter) m_pWriter->WriteError(failure);
    m_nExitCode = -1;
  }
}

void CSessionRunner::StatusThreadProc() {
  if (!m_StatusListener) return;  // no display; the run goes on
  // Once the program has ended, everything it sent is already queued on the socket: the
  // thread then reads what is there without waiting, so a busy machine loses no last message.
  nr::PipeEnd program;
  for (;;) {
    const bool finished = m_bFinished;
    const auto status = m_StatusListener->Accept(program, finished ? 0 : kSliceMs);
    if (status == nr::PipeListener::Status::Connected) break;
    if (status == nr::PipeListener::Status::Error || finished) return;
  }
  std::vector<std::uint8_t> message;
  for (;;) {
    const bool finished = m_bFinished;
    const auto status = program.Receive(message, kMessageBytes, finished ? 0 : kSliceMs);
    if (status == nr::PipeEnd::Status::Timeout) {
      if (finished) return;
      continue;
    }
    if (status != nr::PipeEnd::Status::Message) return;  // the program closed its end
    ShowStatusMessage(nr::Utf16MessageText(message));
  }
}

void CSessionRunner::ShowStatusMessage(const std::u16string& message) {
  if (!m_pWriter) return;
  const std::u16string operation = ExtractElement(message, u"<OPERATION>", u"</OPERATION>");
  if (!operation.empty()) m_pWriter->WriteOperation(operation);
  // The program's errors look like operation texts, without the runner's own "-- ".
  const std::u16string error = ExtractElement(message, u"<ERROR>", u"</ERROR>");
  if (!error.empty()) m_pWriter->WriteOperation(error);
  const std::u16string progress = ExtractElement(message, u"<PROGRESS>", u"</PROGRESS>");
  if (!progress.empty()) m_pWriter->WriteProgress(nr::LeadingInt(progress));
}
