/*
 * Opens the file and locks its descriptor, which the returned FileLock then owns until it is
 * destroyed.
 */
#include "platform/files/FileLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace nr {

FileLock::~FileLock() {
  // A moved-from lock holds -1 and closes nothing.
  if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
}

std::optional<FileLock> FileLock::TryLock(const std::filesystem::path& file, Result& result) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    result = Result::Error;
    return std::nullopt;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // errno is read before close, which could change it.
    result = errno == EWOULDBLOCK ? Result::Busy : Result::Error;
    ::close(fd);
    return std::nullopt;
  }
  result = Result::Locked;
  return FileLock(fd);
}

}  // namespace nr
