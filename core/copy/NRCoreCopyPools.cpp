// The parallel row passes of the table phase: the chunked loop (one table at a time, cut into
// chunks copied side by side), the per-table pool (whole tables side by side, a table after the
// tables it references) and the deletion pool (a table after the tables that reference it).
//
// Every worker gets a thread slot of its own, with its own connections and engine objects; a
// pool waits for the finished event of any running worker, never polls. A table waits only for
// tables of the same pass; when nothing runs and nothing is ready (keys in a cycle), the next
// table in list order starts all the same.

#include <cmath>
#include <deque>
#include <list>
#include <set>
#include <vector>

#include "core/copy/NRCoreChunkPlan.h"
#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/copy/NRCoreThread.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// What the workers of a pass read of a table's description is settled here, before they start,
// so that they share it without writing it: the unique index is looked up, and the names of
// the table and its fields, indexes and keys are shaped (the DB2 descriptions store a shaped
// name back at its first reading).
void SettleForWorkers(CNRTableInfo* table) {
  if (!table) return;
  table->GetUniqueIndex();
  table->GetName();
  for (CNRFieldInfo* field : table->m_Fields)
    if (field) field->GetName();
  for (CNRIndexInfo* index : table->m_Indexes)
    if (index) index->GetName();
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
    if (key) key->GetName();
}

void Fold(OperationResult& result, int step) {
  if (step == orFailed || step == orCompletedWithErrors) result = orCompletedWithErrors;
}

// Running workers of one pass and the thread slots they hold.
template <typename Thread>
class WorkerPool {
 public:
  explicit WorkerPool(OperationResult& result) : result_(result) {}
  ~WorkerPool() { WaitAll(); }

  int TakeSlot() {
    if (freeSlots_.empty()) return nextSlot_++;
    const int slot = freeSlots_.front();
    freeSlots_.pop_front();
    return slot;
  }
  std::size_t Running() const { return running_.size(); }

  // Starts the work on the given slot; a thread that cannot start counts as failed work.
  template <typename Report, typename... Args>
  void Launch(Report report, int slot, Args&&... args) {
    Thread& thread = running_.emplace_back(std::forward<Args>(args)...);
    slots_.push_back(slot);
    if (!thread.Start()) {
      report();
      result_ = orCompletedWithErrors;
      if (CNRTableInfo* table = thread.GetTable()) table->SetFinished(1);
    }
  }

  // Waits until some worker has ended, then folds and removes every ended one.
  void CollectEnded() {
    if (running_.empty()) return;
    std::vector<nr::Event*> events;
    for (Thread& thread : running_) events.push_back(&thread.GetFinishedEvent());
    nr::Event::WaitAny(events);
    auto slot = slots_.begin();
    for (auto it = running_.begin(); it != running_.end();) {
      if (it->Wait(0) == CNRCoreThread::kWaitTimeout) {
        ++it, ++slot;
        continue;
      }
      Fold(result_, it->GetResult());
      freeSlots_.push_back(*slot);
      it = running_.erase(it);
      slot = slots_.erase(slot);
    }
  }

  void WaitAll() {
    for (Thread& thread : running_) {
      thread.Wait(nr::kInfinite);
      Fold(result_, thread.GetResult());
    }
    running_.clear();
    for (int slot : slots_) freeSlots_.push_back(slot);
    slots_.clear();
  }

 private:
  OperationResult& result_;
  std::list<Thread> running_;  // thread objects never move once started
  std::list<int> slots_;       // the slot of each running worker, in the same order
  std::deque<int> freeSlots_;
  int nextSlot_ = 0;
};

bool References(CNRTableInfo* table, CNRTableInfo* other) {
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
    if (key && key->GetRefTableID() == other->GetID()) return true;
  return false;
}

// Ready when no other unfinished table of the pass is one it waits for.
template <typename WaitsFor>
bool Ready(CNRTableInfo* table, const std::vector<CNRTableInfo*>& pass, WaitsFor waitsFor) {
  for (CNRTableInfo* other : pass)
    if (other != table && !other->GetFinished() && waitsFor(table, other)) return false;
  return true;
}

// Starts every pending table that is ready, while threads are free; when nothing runs and
// nothing is ready, the first pending table starts anyway. `startTable` is false when it started
// nothing (a stop was asked for while it waited to start).
template <typename Thread, typename IsReady, typename StartTable>
void StartReadyTables(WorkerPool<Thread>& pool, std::list<CNRTableInfo*>& pending, std::size_t threads,
                      IsReady isReady, StartTable startTable, CNRCoreCopy& engine,
                      int (CNRCoreCopy::*stopped)()) {
  bool started = true;
  while (started && !pending.empty() && pool.Running() < threads && !(engine.*stopped)()) {
    started = false;
    for (auto it = pending.begin(); it != pending.end(); ++it)
      if (isReady(*it)) {
        if (!startTable(*it)) return;
        pending.erase(it);
        started = true;
        break;
      }
    if (!started && pool.Running() == 0) {
      if (!startTable(pending.front())) return;
      pending.pop_front();
      started = true;
    }
  }
}

}  // namespace

