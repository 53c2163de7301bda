/*
 * Seals and opens byte strings with a key that is read from the key file for each call and wiped
 * from memory afterwards. Seal may create the key file when there is none; Open never does. Both
 * go through Key, which starts libsodium before anything else. Every failure comes back as an
 * empty optional, without saying which step failed.
 */
#include "platform/crypto/SecretBox.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace nr {

namespace {

// The static runs sodium_init once, even with several threads; a result of 1 means it was already
// initialised, so it counts as ready.
bool SodiumReady() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<std::uint8_t>> ReadKey(const std::filesystem::path& file) {
  // O_NOFOLLOW makes the open fail when the last part of the path is a symbolic link.
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  // One byte more than a key, so a file that is too long reads as 33 bytes and is refused instead
  // of being cut to 32.
  std::vector<std::uint8_t> key(crypto_secretbox_KEYBYTES + 1);
  struct stat st {};
  // The key must be ours and readable by us alone; anything else is not trusted.
  const bool trusted = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid() &&
                       (st.st_mode & 077) == 0;
  ssize_t got = 0;
  if (trusted) {
    do got = ::read(fd, key.data(), key.size());
    while (got < 0 && errno == EINTR);
  }
  ::close(fd);
  if (!trusted || got != static_cast<ssize_t>(crypto_secretbox_KEYBYTES)) return std::nullopt;
  key.resize(crypto_secretbox_KEYBYTES);
  return key;
}

// Writes a fresh key to a temporary file and links it in place, so two programs starting at
// once agree on one key: the loser of the race reads the winner's.
void MakeKey(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temp = file;
  temp += ".new" + std::to_string(::getpid());
  // O_EXCL refuses a name that already exists, so no other file is overwritten.
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::vector<std::uint8_t> key(crypto_secretbox_KEYBYTES);
  randombytes_buf(key.data(), key.size());
  // The key is flushed before it gets its final name.
  const bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size()) && ::fsync(fd) == 0;
  sodium_memzero(key.data(), key.size());
  ::close(fd);
  // Unlike a rename, link fails when the target exists, so a key already in place is never
  // replaced. The result is ignored because Key reads the file again either way.
  if (written) (void)::link(temp.c_str(), file.c_str());
  ::unlink(temp.c_str());
}

}  // namespace

SecretBox::SecretBox(std::filesystem::path keyFile) : keyFile_(std::move(keyFile)) {}

std::optional<std::vector<std::uint8_t>> SecretBox::Key(bool create) const {
  if (!SodiumReady()) return std::nullopt;
  auto key = ReadKey(keyFile_);
  // A key is made only when the file is absent. One that exists but is refused by ReadKey stays as
  // it is, since a new key could not open what was sealed with the old one.
  if (!key && create && ::access(keyFile_.c_str(), F_OK) != 0) {
    MakeKey(keyFile_);
    key = ReadKey(keyFile_);
  }
  return key;
}

std::optional<std::vector<std::uint8_t>> SecretBox::Seal(std::span<const std::uint8_t> clear) const {
  auto key = Key(true);
  if (!key) return std::nullopt;
  // Layout: 24 bytes of nonce, 16 of authentication tag, then the ciphertext; 5 clear bytes give
  // 45.
  std::vector<std::uint8_t> sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + clear.size());
  // Each sealing draws a new nonce, as one key must not use a nonce twice. It is stored in front
  // because opening needs it.
  randombytes_buf(sealed.data(), crypto_secretbox_NONCEBYTES);
  const int rc = crypto_secretbox_easy(sealed.data() + crypto_secretbox_NONCEBYTES, clear.data(), clear.size(),
                                       sealed.data(), key->data());
  sodium_memzero(key->data(), key->size());
  if (rc != 0) return std::nullopt;
  return sealed;
}

std::optional<std::vector<std::uint8_t>> SecretBox::Open(std::span<const std::uint8_t> sealed) const {
  // Anything under 40 bytes cannot hold nonce and tag, and would make the size subtraction below
  // wrap around. Exactly 40 is a sealed empty text.
  if (sealed.size() < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  auto key = Key(false);
  if (!key) return std::nullopt;
  std::vector<std::uint8_t> clear(sealed.size() - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES);
  const int rc = crypto_secretbox_open_easy(clear.data(), sealed.data() + crypto_secretbox_NONCEBYTES,
                                            sealed.size() - crypto_secretbox_NONCEBYTES, sealed.data(), key->data());
  sodium_memzero(key->data(), key->size());
  if (rc != 0) return std::nullopt;
  return clear;
}

}  // namespace nr
