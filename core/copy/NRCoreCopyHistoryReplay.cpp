// The parts of the change-log replay that the one-way and the two-way form share.

#include "core/copy/NRCoreHistoryReplay.h"

#include "core/copy/NRCoreRowLayout.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreException.h"
#include "engines/NRDatabaseConnection.h"
#include "platform/text/Format.h"

namespace {

// A missing column or a null text becomes an empty string, because building a string from a null
// pointer is undefined.
std::u16string ValueText(CNRRecordset* record, const char16_t* column) {
  const CNRVariant* value = record->GetFieldValue(std::u16string(column));
  const char16_t* text = value ? value->GetWideString() : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

}  // namespace

// Does nothing here. The two-way replay calls it once a record's change has succeeded, before the
// losing records and the record itself are deleted.
void CNRCoreCopy::HistoryRecordCarried(DBRoles) {}

// Prepares the names and table sets only; OpenHistoryLive opens the tables on these sets later.
// Both sets are required, so one missing side fails the whole table.
OperationResult CNRCoreCopy::OpenHistoryObjects(HistoryObjects& objects, CNRTableInfo* table) {
  objects.sourceName = CNRVariant(table->GetSrcName(), dtText);
  objects.destinationName = CNRVariant(table->GetName(), dtText);
  try {
    objects.sourceSet.reset(g_ClassFactory.CreateTableSet(m_pConnectionSrc.get(), GetKindSrc()));
    objects.destinationSet.reset(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), GetKindDst()));
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
  if (objects.sourceSet && objects.destinationSet) return orSuccess;
  WriteError(nr::Format(u"The table '%s' cannot be opened on both sides.", table->GetName()));
  return orFailed;
}

// Can be called again: a table that is already open is kept and only the missing ones are opened.
// The two-way replay calls it before each phase, so phase 2 reuses the tables of phase 1 and
// retries one that failed to open. Failure is reported by exception, not by a return value.
void CNRCoreCopy::OpenHistoryLive(HistoryObjects& objects, CNRTableInfo* table) {
  const DBTypes sourceKind = GetKindSrc(), destinationKind = GetKindDst();
  auto open = [](std::unique_ptr<CNRTable>& live, const std::u16string& name, CNRTableSet* set, DBTypes kind) {
    if (!live) live.reset(g_ClassFactory.CreateTable(name, set, kind));
    if (!live) throw CNRCoreException(nr::Format(u"The table '%s' cannot be opened.", name), nrceUnexpected);
  };
  open(objects.sourceLog, u"history_store", objects.sourceSet.get(), sourceKind);
  open(objects.destinationLog, u"history_store", objects.destinationSet.get(), destinationKind);
  // The name recorded in the side's own database description is preferred; the name from the table
  // mapping serves only when there is no description or it lacks the table.
  CNRTableInfo* source = m_pDatabaseInfoSrc ? m_pDatabaseInfoSrc->GetTableBySrcName(table->GetSrcName()) : nullptr;
  open(objects.sourceTable, source ? source->GetName() : table->GetSrcName(), objects.sourceSet.get(), sourceKind);
  CNRTableInfo* destination = m_pDatabaseInfoDst ? m_pDatabaseInfoDst->GetTableByName(table->GetName()) : nullptr;
  open(objects.destinationTable, destination ? destination->GetName() : table->GetName(), objects.destinationSet.get(),
       destinationKind);
}

// Returns the result the replay starts with. A failed count makes it orFailed but does not stop
// the two-way replay, which skips its phases only on orAbortedByUser. Rows are counted only with a
// single thread, on the source for deletion 0 and on the destination otherwise.
OperationResult CNRCoreCopy::StartHistoryReplay(CNRTableInfo* table, int deletion, const std::u16string& suffix) {
  OperationResult result = orSuccess;
  if (m_nThreadsCount == 1) {
    try {
      if (deletion == 0) {
        CNRTableInfo* source = FindTableInfoSrc(table);
        CNRTableInfo* counted = source ? source : table;
        std::unique_ptr<CNRFilterInfo> filter = NRCoreFilterOfKind(table->GetFilter(), GetKindSrc(), table, false, true);
        // The unfiltered total is counted first because it also serves as the filtered total when
        // there is no filter, which saves a second query.
        m_nTotalSrcRows = m_pConnectionSrc->GetRecordsCountTable(counted, drSource, nullptr);
        m_nFilteredSrcRows =
            filter ? m_pConnectionSrc->GetRecordsCountTable(counted, drSource, filter.get()) : m_nTotalSrcRows;
      } else {
        std::unique_ptr<CNRFilterInfo> filter = NRCoreFilterOfKind(table->GetFilter(), GetKindDst(), table, true, false);
        m_nTotalDstRows = m_pConnectionDst->GetRecordsCountTable(table, drDestination, nullptr);
        m_nFilteredDstRows =
            filter ? m_pConnectionDst->GetRecordsCountTable(table, drDestination, filter.get()) : m_nTotalDstRows;
      }
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orFailed;
    }
    WriteOperation(nr::Format(LoadCoreString(212), table->GetName()) + suffix);
  }
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  return result;
}

