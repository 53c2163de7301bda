/*
 * Converts values read from the data layer into CNRVariant for the engine, or into plain text and
 * integers for catalog reads. Both ReadValue overloads end in the LinkView one, which switches on
 * the kind and fills the caller's variant, so one variant can serve many reads. Numbers and
 * booleans are kept as text with a type tag. DecimalText gives ReadValue and ValueInteger a
 * decimal point, while ValueText returns a decimal's text unchanged.
 */
#include "engines/db2/live/NRDB2Values.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <iterator>
#include <string_view>
#include <string>

#include "model/NRVariant.h"
#include "platform/text/ShortestDouble.h"
#include "platform/text/Text.h"

namespace nrdb2 {

namespace {

// ASCII digits and signs as the UTF-16 text a value keeps (so that reading it as UTF-16,
// as nearly every reader does, needs no conversion).
void SetAsciiNumber(CNRVariant& out, std::string_view ascii, DataTypes type) {
  char16_t wide[64];
  // At most 63 characters are taken. The length is passed on explicitly, so the buffer needs no
  // terminator.
  const std::size_t n = std::min(ascii.size(), std::size(wide) - 1);
  for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<char16_t>(ascii[i]);
  out.SetWideString(wide, n, type);
}

}  // namespace

void ReadValue(const LinkValue& value, CNRVariant& out) { ReadValue(LinkView::Of(value), out); }

void ReadValue(const LinkView& value, CNRVariant& out) {
  using Kind = LinkValue::Kind;
  switch (value.kind) {
    case Kind::Null: {
      // Assigned from a null rather than replaced by one: the value keeps its allocation for
      // the values read after it.
      static const CNRVariant kNull;
      out = kNull;
      out.SetType(dtNone);
      break;
    }
    case Kind::Int: {
      // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot
      // run out of room and its error code needs no test.
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, value.integer).ptr;
      SetAsciiNumber(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), dtNumber);
      break;
    }
    case Kind::UInt:
      out.SetWideString(nr::FromAscii(std::to_string(value.unsignedInt)), dtNumber);
      break;
    case Kind::Double:
      // Infinities and NaN have no shortest decimal form and go through the general conversion
      // instead.
      if (std::isfinite(value.real)) {
        char digits[64];
        const auto end = nr::WriteShortestDouble(value.real, digits, digits + sizeof digits);
        SetAsciiNumber(out, std::string_view(digits, static_cast<std::size_t>(end - digits)), dtNumber);
      } else {
        out.SetWideString(nr::ToText(value.real), dtNumber);
      }
      break;
    case Kind::Decimal:
      // Text without a comma is handed over directly, with no temporary string; only text such as
      // 12,5 pays for the copy that becomes 12.5.
      if (value.text.find(u',') == std::u16string_view::npos) out.SetWideString(value.text.data(), value.text.size(), dtNumber);
      else out.SetWideString(DecimalText(std::u16string(value.text)), dtNumber);
      break;
    case Kind::Date: {
      CNRDateTime date;
      date.ParseDateTime(value.text);
      // A valid date is stored as formatted text. Otherwise the date object itself is stored, and
      // the type is dtDateTime either way.
      if (date.GetStatus() == CNRDateTime::valid) out.SetWideString(date.Format(), dtDateTime);
      else out.SetDateTime(date, dtDateTime);
      break;
    }
    case Kind::Text:
      out.SetWideString(value.text.data(), value.text.size(), dtText);
      break;
    case Kind::Bool:
      out.SetWideString(value.boolean ? u"1" : u"0", dtBoolean);
      break;
    case Kind::Bytes: {
      static const std::uint8_t kNone = 0;  // an empty value, where a null pointer would give a null
      out.SetData(value.bytes.empty() ? &kNone : value.bytes.data(), static_cast<std::uint32_t>(value.bytes.size()),
                  dtBinary);
      break;
    }
    default:
      out = CNRVariant();
      out.SetType(dtText);
      break;
  }
}

std::u16string ValueText(const LinkValue& value) {
  using Kind = LinkValue::Kind;
  switch (value.kind) {
    case Kind::Int: return nr::ToText(value.integer);
    case Kind::UInt: return nr::FromAscii(std::to_string(value.unsignedInt));
    case Kind::Double: return nr::ToText(value.real);
    case Kind::Bool: return value.boolean ? u"1" : u"0";
    case Kind::Decimal:
    case Kind::Date:
    case Kind::Text: return value.text;
    default: return std::u16string();
  }
}

std::int64_t ValueInteger(const LinkValue& value) {
  using Kind = LinkValue::Kind;
  switch (value.kind) {
    case Kind::Int: return value.integer;
    case Kind::UInt: return static_cast<std::int64_t>(value.unsignedInt);
    // Rounds to the nearest integer, halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    case Kind::Double: return static_cast<std::int64_t>(std::llround(value.real));
    case Kind::Bool: return value.boolean ? 1 : 0;
    case Kind::Decimal:
    case Kind::Text: {
      // Whole numbers are tried first because a double holds integers exactly only up to 2^53.
      // Text that parses only as a double is cut toward zero, so 2,7 gives 2, and text that is no
      // number gives 0.
      if (auto n = nr::ParseInt(value.text)) return *n;
      if (auto d = nr::ParseDouble(DecimalText(value.text))) return static_cast<std::int64_t>(*d);
      return 0;
    }
    default: return 0;
  }
}

std::u16string DecimalText(std::u16string text) {
  // Every comma is replaced, so the text must not use commas for grouping: 1,234.5 would become
  // 1.234.5.
  nr::ReplaceAll(text, u",", u".");
  return text;
}

}  // namespace nrdb2
