#pragma once
// Whole rows as short digests, for synchronizing a table that has no key: a row of the source
// and a row of the destination are the same row when every compared column holds the same
// value, as the row comparison of key synchronization sees it. Each value is first written in
// one form per column class (exact numbers without trailing fraction zeros, date-times as their
// parts, text as UTF-16 units, bytes as they are; NULL only equal to NULL), then the row's forms
// are hashed to 128 bits.
//
// The column class follows the source column, as the row comparison does, with date-times
// taking precedence on either side; both sides of a column are written in that one class.

#include <cstdint>
#include <string>
#include <vector>

#include "core/copy/NRCoreNumberHold.h"
#include "core/factory/NRCoreModule.h"
#include "model/NRModelTypes.h"
#include "model/NRVariant.h"

class CNRRecordset;

struct NRCoreRowDigest {
  std::uint64_t high = 0, low = 0;
  friend bool operator==(const NRCoreRowDigest&, const NRCoreRowDigest&) = default;
  friend auto operator<=>(const NRCoreRowDigest&, const NRCoreRowDigest&) = default;
};

// Single and Double: numbers as a REAL or DOUBLE destination column holds them.
enum class NRCoreValueClass : std::uint8_t { Number, Moment, Text, Bytes, Single, Double };

// The class both values of a column are written in, from the source and destination types and
// how the destination column holds a number.
NRCORE_EXPORT NRCoreValueClass NRCoreValueClassOf(DataTypes source, DataTypes destination,
                                                  NRCoreNumberHold hold = NRCoreNumberHold::Exact);

// The comparable form of one value in the given class; a value that does not read as its class
// (a number column holding a word) keeps its text.
NRCORE_EXPORT std::u16string NRCoreComparableForm(const CNRVariant* value, NRCoreValueClass kind);

// The digest of a recordset's current row over the given positions (-1: left out), each read
// in the class of its column.
class NRCORE_EXPORT CNRCoreRowDigester {
 public:
  CNRCoreRowDigester(std::vector<int> positions, std::vector<NRCoreValueClass> classes);
  NRCoreRowDigest Of(CNRRecordset* rows) const;
  // The same for values given one per column.
  NRCoreRowDigest Of(const std::vector<const CNRVariant*>& values) const;

 private:
  std::vector<int> positions_;
  std::vector<NRCoreValueClass> classes_;
};

// A multiset of row digests: built from one side's rows, then matched against the other side's
// rows one by one. Memory is one digest and two counts per distinct row, never the rows.
class NRCORE_EXPORT CNRCoreRowCounts {
 public:
  void Add(const NRCoreRowDigest& digest) { added_.push_back(digest); }
  // Sorts what was added; Add is not called afterwards.
  void Seal();
  // Takes one unmatched copy of the row; false when none is left (a row the side lacks).
  bool Match(const NRCoreRowDigest& digest);
  // Copies of the row matched so far, and not matched (rows only the first side holds).
  std::int64_t Matched(const NRCoreRowDigest& digest) const;
  std::int64_t Unmatched() const;
  // Takes one of the matched copies again, for a second walk over the other side.
  bool TakeMatched(const NRCoreRowDigest& digest);

 private:
  struct Entry {
    NRCoreRowDigest digest;
    std::int64_t count = 0, matched = 0;
  };
  Entry* Find(const NRCoreRowDigest& digest);
  const Entry* Find(const NRCoreRowDigest& digest) const;

  std::vector<NRCoreRowDigest> added_;
  std::vector<Entry> entries_;
};
