/*
 * Expands printf-style directives in UTF-16 text. FormatArgs reads a directive from left to right,
 * takes its arguments in the same order, and hands numbers to CFormat, which has snprintf write
 * them without a width. Pad then applies width and alignment for numbers and text alike. FormatArg
 * converts a value to what the directive asks for, so a mismatched type gives a converted value
 * and a missing argument counts as 0 or empty text.
 */
#include "platform/text/Format.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/text/Text.h"

namespace nr {

std::int64_t FormatArg::AsSigned() const {
  switch (kind_) {
    case Kind::Signed: return signed_;
    case Kind::Unsigned:
    // A value above INT64_MAX comes out negative.
    case Kind::Char: return static_cast<std::int64_t>(unsigned_);
    case Kind::Double:
      // Out of range (or NaN) the conversion would be undefined.
      if (!(double_ > -9223372036854775808.0)) return double_ < 0 ? INT64_MIN : 0;
      // The bound is 2^63 because INT64_MAX has no exact double and would round up to this very
      // value.
      if (!(double_ < 9223372036854775808.0)) return INT64_MAX;
      return static_cast<std::int64_t>(double_);
    // Text that is not a whole number counts as 0, "1.5" included.
    case Kind::Text: return ParseInt(text_).value_or(0);
  }
  return 0;
}

// Negative values wrap as in C: -1 becomes 2^64 - 1, so %x prints sixteen f's.
std::uint64_t FormatArg::AsUnsigned() const {
  return kind_ == Kind::Unsigned || kind_ == Kind::Char ? unsigned_ : static_cast<std::uint64_t>(AsSigned());
}

double FormatArg::AsDouble() const {
  switch (kind_) {
    case Kind::Double: return double_;
    case Kind::Signed: return static_cast<double>(signed_);
    case Kind::Unsigned:
    case Kind::Char: return static_cast<double>(unsigned_);
    case Kind::Text: return ParseDouble(text_).value_or(0.0);
  }
  return 0;
}

namespace {

// -1 means not given. The flags and precision go to snprintf, while width and leftAlign are left
// to Pad; a '-' is therefore kept out of the flags.
struct Directive {
  std::string flags;
  int width = -1;
  int precision = -1;
  bool leftAlign = false;
};

std::u16string Pad(std::u16string body, const Directive& directive, bool zeroPadAllowed) {
  if (directive.width < 0 || static_cast<int>(body.size()) >= directive.width) return body;
  const std::size_t fill = directive.width - body.size();
  if (directive.leftAlign) return body + std::u16string(fill, u' ');
  if (zeroPadAllowed && directive.flags.find('0') != std::string::npos) {
    // Zeros go between the sign and the digits: "-42" at width 5 gives "-0042". A 0x prefix stays
    // in front too, so "0xff" at width 8 gives "0x0000ff".
    std::size_t signEnd = 0;
    if (!body.empty() && (body[0] == u'-' || body[0] == u'+' || body[0] == u' ')) signEnd = 1;
    if (body.size() > signEnd + 1 && body[signEnd] == u'0' && (body[signEnd + 1] == u'x' || body[signEnd + 1] == u'X'))
      signEnd += 2;
    return body.substr(0, signEnd) + std::u16string(fill, u'0') + body.substr(signEnd);
  }
  return std::u16string(fill, u' ') + body;
}

// Numbers go through the C formatter with the "C" numeric conventions of to_chars-free printf;
// the decimal point of snprintf follows LC_NUMERIC, which this process never changes from "C".
std::u16string CFormat(const Directive& directive, char conv, const char* lengthMod, auto value) {
  std::string fmt = "%" + directive.flags;
  if (directive.precision >= 0) fmt += "." + std::to_string(directive.precision);
  // The prefix must match the type passed: "ll" for the 64-bit integers and none for double.
  // Otherwise snprintf would read the argument wrongly.
  fmt += lengthMod;
  fmt += conv;
  char buf[512];
  int n = std::snprintf(buf, sizeof buf, fmt.c_str(), value);
  if (n < 0) return {};
  // snprintf returns the length it needed, so the second call gets a buffer of the right size; the
  // extra byte is for the terminator and is cut off afterwards. A precision in the thousands leads
  // here.
  if (static_cast<std::size_t>(n) >= sizeof buf) {
    std::string big(n + 1, '\0');
    std::snprintf(big.data(), big.size(), fmt.c_str(), value);
    big.resize(n);
    return FromAscii(big);
  }
  return FromAscii(std::string_view(buf, n));
}

}  // namespace

std::u16string FormatArgs(std::u16string_view format, std::initializer_list<FormatArg> args) {
  std::u16string out;
  out.reserve(format.size() + 16 * args.size());
  auto next = args.begin();
  // Gives null once the arguments are used up, and null again on further calls.
  auto take = [&]() -> const FormatArg* { return next == args.end() ? nullptr : &*next++; };

  for (std::size_t i = 0; i < format.size(); ++i) {
    const char16_t c = format[i];
    if (c != u'%') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == u'%') {
      out.push_back(u'%');
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    Directive directive;
    while (j < format.size() && std::u16string_view(u"-+ 0#").find(format[j]) != std::u16string_view::npos) {
      if (format[j] == u'-') directive.leftAlign = true;
      else directive.flags.push_back(static_cast<char>(format[j]));
      ++j;
    }
    // Widths and precisions beyond any sensible text are capped, so that an odd format or
    // argument can neither overflow nor ask for gigabytes.
    constexpr std::int64_t kMaxField = 4096;
    // Leaves the target as it was when neither a star nor a digit follows, so the caller's default
    // stands.
    auto readNumber = [&](int& target, bool& fromArg) {
      if (j < format.size() && format[j] == u'*') {
        const FormatArg* a = take();
        const std::int64_t v = a ? a->AsSigned() : 0;
        // The limits are symmetric, so a negative width can be negated below without overflow.
        target = static_cast<int>(std::clamp<std::int64_t>(v, -kMaxField, kMaxField));
        fromArg = true;
        ++j;
        return;
      }
      if (j < format.size() && format[j] >= u'0' && format[j] <= u'9') {
        // The cap is applied after each digit, so the running value stays below 41000 however long
        // the number is.
        std::int64_t v = 0;
        while (j < format.size() && format[j] >= u'0' && format[j] <= u'9')
          v = std::min<std::int64_t>(v * 10 + (format[j++] - u'0'), kMaxField);
        target = static_cast<int>(v);
      }
    };
    bool widthFromArg = false, precisionFromArg = false;
    readNumber(directive.width, widthFromArg);
    if (widthFromArg && directive.width < 0) {  // a negative width argument means left-aligned
      directive.leftAlign = true;
      directive.width = -directive.width;
    }
    if (j < format.size() && format[j] == u'.') {
      ++j;
      // A point without a number means precision 0, so "%.s" writes no text.
      directive.precision = 0;
      readNumber(directive.precision, precisionFromArg);
      if (directive.precision < 0) directive.precision = -1;  // a negative precision argument means none
    }
    // Size prefixes change nothing: every integer argument arrives as 64 bits.
    while (j < format.size() && (format[j] == u'h' || format[j] == u'l' || format[j] == u'L' || format[j] == u'w' ||
                                 format[j] == u'z' || format[j] == u'j' || format[j] == u't')) ++j;
    if (j + 2 < format.size() && format[j] == u'I' && format[j + 1] == u'6' && format[j + 2] == u'4') j += 3;
    // The format ended inside a directive, which is copied as written from its percent sign.
    if (j >= format.size()) {
      out.append(format.substr(i));
      break;
    }
    const char16_t conv = format[j];
    const FormatArg* arg = nullptr;
    switch (conv) {
      case u'd':
      case u'i': {
        arg = take();
        // As in C, a precision switches off zero padding for integers: "%05.3d" of 7 gives two
        // blanks and "007".
        out += Pad(CFormat(directive, 'd', "ll", static_cast<long long>(arg ? arg->AsSigned() : 0)), directive, directive.precision < 0);
        break;
      }
      case u'u':
      case u'x':
      case u'X':
      case u'o': {
        arg = take();
        out += Pad(CFormat(directive, static_cast<char>(conv), "ll", static_cast<unsigned long long>(arg ? arg->AsUnsigned() : 0)),
                   directive, directive.precision < 0);
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G': {
        arg = take();
        // Floating-point values keep zero padding with a precision: "%08.2f" of 3.14159 gives
        // "00003.14".
        out += Pad(CFormat(directive, static_cast<char>(conv), "", arg ? arg->AsDouble() : 0.0), directive, true);
        break;
      }
      case u'c':
      case u'C': {
        arg = take();
        std::u16string ch;
        if (arg) ch.push_back(static_cast<char16_t>(arg->AsUnsigned()));
        out += Pad(ch, directive, false);
        break;
      }
      case u's':
      case u'S': {
        arg = take();
        std::u16string text;
        if (arg) {
          // %s accepts numbers as well and writes them by their kind, without using the numeric
          // flags.
          if (arg->kind() == FormatArg::Kind::Text) text = arg->AsText();
          else if (arg->kind() == FormatArg::Kind::Double) text = ToText(arg->AsDouble());
          else if (arg->kind() == FormatArg::Kind::Unsigned) text = ToText(static_cast<std::int64_t>(arg->AsUnsigned()));
          else text = ToText(arg->AsSigned());
        }
        // The precision counts UTF-16 units and cuts before padding, so "%5.2s" of "xyz" gives
        // three blanks and "xy".
        if (directive.precision >= 0 && static_cast<std::size_t>(directive.precision) < text.size()) text.resize(directive.precision);
        out += Pad(text, directive, false);
        break;
      }
      default:
        // Unknown conversion: keep it as written.
        out.append(format.substr(i, j - i + 1));
        break;
    }
    // Stops on the conversion character; the loop's own increment moves past it.
    i = j;
  }
  return out;
}

}  // namespace nr
