// Comparable forms of values and digests of whole rows, for tables without a key.

#include "core/copy/NRCoreRowDigest.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/copy/NRDateTimeParser.h"
#include "engines/NRRecordset.h"
#include "platform/text/Decimal.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Chooses the path in NumberForm. A word with an "e" in it, such as "hello", also takes the double
// path and is turned down there by from_chars.
bool HasExponent(std::u16string_view text) { return text.find_first_of(u"eE") != std::u16string_view::npos; }

// "-0012.5000" and "-12.5" are one number: the digits without leading zeros and without
// trailing fraction zeros, "-" only before a value other than zero.
std::u16string PlainNumber(nr::Decimal value) {
  while (value.scale > 0 && value.digits.size() > 1 && value.digits.back() == '0') value.digits.pop_back(), --value.scale;
  // The loop keeps the last digit, so a zero can still carry a scale; clearing it gives 0.00 and 0
  // the same text.
  if (value.scale > 0 && value.digits == "0") value.scale = 0;
  if (value.IsZero()) value.negative = false;
  return nr::ToText(value);
}

// As the row comparison reads numbers: exactly while neither form has an exponent, else as a
// double, here written back as the shortest plain digits that read as the same double.
std::optional<std::u16string> NumberForm(std::u16string text) {
  // A decimal comma is read as a point, so "1,5" and "1.5" get one form.
  std::replace(text.begin(), text.end(), u',', u'.');
  text = nr::Trim(text);
  if (text.empty()) return std::nullopt;
  const std::u16string lower = nr::ToLower(text);
  // A boolean written as a word gets the same form as a 1 or 0 from the other side.
  if (lower == u"true") return u"1";
  if (lower == u"false") return u"0";
  // Plain digits never pass through a double, so a difference beyond double precision still
  // counts.
  if (!HasExponent(text)) {
    if (auto value = nr::ParseDecimal(text)) return PlainNumber(*value);
    return std::nullopt;
  }
  std::string narrow;
  for (char16_t unit : text) {
    // The cast below keeps only the low byte, which would turn U+0131 into the digit "1".
    if (unit >= 0x80) return std::nullopt;
    narrow += static_cast<char>(unit);
  }
  double value = 0;
  const auto [end, error] = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
  // The whole text must be read: "1e5x" stops early and "1e999" is out of range, and both then
  // stay text.
  if (error != std::errc() || end != narrow.data() + narrow.size() || !std::isfinite(value)) return std::nullopt;
  // Fixed notation needs at most about 330 characters for a double: 309 digits for the largest, a
  // long run of zeros after the point for the smallest.
  char buffer[400];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  if (written.ec != std::errc()) return std::nullopt;
  // Goes through the same decimal form as plain digits, so "1.5e2" and "150.0" both give "150".
  auto exact = nr::ParseDecimal(std::string_view(buffer, static_cast<std::size_t>(written.ptr - buffer)));
  if (!exact) return std::nullopt;
  return PlainNumber(*exact);
}

// One moment in one form: the parts, the fraction's significant digits and the zone.
std::optional<std::u16string> MomentForm(const std::u16string& text) {
  const CNRDateTimeParser moment(text);
  if (!moment.IsValid()) return std::nullopt;
  std::u16string fraction = moment.GetFractionPart();
  fraction.erase(0, fraction.find_first_not_of(u'.'));
  while (!fraction.empty() && fraction.back() == u'0') fraction.pop_back();
  // The parts are written as numbers, so zero padding in the source text plays no role:
  // 08:05:00.500 becomes 8:5:0.5.
  return nr::Format(u"%d-%d-%d %d:%d:%d.%s %s", moment.m_nYear, moment.m_nMonth, moment.m_nDay, moment.m_nHour,
                    moment.m_nMinute, moment.m_nSecond, fraction, nr::Trim(moment.GetZone()));
}

