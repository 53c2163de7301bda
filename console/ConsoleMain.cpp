// Tavrel_Cons: runs one stored session of the windowed program Tavrel from a console.
//
//   Tavrel_Cons /Session:"Session Name"
//
// Prints the run's operations, errors and progress; Ctrl+C asks the run to stop. The exit
// code is the run's result (0 success, 1 failed, 2 completed with errors, 3 stopped) or -1
// for the console program's own failures.

#include <signal.h>

#include "console/ConsoleMain.h"
#include "console/ConsoleWriter.h"
#include "console/SessionRunner.h"
#include "platform/process/CommandLine.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

constexpr char16_t kProductTitle[] = u"Velmora for MSSQL & DB2";
constexpr char16_t kProductKey[] = u"Tavrel";

CSessionRunner g_runner;

void ConsoleCtrlHandler(int) { g_runner.RequestStop(); }

}  // namespace

std::u16string ConsoleString(unsigned id) {
  switch (id) {
    case 103: return u"%s command line helper.\r\n";
    case 104: return u"Invalid arguments.\r\n\r\nUsage: \r\n  %s_Cons /Session:\"Session Name\"\r\n";
    default: return {};
  }
}

void PrintResourceMessage(CConsoleWriter& writer, unsigned id) {
  writer.Write(nr::Format(ConsoleString(id), kProductKey));
}

int ConsoleMain(int argc, char** argv, CConsoleWriter& writer) {
  // Ctrl+C, a closed terminal and a termination request all ask the run to stop.
  struct sigaction action {};
  action.sa_handler = ConsoleCtrlHandler;
  sigemptyset(&action.sa_mask);
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaction(sig, &action, nullptr);

  PrintResourceMessage(writer, 103);
  if (argc != 2) {
    PrintResourceMessage(writer, 104);
    return -1;
  }
  const std::u16string sessionName = GetSessionArgument(nr::FromUtf8(argv[1]));
  if (sessionName.empty()) {
    PrintResourceMessage(writer, 104);
    return -1;
  }
  // A name that would arrive changed, or not at all, is refused rather than run as another.
  if (!nr::IsWholeUtf8(argv[1]) || !nr::IsPassableName(sessionName)) {
    writer.Write(nr::Format(u"The session name cannot be passed to %s whole: it must be UTF-8 text of at most %d characters.\r\n",
                            kProductKey, static_cast<int>(nr::kMaxPassedNameLength)));
    return -1;
  }
  if (IsCommandLineWindowHidden(kProductTitle)) writer.Hide();
  const int code = g_runner.Run(kProductTitle, kProductKey, sessionName, &writer);
  writer.Write(u"\r\n");
  return code;
}
