#pragma once
// The copy and synchronization engine: one CNRCoreCopy object runs one operation at a time,
// from creating the destination database to closing its connections, on the caller's thread.
//
// OperationStart clones what it is given and runs the steps with overall progress ranges:
// create the destination database (0-5), connect one connection per side plus one per extra
// worker thread (5-10), create the history store when synchronizing by triggers (10-15), copy
// or synchronize the tables (up to 95), write functions and views, disconnect (95-100).
// OperationStop may come from any thread; it is polled between steps, tables, chunks and rows.
//
// Callbacks run on the operation's thread and on its worker threads; the progress callback
// may be entered by two threads at once and gets copies of the values it reports. Error texts
// reach the error callback one at a time.
//
// Every member is exported by name; the steps are protected so that the runner sees only the
// start, the stop and the progress services.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/factory/NRCoreModule.h"
#include "engines/NREngine.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRDateTime.h"
#include "model/NRModelTypes.h"
#include "model/NRVariant.h"

// Result of an operation and of each of its steps.
enum OperationResult : int {
  orSuccess = 0,
  orFailed = 1,
  orCompletedWithErrors = 2,
  orAbortedByUser = 3,
};

// The action of a change-log record: the value of its record_state column.
enum NRRecordStates : int {
  rsInsert = 1,
  rsUpdate = 2,
  rsDelete = 3,
};

// Operation percent and total percent.
using ProgressCallback = void (*)(int& operationPercent, int& totalPercent);
// One text: an error, an operation step, or a line for the log only.
using MessageCallback = void (*)(std::u16string& text);

class CNRCopyTableDataThread;
class CNRDropTableDataThread;

class NRCORE_EXPORT CNRCoreCopy {
 public:
  // Thread slots: slot 0 uses the main connections, slot k the extra connections k-1.
  static constexpr int kMaxThreads = 16;
  // Time source of the start time, the elapsed-time texts and the table statistics.
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  explicit CNRCoreCopy(NRWindowHandle owner = nullptr);
  CNRCoreCopy(const CNRCoreCopy&) = delete;
  CNRCoreCopy& operator=(const CNRCoreCopy&) = delete;
  // Must not run while OperationStart runs.
  virtual ~CNRCoreCopy();

  // Runs one operation; the arguments are only read and cloned. No callback may be null.
  OperationResult OperationStart(CNRDatabaseConnectionInfo* sourceConnection,
                                 CNRDatabaseConnectionInfo* destinationConnection,
                                 CNRDatabaseInfo* destinationDatabase, CNRDatabaseInfo* sourceDatabase,
                                 ProgressCallback progress, MessageCallback errorText,
                                 MessageCallback operationText, MessageCallback logText);
  // Safe from any thread.
  void OperationStop();
  // Always empty: no step sets it.
  std::u16string GetPathStoreForm();

  // Services to the steps and their worker threads; any thread may call them.
  int GetStopRequest();
  void SetStopRequest(int stop);
  void AddCountInsertedDst(int n);
  void WriteError(std::u16string text);
  void SetProgressTotalRange(int low, int high);
  struct ProgressRange {
    int low = 0;
    int high = 0;
  };
  ProgressRange GetProgressTotalRange();
  void SetProgressOperationRange(int low, int high);
  void SetProgressOperation(int percent);
  void SetProgressOperation();  // one step further

  // Tests replace the clock and the pause between thread starts, so that they neither wait
  // nor depend on the date.
  void SetClock(Clock clock);
  void SetThreadStartPause(std::chrono::milliseconds pause);

 protected:
  friend class CNRCopyTableDataThread;
  friend class CNRDropTableDataThread;
  friend class CNRCoreBulkPipe;

  // One buffer per bulk row: one value per column of the destination recordset.
  using RowBuffer = std::unique_ptr<CNRVariant[]>;
  template <typename T>
  using SlotCache = std::array<std::map<std::u16string, std::unique_ptr<T>>, kMaxThreads>;

  // The step sequence and its driver steps.
  virtual OperationResult Copy();
  virtual void CopyStart();
  virtual void CopyFinish(OperationResult result);
  virtual OperationResult CopyCreateDatabase();
  virtual OperationResult CopyConnect();
  virtual OperationResult CopyDisconnect();
  CNRTableInfo* FindTableInfoSrc(CNRTableInfo* destinationTable);

