// Row copy and key-comparison synchronization of one table, or of one chunk of a table.
//
// With a key and a Sync option each source row is looked up in the destination by its key: a
// missing row is inserted, a different one updated. Otherwise, and when the destination held
// no row as the copy began, every row is inserted, in bulk batches for a table that was just
// re-created. Rows buffered for a bulk are counted when buffered (rows kept for a bulk sent on
// its own thread when their batch is handed over) and taken off the count again when they
// never reach the database.

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/copy/NRCoreBulkPipe.h"
#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"

namespace {

// Rows of one bulk send: at most 2099 column values for the MS SQL Server kinds.
int BulkBatchSize(DBTypes destinationKind, int columns) {
  const bool server = destinationKind == dbMSSQL || destinationKind == dbMSSQLAzure || destinationKind == dbMSSQLOdbc;
  if (!server || columns < 21) return 100;
  return std::max(1, 2099 / columns);
}

}  // namespace

CNRRecordset* CNRCoreCopy::CopyTableDataQuery(CNRRecordset* source, CNRTableInfo* table, CNRTable* destinationTable,
                                              int* sourceKeyPositions, int keyCount) {
  return LookUpByKey(source, table, destinationTable, true, sourceKeyPositions, keyCount);
}

CNRRecordset* CNRCoreCopy::LookUpByKey(CNRRecordset* row, CNRTableInfo* table, CNRTable* lookIn, bool inDestination,
                                       int* keyPositions, int keyCount) {
  if (keyCount <= 0 || !CNRCoreRowLayout::KeyIndex(table)) return nullptr;
  const DBTypes kind = inDestination ? GetKindDst() : GetKindSrc();
  try {
    std::unique_ptr<CNRFilterInfo> filter = NRCoreKeyFilter(kind, table, inDestination, row, keyPositions, keyCount);
    CNRRecordset* found =
        filter ? g_ClassFactory.CreateRecordset(lookIn, kind, filter.get(), 0, 0, 0, std::u16string()) : nullptr;
    if (!found)
      WriteError(nr::Format(inDestination ? u"A row of table '%s' cannot be looked up in the destination."
                                          : u"A row of table '%s' cannot be looked up in the source.",
                            table->GetName()));
    return found;
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return nullptr;
  }
}

CNRRecordset* CNRCoreCopy::CopyTableDataQueryM(CNRRecordset* a, CNRRecordset* b, CNRTableInfo* table,
                                               CNRTable* liveTable, int* keyPositions, int keyCount) {
  if (keyCount <= 0 || !CNRCoreRowLayout::KeyIndex(table)) return nullptr;
  try {
    const DBTypes kind = table->GetDBType();
    std::unique_ptr<CNRFilterInfo> filter = NRCoreKeyFilter(kind, table, true, a, keyPositions, keyCount);
    if (!filter) return nullptr;
    if (kind != dbMySQL && kind != dbMSSQL)
      return g_ClassFactory.CreateRecordset(liveTable, kind, filter.get(), 0, 0, 0, std::u16string());
    if (!b) return g_ClassFactory.CreateRecordset(liveTable, kind, filter.get(), 0, 0, 0, std::u16string());
    b->GetNextRecordset(liveTable, filter.get(), 0);
    return b;
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return nullptr;
  }
}

OperationResult CNRCoreCopy::CopyTableData(CNRTableInfo* table, int slot, int chunk, std::int32_t offset, int count,
                                           std::u16string orderBy) {
  // A second pass takes the whole table on the controlling thread's slot.
  return CopyRowsHoldingRefusals(
      table, [&] { return CopyTableRows(table, slot, chunk, offset, count, std::move(orderBy), false); },
      [this, table] { return CopyTableData(table, 0, 0, 0, 0, std::u16string()); });
}

// Right after the triggers were made a refused row is not held: a copy that did not end whole
// loses those triggers, and the next run copies the table again by keys.
OperationResult CNRCoreCopy::CopyTableDataEx(CNRTableInfo* table) {
  return CopyTableRows(table, 0, 0, 0, 0, std::u16string(), true);
}

