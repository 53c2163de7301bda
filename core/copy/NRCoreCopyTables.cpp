// The table phase: drop and truncate, structure, rows and the deletion pass, table by table
// in foreign-key order, with the sequential path here and the parallel passes elsewhere.

#include "core/copy/NRCoreCopy.h"

#include "platform/text/Text.h"

namespace {

// Runs the passes of a copy over the destination database's table list and folds the outcome of
// each step into one result. The list is sorted again between passes, so a pass walks it in the
// order the last sort left. Rows come from the change logs where triggers wrote them and otherwise
// from the tables themselves; the maps filled at trigger creation tell later steps which tables
// got their triggers in this run. A stop request ends the phase with orAbortedByUser, while a
// failed step only marks the result and the next table goes on.
bool HasKey(CNRTableInfo* table) { return table->GetPrimaryKeyIndex() || table->GetUniqueIndex(); }

// A table's changes come from the history store only where its triggers write one: with the
// history mode on and triggers off no store exists, and its rows are compared by key instead.
bool TakesHistory(int historyMode, bool withTriggers, CNRTableInfo* table) {
  // The selection and key tests match those for making triggers in the row loops, so a table
  // without either index gets neither triggers nor a replay. Change them together.
  return historyMode && withTriggers && table->GetSelected() && HasKey(table);
}

// Even orFailed is stored as orCompletedWithErrors, and no later success takes the mark back. An
// orAbortedByUser step leaves the result untouched, so a caller that must end on it has to test
// the step itself.
void Fold(OperationResult& result, OperationResult step) {
  if (step == orFailed || step == orCompletedWithErrors) result = orCompletedWithErrors;
}

// A table missing from the map counts as 0. Using find keeps the lookup from adding an entry, as
// operator[] would.
int CreatedIn(const std::map<CNRTableInfo*, std::int16_t>& created, CNRTableInfo* table) {
  auto found = created.find(table);
  return found == created.end() ? 0 : found->second;
}

}  // namespace

// Matches the source name kept in the destination table, ignoring case, and takes the first hit.
// Callers must expect null for a null argument, an absent source database or a name not found.
CNRTableInfo* CNRCoreCopy::FindTableInfoSrc(CNRTableInfo* destinationTable) {
  if (!destinationTable || !m_pDatabaseInfoSrc) return nullptr;
  const std::u16string name = destinationTable->GetSrcName();
  for (CNRTableInfo* table : m_pDatabaseInfoSrc->m_Tables)
    if (table && nr::EqualsNoCase(table->GetSrcName(), name)) return table;
  return nullptr;
}

