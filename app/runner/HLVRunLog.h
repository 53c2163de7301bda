#pragma once
// The run log file of one run. Runs of several processes may share one log (two scheduled
// tasks due in the same minute): each line goes to the end of the file in one write of the
// whole line, and a run empties the log at its start only when no other run is writing it
// (each run holds a shared lock on the file while it runs).

#include <filesystem>
#include <string>

class CHLVRunLog {
 public:
  CHLVRunLog() = default;
  CHLVRunLog(const CHLVRunLog&) = delete;
  CHLVRunLog& operator=(const CHLVRunLog&) = delete;
  ~CHLVRunLog() { Close(); }

  // Begins a run's log (mode 0600 when made); false when the file can't be opened.
  bool Open(const std::filesystem::path& file);
  bool IsOpen() const { return m_nFd >= 0; }
  // The line as UTF-8 and a line feed; false when it could not be written whole.
  bool WriteLine(const std::u16string& text);
  void Close();

  // One line at the end of a log that no run holds open.
  static bool AppendLine(const std::filesystem::path& file, const std::u16string& text);

 private:
  int m_nFd = -1;
};