// Two independent 64-bit lanes over the same units.
class Hash128 {
 public:
  // Each byte changes the state the next one meets, so the order of values matters: (1, 2) and (2,
  // 1) are different input.
  void Add(const void* data, std::size_t length) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < length; ++i) {
      a_ = (a_ ^ bytes[i]) * 0x100000001B3ull;
      b_ = Rotate(b_ ^ bytes[i], 23) * 0x9E3779B97F4A7C15ull;
    }
  }
  // Takes the bytes in memory order, so digests from machines of different byte order are not
  // comparable.
  void AddCount(std::uint64_t n) { Add(&n, sizeof n); }
  // Changes no state. The second half also takes in the first lane, so both lanes shape it.
  NRCoreRowDigest Done() const { return {Mix(a_ ^ 0x5851F42D4C957F2Dull), Mix(b_ + a_)}; }

 private:
  // r must lie between 1 and 63, since a shift by 64 is undefined.
  static std::uint64_t Rotate(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
  // Spreads every input bit over the result. Each step can be undone, so two different states
  // never become equal here.
  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 30;
    x *= 0xBF58476D1CE4E5B9ull;
    x ^= x >> 27;
    x *= 0x94D049BB133111EBull;
    return x ^ (x >> 31);
  }
  std::uint64_t a_ = 0xCBF29CE484222325ull, b_ = 0x6A09E667F3BCC909ull;
};

// A value's tag and form, with its length in front, so that no two rows run together.
void AddValue(Hash128& hash, const CNRVariant* value, NRCoreValueClass kind) {
  // The leading count is a tag: 0 for NULL, 1 for raw bytes, 2 for a written form. A NULL thus
  // differs from an empty text, which has tag 2.
  if (!value || value->IsNULL()) {
    hash.AddCount(0);
    return;
  }
  if (kind == NRCoreValueClass::Bytes) {
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    hash.AddCount(1);
    // The length keeps neighbours apart: bytes "ab", "c" and "a", "bc" would otherwise feed the
    // same run.
    hash.AddCount(length);
    if (length) hash.Add(bytes, length);
    return;
  }
  const std::u16string form = NRCoreComparableForm(value, kind);
  hash.AddCount(2);
  hash.AddCount(form.size());
  hash.Add(form.data(), form.size() * sizeof(char16_t));
}

}  // namespace

// A date-time on either side wins; after that only the source type counts. The hold matters just
// for number and boolean sources, so a text source for a REAL column is still Text.
NRCoreValueClass NRCoreValueClassOf(DataTypes source, DataTypes destination, NRCoreNumberHold hold) {
  if (source == dtDateTime || destination == dtDateTime) return NRCoreValueClass::Moment;
  if (source == dtNumber || source == dtBoolean) {
    if (hold == NRCoreNumberHold::Single) return NRCoreValueClass::Single;
    if (hold == NRCoreNumberHold::Double) return NRCoreValueClass::Double;
    return NRCoreValueClass::Number;
  }
  if (source == dtBinary) return NRCoreValueClass::Bytes;
  return NRCoreValueClass::Text;
}

std::u16string NRCoreComparableForm(const CNRVariant* value, NRCoreValueClass kind) {
  if (!value || value->IsNULL()) return u"NULL";
  if (kind == NRCoreValueClass::Bytes) {
    std::uint32_t length = 0;
    const std::uint8_t* bytes = value->GetRawData(length);
    std::u16string hex = u"0x";
    for (std::uint32_t i = 0; i < length; ++i) hex += nr::Format(u"%.2X", static_cast<unsigned>(bytes[i]));
    return hex;
  }
  if (kind == NRCoreValueClass::Single || kind == NRCoreValueClass::Double) {
    // Without a held number, as for a word or for 1e39 in a Single column, the value is tried as
    // Number and at last kept as text.
    const auto held =
        NRCoreHeldNumber(*value, kind == NRCoreValueClass::Single ? NRCoreNumberHold::Single : NRCoreNumberHold::Double);
    if (held) return u"#" + nr::ToText(*held == 0 ? 0.0 : *held);  // -0 and 0 are one number
    kind = NRCoreValueClass::Number;
  }
  std::u16string text(value->GetWideText());
  // A form of another class never equals a text: the text keeps a mark of its own.
  if (kind == NRCoreValueClass::Number)
    if (auto number = NumberForm(text)) return u"#" + *number;
  if (kind == NRCoreValueClass::Moment)
    if (auto moment = MomentForm(text)) return u"@" + *moment;
  return u"'" + text;
}

