/*
 * Converts values between ADO variants and link values. FromVariant and ToVariant build new
 * values, while TakeVariant, ViewVariant and WriteVariant serve work done row after row and avoid
 * copies or allocations for the kinds that allow it. PlainKind lists those kinds for taking and
 * viewing, and it must agree with FromVariant, or the same field would read differently depending
 * on the way it is read.
 */
#include "engines/db2/ado/NRDB2AdoValues.h"

#include <utility>

#include "platform/text/Decimal.h"

namespace nrdb2 {

// Integer widths are not kept: a VT_I2 and a VT_I8 that hold 5 both give Int 5. A variant type not
// listed here gives an Empty value, not an error.
LinkValue FromVariant(const ado::Variant& value) {
  switch (value.Type()) {
    case ado::VT_EMPTY: return LinkValue();
    case ado::VT_NULL: return LinkValue::Null();
    case ado::VT_I1:
    case ado::VT_I2:
    case ado::VT_I4:
    case ado::VT_I8:
    case ado::VT_INT: return LinkValue::Int(value.RawInteger());
    case ado::VT_UI1:
    case ado::VT_UI2:
    case ado::VT_UI4:
    case ado::VT_UI8:
    // The raw integer is signed, so the cast restores the upper half of the range: a raw -1 is
    // 18446744073709551615.
    case ado::VT_UINT: return LinkValue::UInt(static_cast<std::uint64_t>(value.RawInteger()));
    case ado::VT_R8: return LinkValue::Double(value.RawDouble());
    // A single keeps its own shortest text; widened to a double it would gain false digits.
    case ado::VT_R4: return LinkValue::Decimal(value.ToText());
    case ado::VT_CY:
    case ado::VT_DECIMAL: return LinkValue::Decimal(value.ToDecimalText());
    case ado::VT_DATE: return LinkValue::Date(ado::FormatOleDate(value.RawDouble()));
    case ado::VT_BSTR: return LinkValue::Text(value.RawText());
    case ado::VT_BOOL: return LinkValue::Bool(value.RawInteger() != 0);
    case ado::VT_BYTES: return LinkValue::Bytes(value.RawBytes());
    default: return LinkValue();
  }
}

LinkValue FromVariant(ado::Variant&& value) {
  switch (value.Type()) {
    // These two kinds already hold their result as text, so it can be moved out. Currency and
    // single also give a Decimal, but their text has to be computed first.
    case ado::VT_DECIMAL: return LinkValue::Decimal(std::move(value).RawText());
    case ado::VT_BSTR: return LinkValue::Text(std::move(value).RawText());
    default: return FromVariant(static_cast<const ado::Variant&>(value));
  }
}

namespace {

// The link kind of a variant kind that carries its value as it is: text, exact decimal,
// signed integer, double or null.
bool PlainKind(std::uint16_t vt, LinkValue::Kind& kind) {
  // `kind` is set only when the result is true. Singles, currency and dates are left out because
  // their text must be computed, so there is nothing to swap or borrow.
  switch (vt) {
    case ado::VT_BSTR: kind = LinkValue::Kind::Text; return true;
    case ado::VT_DECIMAL: kind = LinkValue::Kind::Decimal; return true;
    case ado::VT_NULL: kind = LinkValue::Kind::Null; return true;
    case ado::VT_I1:
    case ado::VT_I2:
    case ado::VT_I4:
    case ado::VT_I8:
    case ado::VT_INT: kind = LinkValue::Kind::Int; return true;
    case ado::VT_R8: kind = LinkValue::Kind::Double; return true;
    default: return false;
  }
}

}  // namespace

void TakeVariant(ado::Variant& value, LinkValue& out) {
  // Written field by field: `out` keeps its text's allocation whatever the kind.
  LinkValue::Kind kind;
  if (PlainKind(value.Type(), kind)) {
    // Refill comes before the swap: it empties out.text, so the variant gets back an empty string
    // and not the text of an earlier row.
    out.Refill(kind);
    if (kind == LinkValue::Kind::Int) out.integer = value.RawInteger();
    else if (kind == LinkValue::Kind::Double) out.real = value.RawDouble();
    else if (kind != LinkValue::Kind::Null) value.SwapTextOut(out.text);
    return;
  }
  // The other kinds are converted into a temporary first, and `value` keeps its content.
  LinkValue other = FromVariant(std::as_const(value));
  out.Refill(other.kind);
  out.integer = other.integer;
  out.unsignedInt = other.unsignedInt;
  out.real = other.real;
  out.boolean = other.boolean;
  // The text is copied into the buffer `out` already has, while the bytes change places with the
  // temporary's and the old ones are freed with it.
  out.text.assign(other.text);
  out.bytes.swap(other.bytes);
}

bool ViewVariant(const ado::VariantView& value, LinkView& out) {
  LinkValue::Kind kind;
  if (!PlainKind(value.vt, kind)) return false;
  // Clears what an earlier field left in the view; otherwise a null could still show the text of
  // the field before it.
  out = LinkView{};
  out.kind = kind;
  if (kind == LinkValue::Kind::Int) out.integer = value.integer;
  else if (kind == LinkValue::Kind::Double) out.real = value.real;
  else if (kind != LinkValue::Kind::Null) out.text = value.text;
  return true;
}

void WriteVariant(const LinkValue& value, ado::Variant& out) {
  switch (value.kind) {
    case LinkValue::Kind::Date:
    case LinkValue::Kind::Text: out.SetText(value.text); return;
    case LinkValue::Kind::Decimal:
      // A Decimal whose text fails this check is not written in place; it goes to ToVariant like
      // the remaining kinds.
      if (nr::IsPlainDecimal(value.text, -1)) {
        out.SetDecimal(value.text);
        return;
      }
      break;
    default: break;
  }
  out = ToVariant(value);
}

ado::Variant ToVariant(const LinkValue& value) {
  using Kind = LinkValue::Kind;
  switch (value.kind) {
    case Kind::Null: return ado::Variant::Null();
    case Kind::Int: return ado::Variant(value.integer);
    // The bits travel in a signed integer and the VT_UI8 tag marks them as unsigned:
    // 18446744073709551615 is stored as -1, and FromVariant turns it back.
    case Kind::UInt: return ado::Variant::Integer(ado::VT_UI8, static_cast<std::int64_t>(value.unsignedInt));
    case Kind::Double: return ado::Variant(value.real);
    case Kind::Decimal: return ado::Variant::Decimal(value.text);
    // As its text: a date double holds microseconds only near 1900, and timestamps keep up to 12 digits.
    case Kind::Date: return ado::Variant(value.text);
    case Kind::Text: return ado::Variant(value.text);
    case Kind::Bool: return ado::Variant(value.boolean);
    case Kind::Bytes: return ado::Variant(value.bytes);
    default: return ado::Variant();
  }
}

}  // namespace nrdb2
