#pragma once
// An index of a table and its columns. Columns name a field of the owning table and link
// to it by the field's ID; the links are rebuilt from the names after a structure is read.

#include <string>

#include "model/NRObjectInfo.h"
#include "model/NROwnedList.h"

class CNRTableInfo;

// One column of an index; engine kinds derive their own.
class CNRIndexFieldInfo {
 public:
  CNRIndexFieldInfo() = default;
  explicit CNRIndexFieldInfo(std::u16string fieldID) : m_strFieldID(std::move(fieldID)) {}
  CNRIndexFieldInfo(const CNRIndexFieldInfo& other) = default;
  CNRIndexFieldInfo& operator=(const CNRIndexFieldInfo&) = delete;
  virtual ~CNRIndexFieldInfo() = default;

  virtual std::u16string GetFieldName();
  virtual CNRIndexFieldInfo* Clone() = 0;
  virtual DBTypes GetDBType();
  virtual bool operator==(CNRIndexFieldInfo& other) = 0;
  virtual bool operator!=(CNRIndexFieldInfo& other) = 0;

  std::u16string GetFieldID() const { return m_strFieldID; }
  void SetFieldID(std::u16string fieldID) { m_strFieldID = std::move(fieldID); }

 protected:
  std::u16string m_strFieldName;
  std::u16string m_strFieldID;
};

class CNRIndexInfo : public CNRObjectInfo {
 public:
  CNRIndexInfo() = default;
  // The copy has no table; its columns are clones of the source's.
  CNRIndexInfo(const CNRIndexInfo& other);
  ~CNRIndexInfo() override;

  void SetSelected(std::int32_t selected) override;
  CNRObjectInfo* Clone(int onlySelected) override = 0;
  // Compares the two indexes as sets of columns, matched through the names of their tables' fields.
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override;

  virtual CNRTableInfo* GetTable();
  virtual void SetTable(CNRTableInfo* table);
  virtual void RetrieveFieldIDs();
  virtual CNRIndexFieldInfo* GetIndexField(int position);
  virtual CNRIndexFieldInfo* GetIndexFieldByName(std::u16string name);
  virtual CNRIndexFieldInfo* GetIndexFieldByID(std::u16string fieldID);
  virtual int GetPrimaryKey() = 0;
  virtual int GetUnique() = 0;
  virtual void SetPrimaryKey(int primaryKey) = 0;
  virtual void SetUnique(int unique) = 0;

  CNROwnedList<CNRIndexFieldInfo> m_IndexFields;  // in index order

 protected:
  CNRTableInfo* m_pTable = nullptr;
};
