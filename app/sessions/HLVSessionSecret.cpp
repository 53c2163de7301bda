/*
 * Turns a secret text into one line of hexadecimal and back. Protecting splits each UTF-16 unit
 * into two bytes, low byte first, seals them with the key file and puts the marker in front.
 * Unprotecting chooses the form by that marker and sends a text without it to the older reader.
 * Writing reports a failure as nullopt, while reading answers a text it can't take with an empty
 * string.
 */
#include "app/sessions/HLVSessionSecret.h"

#include <cstdint>
#include <vector>

#include "app/settings/HLVProduct.h"
#include "platform/crypto/SecretBox.h"
#include "platform/registry/Registry.h"

namespace {

constexpr std::u16string_view kMarker = u"NRP1:";
constexpr char16_t kHex[] = u"0123456789ABCDEF";

// Takes both letter cases, although new texts are written in upper case; -1 lets the callers
// reject the whole text.
int HexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  return -1;
}

// The mask sequence of the older form: the C run time's linear congruential generator from
// seed 1, sixteen bits of each state.
class OldMaskSequence {
 public:
  std::uint16_t Next() {
    // The unsigned product wraps at 32 bits, which the sequence relies on. From seed 1 the first
    // state is 2745024, whose upper half is the mask 41 (0x0029).
    state_ = state_ * 214013u + 2531011u;
    return static_cast<std::uint16_t>(state_ >> 16);
  }

 private:
  std::uint32_t state_ = 1;
};

std::u16string ReadOldForm(std::u16string_view stored) {
  OldMaskSequence masks;
  std::u16string clear;
  for (std::size_t i = 0; i + 4 <= stored.size(); i += 4) {
    unsigned unit = 0;
    for (std::size_t k = 0; k < 4; ++k) {
      const int digit = HexDigit(stored[i + k]);
      if (digit < 0) return {};
      unit = unit * 16 + static_cast<unsigned>(digit);
    }
    // With the first mask 0x0029, the digits "0068" give 0x0041, "A".
    clear += static_cast<char16_t>(unit ^ masks.Next());
  }
  return clear;
}

}  // namespace

std::filesystem::path HLVDefaultSecretKeyFile() {
  return nr::RegistryStore(kHLVCompanyKey, kHLVProductTitle).Folder() / "secret.key";
}

std::optional<std::u16string> HLVProtectSecret(std::u16string_view clear, const std::filesystem::path& keyFile) {
  // Stored without a marker, so it comes back through the older form, which also yields an empty
  // text.
  if (clear.empty()) return std::u16string();
  std::vector<std::uint8_t> bytes;
  for (char16_t unit : clear) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  const auto sealed = nr::SecretBox(keyFile).Seal(bytes);
  std::fill(bytes.begin(), bytes.end(), 0);
  if (!sealed) return std::nullopt;
  std::u16string stored(kMarker);
  for (std::uint8_t b : *sealed) {
    stored += kHex[b >> 4];
    stored += kHex[b & 0x0F];
  }
  return stored;
}

std::u16string HLVUnprotectSecret(std::u16string_view stored, const std::filesystem::path& keyFile) {
  if (!stored.starts_with(kMarker)) return ReadOldForm(stored);
  stored.remove_prefix(kMarker.size());
  if (stored.size() % 2 != 0) return {};
  std::vector<std::uint8_t> sealed;
  for (std::size_t i = 0; i < stored.size(); i += 2) {
    const int high = HexDigit(stored[i]), low = HexDigit(stored[i + 1]);
    if (high < 0 || low < 0) return {};
    sealed.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  const auto bytes = nr::SecretBox(keyFile).Open(sealed);
  if (!bytes || bytes->size() % 2 != 0) return {};
  std::u16string clear;
  for (std::size_t i = 0; i < bytes->size(); i += 2)
    clear += static_cast<char16_t>((*bytes)[i] | ((*bytes)[i + 1] << 8));
  return clear;
}