  // The table phase and its two older forms, which the operation does not call.
  virtual OperationResult CopyTablesThreadEx();
  OperationResult CopyTables();
  OperationResult CopyTablesEx();

  // Table order by foreign keys. Direction 1: referenced tables first; 0: referencing first.
  int SortTablesIsRelated(CNRTableInfo* a, CNRTableInfo* b);
  void SortTables(CNRDatabaseInfo* database, int direction);

  // The parallel row passes of the table phase, each over the destination description's
  // table list in its current order; they start worker threads and wait for all of them.
  // low and span: the total range the phase was given.
  OperationResult CopyTablesChunked(int low, int span, int bulkInsert);
  // Opens the destination table and recordset of each slot a chunked table uses before any of
  // its chunks writes: a recordset opened later begins with the rows the other chunks wrote,
  // and an engine may have to read them all ahead of its first write.
  void OpenChunkDestinations(CNRTableInfo* table, int slots);
  OperationResult CopyTablesPool(int low, int span);
  OperationResult DropTablesPool(int low, int span);

  // Per-slot caches of engine objects; they stay the cache's.
  CNRTableSet* GetTableSetSrc(CNRTableInfo* table, int slot);
  CNRTableSet* GetTableSetDst(CNRTableInfo* table, int slot);
  CNRTable* GetTableSrc(CNRTableInfo* table, CNRTableSet* tableSet, int slot);
  CNRTable* GetTableDst(CNRTableInfo* table, CNRTableSet* tableSet, int slot);
  CNRRecordset* GetRecordsetDst(CNRTable* table, DBTypes kind, int slot);
  OperationResult FreeTableMap();
  OperationResult FreeMapRecordsetDst();

  // Destination structure.
  OperationResult DropTableStructure(CNRTableInfo* table);
  OperationResult TruncateTable(CNRTableInfo* table);
  OperationResult CopyTableStructure(CNRTableInfo* table);
  OperationResult DropTableStructureForeignKeys(CNRTableInfo* table, CNRTable* existing, CNRTableSet* tableSet);
  OperationResult DropTableStructureIndexes(CNRTableInfo* table, CNRTable* existing, CNRTableSet* tableSet);
  OperationResult CopyTableStructureFields(CNRTableInfo* table, CNRTable* existing, CNRTableSet* tableSet);
  OperationResult CopyTableStructureIndexes(CNRTableInfo* table, CNRTable* existing, CNRTableSet* tableSet);
  OperationResult CopyTableStructureForeignKeys(CNRTableInfo* table, CNRTable* existing, CNRTableSet* tableSet);
  OperationResult CopyTableStructureSetAutoincrement(CNRTableInfo* table, CNRTable* existing,
                                                     CNRTableSet* tableSet);
  // Foreign keys that the table phase adds wait for the rows: a row may reference a row of its
  // own table with a higher key, or of a table that references its own, and a key made first
  // would refuse it. True when the structure step is to leave out the keys of the table
  // (`created`: it is being created) and note the table in m_ForeignKeysAfterRows; the phase
  // then makes them with CreateForeignKeysAfterRows.
  bool ForeignKeysAfterRows(CNRTableInfo* table, bool created);
  OperationResult CreateForeignKeysAfterRows();
  // A row of a table with a foreign key may be refused for a row that comes later in the pass
  // (a self-reference pointing forward, a cycle, or a row of another table that came late the
  // same way). While the table phase runs, such a table's row step (`copy`) holds its errors;
  // when it did not end well the table is noted with the step that passes it again (`again`)
  // and the errors it held. Once every table has its rows RetryRefusedRows passes the noted
  // tables again, holding their errors the same way, for as long as a pass writes rows and
  // refuses fewer (a chain of new rows each referencing the next arrives one link per pass);
  // only what the last pass refused is reported. ReportRowsNotRetried reports what a stopped
  // phase left.
  static bool ReferencesRows(CNRTableInfo* table);
  OperationResult CopyRowsHoldingRefusals(CNRTableInfo* table, const std::function<OperationResult()>& copy,
                                          std::function<OperationResult()> again);
  OperationResult RetryRefusedRows();
  void ReportRowsNotRetried();
  // True when the calling thread's row copy holds its errors: the text is kept there.
  static bool HoldErrorOnThisThread(std::u16string& text);