// The guard objects declared ahead of the first pass reset the phase's member flags on each
// return, so the early returns on a stop need no cleanup of their own.
OperationResult CNRCoreCopy::CopyTablesThreadEx() {
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  auto& tables = database->m_Tables;
  const auto [low, high] = GetProgressTotalRange();
  const int span = high - low;
  const int n = tables.GetSize();
  const int historyMode = database->GetCleanHistoryAfterUse();
  // Read up front because the row loop rewrites this setting for each table and still needs the
  // original value for the next one.
  const int bulkInsert = database->GetBulkInsert();
  const bool withTriggers = database->GetWithTriggers() != 0;
  // For a range of 0 to 100, rows take 20 to 60 and deletions 60 to 100. Drops and structure take
  // 0 to 10 and 10 to 20, or with triggers 10 to 20 and 20 to 30.
  const int t1 = span / 10, t2 = 2 * span / 10, t4 = 4 * span / 10, t6 = 6 * span / 10;
  auto stopped = [this] { return m_nStopRequest.load() != 0; };
  // Table i of n gets its share of width, from base on.
  auto tableRange = [&](int base, int width, int i) {
    // With base 0, width 10 and three tables the shares are 0 to 3, 3 to 6 and 6 to 10: neighbours
    // meet and rounding loses nothing at the end. Call it only from loops over the n tables, where
    // n cannot be zero.
    SetProgressTotalRange(base + width * i / n, base + width * (i + 1) / n);
  };
  // Destination triggers; with triggers only on the master side they never clean the history.
  auto createDestinationTriggers = [&](CNRTableInfo* table, int* created) {
    if (!database->GetUseTriggersOnlyMaster())
      return CreateTableTriggers(table->GetName(), m_pConnectionDst.get(), m_pConnectionInfoDst.get(), created);
    // CreateTriggers receives this setting as its create argument, where 0 drops the table's
    // existing triggers and makes none. The old value must come back, since the source side and
    // the following tables read it too.
    const int saved = database->GetCleanHistoryAfterUse();
    database->SetCleanHistoryAfterUse(0);
    const OperationResult step =
        CreateTableTriggers(table->GetName(), m_pConnectionDst.get(), m_pConnectionInfoDst.get(), created);
    database->SetCleanHistoryAfterUse(saved);
    return step;
  };

  OperationResult result = orSuccess;
  // The foreign keys the structure pass would add are made once every table has its rows; a
  // stopped phase leaves them to the next run, which finds them missing.
  m_bForeignKeysAfterRows = true;
  struct KeysAfterRows {
    CNRCoreCopy& copy;
    ~KeysAfterRows() {
      copy.m_bForeignKeysAfterRows = false;
      copy.m_ForeignKeysAfterRows.clear();
    }
  } keysAfterRows{*this};
  m_bRetryRefusedRows = true;
  struct RefusedRows {
    CNRCoreCopy& copy;
    ~RefusedRows() {
      copy.m_bRetryRefusedRows = false;
      copy.ReportRowsNotRetried();
    }
  } refusedRows{*this};
  // A stopped phase, too, leaves no triggers over a table whose first copy did not end whole.
  struct UnfinishedCopies {
    CNRCoreCopy& copy;
    ~UnfinishedCopies() {
      // Being declared last, this guard runs first on return, while the flags and lists of the
      // other two still stand. Exceptions end here because one leaving a destructor would
      // terminate the program.
      try {
        copy.ForgetTriggersOfUnfinishedCopies();
      } catch (...) {
      }
    }
  } unfinishedCopies{*this};

  // Order 0 serves the passes that take away, the drops here and the sequential deletions later;
  // order 1 serves those that build.
  SortTables(database, 0);
  for (int i = 0; i < n; ++i) {
    CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
    tableRange(low + (withTriggers ? t1 : 0), t1, i);
    if (table->GetCopyStructure()) {
      if (stopped()) return orAbortedByUser;
      Fold(result, DropTableStructure(table));
    }
    // The truncate option counts only together with the structure option. The stop is tested again
    // because the drop just before may have taken long.
    if (table->GetCopyStructure() && table->GetTruncateTable()) {
      if (stopped()) return orAbortedByUser;
      Fold(result, TruncateTable(table));
    }
  }

  // The sequential row loop depends on this order as well, since it does not sort again.
  SortTables(database, 1);
  for (int i = 0; i < n; ++i) {
    CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
    tableRange(low + (withTriggers ? t2 : t1), t1, i);
    if (table->GetCopyStructure()) {
      if (stopped()) return orAbortedByUser;
      Fold(result, CopyTableStructure(table));
    }
  }

  // A count of one, or one above kMaxThreads, means the sequential path rather than an adjusted
  // count. History mode forces that path whatever the count.
  const bool parallel = m_nThreadsCount >= 2 && m_nThreadsCount <= kMaxThreads && historyMode == 0;
  if (parallel) {
    Fold(result, m_nChunkTable ? CopyTablesChunked(low, span, bulkInsert) : CopyTablesPool(low, span));
  } else {
    for (int i = 0; i < n; ++i) {
      CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
      tableRange(low + t2, t4, i);
      const bool hasKey = HasKey(table);
      m_nOverwritten = table->GetOverwriteTable() ? 1 : 0;
      database->SetBulkInsert(m_nOverwritten ? bulkInsert : 0);

      if (withTriggers && table->GetSelected() && hasKey) {
        if (GetStopRequest()) return orAbortedByUser;
        int sourceCreated = 0;
        int destinationCreated = 0;
        Fold(result, CreateTableTriggers(table->GetSrcName(), m_pConnectionSrc.get(), m_pConnectionInfoSrc.get(),
                                         &sourceCreated));
        // A re-created table gets its destination triggers after its rows (below).
        if (m_nOverwritten)
          destinationCreated = 1;
        else
          Fold(result, createDestinationTriggers(table, &destinationCreated));
        // With history on and both trigger sets already in place, the logged records are the
        // pending changes that the replay below needs, so they stay. Otherwise they are cleared.
        if (historyMode == 0 || sourceCreated || destinationCreated) {
          Fold(result, ClearRecordsFromHistoryForTable(table, drSource));
          Fold(result, ClearRecordsFromHistoryForTable(table, drDestination));
        }
        m_mapSrcTriggersCreated[table] = static_cast<std::int16_t>(sourceCreated);
        // An overwritten table is stored as 1 although its destination triggers do not exist yet,
        // so the steps below treat it as a first copy and do not replay a log.
        m_mapDstTriggersCreated[table] = static_cast<std::int16_t>(destinationCreated);
        if (historyMode && table->GetCopyData() && (sourceCreated || destinationCreated)) StartInitialCopy(table);
      }

      if (!table->GetCopyData()) continue;
      if (stopped()) return orAbortedByUser;
      const bool justCreated =
          CreatedIn(m_mapSrcTriggersCreated, table) || CreatedIn(m_mapDstTriggersCreated, table);
      const bool insertOrUpdate = table->GetSyncInsert() || table->GetSyncUpdate();
      const bool fromHistory = TakesHistory(historyMode, withTriggers, table);
      // With only the drop option set, a table with older triggers still enters the replay, while
      // others wait for the deletion pass. With all three options off, the table falls through to
      // a full copy.
      if (fromHistory && !justCreated && (insertOrUpdate || table->GetSyncDrop())) {
        const auto replay = [this, table, database] {
          return database->GetBidirectionalSync() ? CopyHistoryTableDataDual(table, 0) : CopyHistoryTableData(table, 0);
        };
        Fold(result, CopyRowsHoldingRefusals(table, replay, replay));
      } else if (table->GetSyncDrop() && !insertOrUpdate)
        ;  // the deletion pass handles the table
      else if (fromHistory && justCreated)
        Fold(result, NoteInitialCopyStep(table, CopyTableDataEx(table)));
      else
        Fold(result, CopyTableData(table, 0, 0, 0, 0, std::u16string()));

      // Made after the rows, so that the first copy's own inserts fire no trigger and leave no
      // records in the destination log. The local result is not stored, as the map already holds
      // 1.
      if (withTriggers && table->GetSelected() && hasKey && m_nOverwritten) {
        int destinationCreated = 0;
        Fold(result, createDestinationTriggers(table, &destinationCreated));
      }
    }
  }

  // Rows refused for a row that came after them, now that every table has its rows.
  m_bRetryRefusedRows = false;
  // Fold would pass over an abort, so it is tested by hand.
  if (const OperationResult retried = RetryRefusedRows(); retried == orAbortedByUser)
    return retried;
  else
    Fold(result, retried);

  if (parallel) {
    Fold(result, DropTablesPool(low, span));
  } else {
    SortTables(database, 0);
    for (int i = 0; i < n; ++i) {
      CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
      tableRange(low + t6, t4, i);
      if (!table->GetCopyData() || !table->GetSyncDrop()) continue;
      if (stopped()) return orAbortedByUser;
      const bool fromHistory = TakesHistory(historyMode, withTriggers, table);
      const bool justCreated =
          CreatedIn(m_mapSrcTriggersCreated, table) || CreatedIn(m_mapDstTriggersCreated, table);
      // The last argument 1 selects the deletion half of the replay; the row pass gave 0. A log
      // begun in this run cannot show earlier deletions, so new triggers lead to the other
      // branches.
      if (fromHistory && !justCreated)
        Fold(result, database->GetBidirectionalSync() ? CopyHistoryTableDataDual(table, 1)
                                                      : CopyHistoryTableData(table, 1));
      else if (fromHistory)
        Fold(result, NoteInitialCopyStep(table, DropTableDataEx(table)));
      else
        Fold(result, DropTableData(table));
    }
  }

  SetProgressTotalRange(low + span, low + span);
  // Must run before the return, because the guard empties the list of postponed keys.
  const OperationResult keys = CreateForeignKeysAfterRows();
  if (keys == orAbortedByUser) return keys;
  Fold(result, keys);
  // Called here so that its outcome reaches the result; the guard's later call discards it.
  Fold(result, ForgetTriggersOfUnfinishedCopies());
  // Emptied only after the deletion pass has read them.
  m_mapSrcTriggersCreated.clear();
  m_mapDstTriggersCreated.clear();
  return result;
}

