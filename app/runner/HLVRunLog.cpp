#include "app/runner/HLVRunLog.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

#include "platform/text/Text.h"

namespace {

int OpenForAppending(const std::filesystem::path& file) {
  return ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

int Flock(int fd, int operation) {
  int rc;
  do rc = ::flock(fd, operation);
  while (rc != 0 && errno == EINTR);
  return rc;
}

bool WriteWhole(int fd, const std::u16string& text) {
  const std::string line = nr::ToUtf8(text) + "\n";
  // O_APPEND puts each write at the end as one piece; a short write is finished at the end too.
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool CHLVRunLog::Open(const std::filesystem::path& file) {
  Close();
  m_nFd = OpenForAppending(file);
  if (m_nFd < 0) return false;
  // Alone on the log: this run's log starts empty. Another run holds it: add to its lines.
  if (Flock(m_nFd, LOCK_EX | LOCK_NB) == 0 && ::ftruncate(m_nFd, 0) != 0) {
    // A log that can't be emptied is added to.
  }
  Flock(m_nFd, LOCK_SH);
  return true;
}

bool CHLVRunLog::WriteLine(const std::u16string& text) { return IsOpen() && WriteWhole(m_nFd, text); }

void CHLVRunLog::Close() {
  if (m_nFd >= 0) ::close(m_nFd);  // lets go of the lock
  m_nFd = -1;
}

bool CHLVRunLog::AppendLine(const std::filesystem::path& file, const std::u16string& text) {
  const int fd = OpenForAppending(file);
  if (fd < 0) return false;
  const bool written = WriteWhole(fd, text);
  ::close(fd);
  return written;
}
