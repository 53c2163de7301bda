#pragma once
// The typed value of a cell, a column default or a filter constant: raw bytes in a recorded text
// encoding plus a value class. Numbers and dates are kept as text ("." as decimal point, dates as
// "%Y-%m-%d %H:%M:%S"). The value bytes are always followed by two zero bytes, not counted in
// the length, so they read as zero-terminated 8-bit or UTF-16 text.
//
// Pointers handed out (GetWideString, GetString, GetData, ...) stay owned by the value and are
// valid until it changes or, for converted text, until another encoding is asked for. Not safe
// for concurrent use, not even for reading: asking for converted text fills a cache.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "model/NRDateTime.h"
#include "model/NRModelTypes.h"
#include "model/charsets/NRCharsets.h"

class CNRSerializer;

// The type of a value that has none recorded.
constexpr DataTypes dtUnknown = static_cast<DataTypes>(-1);

class CNRVariant {
 public:
  CNRVariant();
  CNRVariant(const CNRVariant& other);
  CNRVariant(CNRVariant&& other) noexcept = default;
  CNRVariant& operator=(const CNRVariant& other);
  CNRVariant& operator=(CNRVariant&& other) noexcept = default;
  // Exchanges the two values, allocations included, field by field.
  friend void swap(CNRVariant& a, CNRVariant& b) noexcept {
    using std::swap;
    swap(a.value_, b.value_);
    swap(a.encoding_, b.encoding_);
    swap(a.converted_, b.converted_);
    swap(a.convertedEncoding_, b.convertedEncoding_);
    swap(a.type_, b.type_);
    swap(a.binary_, b.binary_);
  }
  ~CNRVariant();

  CNRVariant(const void* data, std::uint32_t length, DataTypes type);
  CNRVariant(const char* text, TextEncodings encoding, DataTypes type);
  CNRVariant(const char16_t* text, DataTypes type);
  CNRVariant(const std::u16string& text, DataTypes type);
  CNRVariant(char value, DataTypes type);
  CNRVariant(short value, DataTypes type);
  CNRVariant(int value, DataTypes type);
  CNRVariant(float value, DataTypes type);
  CNRVariant(double value, DataTypes type);
  CNRVariant(const CNRDateTime& value, DataTypes type);

  // Setters replace the value, store the type and return 1; a null pointer leaves no value (of
  // that type). They return 0, leaving no value, only when memory runs out.
  int SetData(const void* data, std::uint32_t length, DataTypes type);  // raw bytes, encoding ASCII
  int SetString(const char* text, TextEncodings encoding, DataTypes type);
  int SetWideString(const char16_t* text, DataTypes type);
  int SetWideString(const std::u16string& text, DataTypes type);
  // A text of known length, stored (like the zero-terminated form) up to its first zero unit.
  int SetWideString(const char16_t* text, std::size_t length, DataTypes type);
  int SetChar(char value, DataTypes type);
  int SetShort(short value, DataTypes type);
  int SetInt(int value, DataTypes type);
  int SetLong(std::int32_t value, DataTypes type);
  int SetInt64(std::int64_t value, DataTypes type);
  int SetFloat(float value, DataTypes type);
  int SetDouble(double value, DataTypes type);
  // An invalid or null date leaves no value.
  int SetDateTime(const CNRDateTime& value, DataTypes type);
  // Replaces only the separate binary buffer; a null pointer frees it.
  int SetBinary(const void* data, std::uint32_t length);
  void SetType(DataTypes type) { type_ = type; }

  const char16_t* GetWideString() const;                 // null when there is no value
  // The same text with its length (up to its first zero unit); empty when there is no value.
  std::u16string_view GetWideText() const;
  const char* GetString(TextEncodings encoding) const;  // null when there is no value
  const std::uint8_t* GetData() const { return value_.Bytes(); }
  const std::uint8_t* GetRawData(std::uint32_t& length) const;
  const std::uint8_t* GetBinary(std::uint32_t& length) const;

  // Numbers read like the C library readers: leading blanks, sign, leading digits; 0 without a value.
  char GetChar() const;
  short GetShort() const;
  int GetInt() const;
  std::int32_t GetLong() const;
  std::int64_t GetInt64() const;
  float GetFloat() const;
  double GetDouble() const;  // also takes "," as the decimal point
  CNRDateTime GetDateTime() const;  // null status without a value, invalid when unreadable

  DataTypes GetType() const { return type_; }
  std::uint32_t GetLength() const { return static_cast<std::uint32_t>(value_.Length()); }
  TextEncodings GetEncoding() const { return encoding_; }
  bool IsNULL() const { return value_.IsNull(); }

  // Loose equality of two row values for synchronization: text compared in this value's
  // encoding, numbers by value. The types of the two sides are not compared.
  bool IsEqual(const CNRVariant* other) const;
  // Strict equality: like IsEqual, but the types must match and the binary buffers always count.
  bool operator==(const CNRVariant& other) const;
  bool operator!=(const CNRVariant& other) const { return !(*this == other); }

  // Keys "IsNULL", "Type" and "Value" in the section the caller has opened.
  void Serialize(CNRSerializer* serializer) const;
  void UnSerialize(CNRSerializer* serializer);

 private:
  enum class Match { Different, Same, SameNumber };

  // Drops the value and its converted text and records the new encoding and type.
  void Reset(TextEncodings encoding, DataTypes type);
  int Store(const void* bytes, std::size_t length, TextEncodings encoding, DataTypes type);
  int StoreAscii(const char* text, DataTypes type) { return SetString(text, teASCII, type); }
  const CNRTextBuffer* TextIn(TextEncodings encoding) const;
  // The value as 8-bit text up to its first zero, for the number readers.
  std::string NumberText() const;
  Match CompareValues(const CNRVariant& other) const;

  CNRTextBuffer value_;  // its length is the value length
  TextEncodings encoding_ = teANSI;
  mutable CNRTextBuffer converted_;
  mutable TextEncodings convertedEncoding_ = teANSI;
  DataTypes type_ = dtUnknown;
  CNRTextBuffer binary_;
};
