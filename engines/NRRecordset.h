#pragma once
// Paged reading and row writing of one table. The only interface class with data:
// the page size and offset of paging engines and the rows of the next bulk insert.
// Virtual order is shared with separately built engine libraries: never reorder.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engines/NREngineTypes.h"

class CNRDatabaseConnection;
class CNRTableSet;
class CNRTable;

class CNRRecordset {
 public:
  // The rows of a bulk: each points at the caller's array of one value per column.
  using BulkRows = std::vector<CNRVariant*>;

  virtual ~CNRRecordset() {}  // the row buffers stay their owner's
  virtual void Create(CNRTable* table, CNRFilterInfo* filter, std::int32_t reserved, int flag,
                      std::u16string query) {}
  virtual std::int32_t GetRecordCount() = 0;
  virtual int GetNextRecordset(CNRTable* table, CNRFilterInfo* filter, int page) = 0;
  virtual int SetSort(std::u16string fieldName, int ascending) = 0;
  virtual int SetSort(int fieldPosition, int ascending) = 0;
  virtual int GetFieldCount() = 0;
  virtual int MoveOffset(std::int32_t offset) = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveFirst() = 0;
  virtual int GetEOF() = 0;
  virtual int Edit() = 0;
  virtual int IsEditMode() = 0;
  virtual int DeleteRecord() = 0;
  virtual int AddNew() = 0;
  virtual int AddBulk(CNRVariant* row) = 0;
  virtual int Update(int flag) = 0;
  virtual CNRVariant* GetFieldValue(std::u16string fieldName) = 0;
  virtual CNRVariant* GetFieldValue(int position) = 0;
  virtual int SetFieldValue(std::u16string fieldName, CNRVariant* value) = 0;
  virtual int SetFieldValue(int position, CNRVariant* value) = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
  virtual CNRTableSet* GetTableSet() = 0;
  virtual CNRTable* GetTable() = 0;
  virtual std::u16string getDiffQuery(QUERY_TYPE type) { return std::u16string(); }
  virtual void SetBulkRows(BulkRows rows) { m_BulkRows = std::move(rows); }
  virtual void RefreshRecordset() {}
  virtual void SetQuantizationParameters(unsigned int pageSize) {}

  // Read only by the outside engines; kept apart from the page offset so that it can
  // never move an engine's paging.
  void SetRecordsetFlag(int flag) { m_nRecordsetFlag = flag; }
  int GetRecordsetFlag() const { return m_nRecordsetFlag; }

 protected:
  unsigned int m_nPageSize = 100;
  int m_nPageOffset = 0;
  BulkRows m_BulkRows;
  int m_nRecordsetFlag = 0;
};
