#pragma once
// Protection of the secrets the programs keep in files (passwords in session files): the
// stand-in for the Windows data protection API. Authenticated encryption (libsodium
// secretbox, XSalsa20-Poly1305) with a per-user key that is made on first use and kept in a
// file of mode 0600 beside the settings. A sealed text that was changed, or sealed with
// another key, does not open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace nr {

class SecretBox {
 public:
  explicit SecretBox(std::filesystem::path keyFile);

  // Nonce followed by the sealed bytes; nothing when no key can be had or made.
  std::optional<std::vector<std::uint8_t>> Seal(std::span<const std::uint8_t> clear) const;
  // Nothing when the bytes were not sealed with this key or were changed since.
  std::optional<std::vector<std::uint8_t>> Open(std::span<const std::uint8_t> sealed) const;

  const std::filesystem::path& KeyFile() const { return keyFile_; }

 private:
  // The key, made and stored when the file does not exist yet (create false: only read).
  std::optional<std::vector<std::uint8_t>> Key(bool create) const;

  std::filesystem::path keyFile_;
};

}  // namespace nr
