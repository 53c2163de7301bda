// Value equality of the row comparison and the comparison member of the copy engine.

#include "core/copy/NRCoreRowCompare.h"

#include <string>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/copy/NRDateTimeParser.h"
#include "model/NRBinaryText.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

constexpr int kMySQL = 1, kOracle = 16;

// A null text pointer becomes an empty string, so the callers test for empty only.
std::u16string TextOf(const CNRVariant& value) {
  const char16_t* text = value.GetWideString();
  return text ? std::u16string(text) : std::u16string();
}

// Matches the two engine kinds in either order, since either of them may be the source.
bool IsPair(DBTypes a, DBTypes b, int x, int y) { return (a == x && b == y) || (a == y && b == x); }

// The fraction's digits without trailing zeros: ".120" and ".12000" are one fraction.
std::u16string FractionDigits(const CNRDateTimeParser& value) {
  std::u16string digits = value.GetFractionPart();
  // Drops the leading point; a fraction that is empty or only a point is cleared whole, as
  // find_first_not_of then gives npos. ".120" ends as "12" and ".000" as an empty string, the same
  // as no fraction.
  digits.erase(0, digits.find_first_not_of(u'.'));
  while (!digits.empty() && digits.back() == u'0') digits.pop_back();
  return digits;
}

// One moment written in two forms. Only texts that read as a date or time take part.
std::optional<bool> SameMoment(const std::u16string& a, const std::u16string& b) {
  const CNRDateTimeParser left(a), right(b);
  // No answer rather than false: the caller then falls back to the loose comparison.
  if (!left.IsValid() || !right.IsValid()) return std::nullopt;
  return left.m_nYear == right.m_nYear && left.m_nMonth == right.m_nMonth && left.m_nDay == right.m_nDay &&
         left.m_nHour == right.m_nHour && left.m_nMinute == right.m_nMinute && left.m_nSecond == right.m_nSecond &&
         FractionDigits(left) == FractionDigits(right) && nr::Trim(left.GetZone()) == nr::Trim(right.GetZone());
}

// The placeholder date 0001-01-01 that Oracle writes for a time of day, against MySQL's empty date.
void EvenOutOracleDate(CNRVariant& oracle, const CNRVariant& other) {
  const CNRDateTimeParser o(TextOf(oracle)), m(TextOf(other));
  if (!o.IsValid() || !m.IsValid() || !o.HasDate() || !m.HasDate()) return;
  // One part below 1 is enough, so 0000-00-00 counts as an empty date.
  const bool otherDateEmpty = m.m_nYear < 1 || m.m_nMonth < 1 || m.m_nDay < 1;
  // Only the date is taken from the other side. The time stays Oracle's own, so a changed time of
  // day still shows as a difference.
  if (o.GetDate() == u"0001-01-01" && otherDateEmpty)
    oracle.SetWideString(nr::Trim(nr::Format(u"%s %s", m.GetDate(), o.GetTime())), dtDateTime);
}

}  // namespace

