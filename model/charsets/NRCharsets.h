#pragma once
// Text conversion between UTF-8, UTF-16 and the single-byte character sets that typed values
// are stored in. Every conversion works on 16-bit units and writes "?" for what the target
// cannot hold; undecodable UTF-8 bytes are skipped.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>

// Byte -> Unicode code point of a single-byte set; 0 means unmapped.
using CNRCharsetTable = std::array<std::uint32_t, 256>;
// 16-bit unit -> byte of a single-byte set; "?" where the set has no byte for the unit.
using CNRReverseCharsetTable = std::array<std::uint8_t, 65536>;

// Owned bytes followed by two zero bytes, so they read as zero-terminated 8-bit or UTF-16 text.
// Kept in 16-bit units so UTF-16 text is properly aligned and typed. A buffer cleared to no
// value keeps its allocation for the next text it is refilled with, and reads as null.
class CNRTextBuffer {
 public:
  CNRTextBuffer() = default;
  CNRTextBuffer(CNRTextBuffer&& other) noexcept;
  CNRTextBuffer& operator=(CNRTextBuffer&& other) noexcept;
  friend void swap(CNRTextBuffer& a, CNRTextBuffer& b) noexcept {
    std::swap(a.units_, b.units_);
    std::swap(a.length_, b.length_);
    std::swap(a.heldUnits_, b.heldUnits_);
    std::swap(a.cleared_, b.cleared_);
  }
  // A zero-filled buffer for `length` bytes plus the terminator; null when memory runs out.
  static CNRTextBuffer Allocate(std::size_t length);
  static CNRTextBuffer CopyOf(const void* bytes, std::size_t length);
  // Replaces the text in place when it fits the allocation (the bytes may lie inside it);
  // false, leaving the text as it was, when it does not.
  bool Refill(const void* bytes, std::size_t length);
  // No value from here on; the allocation stays for a later Refill.
  void Clear();

  bool IsNull() const { return !units_ || cleared_; }
  std::size_t Length() const { return length_; }  // bytes, terminator not counted
  // Shortens the text to `length` bytes (not beyond the allocation) and writes the terminator.
  void Truncate(std::size_t length);

  std::uint8_t* Bytes() { return reinterpret_cast<std::uint8_t*>(Held()); }
  const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(Held()); }
  const char* Chars() const { return reinterpret_cast<const char*>(Held()); }
  char16_t* Units() { return Held(); }
  const char16_t* Units() const { return Held(); }

 private:
  char16_t* Held() const { return cleared_ ? nullptr : units_.get(); }

  std::unique_ptr<char16_t[]> units_;
  std::size_t length_ = 0;
  std::size_t heldUnits_ = 0;  // the allocation, in UTF-16 units
  bool cleared_ = false;       // the allocation holds no value
};

inline CNRTextBuffer::CNRTextBuffer(CNRTextBuffer&& other) noexcept
    : units_(std::move(other.units_)),
      length_(std::exchange(other.length_, 0)),
      heldUnits_(std::exchange(other.heldUnits_, 0)),
      cleared_(std::exchange(other.cleared_, false)) {}

inline CNRTextBuffer& CNRTextBuffer::operator=(CNRTextBuffer&& other) noexcept {
  units_ = std::move(other.units_);
  length_ = std::exchange(other.length_, 0);
  heldUnits_ = std::exchange(other.heldUnits_, 0);
  cleared_ = std::exchange(other.cleared_, false);
  return *this;
}

// The table of the single-byte set `encoding` (2 to 26); ISO-8859-1 for every other marker.
const CNRCharsetTable& GetCharsetTable(int encoding);
// The Windows "ANSI" code page (windows-1252): what ANSI text is converted through, either way.
const CNRCharsetTable& GetAnsiCodePageTable();

// The last few reverse tables built, reused round robin. Safe for concurrent use: a table is
// never refilled in place, so a caller keeps reading the table it got even after its slot is reused.
class CNRReverseCharsetCache {
 public:
  static constexpr int kSlots = 5;
  CNRReverseCharsetCache();
  std::shared_ptr<const CNRReverseCharsetTable> Get(int encoding);

 private:
  std::mutex lock_;
  std::array<int, kSlots> keys_;
  std::array<std::shared_ptr<const CNRReverseCharsetTable>, kSlots> tables_;
  int position_ = -1;
};

// The reverse table of a single-byte set from the process-wide cache.
std::shared_ptr<const CNRReverseCharsetTable> GetReverseCharsetTable(int encoding);

// Converts zero-terminated text (8-bit, or 16-bit units when `from` is UTF-16) from one
// `TextEncodings` marker to another. Null text (or no memory) gives a null buffer.
CNRTextBuffer ConvertText(const void* text, int from, int to);
