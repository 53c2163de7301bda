/*
 * Converts values between text and bytes by shifting and masking whole 16-bit units, so the result
 * does not depend on the byte order of the machine. The comparison and the change of class are
 * built on the two conversions, which leave their argument as it was; only NRTakeValueClass alters
 * a value.
 */
#include "model/NRBinaryText.h"

#include <algorithm>

#include "model/NRVariant.h"

std::vector<std::uint8_t> NRBinaryBytes(const CNRVariant& value) {
  if (value.IsNULL()) return {};
  if (value.GetType() == dtBinary) {
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value.GetRawData(length);
    return std::vector<std::uint8_t>(bytes, bytes + length);
  }
  const std::u16string_view text = value.GetWideText();
  std::vector<std::uint8_t> bytes;
  bytes.reserve(2 * text.size());
  for (char16_t unit : text) {
    // Low byte first: the unit 0x0416 gives the bytes 16 04.
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return bytes;
}

std::u16string NRBinaryText(const CNRVariant& value) {
  if (value.IsNULL()) return {};
  if (value.GetType() != dtBinary) return std::u16string(value.GetWideText());
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value.GetRawData(length);
  // Rounding up keeps an odd last byte: 41 00 42 makes two units, 0x0041 and 0x0042. The zero fill
  // matters because the loop ORs each byte into its unit.
  std::u16string text((length + 1) / 2, u'\0');
  for (std::uint32_t i = 0; i < length; ++i)
    text[i / 2] = static_cast<char16_t>(text[i / 2] | (bytes[i] << (i % 2 ? 8 : 0)));
  return text;
}

bool NRSameBinaryText(const CNRVariant& a, const CNRVariant& b) {
  const bool aBinary = a.GetType() == dtBinary, bBinary = b.GetType() == dtBinary;
  if (aBinary == bBinary || a.IsNULL() || b.IsNULL()) return false;
  const CNRVariant& binary = aBinary ? a : b;
  const CNRVariant& text = aBinary ? b : a;
  if (text.GetType() != dtText) return false;
  std::uint32_t length = 0;
  const std::uint8_t* bytes = binary.GetRawData(length);
  const std::vector<std::uint8_t> form = NRBinaryBytes(text);
  // The sizes are compared first, so std::equal cannot run past the end of the binary value's
  // bytes.
  return form.size() == length && std::equal(form.begin(), form.end(), bytes);
}

void NRTakeValueClass(CNRVariant& value, DataTypes type) {
  const DataTypes own = value.GetType();
  if (!value.IsNULL() && own == dtBinary && type == dtText) {
    value.SetWideString(NRBinaryText(value), type);
  } else if (!value.IsNULL() && own == dtText && type == dtBinary && value.GetEncoding() != teUTF16) {
    // A text held as UTF-16 already is its binary form; any other is converted.
    static const std::uint8_t kNone = 0;  // an empty text gives an empty value, not a NULL
    const std::vector<std::uint8_t> bytes = NRBinaryBytes(value);
    value.SetData(bytes.empty() ? &kNone : bytes.data(), static_cast<std::uint32_t>(bytes.size()), type);
  } else {
    value.SetType(type);
  }
}
