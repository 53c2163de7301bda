#pragma once
// The named pipes between the console program and the windowed program: Unix-domain
// SOCK_SEQPACKET sockets, which keep message boundaries as message-mode pipes do. They live
// in a private folder of the user (mode 0700: $XDG_RUNTIME_DIR/velmora, else
// /tmp/velmora-<uid>); each end accepts only a peer of its own user (SO_PEERCRED), and a
// listener serves exactly one client: once it has one, its name is removed.
//
// Pipe names keep their Windows form ("\\.\pipe\<name>"); <name> becomes the socket's file
// name in the private folder and may not name anything outside it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nr {

// The private folder, created when missing; nothing when it cannot be made private.
std::optional<std::filesystem::path> PrivatePipeFolder();
// The socket path of a pipe name; nothing for a name that is empty, leaves the folder or
// does not fit a socket address.
std::optional<std::filesystem::path> PipeSocketPath(std::u16string_view pipeName);

// A text as one pipe message: its UTF-16LE units and a terminating NUL unit.
std::vector<std::uint8_t> Utf16Message(std::u16string_view text);
// The text of a message: its UTF-16LE units up to the first NUL; an odd last byte is dropped.
std::u16string Utf16MessageText(std::span<const std::uint8_t> message);

// One connected end.
class PipeEnd {
 public:
  PipeEnd() = default;
  explicit PipeEnd(int fd) : fd_(fd) {}
  PipeEnd(PipeEnd&& other) noexcept;
  PipeEnd& operator=(PipeEnd&& other) noexcept;
  PipeEnd(const PipeEnd&) = delete;
  PipeEnd& operator=(const PipeEnd&) = delete;
  ~PipeEnd();

  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // One message; false when the peer is gone or the write failed.
  bool Send(std::span<const std::uint8_t> message);

  enum class Status { Message, Closed, Timeout, Error };
  // Waits up to timeoutMs for one message of at most maxBytes (longer ones are cut).
  Status Receive(std::vector<std::uint8_t>& message, std::size_t maxBytes, std::uint32_t timeoutMs);

 private:
  int fd_ = -1;
};

// The serving end before its client has come.
class PipeListener {
 public:
  PipeListener() = default;
  PipeListener(PipeListener&& other) noexcept;
  PipeListener& operator=(PipeListener&& other) noexcept;
  PipeListener(const PipeListener&) = delete;
  PipeListener& operator=(const PipeListener&) = delete;
  ~PipeListener();  // removes the name when no client came

  // Creates the pipe; fails when the name is invalid or already taken (error: errno value).
  static std::optional<PipeListener> Create(std::u16string_view pipeName, int& error);

  enum class Status { Connected, Timeout, Error };
  // Waits up to timeoutMs for the one client of the same user (others are turned away and
  // the wait goes on); once connected the name is removed and the listener closed.
  Status Accept(PipeEnd& client, std::uint32_t timeoutMs);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

 private:
  int fd_ = -1;
  std::filesystem::path path_;
};

// Opens the client end of a pipe once, without waiting. error: ENOENT when nobody serves the
// name yet (also while the server is just starting), EPERM when the server is another user's.
std::optional<PipeEnd> ConnectPipe(std::u16string_view pipeName, int& error);

}  // namespace nr