// The two lists run in parallel: classes needs an entry for each position, as Of reads it by the
// same index.
CNRCoreRowDigester::CNRCoreRowDigester(std::vector<int> positions, std::vector<NRCoreValueClass> classes)
    : positions_(std::move(positions)), classes_(std::move(classes)) {}

// Each value is taken in as it is read: an engine may hand out one value object for every column.
NRCoreRowDigest CNRCoreRowDigester::Of(CNRRecordset* rows) const {
  Hash128 hash;
  // A left-out column adds nothing, not even the NULL tag, so both sides must leave out the same
  // columns for their digests to compare.
  for (std::size_t k = 0; k < positions_.size(); ++k)
    if (positions_[k] >= 0) AddValue(hash, rows->GetFieldValue(positions_[k]), classes_[k]);
  return hash.Done();
}

NRCoreRowDigest CNRCoreRowDigester::Of(const std::vector<const CNRVariant*>& values) const {
  Hash128 hash;
  // Values are indexed by column order k, not by position; the position only tells whether the
  // column takes part.
  for (std::size_t k = 0; k < positions_.size() && k < values.size(); ++k)
    if (positions_[k] >= 0) AddValue(hash, values[k], classes_[k]);
  return hash.Done();
}

void CNRCoreRowCounts::Seal() {
  // Sorting puts equal digests side by side for the counting below and gives the order Find's
  // binary search needs.
  std::sort(added_.begin(), added_.end());
  // The entries are rebuilt from added_ alone, so a second call would leave the set empty.
  entries_.clear();
  for (const NRCoreRowDigest& digest : added_) {
    // One entry for each run of equal digests: A, B, A sorts to A, A, B and gives A count 2 and B
    // count 1.
    if (entries_.empty() || !(entries_.back().digest == digest)) entries_.push_back({digest, 0, 0});
    ++entries_.back().count;
  }
  added_.clear();
  added_.shrink_to_fit();
}

// Works on the sealed entries only; before Seal it finds nothing.
CNRCoreRowCounts::Entry* CNRCoreRowCounts::Find(const NRCoreRowDigest& digest) {
  auto at = std::lower_bound(entries_.begin(), entries_.end(), digest,
                             [](const Entry& entry, const NRCoreRowDigest& d) { return entry.digest < d; });
  return at != entries_.end() && at->digest == digest ? &*at : nullptr;
}

const CNRCoreRowCounts::Entry* CNRCoreRowCounts::Find(const NRCoreRowDigest& digest) const {
  // The cast lets both forms share one search, which itself changes nothing.
  return const_cast<CNRCoreRowCounts*>(this)->Find(digest);
}

bool CNRCoreRowCounts::Match(const NRCoreRowDigest& digest) {
  Entry* entry = Find(digest);
  // Keeps matched at or below count: for a row held twice the third Match fails, so surplus
  // duplicates are told apart.
  if (!entry || entry->matched >= entry->count) return false;
  ++entry->matched;
  return true;
}

std::int64_t CNRCoreRowCounts::Matched(const NRCoreRowDigest& digest) const {
  const Entry* entry = Find(digest);
  return entry ? entry->matched : 0;
}

std::int64_t CNRCoreRowCounts::Unmatched() const {
  std::int64_t left = 0;
  // With counts 2 and 1 and a single match made, 2 copies are left.
  for (const Entry& entry : entries_) left += entry.count - entry.matched;
  return left;
}

// Undoes one Match for each call, so Matched falls and Unmatched rises again during the second
// walk. Read Unmatched before that walk starts.
bool CNRCoreRowCounts::TakeMatched(const NRCoreRowDigest& digest) {
  Entry* entry = Find(digest);
  if (!entry || entry->matched <= 0) return false;
  --entry->matched;
  return true;
}
