#pragma once
// printf-style formatting with the Windows wide meaning: "%s" takes UTF-16 text.
// Conversions: %s %S %d %i %u %x %X %o %f %e %E %g %G %c %%, with flags "-+ 0#",
// width and precision (also "*"), and the size prefixes h, l, ll, I64 (ignored).
// Arguments are checked at run time: a mismatch is formatted as best it can be,
// never read from the wrong place.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>

namespace nr {

class FormatArg {
 public:
  enum class Kind { Signed, Unsigned, Double, Text, Char };

  template <typename T>
    requires(std::is_integral_v<T> && std::is_signed_v<T> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, bool>)
  FormatArg(T v) : kind_(Kind::Signed), signed_(v) {}
  template <typename T>
    requires(std::is_integral_v<T> && std::is_unsigned_v<T> && !std::is_same_v<T, char16_t> && !std::is_same_v<T, bool>)
  FormatArg(T v) : kind_(Kind::Unsigned), unsigned_(v) {}
  template <typename T>
    requires std::is_enum_v<T>
  FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
  FormatArg(bool v) : kind_(Kind::Signed), signed_(v ? 1 : 0) {}
  FormatArg(double v) : kind_(Kind::Double), double_(v) {}
  FormatArg(char16_t c) : kind_(Kind::Char), unsigned_(c) {}
  FormatArg(const char16_t* s) : kind_(Kind::Text), text_(s ? std::u16string_view(s) : std::u16string_view(u"(null)")) {}
  FormatArg(std::u16string_view s) : kind_(Kind::Text), text_(s) {}
  FormatArg(const std::u16string& s) : kind_(Kind::Text), text_(s) {}

  Kind kind() const { return kind_; }
  std::int64_t AsSigned() const;
  std::uint64_t AsUnsigned() const;
  double AsDouble() const;
  std::u16string_view AsText() const { return text_; }

 private:
  Kind kind_;
  std::int64_t signed_ = 0;
  std::uint64_t unsigned_ = 0;
  double double_ = 0;
  std::u16string_view text_;
};

std::u16string FormatArgs(std::u16string_view format, std::initializer_list<FormatArg> args);

template <typename... Args>
std::u16string Format(std::u16string_view format, const Args&... args) {
  return FormatArgs(format, {FormatArg(args)...});
}

}  // namespace nr
