/*
 * Converts UTF-16 text to UTF-8 and writes it to one descriptor, laid out for a terminal or as
 * plain lines depending on terminal_. The writing methods hold lock_ while they call Put, which
 * takes no lock itself and drops its bytes once hidden_ is set. lock_ is not recursive, so a
 * method calls another locking one only while not holding it.
 */
#include "console/ConsoleWriter.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/Format.h"
#include "platform/text/Text.h"

CConsoleWriter::CConsoleWriter(int fd) : CConsoleWriter(fd, ::isatty(fd) == 1) {}

CConsoleWriter::CConsoleWriter(int fd, bool terminal) : fd_(fd), terminal_(terminal) {}

void CConsoleWriter::Put(const std::string& bytes) {
  if (hidden_) return;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.data() + done, bytes.size() - done);
    // A signal can interrupt the write before any byte is out; the same remainder is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // results are not looked at
    done += static_cast<std::size_t>(n);
  }
}

int CConsoleWriter::Width() const {
  winsize size{};
  // Width() - 5 stays at least 1: at the fallback of 80 the cursor moves 75 right, to column 76,
  // leaving room for "100%".
  return ::ioctl(fd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 5 ? size.ws_col : 80;
}

void CConsoleWriter::Write(const std::u16string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  std::string bytes = nr::ToUtf8(text);
  // Plain lines end with LF alone off a terminal.
  if (!terminal_) std::erase(bytes, '\r');
  Put(bytes);
}

void CConsoleWriter::WriteProgressField(const std::u16string& text) {
  std::lock_guard<std::mutex> guard(lock_);
  if (!terminal_) return;
  // Column (width - 5) of the cursor's row.
  Put("\r\x1b[" + std::to_string(Width() - 5) + "C" + nr::ToUtf8(text));
}

void CConsoleWriter::WriteProgress(int percent) {
  if (terminal_) {
    WriteProgressField(nr::Format(u"%d%%", percent));
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  // lastPercent_ starts at -1, so a first 0 is printed.
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  Put(std::to_string(percent) + "%\n");
}

void CConsoleWriter::WriteOperation(const std::u16string& text) {
  if (terminal_) {
    // Four blanks cover a percent as wide as "100%" before the row is left.
    WriteProgressField(u"    ");
    std::lock_guard<std::mutex> guard(lock_);
    Put("\r\n" + nr::ToUtf8(text));
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  Put(nr::ToUtf8(text) + "\n");
}

void CConsoleWriter::WriteError(const std::u16string& text) {
  if (terminal_) {
    WriteProgressField(u"    ");
    std::lock_guard<std::mutex> guard(lock_);
    Put("\r\n-- " + nr::ToUtf8(text));
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  Put("-- " + nr::ToUtf8(text) + "\n");
}
