#include "model/charsets/NRCharsets.h"

#include <cstring>
#include <new>

#include "model/NRModelTypes.h"

namespace {
#include "model/charsets/charset_tables.inc"

constexpr int kFirstTable = teANSI;
constexpr int kLastTable = teTIS620;
static_assert(std::size(kCharsetTables) == kLastTable - kFirstTable + 1);

std::shared_ptr<const CNRReverseCharsetTable> BuildReverseTable(int encoding) {
  auto table = std::make_shared<CNRReverseCharsetTable>();
  table->fill('?');
  // ANSI text narrows through the Windows code page, as it widens.
  const CNRCharsetTable& forward = encoding == teANSI ? GetAnsiCodePageTable() : GetCharsetTable(encoding);
  // A later byte wins where two bytes map to one code point; unmapped bytes land on index 0,
  // which is never looked up because texts end there.
  for (int byte = 0; byte < 256; ++byte) (*table)[forward[byte]] = static_cast<std::uint8_t>(byte);
  return table;
}
}  // namespace

namespace {
// Whole units for the text and its two zero bytes.
std::size_t UnitsFor(std::size_t length) { return (length + 2 + 1) / 2; }
}  // namespace

CNRTextBuffer CNRTextBuffer::Allocate(std::size_t length) {
  CNRTextBuffer buffer;
  // Rounded up to what the allocator hands out anyway, so that a value refilled with a
  // slightly longer text keeps its allocation.
  const std::size_t units = (UnitsFor(length) + 7) / 8 * 8;
  buffer.units_.reset(new (std::nothrow) char16_t[units]());
  if (buffer.units_) {
    buffer.length_ = length;
    buffer.heldUnits_ = units;
  }
  return buffer;
}

bool CNRTextBuffer::Refill(const void* bytes, std::size_t length) {
  if (!units_ || UnitsFor(length) > heldUnits_) return false;
  auto* held = reinterpret_cast<std::uint8_t*>(units_.get());  // also when cleared
  if (length) std::memmove(held, bytes, length);
  // The terminator, and the rest of its unit, are zero as in a fresh buffer.
  std::uint8_t* tail = held + length;
  tail[0] = 0;
  tail[1] = 0;
  if (length % 2) tail[2] = 0;
  length_ = length;
  cleared_ = false;
  return true;
}

void CNRTextBuffer::Clear() {
  length_ = 0;
  cleared_ = units_ != nullptr;
}

CNRTextBuffer CNRTextBuffer::CopyOf(const void* bytes, std::size_t length) {
  CNRTextBuffer buffer = Allocate(length);
  if (!buffer.IsNull() && length) std::memcpy(buffer.Bytes(), bytes, length);
  return buffer;
}

void CNRTextBuffer::Truncate(std::size_t length) {
  if (IsNull() || length > length_) return;
  length_ = length;
  Bytes()[length] = 0;
  Bytes()[length + 1] = 0;
}

const CNRCharsetTable& GetCharsetTable(int encoding) {
  if (encoding < kFirstTable || encoding > kLastTable) return kCharsetTables[0];
  return kCharsetTables[encoding - kFirstTable];
}

const CNRCharsetTable& GetAnsiCodePageTable() { return kAnsiCodePageTable; }

CNRReverseCharsetCache::CNRReverseCharsetCache() { keys_.fill(-1); }

std::shared_ptr<const CNRReverseCharsetTable> CNRReverseCharsetCache::Get(int encoding) {
  std::lock_guard<std::mutex> guard(lock_);
  for (int slot = 0; slot < kSlots; ++slot)
    if (keys_[slot] == encoding) return tables_[slot];
  position_ = (position_ + 1) % kSlots;
  tables_[position_] = BuildReverseTable(encoding);
  keys_[position_] = encoding;
  return tables_[position_];
}

std::shared_ptr<const CNRReverseCharsetTable> GetReverseCharsetTable(int encoding) {
  static CNRReverseCharsetCache cache;
  return cache.Get(encoding);
}
