#pragma once
// One cell value of the embedded DB2 server: what a parameter carries in and what a
// result row carries out. DECIMAL values travel as exact decimal text.

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace db2 {

struct DecimalText {
  std::u16string text;  // plain decimal text: optional "-", digits, optional "." and digits
  bool operator==(const DecimalText&) const = default;
};

using Bytes = std::vector<std::uint8_t>;

class Value {
 public:
  enum class Kind { Null, Integer, Double, Text, Blob, Decimal };

  Value() = default;
  static Value Null() { return Value(); }
  static Value Integer(std::int64_t v) { return Value(Storage(v)); }
  static Value Double(double v) { return Value(Storage(v)); }
  static Value Text(std::u16string v) { return Value(Storage(std::move(v))); }
  static Value Blob(Bytes v) { return Value(Storage(std::move(v))); }
  static Value Decimal(std::u16string v) { return Value(Storage(DecimalText{std::move(v)})); }

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool IsNull() const { return data_.index() == 0; }
  std::int64_t AsInteger() const { return std::get<std::int64_t>(data_); }
  double AsDouble() const { return std::get<double>(data_); }
  const std::u16string& AsText() const { return std::get<std::u16string>(data_); }
  const Bytes& AsBlob() const { return std::get<Bytes>(data_); }
  const std::u16string& AsDecimal() const { return std::get<DecimalText>(data_).text; }
  std::u16string TakeText() { return std::move(std::get<std::u16string>(data_)); }  // a Text value's text, moved out

  // Makes this a Text value and hands out its text to fill; a text it held (Text or Decimal)
  // lends its allocation, so a value refilled row after row does not allocate again.
  std::u16string& RefillText() {
    if (auto* decimal = std::get_if<DecimalText>(&data_)) {
      std::u16string text = std::move(decimal->text);
      data_ = std::move(text);
    } else if (!std::holds_alternative<std::u16string>(data_)) {
      data_ = std::u16string();
    }
    return std::get<std::u16string>(data_);
  }
  // Numbers and null set in place, without a value between.
  void SetInteger(std::int64_t v) { data_.emplace<std::int64_t>(v); }
  void SetDouble(double v) { data_.emplace<double>(v); }
  void SetNull() { data_.emplace<std::monostate>(); }
  // The same for a Decimal value: a text it held (Text or Decimal) lends its allocation.
  std::u16string& RefillDecimal() {
    if (auto* text = std::get_if<std::u16string>(&data_)) {
      DecimalText decimal{std::move(*text)};
      data_ = std::move(decimal);
    } else if (!std::holds_alternative<DecimalText>(data_)) {
      data_ = DecimalText{};
    }
    return std::get<DecimalText>(data_).text;
  }
  // A Text value becomes a Decimal of the same text, without copying it.
  void TextToDecimal() {
    std::u16string text = std::move(std::get<std::u16string>(data_));
    data_ = DecimalText{std::move(text)};
  }

  bool operator==(const Value&) const = default;

 private:
  using Storage = std::variant<std::monostate, std::int64_t, double, std::u16string, Bytes, DecimalText>;
  explicit Value(Storage s) : data_(std::move(s)) {}
  Storage data_;
};

}  // namespace db2
