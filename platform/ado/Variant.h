#pragma once
// The variant value of the ADO layer, with the VT kinds the system reads and writes
// and the conversions VariantChangeType makes between them (invariant locale: "." as
// decimal point). VT_DECIMAL keeps its value as exact decimal text, so DB2's 31-digit
// DECIMAL values pass unchanged; VT_DATE is the OLE date (days since 1899-12-30).

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ado {

struct VariantView;

enum VarType : std::uint16_t {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_CY = 6, VT_DATE = 7, VT_BSTR = 8,
  VT_ERROR = 10, VT_BOOL = 11, VT_DECIMAL = 14, VT_I1 = 16, VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20,
  VT_UI8 = 21, VT_INT = 22, VT_UINT = 23, VT_ARRAY = 0x2000
};
inline constexpr std::uint16_t VT_BYTES = VT_ARRAY | VT_UI1;

class Variant {
 public:
  Variant() = default;  // VT_EMPTY
  Variant(const char16_t* text) : vt_(VT_BSTR), text_(text) {}
  Variant(std::u16string text) : vt_(VT_BSTR), text_(std::move(text)) {}
  Variant(std::int32_t v) : vt_(VT_I4), i_(v) {}
  Variant(std::int64_t v) : vt_(VT_I8), i_(v) {}
  Variant(double v) : vt_(VT_R8), d_(v) {}
  Variant(bool v) : vt_(VT_BOOL), i_(v ? -1 : 0) {}
  Variant(std::vector<std::uint8_t> bytes) : vt_(VT_BYTES), bytes_(std::move(bytes)) {}

  static Variant Null();
  static Variant Integer(VarType vt, std::int64_t v);  // VT_I1..VT_I8, VT_UI1..VT_UI8, VT_INT, VT_UINT
  static Variant Single(float v);
  static Variant Currency(std::int64_t tenThousandths);
  static Variant Decimal(std::u16string_view text);  // fails with a type mismatch for a text that is no number
  static Variant Date(double oleDate);

  // Refills this variant in place: a value read row after row keeps the allocation of its
  // text. SetDecimal takes plain decimal text only (as Decimal gives it).
  void SetText(std::u16string_view text) { SetKind(VT_BSTR), text_.assign(text); }
  void SetDecimal(std::u16string_view plainText) { SetKind(VT_DECIMAL), text_.assign(plainText); }
  void SetNumber(std::uint16_t vt, std::int64_t integer, double real) { SetKind(vt), i_ = integer, d_ = real; }
  // Refills this variant with the plain value a view shows (its text copied).
  void Assign(const VariantView& view);

  std::uint16_t Type() const { return vt_; }
  bool IsNull() const { return vt_ == VT_NULL; }
  bool IsEmpty() const { return vt_ == VT_EMPTY; }
  bool IsNullOrEmpty() const { return vt_ == VT_NULL || vt_ == VT_EMPTY; }

  // Conversions; a value that cannot be converted raises ado::Error with
  // DISP_E_TYPEMISMATCH, one out of range DISP_E_OVERFLOW.
  std::u16string ToText() const;
  std::int64_t ToInt64() const;
  std::int32_t ToInt32() const;
  double ToDouble() const;
  bool ToBool() const;
  double ToDate() const;
  std::u16string ToDecimalText() const;  // plain decimal text, exact for integers, decimals and text
  std::vector<std::uint8_t> ToBytes() const;
  Variant ChangeType(VarType vt) const;

  // Raw contents.
  std::int64_t RawInteger() const { return i_; }  // integers, VT_BOOL (-1/0), VT_CY (x10000)
  double RawDouble() const { return d_; }          // VT_R4, VT_R8, VT_DATE
  const std::u16string& RawText() const& { return text_; }  // VT_BSTR, VT_DECIMAL
  std::u16string RawText() && { return std::move(text_); }
  // Hands the text of a VT_BSTR or VT_DECIMAL value over by exchanging it with `into`, whose
  // allocation this variant keeps for its next refill; the variant is left VT_EMPTY.
  void SwapTextOut(std::u16string& into) {
    text_.swap(into);
    SetKind(VT_EMPTY);
  }
  const std::vector<std::uint8_t>& RawBytes() const { return bytes_; }

  bool operator==(const Variant& other) const;

 private:
  void SetKind(std::uint16_t vt) {
    vt_ = vt, i_ = 0, d_ = 0;
    text_.clear();
    bytes_.clear();
  }
  std::uint16_t vt_ = VT_EMPTY;
  std::int64_t i_ = 0;
  double d_ = 0;
  std::u16string text_;
  std::vector<std::uint8_t> bytes_;
};

// The contents of a plain variant seen where they are kept, without copying them: VT_NULL,
// the integers (VT_I1..VT_I8, VT_INT), VT_R8, VT_BSTR and VT_DECIMAL (plain decimal text).
// The text is borrowed: it stays valid until the value it shows changes.
struct VariantView {
  std::uint16_t vt = VT_EMPTY;
  std::int64_t integer = 0;
  double real = 0;
  std::u16string_view text;
};

inline void Variant::Assign(const VariantView& view) {
  SetKind(view.vt);
  i_ = view.integer;
  d_ = view.real;
  text_.assign(view.text);
}

// OLE dates and their text form "YYYY-MM-DD HH:MM:SS" (the date alone at midnight,
// the time alone on day 0).
double OleDate(int year, int month, int day, int hour, int minute, int second, int micros = 0);
std::u16string FormatOleDate(double oleDate);
struct OleDateParts {
  int year, month, day, hour, minute, second, micros;
};
OleDateParts SplitOleDate(double oleDate);

}  // namespace ado