OperationResult CNRCoreCopy::CopyTablesEx() {
  // The same passes, with whole tables side by side as the only parallel row path.
  const int chunkTable = m_nChunkTable;
  // Zero makes the parallel branch choose CopyTablesPool over CopyTablesChunked. The caller's
  // value is put back afterwards.
  m_nChunkTable = 0;
  const OperationResult result = CopyTablesThreadEx();
  m_nChunkTable = chunkTable;
  return result;
}

// A plainer sequence than CopyTablesThreadEx: it does not truncate, postpone foreign keys or retry
// refused rows, and it handles triggers in passes of their own around the row work.
OperationResult CNRCoreCopy::CopyTables() {
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  auto& tables = database->m_Tables;
  const auto [low, high] = GetProgressTotalRange();
  const int span = high - low;
  const int n = tables.GetSize();
  const int historyMode = database->GetCleanHistoryAfterUse();
  const bool withTriggers = database->GetWithTriggers() != 0;
  const int t1 = span / 10, t2 = 2 * span / 10, t4 = 4 * span / 10, t6 = 6 * span / 10;
  auto stopped = [this] { return m_nStopRequest.load() != 0; };
  auto tableRange = [&](int base, int width, int i) {
    SetProgressTotalRange(base + width * i / n, base + width * (i + 1) / n);
  };
  // Returns only orSuccess or orAbortedByUser; failed steps reach the caller through the result
  // reference. The created flag is not used here.
  auto triggerPass = [&](OperationResult& result) {
    if (!withTriggers) return orSuccess;
    for (CNRTableInfo* table : tables) {
      if (!table->GetSelected() || !HasKey(table)) continue;
      if (GetStopRequest()) return orAbortedByUser;
      int created = 0;
      Fold(result, CreateTableTriggers(table->GetSrcName(), m_pConnectionSrc.get(), m_pConnectionInfoSrc.get(),
                                       &created));
      Fold(result, CreateTableTriggers(table->GetName(), m_pConnectionDst.get(), m_pConnectionInfoDst.get(),
                                       &created));
    }
    return orSuccess;
  };

  OperationResult result = orSuccess;
  SortTables(database, 0);
  for (int i = 0; i < n; ++i) {
    CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
    tableRange(low + (withTriggers ? t1 : 0), t1, i);
    if (!table->GetCopyStructure()) continue;
    if (stopped()) return orAbortedByUser;
    Fold(result, DropTableStructure(table));
  }
  SortTables(database, 1);
  for (int i = 0; i < n; ++i) {
    CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
    tableRange(low + (withTriggers ? t2 : t1), t1, i);
    if (!table->GetCopyStructure()) continue;
    if (stopped()) return orAbortedByUser;
    Fold(result, CopyTableStructure(table));
  }
  if (triggerPass(result) == orAbortedByUser) return orAbortedByUser;

  const bool parallel = m_nThreadsCount >= 2 && m_nThreadsCount <= kMaxThreads && historyMode == 0;
  if (parallel) {
    Fold(result, CopyTablesPool(low, span));
  } else {
    for (int i = 0; i < n; ++i) {
      CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
      tableRange(low + t2, t4, i);
      if (!table->GetCopyData()) continue;
      if (stopped()) return orAbortedByUser;
      const bool insertOrUpdate = table->GetSyncInsert() || table->GetSyncUpdate();
      // With insert, update and drop all off, the table is still copied in full by the last
      // branch; with drop alone and no history it is skipped until the deletion pass.
      if (TakesHistory(historyMode, withTriggers, table) && (insertOrUpdate || table->GetSyncDrop()))
        Fold(result, database->GetBidirectionalSync() ? CopyHistoryTableDataDual(table, 0)
                                                      : CopyHistoryTableData(table, 0));
      else if (!(table->GetSyncDrop() && !insertOrUpdate))
        Fold(result, CopyTableData(table, 0, 0, 0, 0, std::u16string()));
    }
  }

  if (parallel) {
    Fold(result, DropTablesPool(low, span));
  } else {
    SortTables(database, 0);
    for (int i = 0; i < n; ++i) {
      CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
      tableRange(low + t6, t4, i);
      if (!table->GetCopyData() || !table->GetSyncDrop()) continue;
      if (stopped()) return orAbortedByUser;
      if (TakesHistory(historyMode, withTriggers, table))
        Fold(result, database->GetBidirectionalSync() ? CopyHistoryTableDataDual(table, 1)
                                                      : CopyHistoryTableData(table, 1));
      else
        Fold(result, DropTableData(table));
    }
  }
  // With history on, this second round makes triggers still missing and passes over existing ones
  // unless the connection info is tagged.
  if (triggerPass(result) == orAbortedByUser) return orAbortedByUser;
  return result;
}