OperationResult CNRCoreCopy::CopyTablesChunked(int low, int span, int bulkInsert) {
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  auto& tables = database->m_Tables;
  const int n = tables.GetSize();
  const int t2 = 2 * span / 10, t4 = 4 * span / 10;
  OperationResult result = orSuccess;
  SetProgressTotalRange(static_cast<int>(std::trunc(low + 0.2 * span)), static_cast<int>(std::trunc(low + 0.6 * span)));

  for (int i = 0; i < n && !GetStopRequest(); ++i) {
    CNRTableInfo* table = tables[static_cast<std::size_t>(i)];
    SetProgressTotalRange(low + t2 + t4 * i / n, low + t2 + t4 * (i + 1) / n);
    SetProgressOperationRange(0, 100);
    SetProgressOperation(0);
    // A re-created table has no Sync option left, and its rows are copied all the same.
    const bool writesRows = table->GetSyncInsert() || table->GetSyncUpdate() || table->GetOverwriteTable();
    if (!table->GetSelected() || !table->GetCopyData() || !writesRows) continue;
    database->SetBulkInsert(table->GetOverwriteTable() ? bulkInsert : 0);
    for (int slot = 0; slot < kMaxThreads; ++slot) m_SlotRows[slot] = 0, m_SlotPercent[slot] = 0;
    const auto started = Now();
    database->SetTablesFinished(0);
    m_nChunkCount = 0;
    const std::u16string name = table->GetName();

    CNRTableInfo* source = FindTableInfoSrc(table);
    if (!source) {
      WriteError(nr::Format(u"The table '%s' is not in the source database.", name));
      result = orCompletedWithErrors;
      continue;
    }
    try {
      m_nTotalSrcRows = m_pConnectionSrc->GetRecordsCountTable(source, drSource, nullptr);
      std::unique_ptr<CNRFilterInfo> filter = NRCoreFilterOfKind(table->GetFilter(), GetKindSrc(), table, false, true);
      m_nFilteredSrcRows = filter ? m_pConnectionSrc->GetRecordsCountTable(source, drSource, filter.get()) : m_nTotalSrcRows;
    } catch (CNRException& e) {
      WriteError(nr::Format(u"[%s] %s", name, e.GetErrString()));
      result = orCompletedWithErrors;
      continue;
    }
    const bool hasKey = CNRCoreRowLayout::KeyIndex(table) != nullptr;
    WriteOperation(nr::Format(LoadCoreString(hasKey ? 212 : 211), name));
    m_nInsertedDst = 0;
    m_nUpdatedDst = 0;
    SettleForWorkers(table);
    SettleForWorkers(source);

    CNRCoreChunkPlan plan;
    m_nChunkedDestinationRows = -1;
    if (m_nFilteredSrcRows > 0) {
      try {
        m_nChunkedDestinationRows = m_pConnectionDst->GetRecordsCountTable(table, drDestination, nullptr);
      } catch (CNRException&) {
        // each chunk counts on its own, and looks rows up when it finds any
      }
      // Chunks read rows by position in key order: only sources that read ranges can be cut.
      std::u16string orderBy;
      const bool readsRanges = GetKindSrc() == dbMSSQL || GetKindSrc() == dbMSSQLAzure;
      if (CNRIndexInfo* key = readsRanges ? source->GetKeyIndex() : nullptr)
        for (CNRIndexFieldInfo* column : key->m_IndexFields) {
          auto* field = column ? dynamic_cast<CNRFieldInfo*>(table->GetFieldByID(column->GetFieldID())) : nullptr;
          if (!field) continue;
          std::u16string quoted = field->GetSrcName();
          nr::ReplaceAll(quoted, u"\"", u"\"\"");
          orderBy += (orderBy.empty() ? u"\"" : u", \"") + quoted + u"\"";
        }
      plan = CNRCoreChunkPlan::Make(m_nFilteredSrcRows, table->GetChunkSize(), m_nThreadsCount, !orderBy.empty());
      m_nChunkCount = plan.chunkCount;
      if (plan.threads > 1) OpenChunkDestinations(table, plan.threads);
      {
        WorkerPool<CNRCopyTableDataThread> pool(result);
        const std::vector<int> order = plan.StartOrder();
        std::size_t started = 0;
        std::optional<std::chrono::steady_clock::time_point> lastStart;
        while (started < order.size() && !GetStopRequest()) {
          while (pool.Running() < static_cast<std::size_t>(plan.threads) && started < order.size() && !GetStopRequest()) {
            PauseBeforeThreadStart(lastStart);
            if (GetStopRequest()) break;
            const int index = order[started++];
            const int slot = pool.TakeSlot();
            pool.Launch([&] { WriteError(nr::Format(u"[%s] A worker thread could not be started.", name)); }, slot,
                        this, table, slot, plan.Offset(index), plan.Rows(index), orderBy);
          }
          pool.CollectEnded();
        }
      }
      FreeMapRecordsetDst();
    }
    m_nChunkedDestinationRows = -1;
    if (!table->GetSyncDrop()) FreeTableMap();

    std::u16string text = u"Elapsed " + ElapsedText(started) + u".";
    text += nr::Format(u" Total source records: %d.", m_nTotalSrcRows);
    if (m_nFilteredSrcRows != m_nTotalSrcRows) text += nr::Format(u" Filtered source records: %d.", m_nFilteredSrcRows);
    if (plan.threads > 1) text += nr::Format(u" Threads: %d. Chunk size: %d.", plan.threads, plan.chunkSize);
    WriteOperation(text);
    WriteOperation(table->GetSyncUpdate()
                       ? nr::Format(u" Inserted: %d. Updated: %d.", m_nInsertedDst.load(), m_nUpdatedDst.load())
                       : nr::Format(u" Inserted: %d.", m_nInsertedDst.load()));
  }
  SetProgressOperation(100);
  return result;
}

