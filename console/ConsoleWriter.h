#pragma once
// The console program's output on standard output. On a terminal each operation text or
// error begins a new row and the percent stands at the right edge of that row, overwritten in
// place and blanked before the next text; elsewhere (a file, a pipe, a log) every text is a
// plain line and a percent is a line of its own when it changes. A hidden console shows
// nothing more.

#include <mutex>
#include <string>

class CConsoleWriter {
 public:
  // fd: the output; terminal: whether it is shown on a terminal (default: asked of fd).
  explicit CConsoleWriter(int fd = 1);
  CConsoleWriter(int fd, bool terminal);

  void Write(const std::u16string& text);
  void WriteOperation(const std::u16string& text);
  void WriteError(const std::u16string& text);
  void WriteProgress(int percent);
  void WriteProgressField(const std::u16string& text);
  // Nothing is shown any more (HideCommandLineWindow).
  void Hide() { hidden_ = true; }

 private:
  void Put(const std::string& bytes);
  int Width() const;

  int fd_;
  bool terminal_;
  bool hidden_ = false;
  int lastPercent_ = -1;
  std::mutex lock_;  // the status thread and the process thread both write
};
