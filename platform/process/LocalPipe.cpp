/*
 * Carries messages between programs of one user over Unix-domain sequenced-packet sockets, named
 * by files in a private folder. Both sides turn the pipe name into a path through PipeSocketPath:
 * Create binds and listens there, ConnectPipe connects to it once, and Accept hands over the first
 * peer with the same user id. From then on each side holds a PipeEnd that sends and receives whole
 * messages. An object owns its descriptor, and a listener also its socket file, until Close or a
 * move.
 */
#include "platform/process/LocalPipe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/text/Text.h"

namespace nr {

namespace {

constexpr std::u16string_view kPipePrefix = u"\\\\.\\pipe\\";

// The kernel records these credentials when the connection is set up, so the peer does not supply
// them. A failed query counts as another user.
bool PeerIsOurUser(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == ::getuid();
}

// The size test leaves room for the terminating NUL: with the 108-byte sun_path of Linux, the
// longest path that fits has 107 bytes.
bool MakeAddress(const std::filesystem::path& path, sockaddr_un& address) {
  address = {};
  address.sun_family = AF_UNIX;
  const std::string& text = path.native();
  if (text.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return true;
}

// Waits for fd to be readable; 1 ready, 0 time-out, -1 error.
int WaitReadable(int fd, std::uint32_t timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // The remaining time is worked out anew each round, so signals do not stretch the wait:
    // interrupted 30 ms into a 100 ms wait, poll is called again with about 70. A passed deadline
    // gives 0, which looks once without waiting.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int rc = ::poll(&p, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (rc >= 0) return rc > 0 ? 1 : 0;
    if (errno != EINTR) return -1;
  }
}

}  // namespace

std::vector<std::uint8_t> Utf16Message(std::u16string_view text) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() * 2 + 2);
  for (char16_t unit : text) {
    // The low byte goes first whatever the machine's own order: U+20AC is sent as AC 20.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

std::u16string Utf16MessageText(std::span<const std::uint8_t> message) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < message.size(); i += 2) {
    const auto unit = static_cast<char16_t>(message[i] | (message[i + 1] << 8));
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

std::optional<std::filesystem::path> PrivatePipeFolder() {
  std::filesystem::path folder;
  // The runtime folder must be set, not empty and writable, else the name under /tmp is used. Two
  // programs meet only when both come to the same choice.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime && ::access(runtime, W_OK) == 0)
    folder = std::filesystem::path(runtime) / "velmora";
  else
    folder = "/tmp/velmora-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
  // Only a real folder of ours that nobody else can enter will do (never follow a link).
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) return std::nullopt;
  // A folder of ours found at 0755 has 055 under the mask and is closed to 0700.
  if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> PipeSocketPath(std::u16string_view pipeName) {
  // The prefix is optional: a name with it and the same name without it lead to one socket file.
  if (pipeName.starts_with(kPipePrefix)) pipeName.remove_prefix(kPipePrefix.size());
  // A slash would lead out of the folder, and a NUL would cut the path short in system calls. The
  // view's length is given as 2 because its NUL would otherwise end it after the slash.
  if (pipeName.empty() || pipeName == u"." || pipeName == u".." ||
      pipeName.find_first_of(std::u16string_view(u"/\0", 2)) != std::u16string_view::npos)
    return std::nullopt;
  const auto folder = PrivatePipeFolder();
  if (!folder) return std::nullopt;
  std::filesystem::path path = *folder / ToUtf8(pipeName);
  // This address is thrown away; building it only proves that the path fits.
  sockaddr_un address;
  if (!MakeAddress(path, address)) return std::nullopt;
  return path;
}

PipeEnd::PipeEnd(PipeEnd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

PipeEnd& PipeEnd::operator=(PipeEnd&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

PipeEnd::~PipeEnd() { Close(); }

// Resetting fd_ lets Close run twice, as when the destructor follows an explicit call, without
// closing a descriptor number that has been reused since.
void PipeEnd::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

bool PipeEnd::Send(std::span<const std::uint8_t> message) {
  if (fd_ < 0) return false;
  ssize_t n;
  // MSG_NOSIGNAL turns a vanished peer into an error result; without it SIGPIPE could end the
  // program.
  do n = ::send(fd_, message.data(), message.size(), MSG_NOSIGNAL);
  while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(message.size());
}

PipeEnd::Status PipeEnd::Receive(std::vector<std::uint8_t>& message, std::size_t maxBytes, std::uint32_t timeoutMs) {
  message.clear();
  if (fd_ < 0) return Status::Error;
  const int ready = WaitReadable(fd_, timeoutMs);
  if (ready == 0) return Status::Timeout;
  if (ready < 0) return Status::Error;
  // The buffer is opened to maxBytes for the read and cut to the received length afterwards. What
  // a packet holds beyond maxBytes is discarded by recv, not kept for the next call.
  message.resize(maxBytes);
  ssize_t n;
  do n = ::recv(fd_, message.data(), maxBytes, 0);
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    message.clear();
    return errno == ECONNRESET ? Status::Closed : Status::Error;
  }
  message.resize(static_cast<std::size_t>(n));
  // A sequenced-packet socket reads 0 bytes only at the end; nobody sends empty messages here.
  return n == 0 ? Status::Closed : Status::Message;
}

PipeListener::PipeListener(PipeListener&& other) noexcept { *this = std::move(other); }

PipeListener& PipeListener::operator=(PipeListener&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

PipeListener::~PipeListener() { Close(); }

// Closing a socket leaves its file behind, so the name is removed here as well. A listener that is
// closed or moved from has fd_ at -1 and removes nothing, so it cannot delete a name that was
// bound again later.
void PipeListener::Close() {
  if (fd_ >= 0) {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  fd_ = -1;
  path_.clear();
}

std::optional<PipeListener> PipeListener::Create(std::u16string_view pipeName, int& error) {
  const auto path = PipeSocketPath(pipeName);
  sockaddr_un address;
  if (!path || !MakeAddress(*path, address)) {
    error = EINVAL;
    return std::nullopt;
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  // bind fails when the name exists: a pipe is never taken over from its owner.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    error = errno;
    ::close(fd);
    return std::nullopt;
  }
  // From bind on the name exists, so a failure here must remove it, or the next Create would find
  // it taken.
  if (::listen(fd, 4) != 0) {
    error = errno;
    ::close(fd);
    ::unlink(path->c_str());
    return std::nullopt;
  }
  PipeListener listener;
  listener.fd_ = fd;
  listener.path_ = *path;
  error = 0;
  return listener;
}

PipeListener::Status PipeListener::Accept(PipeEnd& client, std::uint32_t timeoutMs) {
  if (fd_ < 0) return Status::Error;
  // One deadline covers all rounds, so peers turned away do not lengthen the wait.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const int ready = WaitReadable(fd_, static_cast<std::uint32_t>(std::max<std::int64_t>(0, left.count())));
    if (ready == 0) return Status::Timeout;
    if (ready < 0) return Status::Error;
    const int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      // These errors concern one attempt only, such as a client that left before it was accepted.
      if (errno == EINTR || errno == ECONNABORTED || errno == EAGAIN) continue;
      return Status::Error;
    }
    if (!PeerIsOurUser(fd)) {
      ::close(fd);
      continue;
    }
    client = PipeEnd(fd);
    // The accepted connection has its own descriptor and goes on, while the name becomes free for
    // a new Create.
    Close();  // one client per pipe
    return Status::Connected;
  }
}

std::optional<PipeEnd> ConnectPipe(std::u16string_view pipeName, int& error) {
  const auto path = PipeSocketPath(pipeName);
  sockaddr_un address;
  if (!path || !MakeAddress(*path, address)) {
    error = EINVAL;
    return std::nullopt;
  }
  const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  PipeEnd end(fd);  // closes the socket on every failure below
  int rc;
  do rc = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // A name that exists while its server is not listening yet counts as absent.
    error = (errno == ECONNREFUSED) ? ENOENT : errno;
    return std::nullopt;
  }
  if (!PeerIsOurUser(fd)) {
    error = EPERM;
    return std::nullopt;
  }
  error = 0;
  return end;
}

}  // namespace nr
