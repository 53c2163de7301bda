#pragma once
// The root of a database description: its tables and views, the database-wide options of a
// run, the name-repair characters, the destination's version and schema, and the functions
// the views use. A stored customization reaches a fresh description through Configure.

#include <cstdint>
#include <map>
#include <string>

#include "model/NRObjectInfo.h"
#include "model/NROwnedList.h"
#include "model/NRQueryInfo.h"
#include "model/NRTableInfo.h"

class CNRDatabaseInfo : public CNRObjectInfo {
 public:
  CNRDatabaseInfo();
  // Copies options, texts (not the schema name) and children (only the selected ones when
  // onlySelected is set); the children are linked to the copy.
  CNRDatabaseInfo(const CNRDatabaseInfo& other, int onlySelected);
  ~CNRDatabaseInfo() override;

  void SetSelected(std::int32_t selected) override;
  void Serialize(CNRSerializer* serializer) override;
  void UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory) override;
  CNRObjectInfo* Clone(int onlySelected) override = 0;
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override;

  // Selected when at least one table is; views do not count. Ignored inside SetSelected.
  virtual void UpdateSelection();
  virtual bool GetIsEngineThreadSafe();
  virtual int GetHaveBidirectional();
  virtual int GetHaveTriggers();
  // Re-links index and foreign-key columns and referenced tables by name.
  virtual void RetrieveIDs();
  // Applies the stored description other to this freshly converted one, matching by source name.
  virtual void Configure(CNRDatabaseInfo* other, DBTypes kind);

  CNRTableInfo* GetTableByID(std::u16string id);
  CNRTableInfo* GetTableByName(std::u16string name);
  CNRTableInfo* GetTableBySrcName(std::u16string srcName);
  CNRQueryInfo* GetQueryByID(std::u16string id);
  CNRQueryInfo* GetQueryBySrcName(std::u16string srcName);
  int GetTableCount() const { return m_Tables.GetSize(); }
  void SetTablesFinished(std::int32_t finished);
  int QueryUsesQuery(CNRQueryInfo* a, CNRQueryInfo* b);
  // Puts every view after the views it uses.
  void SortQueries();
  static int CheckKindPair(DBTypes first, DBTypes second);

  // Turning it on sets every table's OverwriteTable; turning it off leaves the tables.
  void SetOverwriteDatabase(std::int32_t value);
  std::int32_t GetOverwriteDatabase() const { return m_nOverwriteDatabase; }
  std::int32_t GetOverwriteTables() const { return m_nOverwriteTables; }
  void SetOverwriteTables(std::int32_t v) { m_nOverwriteTables = v; }
  std::int32_t GetAutoStructureUpdate() const { return m_nAutoStructureUpdate; }
  void SetAutoStructureUpdate(std::int32_t v) { m_nAutoStructureUpdate = v; }
  std::int32_t GetHandleSelectedObjects() const { return m_nHandleSelectedObjects; }
  void SetHandleSelectedObjects(std::int32_t v) { m_nHandleSelectedObjects = v; }
  std::int32_t GetCreateLogsEnabled() const { return m_nCreateLogsEnabled; }
  void SetCreateLogsEnabled(std::int32_t v) { m_nCreateLogsEnabled = v; }
  std::int32_t GetCreateDiff() const { return m_nCreateDiff; }
  void SetCreateDiff(std::int32_t v) { m_nCreateDiff = v; }
  std::int32_t GetCreateUndiff() const { return m_nCreateUndiff; }
  void SetCreateUndiff(std::int32_t v) { m_nCreateUndiff = v; }
  std::int32_t GetBulkInsert() const { return m_nBulkInsert; }
  void SetBulkInsert(std::int32_t v) { m_nBulkInsert = v; }
  std::int32_t GetQuant() const { return m_nQuant; }
  void SetQuant(std::int32_t v) { m_nQuant = v; }
  std::int32_t GetReservedOptionA() const { return m_nReservedOptionA; }
  void SetReservedOptionA(std::int32_t v) { m_nReservedOptionA = v; }
  std::int32_t GetChunkTable() const { return m_nChunkTable; }
  void SetChunkTable(std::int32_t v) { m_nChunkTable = v; }
  std::int32_t GetCloseExistingConnections() const { return m_nCloseExistingConnections; }
  void SetCloseExistingConnections(std::int32_t v) { m_nCloseExistingConnections = v; }
  std::int16_t GetCaseState() const { return m_nCaseState; }
  void SetCaseState(std::int16_t v) { m_nCaseState = v; }
  std::u16string GetGarbageSymbols() const { return m_strGarbageSymbols; }
  void SetGarbageSymbols(std::u16string v) { m_strGarbageSymbols = std::move(v); }
  std::u16string GetGarbageReplace() const { return m_strGarbageReplace; }
  void SetGarbageReplace(std::u16string v) { m_strGarbageReplace = std::move(v); }
  std::u16string GetDiffDirectory() const { return m_strDiffDirectory; }
  void SetDiffDirectory(std::u16string v) { m_strDiffDirectory = std::move(v); }
  std::u16string GetVersion() const { return m_strVersion; }
  void SetVersion(std::u16string v) { m_strVersion = std::move(v); }
  std::u16string GetSchemaName() const { return m_strSchemaName; }
  void SetSchemaName(std::u16string v) { m_strSchemaName = std::move(v); }
  std::uint8_t GetMaxThreads() const { return m_nMaxThreads; }
  void SetMaxThreads(std::uint8_t v) { m_nMaxThreads = v; }
  std::int32_t GetMaxQuant() const { return m_nMaxQuant; }
  void SetMaxQuant(std::int32_t v) { m_nMaxQuant = v; }
  std::int32_t GetMaxBulk() const { return m_nMaxBulk; }
  void SetMaxBulk(std::int32_t v) { m_nMaxBulk = v; }
  std::int32_t GetThreadsCount() const { return m_nThreadsCount; }
  void SetThreadsCount(std::int32_t v) { m_nThreadsCount = v; }
  std::int32_t GetChunkSizeMax() const { return m_nChunkSizeMax; }
  void SetChunkSizeMax(std::int32_t v) { m_nChunkSizeMax = v; }
  std::int32_t GetWithTriggers() const { return m_nWithTriggers; }
  void SetWithTriggers(std::int32_t v) { m_nWithTriggers = v; }
  std::int32_t GetWithBidirectional() const { return m_nWithBidirectional; }
  void SetWithBidirectional(std::int32_t v) { m_nWithBidirectional = v; }
  std::int32_t GetUseHistoryCopyData() const { return m_nUseHistoryCopyData; }
  void SetUseHistoryCopyData(std::int32_t v) { m_nUseHistoryCopyData = v; }
  std::int32_t GetUseTriggersOnlyMaster() const { return m_nUseTriggersOnlyMaster; }
  void SetUseTriggersOnlyMaster(std::int32_t v) { m_nUseTriggersOnlyMaster = v; }
  std::int32_t GetBidirectionalSync() const { return m_nBidirectionalSync; }
  void SetBidirectionalSync(std::int32_t v) { m_nBidirectionalSync = v; }
  std::int32_t GetCleanHistoryAfterUse() const { return m_nCleanHistoryAfterUse; }
  void SetCleanHistoryAfterUse(std::int32_t v) { m_nCleanHistoryAfterUse = v; }
  std::int32_t GetReservedOptionB() const { return m_nReservedOptionB; }
  void SetReservedOptionB(std::int32_t v) { m_nReservedOptionB = v; }
  // 2 while the copy engine runs a synchronization; never stored.
  std::int32_t GetOperationMode() const { return m_nOperationMode; }
  void SetOperationMode(std::int32_t v) { m_nOperationMode = v; }

  CNROwnedList<CNRTableInfo> m_Tables;   // in table order
  CNROwnedList<CNRQueryInfo> m_Queries;  // the views
  // Function name to a decimal number text, filled by the views; never stored.
  std::map<std::u16string, std::u16string> m_mapFunctions;

 protected:
  std::u16string m_strSchemaName;
  std::int32_t m_nUpdateGuard = 0;
  std::int32_t m_nOverwriteDatabase = 0;
  std::int32_t m_nOverwriteTables = 0;
  std::int32_t m_nAutoStructureUpdate = 0;
  std::int32_t m_nHandleSelectedObjects = 0;
  std::int32_t m_nCreateLogsEnabled = 0;
  std::int32_t m_nCreateDiff = 0;
  std::int32_t m_nCreateUndiff = 0;
  std::int32_t m_nBulkInsert = 1;
  std::int32_t m_nQuant = 0;
  std::int32_t m_nReservedOptionA = 0;
  std::int32_t m_nChunkTable = 1;
  std::int32_t m_nCloseExistingConnections = 0;
  std::int16_t m_nCaseState = 0;
  std::u16string m_strGarbageSymbols;
  std::u16string m_strGarbageReplace;
  std::u16string m_strDiffDirectory;
  std::u16string m_strVersion;
  std::uint8_t m_nMaxThreads = 1;
  std::int32_t m_nMaxQuant = 100;
  std::int32_t m_nMaxBulk = 100;
  std::int32_t m_nThreadsCount = -1;
  std::int32_t m_nChunkSizeMax = 200000;
  std::int32_t m_nWithTriggers = 0;
  std::int32_t m_nWithBidirectional = 0;
  std::int32_t m_nUseHistoryCopyData = 1;
  std::int32_t m_nUseTriggersOnlyMaster = 0;
  std::int32_t m_nBidirectionalSync = 0;
  std::int32_t m_nCleanHistoryAfterUse = 1;
  std::int32_t m_nReservedOptionB = 0;
  std::int32_t m_nOperationMode = 0;
};