  // Reported engine operations: the text first, then the engine call, which may throw.
  void OperationTableDrop(CNRTableSet* tableSet, std::u16string name);
  void OperationTableTruncate(CNRTableSet* tableSet, std::u16string name);
  void OperationTableCreate(CNRTableSet* tableSet, CNRTableInfo* table);
  void OperationFieldDrop(CNRTable* table, std::u16string name);
  void OperationFieldCreate(CNRTable* table, CNRFieldInfo* field);
  void OperationFieldModify(CNRField* field, CNRFieldInfo* wanted);
  void OperationFieldSetAutoIncr(CNRField* field, CNRFieldInfo* wanted);
  void OperationIndexDrop(CNRTable* table, std::u16string name);
  void OperationIndexCreate(CNRTable* table, CNRIndexInfo* index);
  void OperationForeignKeyDrop(CNRTable* table, std::u16string name);
  void OperationForeignKeyCreate(CNRTable* table, CNRForeignKeyInfo* foreignKey);
  void OperationQueryDrop(CNRTableSet* querySet, std::u16string name);
  OperationResult OperationFunctionCreate(std::u16string name, CNRDatabaseConnection* connection, int value);
  OperationResult OperationQueryCreate(CNRQueryInfo* view, CNRDatabaseConnection* connection);

  // Existence on the destination: 1 exists, 0 does not.
  int StatusTableExists(CNRTableSet* tableSet, CNRTableInfo* table);
  int StatusFieldExists(CNRTable* table, CNRFieldInfo* field);
  int StatusIndexExists(CNRTable* table, CNRIndexInfo* index);
  int StatusForeignKeyExists(CNRTable* table, CNRForeignKeyInfo* foreignKey);

  // Functions and views.
  OperationResult CopyFunctions();
  OperationResult CopyQuerys();
  OperationResult DropQuerys();
  OperationResult CreateQuerys();
  OperationResult DropQueryStructure(CNRQueryInfo* view);
  void SortQuerys(CNRDatabaseInfo* database);
  int IsReferenceToQuery(CNRQueryInfo* a, CNRQueryInfo* b);
  // The views the destination holds when the view steps begin (upper-cased names); read only
  // where the destination's kind writes views.
  void ReadDestinationViews();
  bool DestinationViewExists(CNRQueryInfo* view) const;
  // An existing view is written anew when the destination is overwritten or a table it reads
  // from is re-created, as an existing table is; otherwise it stays as it is.
  bool ReCreatesView(CNRQueryInfo* view);
  OperationResult CopyVisualDataBase();

  // Rows: copy or key-comparison synchronization of one table or chunk, row writes, row
  // comparison and the deletion pass.
  OperationResult CopyTableData(CNRTableInfo* table, int slot, int chunk, std::int32_t offset, int count,
                                std::u16string orderBy);
  CNRRecordset* CopyTableDataQuery(CNRRecordset* source, CNRTableInfo* table, CNRTable* destinationTable,
                                   int* sourceKeyPositions, int keyCount);
  CNRRecordset* CopyTableDataQueryM(CNRRecordset* a, CNRRecordset* b, CNRTableInfo* table, CNRTable* liveTable,
                                    int* keyPositions, int keyCount);
  // The rows of `lookIn` (a table of the destination, or else of the source) whose key is the
  // key of `row` (a row of the other side); null, with an error written, when they cannot be read.
  CNRRecordset* LookUpByKey(CNRRecordset* row, CNRTableInfo* table, CNRTable* lookIn, bool inDestination,
                            int* keyPositions, int keyCount);
  OperationResult CopyTableDataInsert(CNRRecordset* source, CNRRecordset* destination, int* sourcePositions,
                                      int* destinationPositions, int n, int slot);
  // The same for a row kept apart from its source (see CNRCoreBulkPipe): the k-th field's
  // value values[k]; `keyText` names the source row in an error. Where `spent[k]` is set the
  // kept value is not read again, so a bulk row takes it over instead of copying it (and
  // leaves its own former value, whose allocation the next kept value reuses).
  OperationResult InsertKeptRow(CNRRecordset* destination, CNRVariant* values, const std::function<std::u16string()>& keyText,
                                const int* destinationPositions, int n, int slot, const char* spent = nullptr);
  template <typename ValueOf, typename KeyText>
  OperationResult InsertRow(CNRRecordset* destination, ValueOf valueOf, const KeyText& keyText, const int* destinationPositions,
                            int n, int slot, const char* spent = nullptr);
  // A bulk row of `columns` values for the slot: one of the rows a sent batch left, so that the
  // values keep their allocations from batch to batch (AddBulk fills it with the defaults).
  RowBuffer TakeBulkRow(int slot, int columns);
  OperationResult CopyTableDataUpdate(CNRRecordset* source, CNRRecordset* destination, int* sourcePositions,
                                      int* destinationPositions, int* destinationKeyPositions, int n, int m);
  OperationResult CopyTableDataDrop(CNRRecordset* destination, int* sourcePositions, int* destinationPositions,
                                    int n);
  int CopyTableDataCompare(CNRRecordset* source, CNRRecordset* destination, CNRTableInfo* table,
                           CNRTable* destinationTable, int* sourcePositions, int* destinationPositions,
                           int* sourceKeyPositions, int n);
  // Slot 0 on the sequential path; the deletion pool gives each worker its own slot.
  OperationResult DropTableData(CNRTableInfo* table, int slot = 0);
  CNRRecordset* DropTableDataQuery(CNRRecordset* destination, CNRTableInfo* table, CNRTable* sourceTable,
                                   int* destinationKeyPositions, int m);