// Tries the special comparisons in turn: numbers as the column holds them, text against bytes,
// then date and time. The first one that can decide returns; whatever none of them decides reaches
// IsEqual at the end.
bool NRCoreValuesEqual(CNRVariant& source, CNRVariant& destination, DBTypes sourceKind, DBTypes destinationKind,
                       NRCoreNumberHold hold) {
  // Decides only when both sides give a held number. If one is NULL or a word, the later steps
  // decide.
  if (hold != NRCoreNumberHold::Exact)
    if (const auto held = NRCoreHeldNumber(source, hold))
      if (const auto kept = NRCoreHeldNumber(destination, hold)) return *held == *kept;
  // A text against a binary column's value: the same when the bytes are the text's binary form.
  const DataTypes sourceType = source.GetType(), destinationType = destination.GetType();
  if (!source.IsNULL() && !destination.IsNULL() &&
      ((sourceType == dtText && destinationType == dtBinary) || (sourceType == dtBinary && destinationType == dtText)))
    return NRSameBinaryText(source, destination);
  // These flags are taken once, before the steps below may rewrite one of the values.
  const bool sourceDate = source.GetType() == dtDateTime, destinationDate = destination.GetType() == dtDateTime;
  if (sourceDate && destinationDate) {
    if (IsPair(sourceKind, destinationKind, dbMSSQL, kMySQL)) {
      // Rewrites the SQL Server side in the parser's own text form; a text that does not parse
      // stays as it is.
      CNRVariant& server = sourceKind == dbMSSQL ? source : destination;
      const std::u16string text = TextOf(server);
      if (!text.empty())
        if (CNRDateTimeParser parsed(text); parsed.IsValid()) server.SetWideString(parsed.GetText(), dtDateTime);
    } else if (IsPair(sourceKind, destinationKind, kOracle, kMySQL)) {
      if (!TextOf(source).empty() && !TextOf(destination).empty()) {
        if (sourceKind == kOracle) EvenOutOracleDate(source, destination);
        else EvenOutOracleDate(destination, source);
      }
    }
  }
  // One date side is enough, so a date column can match a text column holding the same moment.
  if ((sourceDate || destinationDate) && !source.IsNULL() && !destination.IsNULL())
    if (const auto same = SameMoment(TextOf(source), TextOf(destination))) return *same;
  return source.IsEqual(&destination);
}

// Gives 1 when every compared column is equal, and 0 for a difference, a destination row not
// found, a table without a usable key or a caught error. The position arrays must hold at least n
// entries.
int CNRCoreCopy::CopyTableDataCompare(CNRRecordset* source, CNRRecordset* destination, CNRTableInfo* table,
                                      CNRTable* destinationTable, int* sourcePositions, int* destinationPositions,
                                      int* sourceKeyPositions, int n) {
  try {
    const int tableKind = table->GetDBType();
    // For Oracle and PostgreSQL tables nothing is fetched here: the destination recordset must
    // already stand on the row to compare.
    if (tableKind != kOracle && tableKind != dbPostgreSQL) {
      const int keyCount = static_cast<int>(CNRCoreRowLayout::KeyFields(table).size());
      // Without a selected key field NRCoreKeyFilter would give null, and the read below would
      // have no key to find the row by.
      if (!CNRCoreRowLayout::KeyIndex(table) || keyCount == 0) return 0;
      std::unique_ptr<CNRFilterInfo> filter =
          NRCoreKeyFilter(GetKindDst(), table, true, source, sourceKeyPositions, keyCount);
      destination->GetNextRecordset(destinationTable, filter.get(), 0);
      if (destination->GetEOF()) return 0;
    }
    const DBTypes sourceKind = GetKindSrc(), destinationKind = GetKindDst();
    for (int j = 0; j < n; ++j) {
      // A column missing on either side is passed over and never makes the rows differ.
      if (sourcePositions[j] < 0 || destinationPositions[j] < 0) continue;
      const CNRVariant* read = source->GetFieldValue(sourcePositions[j]);
      // A null pointer from the recordset becomes a default CNRVariant, so the comparison gets a
      // value in either case.
      CNRVariant sourceValue = read ? *read : CNRVariant();
      read = destination->GetFieldValue(destinationPositions[j]);
      CNRVariant destinationValue = read ? *read : CNRVariant();
      // The precision comes from the destination column; without a destination table numbers are
      // compared as Exact.
      CNRField* column = destinationTable ? destinationTable->GetField(destinationPositions[j]) : nullptr;
      const NRCoreNumberHold hold =
          column ? NRCoreNumberHoldOf(column->GetSQLType(), column->GetSQLLength()) : NRCoreNumberHold::Exact;
      if (!NRCoreValuesEqual(sourceValue, destinationValue, sourceKind, destinationKind, hold)) return 0;
    }
    return 1;
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return 0;
  }
}
