/*
 * Defines the exception type of the ADO layer, the codes it carries and two helpers that throw it
 * ready-made. An Error holds its text twice, in UTF-16 and in UTF-8, and both copies are fixed at
 * construction.
 */
#pragma once
// The error every ADO operation raises: a description and an HRESULT, as ADO's
// _com_error carries them.

#include <cstdint>
#include <exception>
#include <string>

namespace ado {

// HRESULTs the layer raises.
inline constexpr std::int32_t kErrFail = static_cast<std::int32_t>(0x80004005);
inline constexpr std::int32_t kErrInCommand = static_cast<std::int32_t>(0x80040E14);     // the provider's SQL failed
inline constexpr std::int32_t kErrTypeMismatch = static_cast<std::int32_t>(0x80020005);
inline constexpr std::int32_t kErrOverflow = static_cast<std::int32_t>(0x8002000A);
inline constexpr std::int32_t kErrProviderNotFound = static_cast<std::int32_t>(0x800A0E7A);
// The cast brings a value above the int32 range to its negative form: 0x800A0E78 becomes
// -2146824584.
inline constexpr std::int32_t kErrObjectClosed = static_cast<std::int32_t>(0x800A0E78);
inline constexpr std::int32_t kErrObjectOpen = static_cast<std::int32_t>(0x800A0E79);
inline constexpr std::int32_t kErrNoCurrentRecord = static_cast<std::int32_t>(0x800A0BCD);
inline constexpr std::int32_t kErrItemNotFound = static_cast<std::int32_t>(0x800A0CC1);
inline constexpr std::int32_t kErrInvalidArgument = static_cast<std::int32_t>(0x800A0BB9);
inline constexpr std::int32_t kErrRowNotFound = static_cast<std::int32_t>(0x80040E38);
inline constexpr std::int32_t kErrCannotRestart = static_cast<std::int32_t>(0x80040E18);

class Error : public std::exception {
 public:
  Error(std::int32_t hresult, std::u16string description);
  ~Error() override;

  std::int32_t HResult() const { return hresult_; }
  const std::u16string& Description() const { return description_; }
  // The pointer leads into what_ and lasts only as long as this Error; converting here instead
  // could throw inside a noexcept function.
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::int32_t hresult_;
  std::u16string description_;
  std::string what_;
};

// Being noreturn, it lets a guard such as the one in Connection::Provider be followed directly by
// a dereference.
[[noreturn]] void ThrowObjectClosed();
[[noreturn]] void ThrowNoCurrentRecord();

}  // namespace ado