  // Table data right after trigger creation.
  OperationResult CopyTableDataEx(CNRTableInfo* table);
  OperationResult DropTableDataEx(CNRTableInfo* table);
  // The row copy and the deletion pass, plain or right after trigger creation, when every
  // destination row written or deleted loses the records its triggers wrote.
  OperationResult CopyTableRows(CNRTableInfo* table, int slot, int chunk, std::int32_t offset, int count,
                                std::u16string orderBy, bool afterTriggers);
  OperationResult DropTableRows(CNRTableInfo* table, int slot, bool afterTriggers);
  // Synchronization of a table without a key, its rows compared whole as multisets: the row
  // step inserts the rows the destination lacks, the deletion pass (`deleting`) removes the
  // rows the source lacks.
  OperationResult SyncRowsWithoutKey(CNRTableInfo* table, int slot, bool deleting);
  // Calls `visit` at every row of a live table, page by page, until it returns false; false
  // when the rows cannot be read.
  bool ReadEveryRow(CNRTable* live, DBTypes kind, CNRFilterInfo* filter, bool reportProgress,
                    const std::function<bool(CNRRecordset*)>& visit);
  // Deletes the destination change log's records of the current row of a recordset (its key
  // read at the given positions), or those a change-log filter finds.
  void RemoveDestinationHistoryOfRow(CNRRecordset* rows, CNRTableInfo* table, int* keyPositions, int keyCount);
  void RemoveDestinationHistory(CNRFilterInfo* filter);
  // Deletes every record of a change log that the filter finds.
  void RemoveHistoryRecords(CNRTable* history, DBTypes kind, CNRFilterInfo* filter);
  // The records of a change log that the filter finds, all read; null when there are none.
  // A replay reads the records it will remove before it carries a change out, so that a change
  // recorded after that read is not removed with them (records go only as they were read).
  std::unique_ptr<CNRRecordset> ReadHistoryRecords(CNRTable* history, DBTypes kind, CNRFilterInfo* filter);
  int IsHaveRecordInTable(CNRRecordset* recordset);
  std::unique_ptr<CNRRecordset> CopyTableDataQueryEx(std::u16string fragment, CNRTable& liveTable, DBTypes kind,
                                                     CNRFilterInfo** filter);

  // History store and triggers.
  OperationResult CreateHistoryStoreEx();
  OperationResult CreateHistoryStore();
  OperationResult CreateOrDropHistoryStore();
  OperationResult CreateTableTriggers(std::u16string tableName, CNRDatabaseConnection* connection,
                                      CNRDatabaseConnectionInfo* connectionInfo, int* created);
  int CreateTriggers(std::u16string databaseName, CNRTable* table, int create,
                     CNRDatabaseConnectionInfo* connectionInfo);
  void DeleteAllTriggers(CNRTableSet* tableSet, std::u16string databaseName,
                         CNRDatabaseConnectionInfo* connectionInfo);

