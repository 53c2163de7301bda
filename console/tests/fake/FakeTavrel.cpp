// A stand-in for the windowed program in the console program's tests. FAKE_TAVREL_MODE:
//   no-pipe      ends at once with 1, serving no command pipe (an unknown session)
//   exit:N       serves the command pipe, reports a few status elements and ends with N
//   stop         serves the command pipe and ends with 3 once "<STOP>" arrives; the bytes of
//                the message go to the file FAKE_TAVREL_RECORD
//   ignore-stop  serves the command pipe and never ends by itself
//   silent       writes its process id to FAKE_TAVREL_RECORD, then waits for ever without
//                serving its command pipe (a program that hangs while it prepares)

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/process/CommandLine.h"
#include "platform/process/LocalPipe.h"
#include "platform/text/Text.h"

int main(int argc, char** argv) {
  nr::SetProcessArguments(argc, argv);
  const std::string mode = std::getenv("FAKE_TAVREL_MODE") ? std::getenv("FAKE_TAVREL_MODE") : "";
  if (mode == "no-pipe") return 1;
  if (mode == "silent") {
    if (const char* record = std::getenv("FAKE_TAVREL_RECORD")) {
      const std::string temp = std::string(record) + ".tmp";  // the id appears whole
      std::ofstream(temp) << ::getpid() << '\n';
      std::rename(temp.c_str(), record);
    }
    for (;;) ::pause();
  }
  const auto args = nr::ProcessArguments();
  int error = 0;
  auto listener = nr::PipeListener::Create(nr::SwitchValue(args, u"/Pipe_Command:").value_or(u""), error);
  if (!listener) return 9;
  nr::PipeEnd console;
  if (listener->Accept(console, 10000) != nr::PipeListener::Status::Connected) return 8;
  auto status = nr::ConnectPipe(nr::SwitchValue(args, u"/Pipe_Status:").value_or(u""), error);

  if (mode.rfind("exit:", 0) == 0) {
    if (status) {
      status->Send(nr::Utf16Message(u"<OPERATION>Creating table 'T'.</OPERATION>"));
      status->Send(nr::Utf16Message(u"<PROGRESS>57</PROGRESS>"));
      status->Send(nr::Utf16Message(u"<OPERATION></OPERATION>"));
      status->Send(nr::Utf16Message(u"<ERROR>Table 'T' failed.</ERROR>"));
      status->Send(nr::Utf16Message(u"<OPERATION>Done.</OPERATION><ERROR>E</ERROR><PROGRESS>x</PROGRESS>"));
    }
    return std::atoi(mode.c_str() + 5);
  }
  std::vector<std::uint8_t> received;
  for (;;) {
    const auto got = console.Receive(received, 4096, 60000);
    if (got != nr::PipeEnd::Status::Message) return 7;
    if (mode == "stop") {
      if (const char* record = std::getenv("FAKE_TAVREL_RECORD"))
        std::ofstream(record, std::ios::binary).write(reinterpret_cast<const char*>(received.data()),
                                                      static_cast<std::streamsize>(received.size()));
      return 3;
    }
  }
}
