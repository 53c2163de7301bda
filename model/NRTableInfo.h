#pragma once
// One table of a database description: its columns, indexes, foreign keys and row filter,
// and the options that tell the copy engine what to do with it. Setting an option carries
// the change to related options, to the parts and to the database's selection; selecting a
// part recomputes the options.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "model/NRFieldInfo.h"
#include "model/NRFilterInfo.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRObjectInfo.h"
#include "model/NROwnedList.h"

class CNRDatabaseInfo;

class CNRTableInfo : public CNRSourceInfo {
 public:
  CNRTableInfo();
  // Copies options and parts (only the selected parts when onlySelected is set); the copy
  // has no database and its finished flag is clear.
  CNRTableInfo(const CNRTableInfo& other, int onlySelected);
  ~CNRTableInfo() override;

  void SetSelected(std::int32_t selected) override;
  void Serialize(CNRSerializer* serializer) override;
  void UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory) override;
  CNRObjectInfo* Clone(int onlySelected) override = 0;
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override;

  CNRSourceFildInfo* GetFieldByID(std::u16string id) override;
  CNRSourceFildInfo* GetFieldByName(std::u16string name) override;
  CNRSourceFildInfo* GetFieldBySrcName(std::u16string srcName) override;
  NRTypeErrors GetCorrectAll(int allFieldsRequired) override;

  // Recomputes the options from the selection of the parts; ignored inside this table's own setters.
  virtual void UpdateSelection(int partSelection);
  virtual CNRIndexInfo* GetPrimaryKeyIndex();
  virtual std::int32_t GetCopyStructure();
  virtual std::int32_t GetCopyIndexes();
  virtual std::int32_t GetCopyForeignKeys();
  virtual std::int32_t GetCopyData();
  virtual std::int32_t GetSyncInsert();
  virtual std::int32_t GetSyncUpdate();
  virtual std::int32_t GetSyncDrop();
  virtual std::int32_t GetOverwriteTable();
  virtual std::int32_t GetTruncateTable();
  virtual std::int32_t GetModifyFields();
  virtual std::int32_t GetModifyIndexes();
  virtual std::int32_t GetModifyForeignKeys();
  virtual CNRDatabaseInfo* GetDatabase();
  virtual void SetCopyStructure(std::int32_t value);
  virtual void SetCopyIndexes(std::int32_t value);
  virtual void SetCopyForeignKeys(std::int32_t value);
  virtual void SetCopyData(std::int32_t value);
  virtual void SetSyncInsert(std::int32_t value);
  virtual void SetSyncUpdate(std::int32_t value);
  virtual void SetSyncDrop(std::int32_t value);
  virtual void SetOverwriteTable(std::int32_t value);
  virtual void SetTruncateTable(std::int32_t value);
  virtual void SetModifyFields(std::int32_t value);
  virtual void SetModifyIndexes(std::int32_t value);
  virtual void SetModifyForeignKeys(std::int32_t value);
  virtual void SetDatabase(CNRDatabaseInfo* database);
  // Applies a stored customization to this freshly converted table, matching parts by source name.
  virtual void Configure(CNRTableInfo* other, DBTypes kind);
  virtual std::u16string GetReservedText1();
  virtual std::u16string GetReservedText2();
  virtual void SetReservedFlag(int flag);

  void ClearChildren();
  CNRIndexInfo* GetIndexByID(std::u16string id);
  CNRIndexInfo* GetIndexByName(std::u16string name);
  CNRIndexInfo* GetIndexBySrcName(std::u16string srcName);
  CNRForeignKeyInfo* GetForeignKeyByID(std::u16string id);
  CNRForeignKeyInfo* GetForeignKeyByName(std::u16string name);
  CNRForeignKeyInfo* GetForeignKeyBySrcName(std::u16string srcName);
  // The first unique index, searched once; only ClearChildren makes it search again.
  CNRIndexInfo* GetUniqueIndex();
  CNRIndexInfo* GetKeyIndex();
  // Names of the columns that identify rows, as keys with null values.
  void GetKeyFieldNames(std::map<std::u16string, void*>& names);
  CNRIndexInfo* GetRowKeyIndex();
  void RetrieveFieldIDs();
  CNRFilterInfo* GetFilter() { return m_pFilter.get(); }
  // Keeps a clone of the filter without the conditions on columns this table lacks; the caller
  // keeps its own. A filter left without conditions and SQL text is dropped.
  void SetFilter(CNRFilterInfo* filter);
  // Guarded by the table's own lock: the copy engine's worker threads share it.
  std::int32_t GetFinished();
  void SetFinished(std::int32_t finished);
  int AreReferencedTablesFinished();
  int AreReferencingTablesFinished();
  std::int32_t GetChunkSize() { return m_nChunkSize; }
  void SetChunkSize(std::int32_t size) { m_nChunkSize = size; }

  CNROwnedList<CNRFieldInfo> m_Fields;            // in column order
  CNROwnedList<CNRIndexInfo> m_Indexes;
  CNROwnedList<CNRForeignKeyInfo> m_ForeignKeys;
  std::map<std::u16string, std::u16string> m_mapExtraTexts;  // copied, never stored

 protected:
  class UpdateGuard;
  bool DatabaseOverwrites();
  void NotifyDatabase();
  CNRFieldInfo* FindFieldByName(const std::u16string& name);

  std::int32_t m_nUpdateGuard = 0;
  CNRIndexInfo* m_pUniqueIndex = nullptr;
  std::int32_t m_nUniqueIndexStale = 1;
  CNRDatabaseInfo* m_pDatabase = nullptr;
  std::unique_ptr<CNRFilterInfo> m_pFilter;
  std::int32_t m_nCopyStructure = 1;
  std::int32_t m_nCopyIndexes = 1;
  std::int32_t m_nCopyForeignKeys = 1;
  std::int32_t m_nCopyData = 1;
  std::int32_t m_nOverwriteTable = 0;
  std::int32_t m_nTruncateTable = 0;
  std::int32_t m_nModifyFields = 0;
  std::int32_t m_nModifyIndexes = 0;
  std::int32_t m_nModifyForeignKeys = 0;
  std::int32_t m_nSyncInsert = 1;
  std::int32_t m_nSyncUpdate = 1;
  std::int32_t m_nSyncDrop = 1;
  std::mutex m_csFinished;
  std::int32_t m_nFinished = 0;
  std::int32_t m_nChunkSize = 200000;
};
