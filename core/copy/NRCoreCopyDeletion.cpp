// The deletion pass of key synchronization: destination rows whose key the source no longer
// holds are deleted.
//
// The walk over the destination's pages first only collects the keys of the rows to delete
// and deletes them afterwards: engines page by a running offset, so deleting during the walk
// would shift later rows into pages already read and leave them unvisited.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"

// Looks in the source for the key of the destination's current row. The caller owns the returned
// recordset: null means the lookup failed, zero records mean that the source lacks the key.
CNRRecordset* CNRCoreCopy::DropTableDataQuery(CNRRecordset* destination, CNRTableInfo* table, CNRTable* sourceTable,
                                              int* destinationKeyPositions, int m) {
  return LookUpByKey(destination, table, sourceTable, false, destinationKeyPositions, m);
}

OperationResult CNRCoreCopy::DropTableData(CNRTableInfo* table, int slot) { return DropTableRows(table, slot, false); }

OperationResult CNRCoreCopy::DropTableDataEx(CNRTableInfo* table) { return DropTableRows(table, 0, true); }

// Counts and opens the table, walks it by key, deletes what was collected, then handles a table
// without a key. A row that cannot be checked or deleted lowers the result to
// orCompletedWithErrors and the work goes on; an engine exception ends it with orFailed.
OperationResult CNRCoreCopy::DropTableRows(CNRTableInfo* table, int slot, bool afterTriggers) {
  const auto started = Now();
  m_nDeletedDst = 0;
  const bool singleThread = m_nThreadsCount == 1;
  const bool syncDrop = table->GetSyncDrop() != 0;
  const bool hasKey = CNRCoreRowLayout::KeyIndex(table) != nullptr;
  const std::u16string name = table->GetName();
  const DBTypes destinationKind = GetKindDst();
  // With several threads the messages of different tables mix, so each gets its table's name in
  // front, as in "[Orders] text".
  auto report = [&](const std::u16string& text) {
    WriteError(singleThread ? text : nr::Format(u"[%s] %s", name, text));
  };
  // The source rows' conditions, on the destination's own column names.
  std::unique_ptr<CNRFilterInfo> destinationFilter;
  if (CNRFilterInfo* filter = table->GetFilter(); filter && !filter->m_Items.empty())
    destinationFilter = NRCoreFilterOfKind(filter, destinationKind, table, true, false);

  if (singleThread) {
    try {
      m_nTotalDstRows = m_pConnectionDst->GetRecordsCountTable(table, drDestination, nullptr);
      m_nFilteredDstRows = destinationFilter
                               ? m_pConnectionDst->GetRecordsCountTable(table, drDestination, destinationFilter.get())
                               : m_nTotalDstRows;
    } catch (CNRException& e) {
      report(e.GetErrString());
      return orFailed;
    }
    WriteOperation(nr::Format(LoadCoreString(212), name));
    SetProgressOperationRange(0, 100);
    SetProgressOperation(0);
  }

  CNRCoreRowLayout layout;
  std::unique_ptr<CNRRecordset> rows;
  CNRTable* liveSource = nullptr;
  CNRTable* liveDestination = nullptr;
  std::int32_t count = 0;
  try {
    // The table sets and tables belong to the slot's cache and must not be deleted here.
    CNRTableSet* sourceSet = GetTableSetSrc(table, slot);
    CNRTableSet* destinationSet = GetTableSetDst(table, slot);
    liveSource = sourceSet ? GetTableSrc(table, sourceSet, slot) : nullptr;
    liveDestination = destinationSet ? GetTableDst(table, destinationSet, slot) : nullptr;
    if (!liveSource || !liveDestination) {
      report(nr::Format(u"The table '%s' cannot be opened on both sides.", name));
      return orCompletedWithErrors;
    }
    layout.Build(table, liveSource, liveDestination);
    // Right after trigger creation the count, and so the percent, covers every destination row.
    rows.reset(g_ClassFactory.CreateRecordset(liveDestination, destinationKind,
                                              afterTriggers ? nullptr : destinationFilter.get(), 0, 0, 0,
                                              std::u16string()));
    if (!rows) {
      report(nr::Format(u"The rows of table '%s' cannot be read from the destination.", name));
      return orCompletedWithErrors;
    }
    count = rows->GetRecordCount();
  } catch (CNRException& e) {
    report(e.GetErrString());
    return orFailed;
  }

  OperationResult result = orSuccess;
  // A table without a key is compared row against whole row instead of walked by key.
  const bool wholeRows = !hasKey && syncDrop && !afterTriggers;
  if (wholeRows) count = 0;
  const int m = layout.KeyCount();
  // Points into the layout's own storage, so the layout must stay alive and must not be built
  // again while the walk and the deletions use it.
  int* destinationKeyPositions = layout.destinationKeyPositions.data();
  try {
    std::vector<std::vector<CNRVariant>> missing;  // keys of the rows to delete
    std::int64_t row = 0;
    int lastPercent = 0;
    // A count of zero, also set for the whole-row case, skips the walk and keeps the percent below
    // from dividing by zero.
    while (count != 0 && row < count) {
      rows->GetNextRecordset(liveDestination, destinationFilter.get(), 0);
      // After trigger creation the count covers all rows but the pages are read with the filter,
      // so the walk can end here early: with 1000 rows counted and 200 matching, it stops at 20
      // percent.
      if (rows->GetEOF()) break;  // fewer rows than counted
      while (!rows->GetEOF()) {
        // Nothing has been deleted during the walk, so a stop here leaves the rows as they were. A
        // stop in the deletion loop keeps the deletions already made.
        if (GetStopRequest()) return orAbortedByUser;
        if (syncDrop && hasKey) {
          std::unique_ptr<CNRRecordset> found(DropTableDataQuery(rows.get(), table, liveSource, destinationKeyPositions, m));
          if (!found) {
            result = orCompletedWithErrors;  // reported by the query; the row stays
          } else if (found->GetRecordCount() == 0) {
            std::vector<CNRVariant> key;
            for (int k = 0; k < m; ++k) {
              // The values are copied because the recordset moves on and is released before the
              // deletions. A key column without a position adds an empty value, so the key keeps
              // its m parts in order.
              const CNRVariant* value = destinationKeyPositions[k] >= 0 ? rows->GetFieldValue(destinationKeyPositions[k]) : nullptr;
              key.push_back(value ? *value : CNRVariant());
            }
            missing.push_back(std::move(key));
          }
        }
        rows->MoveNext();
        ++row;
        // Whole percents only, reported when they grow: with 250 rows, rows 1 and 2 give 0 and row
        // 3 gives 300 / 250 = 1. The 64-bit row number keeps the product from overflowing.
        const int percent = static_cast<int>(row * 100 / count);
        if (percent > lastPercent) {
          lastPercent = percent;
          SetProgressOperation(percent);
        }
      }
    }
    rows.reset();

    for (const std::vector<CNRVariant>& key : missing) {
      if (GetStopRequest()) return orAbortedByUser;
      // The row is found again by its key alone; the table's own filter was already applied when
      // the key was collected.
      std::unique_ptr<CNRFilterInfo> filter = NRCoreKeyFilter(destinationKind, table, true, key);
      std::unique_ptr<CNRRecordset> doomed(
          filter ? g_ClassFactory.CreateRecordset(liveDestination, destinationKind, filter.get(), 0, 0, 0,
                                                  std::u16string())
                 : nullptr);
      if (!doomed) {
        report(nr::Format(u"A row of table '%s' cannot be found again to be deleted.", name));
        result = orCompletedWithErrors;
        continue;
      }
      doomed->GetNextRecordset(liveDestination, filter.get(), 0);
      if (doomed->GetEOF()) continue;  // gone already
      // Built before the deletion because it takes the key from the row that is about to go.
      std::unique_ptr<CNRFilterInfo> history;
      if (afterTriggers)
        history.reset(GetFilterForHistoryTable(doomed.get(), table, destinationKind, drDestination,
                                               destinationKeyPositions, m));
      if (CopyTableDataDrop(doomed.get(), layout.sourcePositions.data(), layout.destinationPositions.data(),
                            layout.FieldCount()) == orSuccess)
        ++m_nDeletedDst;
      else
        result = orCompletedWithErrors;
      // The delete trigger recorded the row's key: that record is no change to replay.
      if (history) RemoveDestinationHistory(history.get());
    }
  } catch (CNRException& e) {
    report(e.GetErrString());
    return orFailed;
  }
  if (wholeRows) {
    const OperationResult whole = SyncRowsWithoutKey(table, slot, true);
    // A failure or a stop is passed on as it is; a lesser error only replaces the result, and
    // success leaves it alone.
    if (whole == orFailed || whole == orAbortedByUser) return whole;
    if (whole != orSuccess) result = whole;
  }
  // The walk may have ended short of 100 percent or not run at all, so the progress is completed
  // here.
  SetProgressOperationRange(0, 100);
  SetProgressOperation(100);

  std::u16string text = u"Elapsed " + ElapsedText(started) + u".";
  if (singleThread) {
    text += nr::Format(u" Total destination records: %d.", m_nTotalDstRows);
    // The filtered count is printed only when it differs: 1000 and 200 give both numbers, 1000 and
    // 1000 only the total.
    if (m_nFilteredDstRows != m_nTotalDstRows)
      text += nr::Format(u" Filtered destination records: %d.", m_nFilteredDstRows);
    WriteOperation(text);
    text.clear();
    if (syncDrop) {
      text += nr::Format(u" Deleted: %d", m_nDeletedDst.load());
      WriteOperation(text);
    }
    // FreeTableMap empties the caches of every slot, so with several threads it would take away
    // tables that other slots are using.
    FreeTableMap();
  }
  return result;
}
