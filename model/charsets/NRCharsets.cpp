#include "model/charsets/NRCharsets.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <new>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

bool CNRTextBuffer::RefillUnits(const char16_t* units, std::size_t count) {
  if (!units_ || count + 1 > heldUnits_) return false;
  char16_t* held = units_.get();
  // Whole blocks are copied while none holds a zero, forward, so that units further on in this
  // same allocation are read before they are written over. A text ending in part of a block
  // has its last block read again from its end, unless it lies in this allocation (then the
  // units copied already may have been written over it).
  const std::less<const char16_t*> before;
  const bool apart = !before(units, held + heldUnits_) || !before(held, units + count);
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  auto noZero = [&](std::size_t at, __m128i& block) {
    block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + at));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(block, zero)) == 0;
  };
  __m128i block;
  for (; i + 8 <= count && noZero(i, block); i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(held + i), block);
  if (i < count && i + 8 > count && count >= 8 && apart && noZero(count - 8, block)) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(held + count - 8), block);
    i = count;
  }
#endif
  // Four units at a time; the test is nonzero exactly when one of the four 16-bit lanes is zero.
  auto noZeroWord = [&](std::size_t at, std::uint64_t& word) {
    std::memcpy(&word, units + at, sizeof word);
    return ((word - 0x0001000100010001u) & ~word & 0x8000800080008000u) == 0;
  };
  std::uint64_t word;
  for (; i + 4 <= count && noZeroWord(i, word); i += 4) std::memcpy(held + i, &word, sizeof word);
  if (i < count && i + 4 > count && count >= 4 && apart && noZeroWord(count - 4, word)) {
    std::memcpy(held + count - 4, &word, sizeof word);
    i = count;
  }
  for (; i < count && units[i] != 0; ++i) held[i] = units[i];
  held[i] = 0;
  length_ = 2 * i;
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