  // History keys, filters and actions.
  CNRFilterInfo* GetFilterFromHistoryTable(CNRVariant* fragment, DBTypes kind, DBRoles outputNaming,
                                           DBRoles inputNaming, CNRTableInfo* table);
  CNRFilterInfo* GetFilterForHistoryTable(CNRVariant* tableName, CNRVariant* fragment, DBTypes kind,
                                          DBRoles outputNaming, DBRoles inputNaming, CNRTableInfo* table,
                                          DBRoles column);
  CNRFilterInfo* GetFilterForHistoryTable(CNRRecordset* recordset, CNRTableInfo* table, DBTypes kind,
                                          DBRoles naming, int* keyPositions, int keyCount);
  void DeleteRecordsFromHistoryTable(std::unique_ptr<CNRRecordset> recordset, int report, DBRoles side);
  OperationResult ClearRecordsFromHistoryForTable(CNRTableInfo* table, DBRoles side);
  OperationResult ExecuteActionOnDestination(NRRecordStates action, CNRTableInfo* table, CNRTable* sourceTable,
                                             CNRTable* destinationTable, CNRFilterInfo* sourceFilter,
                                             CNRFilterInfo* destinationFilter);
  OperationResult ExecuteActionOnSource(NRRecordStates action, CNRTableInfo* table, CNRTable* sourceTable,
                                        CNRTable* destinationTable, CNRFilterInfo* sourceFilter,
                                        CNRFilterInfo* destinationFilter);
  std::u16string GetDestinationTableNameFromSourceName(std::u16string sourceName);

  // The first copy of a table whose triggers this run made: noted when the triggers are made
  // and after each of its row steps (the step's result is passed on); a table whose copy did
  // not end whole loses those triggers again at the end of the phase, so that the next run
  // copies it again (see NRCoreCopyInitialCopies.cpp).
  void StartInitialCopy(CNRTableInfo* table);
  OperationResult NoteInitialCopyStep(CNRTableInfo* table, OperationResult step);
  OperationResult ForgetTriggersOfUnfinishedCopies();

  // Trigger synchronization from the history store; deletion 1 in the deletion pass.
  OperationResult CopyHistoryTableData(CNRTableInfo* table, int deletion);
  OperationResult CopyHistoryTableDataDual(CNRTableInfo* table, int deletion);
  // What both replays share: their engine objects (table sets and name values first, the
  // change logs and live tables when a phase needs them), the start message with the row
  // counts, the totals of the statistics, the filter on one table's records, and the report
  // of a record that cannot be carried out as recorded.
  struct HistoryObjects;
  OperationResult OpenHistoryObjects(HistoryObjects& objects, CNRTableInfo* table);
  void OpenHistoryLive(HistoryObjects& objects, CNRTableInfo* table);
  OperationResult StartHistoryReplay(CNRTableInfo* table, int deletion, const std::u16string& suffix);
  // Sends the elapsed time with the totals; with several threads it returns the elapsed time
  // instead, for the counts to follow in the same text.
  std::u16string SendHistoryTotals(std::chrono::system_clock::time_point started, int deletion);
  std::unique_ptr<CNRFilterInfo> HistoryRecordsFilter(DBTypes kind, const CNRVariant& tableName, bool withoutDeletes);
  void ReportBadHistoryRecord(CNRRecordset* record, bool master);
  // Whether the target row of a record's change exists: opens `rows` over `live` with
  // `filter`; when that finds no row and the record is no delete, the row that `elsewhere`
  // finds (the row under its key of now, where a run that ended between carrying a change out
  // and removing its record left it) is the target, and its filter replaces `filter`.
  bool FindHistoryTarget(CNRTable* live, DBTypes kind, std::unique_ptr<CNRRecordset>& rows,
                         std::unique_ptr<CNRFilterInfo>& filter, int state,
                         const std::function<CNRFilterInfo*()>& elsewhere);
  // Hands each change-log record that `filter` selects to `replay`, once, and drops the
  // action recordset `perRecord` after each; a stop request makes `result` 3 and ends the walk.
  // Progress runs from `low` over 50 points.
  void WalkHistoryRecords(CNRTable* log, DBTypes kind, CNRFilterInfo* filter, int low,
                          std::unique_ptr<CNRRecordset>& perRecord, const std::function<void(CNRRecordset*)>& replay,
                          OperationResult& result);