void CNRCoreCopy::OpenChunkDestinations(CNRTableInfo* table, int slots) {
  for (int slot = 0; slot < slots; ++slot) {
    try {
      CNRTableSet* tableSet = GetTableSetDst(table, slot);
      if (CNRTable* live = tableSet ? GetTableDst(table, tableSet, slot) : nullptr)
        GetRecordsetDst(live, GetKindDst(), slot);
    } catch (CNRException&) {
      // the slot's chunk opens them again and reports why they cannot be opened
    }
  }
}

OperationResult CNRCoreCopy::CopyTablesPool(int low, int span) {
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  SetProgressTotalRange(static_cast<int>(std::trunc(low + 0.2 * span)), static_cast<int>(std::trunc(low + 0.6 * span)));
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  database->SetTablesFinished(0);

  std::vector<CNRTableInfo*> pass;
  for (CNRTableInfo* table : database->m_Tables)
    if (table && table->GetCopyData()) {
      pass.push_back(table);
      SettleForWorkers(table);
      SettleForWorkers(FindTableInfoSrc(table));
    }
  std::list<CNRTableInfo*> pending(pass.begin(), pass.end());
  m_nTablesInPass = static_cast<int>(pass.size());

  OperationResult result = orSuccess;
  {
    WorkerPool<CNRCopyTableDataThread> pool(result);
    auto ready = [&](CNRTableInfo* table) { return Ready(table, pass, References); };
    std::optional<std::chrono::steady_clock::time_point> lastStart;
    auto start = [&](CNRTableInfo* table) {
      PauseBeforeThreadStart(lastStart);
      if (GetStopRequest()) return false;
      const int slot = pool.TakeSlot();
      pool.Launch(
          [&] { WriteError(nr::Format(u"[%s] A worker thread could not be started.", table->GetName())); }, slot,
          this, table, slot);
      return true;
    };
    while (!pending.empty() && !GetStopRequest()) {
      StartReadyTables(pool, pending, static_cast<std::size_t>(m_nThreadsCount), ready, start, *this,
                       &CNRCoreCopy::GetStopRequest);
      pool.CollectEnded();
    }
  }
  FreeTableMap();
  SetProgressOperation(100);
  return result;
}

OperationResult CNRCoreCopy::DropTablesPool(int low, int span) {
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  const int t4 = 4 * span / 10, t6 = 6 * span / 10;
  SetProgressTotalRange(low, low + t6 + t4);
  SetProgressOperation(0);
  database->SetTablesFinished(0);

  std::vector<CNRTableInfo*> pass;
  for (CNRTableInfo* table : database->m_Tables)
    if (table && table->GetCopyData() && table->GetSyncDrop()) {
      pass.push_back(table);
      SettleForWorkers(table);
      SettleForWorkers(FindTableInfoSrc(table));
    }
  std::list<CNRTableInfo*> pending(pass.begin(), pass.end());
  m_nTablesInPass = static_cast<int>(pass.size());

  OperationResult result = orSuccess;
  {
    WorkerPool<CNRDropTableDataThread> pool(result);
    // A table's rows go after the rows of the tables that reference them.
    auto ready = [&](CNRTableInfo* table) {
      return Ready(table, pass, [](CNRTableInfo* self, CNRTableInfo* other) { return References(other, self); });
    };
    std::optional<std::chrono::steady_clock::time_point> lastStart;
    auto start = [&](CNRTableInfo* table) {
      PauseBeforeThreadStart(lastStart);
      if (GetStopRequest()) return false;
      const int slot = pool.TakeSlot();
      pool.Launch(
          [&] { WriteError(nr::Format(u"[%s] A worker thread could not be started.", table->GetName())); }, slot,
          this, table, slot);
      return true;
    };
    while (!pending.empty() && !GetStopRequest()) {
      StartReadyTables(pool, pending, static_cast<std::size_t>(m_nThreadsCount), ready, start, *this,
                       &CNRCoreCopy::GetStopRequest);
      pool.CollectEnded();
    }
  }
  return result;
}
