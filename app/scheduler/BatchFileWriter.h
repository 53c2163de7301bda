#pragma once
// The script a scheduled task starts: a POSIX sh script that runs the console program with the
// task's stored session. It reads
//
//   #!/bin/sh
//   # File:Tavrel_Cons
//   # Session:<session name>
//   # -------------------------------------------------------
//   exec '<program folder>Tavrel_Cons' '/Session:<session name>'
//
// Every argument is quoted for the shell, so a session name reaches the console program byte for
// byte whatever it holds (blanks, quotes, $, back-quotes, non-ASCII letters). The script is
// written to a temporary file and renamed into place with mode 0700, so a task never starts a
// half-written script.

#include <string>

#include "app/scheduler/LineFileWriter.h"

// The console program's file name: the product key and "_Cons".
std::u16string GetConsoleProgramName();

class CBatchFileWriter : public CLineFileWriter {
 public:
  // The script's path (absolute, or relative to the program folder), the session, the console
  // program's file name and the program folder (with its trailing "/").
  void Set(const std::u16string& batchPath, const std::u16string& session, const std::u16string& programFile,
           const std::u16string& programFolder);

  // The script's full text.
  std::string ScriptText() const;
  // The path the script goes to.
  std::u16string ScriptPath() const;
  // Writes the script; false when it could not be written (nothing is left behind then).
  bool WriteTaskBatch();

  // Whether the file at `path` is a task script this program wrote (the scheduling page removes
  // only those).
  static bool IsTaskScript(const std::u16string& path);

  std::u16string m_strBatchPath;
  std::u16string m_strSession;
  std::u16string m_strProgramFile;
  std::u16string m_strProgramFolder;
};