  // Called after a change-log record's change was carried out to the other database and before
  // the record is removed (`side`: the database whose record it is); nothing here. Tests use it
  // to write in that window or to end the run there as a kill would.
  virtual void HistoryRecordCarried(DBRoles side);

  // Time of the injected clock.
  std::chrono::system_clock::time_point Now() const;
  // Keeps the thread starts of a pool at least the start pause apart: waits until the pause has
  // passed since the pool's last start, then notes this one. Nothing waits after the last start.
  void PauseBeforeThreadStart(std::optional<std::chrono::steady_clock::time_point>& lastStart);
  // "%.2d:%.2d:%.2d" of whole hours, minutes and seconds since a time point.
  std::u16string ElapsedText(std::chrono::system_clock::time_point since) const;
  // Calls the operation callback (the callbacks take their text by reference).
  void WriteOperation(std::u16string text);
  // The connections of a thread slot: the main ones for 0, else the extra ones.
  CNRDatabaseConnection* GetConnectionSrc(int slot);
  CNRDatabaseConnection* GetConnectionDst(int slot);
  DBTypes GetKindSrc();
  DBTypes GetKindDst();

  // ---- State, in the order of its meaning to the operation ----
  // Per destination table: triggers were just created in this run (table phase).
  std::map<CNRTableInfo*, std::int16_t> m_mapSrcTriggersCreated;
  std::map<CNRTableInfo*, std::int16_t> m_mapDstTriggersCreated;
  // Per table whose triggers this run made: the row steps of its first copy still to end
  // well, -1 once one did not.
  std::map<CNRTableInfo*, int> m_InitialCopies;
  CNRDateTime m_StartTime;
  int m_nTotalPercent = 0;
  int m_nTotalLow = 0;
  int m_nTotalHigh = 0;
  int m_nOperationPercent = 0;
  int m_nOperationLow = 0;
  int m_nOperationHigh = 0;
  NRWindowHandle m_hOwner = nullptr;
  std::atomic<int> m_nStopRequest{0};
  int m_nThreadsCount = 1;  // 1..16
  int m_nChunkTable = 0;
  std::unique_ptr<CNRDatabaseConnectionInfo> m_pConnectionInfoSrc;
  std::unique_ptr<CNRDatabaseConnectionInfo> m_pConnectionInfoDst;
  std::unique_ptr<CNRDatabaseInfo> m_pDatabaseInfoDst;
  std::unique_ptr<CNRDatabaseInfo> m_pDatabaseInfoSrc;
  std::unique_ptr<CNRDatabaseConnection> m_pConnectionSrc;
  std::unique_ptr<CNRDatabaseConnection> m_pConnectionDst;
  // Entry k-1 serves thread slot k; the last entry is never used.
  std::array<std::unique_ptr<CNRDatabaseConnection>, kMaxThreads> m_ConnectionsSrc;
  std::array<std::unique_ptr<CNRDatabaseConnection>, kMaxThreads> m_ConnectionsDst;
  int m_nChunkCount = 0;
  // Rows handled and last percent reported by each slot for the current table (chunk mode).
  std::array<std::atomic<int>, kMaxThreads> m_SlotRows{};
  std::array<std::atomic<int>, kMaxThreads> m_SlotPercent{};
  // Destination rows of the chunked table when its chunks began, -1 when not counted: a chunk
  // counted on its own would see the rows of the chunks before it.
  std::atomic<std::int32_t> m_nChunkedDestinationRows{-1};
  int m_nOverwritten = 0;  // the table being processed was just re-created
  std::atomic<int> m_nInsertedDst{0};
  std::atomic<int> m_nUpdatedDst{0};
  std::atomic<int> m_nDeletedDst{0};
  std::atomic<int> m_nInsertedSrc{0};
  std::atomic<int> m_nUpdatedSrc{0};
  std::atomic<int> m_nDeletedSrc{0};
  int m_nTotalDstRows = 0;
  int m_nFilteredDstRows = 0;
  // The change log ("history_store") on each side, with the table set it was opened on.
  std::unique_ptr<CNRTableSet> m_pHistoryTableSetSrc;
  std::unique_ptr<CNRTable> m_pHistoryTableSrc;
  std::unique_ptr<CNRTableSet> m_pHistoryTableSetDst;
  std::unique_ptr<CNRTable> m_pHistoryTableDst;
  std::unique_ptr<CNRRecordset> m_pActionRecordsetSrc;
  std::unique_ptr<CNRRecordset> m_pActionRecordsetDst;
  ProgressCallback m_pProgressCallback = nullptr;
  MessageCallback m_pErrorCallback = nullptr;
  MessageCallback m_pOperationCallback = nullptr;
  MessageCallback m_pLogCallback = nullptr;  // stored, never called
  std::u16string m_strStartTime;  // "MM.DD.YY HH.MM.SS", in the names of the diff scripts
  // Per slot: bulk rows not yet sent, the row being filled, and whether the next insert sends.
  std::array<std::vector<RowBuffer>, kMaxThreads> m_BulkRows;
  std::array<RowBuffer, kMaxThreads> m_BulkRow;
  // Per slot: rows of sent or dropped batches for the next bulk rows, and their length.
  std::array<std::vector<RowBuffer>, kMaxThreads> m_SpareBulkRows;
  std::array<int, kMaxThreads> m_SpareBulkColumns{};
  std::array<int, kMaxThreads> m_BulkFlush{};
  // The script entries of a row: written only after the row reached the database (a bulk
  // row's once its batch was sent); an error text where the engine could not give one.
  struct ScriptEntry {
    bool wanted[2] = {false, false};  // diff, undiff
    std::u16string diff, undiff, diffError, undiffError;
  };
  ScriptEntry ScriptEntryOf(CNRRecordset* recordset, QUERY_TYPE diff, QUERY_TYPE undiff);
  void WriteScriptEntries(const std::vector<ScriptEntry>& entries);
  // Sends the slot's buffered bulk rows (an engine error passes to the caller) and writes their entries.
  void SendBulkRows(CNRRecordset* destination, int slot);
  void DropBulkRows(int slot);
  // Marks the written columns of a destination once for all the rows a row copy inserts
  // through it, where the engine takes them from the selection; per slot, the recordset so
  // marked, until the row copy ends.
  void MarkInsertedColumns(CNRRecordset* destination, const int* destinationPositions, int n, int slot);
  std::array<CNRRecordset*, kMaxThreads> m_MarkedDestination{};
  // Forgets the slot's marked destination when the row copy that marked it ends.
  struct MarkedDestinationReset {
    CNRCoreCopy& copy;
    int slot;
    ~MarkedDestinationReset() { copy.m_MarkedDestination[static_cast<std::size_t>(slot)] = nullptr; }
  };
  std::array<std::vector<ScriptEntry>, kMaxThreads> m_BulkScriptEntries;
  // Script files whose failure was reported: a script fails once, never the run.
  std::set<std::u16string> m_ScriptsReported;
  // Per-slot caches; declared after the connections so that they go first.
  SlotCache<CNRTableSet> m_mapTableSetSrc;
  SlotCache<CNRTableSet> m_mapTableSetDst;
  SlotCache<CNRTable> m_mapTableSrc;
  SlotCache<CNRTable> m_mapTableDst;
  SlotCache<CNRRecordset> m_mapRecordsetDst;
  int m_nTablesInPass = 0;
  // Set while the table phase makes foreign keys after the rows; the tables whose keys wait.
  bool m_bForeignKeysAfterRows = false;
  std::vector<CNRTableInfo*> m_ForeignKeysAfterRows;
  // Set while the table phase holds refused rows for a later pass; the tables to pass again.
  bool m_bRetryRefusedRows = false;
  struct RetryTable {
    CNRTableInfo* table;
    std::function<OperationResult()> again;
    std::vector<std::u16string> refused;  // the errors its last pass held
  };
  // Rows written to either database by the row writers, never reset during a run: a pass of
  // the refused rows that leaves it unchanged made no progress.
  std::atomic<std::int64_t> m_nRowsWritten{0};
  std::mutex m_RetryLock;
  std::vector<RetryTable> m_RetryTables;
  std::mutex m_ProgressLock;
  int m_nFilteredSrcRows = 0;
  int m_nTotalSrcRows = 0;
  std::u16string m_strPathStoreForm;
  std::set<std::u16string> m_DestinationViews;
  Clock m_Clock;
  std::chrono::milliseconds m_ThreadStartPause{300};
};
