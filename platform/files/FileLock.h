#pragma once
// A lock that one running process holds on a file for as long as it lives: an advisory
// whole-file lock (flock) that the system lets go of when the process ends in any way, a
// crash included, so a lock is never left behind.

#include <filesystem>
#include <optional>
#include <utility>

namespace nr {

class FileLock {
 public:
  FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileLock& operator=(FileLock&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

  enum class Result { Locked, Busy, Error };
  // Takes the lock without waiting; the file is made (mode 0600) when missing. Busy when
  // another open file description holds it.
  static std::optional<FileLock> TryLock(const std::filesystem::path& file, Result& result);

 private:
  explicit FileLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace nr