// With one thread the totals are written here and the empty return lets the caller's change counts
// form a message of their own. Otherwise the elapsed time is returned as the start of the caller's
// single message, since StartHistoryReplay counted no totals.
std::u16string CNRCoreCopy::SendHistoryTotals(std::chrono::system_clock::time_point started, int deletion) {
  std::u16string text = u"Elapsed " + ElapsedText(started) + u".";
  if (m_nThreadsCount != 1) return text;  // the counts follow in the same text
  if (deletion == 0) {
    text += nr::Format(u" Total source records: %d.", m_nTotalSrcRows);
    if (m_nFilteredSrcRows != m_nTotalSrcRows) text += nr::Format(u" Filtered source records: %d.", m_nFilteredSrcRows);
  } else {
    text += nr::Format(u" Total destination records: %d.", m_nTotalDstRows);
    if (m_nFilteredDstRows != m_nTotalDstRows)
      text += nr::Format(u" Filtered destination records: %d.", m_nFilteredDstRows);
  }
  WriteOperation(text);
  return std::u16string();
}

std::unique_ptr<CNRFilterInfo> CNRCoreCopy::HistoryRecordsFilter(DBTypes kind, const CNRVariant& tableName,
                                                                 bool withoutDeletes) {
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
  std::unique_ptr<CNRFilterItemInfo> name(g_ClassFactory.CreateFilterItemInfo(kind));
  name->Set(u"table_name", fcEqual, &tableName, fjAnd);
  filter->m_Items.Add(std::move(name));
  // The two-way replay passes false, so it also receives the records of deleted rows.
  if (withoutDeletes) {
    const CNRVariant deleted(std::u16string(u"3"), dtNumber);
    std::unique_ptr<CNRFilterItemInfo> state(g_ClassFactory.CreateFilterItemInfo(kind));
    state->Set(u"record_state", fcNotEqual, &deleted, fjAnd);
    filter->m_Items.Add(std::move(state));
  }
  return filter;
}

// Tells whether the other side has the row, leaving in rows and filter what was found and how. If
// the link finds nothing, the running side's current key is tried: with link 5 and current key 7,
// a row stored under 7 is still found.
bool CNRCoreCopy::FindHistoryTarget(CNRTable* live, DBTypes kind, std::unique_ptr<CNRRecordset>& rows,
                                    std::unique_ptr<CNRFilterInfo>& filter, int state,
                                    const std::function<CNRFilterInfo*()>& elsewhere) {
  rows.reset(g_ClassFactory.CreateRecordset(live, kind, filter.get(), 0, 0, 0, std::u16string()));
  if (IsHaveRecordInTable(rows.get())) return true;
  // A delete stops at the link: a row under another key is not the one the record says was
  // removed.
  if (state == rsDelete) return false;
  std::unique_ptr<CNRFilterInfo> other(elsewhere());
  if (!other) return false;
  std::unique_ptr<CNRRecordset> found(g_ClassFactory.CreateRecordset(live, kind, other.get(), 0, 0, 0, std::u16string()));
  if (!IsHaveRecordInTable(found.get())) return false;
  // Both are replaced together, because the caller then carries out the change through this
  // filter; the old one would match no row.
  rows = std::move(found);
  filter = std::move(other);
  return true;
}

// Only reports. The two-way replay returns right after it, so the unreadable record stays in the
// log.
void CNRCoreCopy::ReportBadHistoryRecord(CNRRecordset* record, bool master) {
  std::u16string text = nr::Format(master ? u"Bad history record in master: [%s]" : u"Bad history record in slave: [%s]",
                                   ValueText(record, u"timemark"));
  for (const char16_t* column : {u"table_name", u"pk_date_src", u"pk_date_dest", u"record_state"})
    text += nr::Format(u", [%s]", ValueText(record, column));
  WriteError(std::move(text));
}

// Sets result only to orAbortedByUser; the callback may set a failure in the same variable, which
// does not end the walk. Exceptions pass to the caller.
void CNRCoreCopy::WalkHistoryRecords(CNRTable* log, DBTypes kind, CNRFilterInfo* filter, int low,
                                     std::unique_ptr<CNRRecordset>& perRecord,
                                     const std::function<void(CNRRecordset*)>& replay, OperationResult& result) {
  std::unique_ptr<CNRRecordset> records(g_ClassFactory.CreateRecordset(log, kind, filter, 0, 0, 0, std::u16string()));
  const int count = records ? records->GetRecordCount() : 0;
  if (count <= 0) return;
  NRCoreReadWhole(*records, log, filter);
  int done = 0, lastPercent = low;
  while (!records->GetEOF() && result != orAbortedByUser) {
    // Checked between records, so a stop request never interrupts a change halfway.
    if (GetStopRequest()) {
      result = orAbortedByUser;
      break;
    }
    replay(records.get());
    records->MoveNext();
    // Releases the target rows of this record before the next one is looked up.
    perRecord.reset();
    // A walk covers 50 percent starting at low: with low 50 and 200 records, the 60th gives 50 +
    // 15 = 65.
    const int percent = low + static_cast<int>(std::int64_t{++done} * 50 / count);
    if (percent > lastPercent) {
      SetProgressOperation(percent);
      lastPercent = percent;
    }
  }
}