OperationResult CNRCoreCopy::CopyTableRows(CNRTableInfo* table, int slot, int chunk, std::int32_t offset, int count,
                                           std::u16string orderBy, bool afterTriggers) {
  const auto s = static_cast<std::size_t>(slot);
  int lastPercent = chunk ? m_SlotPercent[s].load() : 0;
  const auto started = Now();
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  const bool singleThread = m_nThreadsCount == 1;
  const bool hasKey = CNRCoreRowLayout::KeyIndex(table) != nullptr;
  const bool syncInsert = table->GetSyncInsert() != 0, syncUpdate = table->GetSyncUpdate() != 0;
  const bool syncDrop = table->GetSyncDrop() != 0;
  const std::u16string name = table->GetName();
  const DBTypes sourceKind = GetKindSrc(), destinationKind = GetKindDst();
  auto report = [&](const std::u16string& text) {
    WriteError(singleThread ? text : nr::Format(u"[%s] %s", name, text));
  };
  // The table's row filter, written in the source engine's own syntax.
  std::unique_ptr<CNRFilterInfo> sourceFilter = NRCoreFilterOfKind(table->GetFilter(), sourceKind, table, false, true);

  if (singleThread) {
    m_nTotalSrcRows = m_nFilteredSrcRows = 0;
    m_nInsertedDst = 0;
    m_nUpdatedDst = 0;
    try {
      // Either description names the source table by its source name.
      CNRTableInfo* sourceInfo = FindTableInfoSrc(table);
      CNRTableInfo* counted = sourceInfo ? sourceInfo : table;
      m_nTotalSrcRows = m_pConnectionSrc->GetRecordsCountTable(counted, drSource, nullptr);
      m_nFilteredSrcRows =
          sourceFilter ? m_pConnectionSrc->GetRecordsCountTable(counted, drSource, sourceFilter.get()) : m_nTotalSrcRows;
    } catch (CNRException& e) {
      report(e.GetErrString());
      return orFailed;
    }
    WriteOperation(nr::Format(LoadCoreString((syncInsert || syncUpdate) && hasKey ? 212 : 211), name));
    SetProgressOperationRange(0, 100);
    SetProgressOperation(0);
  }
  if (chunk && count <= 0) return orSuccess;  // an empty chunk; a count of 0 would read every row

  CNRCoreRowLayout layout;
  // Right after trigger creation the step works on engine objects of its own, so that the
  // destination recordset it marks never reaches the slot caches.
  struct OwnObjects {
    std::unique_ptr<CNRTableSet> sourceSet, destinationSet;
    std::unique_ptr<CNRTable> source, destination;
    std::unique_ptr<CNRRecordset> destinationRows;
  } own;
  std::unique_ptr<CNRRecordset> sourceRows;
  CNRRecordset* destinationRows = nullptr;
  CNRTable* liveSource = nullptr;
  CNRTable* liveDestination = nullptr;
  std::int32_t sourceCount = 0, destinationCount = 0;
  try {
    if (afterTriggers) {
      own.sourceSet.reset(g_ClassFactory.CreateTableSet(m_pConnectionSrc.get(), sourceKind));
      own.destinationSet.reset(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), destinationKind));
      if (own.sourceSet) own.source.reset(g_ClassFactory.CreateTable(table->GetSrcName(), own.sourceSet.get(), sourceKind));
      if (own.destinationSet)
        own.destination.reset(g_ClassFactory.CreateTable(name, own.destinationSet.get(), destinationKind));
      liveSource = own.source.get();
      liveDestination = own.destination.get();
    } else {
      CNRTableSet* sourceSet = GetTableSetSrc(table, slot);
      CNRTableSet* destinationSet = GetTableSetDst(table, slot);
      liveSource = sourceSet ? GetTableSrc(table, sourceSet, slot) : nullptr;
      liveDestination = destinationSet ? GetTableDst(table, destinationSet, slot) : nullptr;
    }
    if (!liveSource || !liveDestination) {
      report(nr::Format(u"The table '%s' cannot be opened on both sides.", name));
      return orCompletedWithErrors;
    }
    layout.Build(table, liveSource, liveDestination);
    sourceRows.reset(g_ClassFactory.CreateRecordset(liveSource, sourceKind, sourceFilter.get(), database->GetQuant(),
                                                    chunk ? offset : 0, chunk ? count : 0,
                                                    chunk ? orderBy : std::u16string()));
    if (!sourceRows) {
      report(nr::Format(u"The rows of table '%s' cannot be read from the source.", name));
      return orCompletedWithErrors;
    }
    sourceRows->SetQuantizationParameters(static_cast<unsigned>(std::max(0, database->GetMaxQuant())));
    sourceCount = sourceRows->GetRecordCount();
    if (sourceCount != 0) {
      if (afterTriggers) {
        own.destinationRows.reset(
            g_ClassFactory.CreateRecordset(liveDestination, destinationKind, nullptr, 0, 0, 0, std::u16string()));
        if (own.destinationRows) own.destinationRows->SetRecordsetFlag(1);
        destinationRows = own.destinationRows.get();
      } else {
        destinationRows = GetRecordsetDst(liveDestination, destinationKind, slot);
      }
      if (!destinationRows) {
        report(nr::Format(u"The rows of table '%s' cannot be written to the destination.", name));
        return orCompletedWithErrors;
      }
      const std::int32_t counted = chunk ? m_nChunkedDestinationRows.load() : -1;
      destinationCount = counted >= 0 ? counted : destinationRows->GetRecordCount();
    }
  } catch (CNRException& e) {
    report(e.GetErrString());
    return orFailed;
  }

  // A kept table without a key is compared row against whole row, after this loop.
  const bool wholeRows = !hasKey && (syncInsert || syncUpdate || syncDrop) && !afterTriggers &&
                         !table->GetOverwriteTable() && !(chunk && offset > 0);
  if (wholeRows) sourceCount = 0;

  DropBulkRows(slot);
  const int columns = destinationRows ? destinationRows->GetFieldCount() : 0;
  const int batch = BulkBatchSize(destinationKind, columns);
  // Bulk batches only for a re-created table, on every path: a kept table may hold rows that
  // the batch would collide with, and its rows are synchronized one by one.
  const bool bulk = database->GetBulkInsert() && table->GetOverwriteTable() && columns > 0;
  const bool keyPath = (syncInsert || syncUpdate || syncDrop) && hasKey;
  // A destination that held no row when the copy began has nothing a key lookup could find:
  // with the insert flag every row is inserted, as on the plain path, and without it there is
  // nothing to update. (The chunks of one table read disjoint key ranges, so neither can a
  // chunk find the rows of the others.)
  const bool insertEveryRow = !keyPath || (syncInsert && destinationCount == 0);
  const bool lookUp = !insertEveryRow && (syncInsert || syncUpdate) && destinationCount != 0;
  int* sourcePositions = layout.sourcePositions.data();
  int* destinationPositions = layout.destinationPositions.data();
  const int n = layout.FieldCount(), m = layout.KeyCount();
  auto insert = [&] {
    const auto buffered = static_cast<int>(m_BulkRows[s].size());
    if (CopyTableDataInsert(sourceRows.get(), destinationRows, sourcePositions, destinationPositions, n, slot) ==
        orSuccess) {
      AddCountInsertedDst(1);
      return true;
    }
    if (buffered) AddCountInsertedDst(-buffered);  // the batch they waited in is gone
    return false;
  };
  auto uncountBuffered = [&] {
    if (const auto buffered = static_cast<int>(m_BulkRows[s].size())) AddCountInsertedDst(-buffered);
    DropBulkRows(slot);
  };

  // Every row writes the same columns: they are marked once, not per row.
  MarkedDestinationReset marked{*this, slot};
  if (destinationRows) MarkInsertedColumns(destinationRows, destinationPositions, n, slot);
  // Every row in bulk: the batches are sent on a thread of their own while the next is read.
  std::unique_ptr<CNRCoreBulkPipe> pipe;
  if (insertEveryRow && bulk && !afterTriggers)
    pipe = std::make_unique<CNRCoreBulkPipe>(*this, sourceRows.get(), destinationRows, layout, slot, columns);

  OperationResult result = orSuccess;
  std::int64_t row = 0;
  // The slot's rows of the table, counted here and kept for the slot's next chunk when the
  // chunk ends: only this thread uses the slot, and a shared counter per row would cost more.
  struct SlotRows {
    std::atomic<int>& kept;
    int count = kept.load();
    ~SlotRows() { kept = count; }
  } slotRows{m_SlotRows[s]};
  try {
    while (sourceCount != 0 && row < sourceCount && result != orAbortedByUser) {
      if (!chunk) sourceRows->GetNextRecordset(liveSource, sourceFilter.get(), database->GetQuant());
      if (!pipe) m_BulkFlush[s] = 0;  // with a pipe, its sending thread alone sets it, row by row
      if (sourceRows->GetEOF()) break;  // fewer rows than counted
      while (!sourceRows->GetEOF()) {
        if (GetStopRequest()) {
          result = orAbortedByUser;
          break;
        }
        if (pipe) {
          if (!pipe->Keep()) result = orCompletedWithErrors;
          if ((row + 1) % batch == 0 || row == sourceCount - 1) pipe->Send();
        } else if (insertEveryRow) {
          if (bulk) {
            if ((row + 1) % batch == 0 || row == sourceCount - 1) m_BulkFlush[s] = 1;
            m_BulkRow[s] = TakeBulkRow(slot, columns);
          }
          if (!insert()) result = orCompletedWithErrors;
        } else if (lookUp) {
          std::unique_ptr<CNRRecordset> found(
              CopyTableDataQuery(sourceRows.get(), table, liveDestination, layout.sourceKeyPositions.data(), m));
          if (!found) {
            result = orCompletedWithErrors;  // reported by the query
          } else if (found->GetRecordCount() != 0) {
            if (syncUpdate && !CopyTableDataCompare(sourceRows.get(), found.get(), table, liveDestination,
                                                    sourcePositions, destinationPositions,
                                                    layout.sourceKeyPositions.data(), n)) {
              if (CopyTableDataUpdate(sourceRows.get(), found.get(), sourcePositions, destinationPositions,
                                      layout.destinationKeyPositions.data(), n, m) == orSuccess)
                ++m_nUpdatedDst;
              else
                result = orCompletedWithErrors;
            }
          } else if (syncInsert) {
            if (!insert()) result = orCompletedWithErrors;
          }
        }
        // The destination row has the source row's key, so the records its triggers wrote
        // carry the fragment built from the source row. A re-created table gets its triggers
        // only after its rows.
        if (afterTriggers && !database->GetBulkInsert() && !m_nOverwritten)
          RemoveDestinationHistoryOfRow(sourceRows.get(), table, layout.sourceKeyPositions.data(), m);
        sourceRows->MoveNext();
        ++row;

        int percent = 0;
        if (chunk) {
          const int done = ++slotRows.count;
          percent = m_nFilteredSrcRows > 0 ? static_cast<int>(std::int64_t{done} * 100 / m_nFilteredSrcRows) : 100;
        } else {
          percent = static_cast<int>(row * 100 / sourceCount);
        }
        if (percent > lastPercent) {
          lastPercent = percent;
          if (!singleThread && chunk) {
            m_SlotPercent[s] = percent;
            SetProgressOperation();
          } else {
            SetProgressOperation(percent);
          }
        }
      }
      if (chunk) break;  // the chunk's rows came in one piece
    }
    if (pipe) {
      const bool whole = pipe->Settle();
      if (result == orAbortedByUser) pipe->DropRest();
      else if (!pipe->GiveRest() || !whole) result = orCompletedWithErrors;
    }
    // Rows still buffered when the source ended early: send them, unless the run stops.
    if (!m_BulkRows[s].empty()) {
      if (result == orAbortedByUser) {
        uncountBuffered();
      } else {
        const auto buffered = static_cast<int>(m_BulkRows[s].size());
        try {
          SendBulkRows(destinationRows, slot);
        } catch (CNRException& e) {
          AddCountInsertedDst(-buffered);
          DropBulkRows(slot);
          report(e.GetErrString());
          result = orCompletedWithErrors;
        }
      }
    }
  } catch (CNRException& e) {
    if (pipe) pipe->DropRest();
    uncountBuffered();
    sourceRows.reset();
    if (singleThread && !afterTriggers) FreeMapRecordsetDst();
    report(e.GetErrString());
    return orFailed;
  }
  if (wholeRows)
    if (const OperationResult whole = SyncRowsWithoutKey(table, slot, false); whole != orSuccess) result = whole;
  sourceRows.reset();
  if (singleThread && !afterTriggers) FreeMapRecordsetDst();
  if (afterTriggers) {
    SetProgressOperationRange(0, 100);
    SetProgressOperation(100);
  }

  std::u16string text = u"Elapsed " + ElapsedText(started) + u".";
  if (singleThread) {
    text += nr::Format(u" Total source records: %d.", m_nTotalSrcRows);
    if (m_nFilteredSrcRows != m_nTotalSrcRows) text += nr::Format(u" Filtered source records: %d.", m_nFilteredSrcRows);
    WriteOperation(text);
    text.clear();
    text += syncUpdate ? nr::Format(u" Inserted: %d Updated: %d", m_nInsertedDst.load(), m_nUpdatedDst.load())
                       : nr::Format(u" Inserted: %d", m_nInsertedDst.load());
    WriteOperation(text);
    if (!syncDrop && !afterTriggers) FreeTableMap();
  }
  return result;
}
