/*
 * Draws 16 bytes from the kernel's random generator, stamps the version and variant bits, and
 * writes them in array order as braced hexadecimal.
 */
#include "platform/text/Guid.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace nr {

std::optional<std::u16string> NewGuidText() {
  std::uint8_t b[16];
  std::size_t got = 0;
  while (got < sizeof b) {
    // getrandom may deliver fewer bytes than asked, so each call continues at got.
    const ssize_t n = getrandom(b + got, sizeof b - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    got += static_cast<std::size_t>(n);
  }
  b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);  // version 4
  b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);  // RFC 4122 variant
  static constexpr char16_t kHex[] = u"0123456789ABCDEF";
  std::u16string text;
  text.reserve(38);
  text.push_back(u'{');
  for (int i = 0; i < 16; ++i) {
    // Hyphens before these bytes group the digits 8-4-4-4-12.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back(u'-');
    text.push_back(kHex[b[i] >> 4]);
    text.push_back(kHex[b[i] & 0x0F]);
  }
  text.push_back(u'}');
  return text;
}

}  // namespace nr
