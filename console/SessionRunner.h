#pragma once
// The console program's run of one stored session: it starts the windowed program with the
// session's name and two fresh pipe names, shows what the program reports on the status pipe,
// passes a stop request (Ctrl+C, a closed terminal, a termination request) on as "<STOP>" on
// the command pipe, and returns the program's exit code, which is the operation's result.
//
// Its own failures are printed after "\n-- " and return -1: the program can't be started,
// the command pipe can't be reached (the program ended before serving it: the session is
// unknown or can't be prepared), or a program that outlived the grace after "<STOP>" can't
// be ended. A program that had to be ended by force is a stopped run: 3 (also one that was
// asked to stop while it prepared and served no command pipe within the grace). Whenever the console
// gives up on a program it started, it ends the program and waits for it first.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/process/LocalPipe.h"

class CConsoleWriter;

// The session name of the one argument "/Session:name" (the switch starts the argument; the
// name is the rest, one pair of enclosing quotes removed); empty when the switch is missing or
// nothing follows it.
std::u16string GetSessionArgument(const std::u16string& argument);
// The text between the first open tag and the first close tag; empty when either is missing
// or the close tag starts before the open tag ends.
std::u16string ExtractElement(const std::u16string& message, const std::u16string& openTag,
                              const std::u16string& closeTag);
// Whether the windowed program's settings ask for a hidden console.
bool IsCommandLineWindowHidden(const std::u16string& title);

class CSessionRunner {
 public:
  static constexpr int kExitStopped = 3;

  int Run(const std::u16string& title, const std::u16string& productKey, const std::u16string& sessionName,
          CConsoleWriter* writer);
  // Async-signal-safe: only sets the flag.
  void RequestStop() { m_bStopRequested.store(true); }
  int GetExitCode() const { return m_nExitCode; }

  static std::u16string CreatePipeBaseName();
  // The program path and its arguments (the pipe names in their Windows form).
  static std::vector<std::string> BuildCommandLine(const std::u16string& homeFolder, const std::u16string& productKey,
                                                   const std::u16string& sessionName,
                                                   const std::u16string& commandPipeName,
                                                   const std::u16string& statusPipeName);
  static std::u16string ReadHomeDir(const std::u16string& title);

  // How long a program may take to end after "<STOP>" before it is ended by force.
  void SetStopGrace(std::uint32_t milliseconds) { m_nStopGraceMs = milliseconds; }

 private:
  void ProcessThreadProc();
  void StatusThreadProc();
  void ShowStatusMessage(const std::u16string& message);

  std::atomic<bool> m_bFinished{false};
  std::atomic<bool> m_bStopRequested{false};
  CConsoleWriter* m_pWriter = nullptr;
  int m_nExitCode = 0;
  std::u16string m_strHomeFolder;
  std::vector<std::string> m_CommandLine;
  std::u16string m_strCommandPipeName;
  std::u16string m_strStatusPipeName;
  std::optional<nr::PipeListener> m_StatusListener;
  std::uint32_t m_nStopGraceMs = 20000;
};
