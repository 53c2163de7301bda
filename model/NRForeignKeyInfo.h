#pragma once
// A foreign key of a table and its column pairs. The referenced table and the columns are
// linked by ID; the links are rebuilt from the names after a structure is read.

#include <string>

#include "model/NRObjectInfo.h"
#include "model/NROwnedList.h"

class CNRTableInfo;

// One referencing column and the column it references; engine kinds derive their own.
class CNRForeignKeyFieldInfo {
 public:
  CNRForeignKeyFieldInfo() = default;
  CNRForeignKeyFieldInfo(std::u16string fieldID, std::u16string refFieldID)
      : m_strFieldID(std::move(fieldID)), m_strRefFieldID(std::move(refFieldID)) {}
  CNRForeignKeyFieldInfo(const CNRForeignKeyFieldInfo& other) = default;
  CNRForeignKeyFieldInfo& operator=(const CNRForeignKeyFieldInfo&) = delete;
  virtual ~CNRForeignKeyFieldInfo() = default;

  virtual CNRForeignKeyFieldInfo* Clone() = 0;
  virtual DBTypes GetDBType();
  // Equal when both field IDs match exactly.
  virtual bool operator==(CNRForeignKeyFieldInfo& other);
  virtual bool operator!=(CNRForeignKeyFieldInfo& other);

  std::u16string GetFieldID() const { return m_strFieldID; }
  std::u16string GetRefFieldID() const { return m_strRefFieldID; }
  std::u16string GetFieldName() const { return m_strFieldName; }
  std::u16string GetRefFieldName() const { return m_strRefFieldName; }
  void SetFieldID(std::u16string fieldID) { m_strFieldID = std::move(fieldID); }
  void SetRefFieldID(std::u16string refFieldID) { m_strRefFieldID = std::move(refFieldID); }

 protected:
  std::u16string m_strFieldID;
  std::u16string m_strRefFieldID;
  std::u16string m_strFieldName;
  std::u16string m_strRefFieldName;
};

class CNRForeignKeyInfo : public CNRObjectInfo {
 public:
  CNRForeignKeyInfo() = default;
  // The copy has no table; its pairs are clones of the source's.
  CNRForeignKeyInfo(const CNRForeignKeyInfo& other);
  ~CNRForeignKeyInfo() override;

  void SetSelected(std::int32_t selected) override;
  CNRObjectInfo* Clone(int onlySelected) override = 0;
  bool operator==(CNRObjectInfo& other) override;
  bool operator!=(CNRObjectInfo& other) override;

  virtual CNRTableInfo* GetTable();
  virtual void SetTable(CNRTableInfo* table);
  virtual void RetrieveFieldIDs();
  virtual std::u16string GetRefTableID();
  virtual void SetRefTableName(std::u16string name);
  virtual void SetRefTableID(std::u16string id);
  virtual CNRForeignKeyFieldInfo* GetForeignKeyField(int position);
  virtual CNRForeignKeyFieldInfo* GetForeignKeyFieldByName(std::u16string fieldName);
  virtual CNRForeignKeyFieldInfo* GetForeignKeyFieldByID(std::u16string fieldID);
  virtual ForeignActions GetActionUpdate() = 0;
  virtual ForeignActions GetActionDelete() = 0;
  virtual void SetActionUpdate(ForeignActions action) = 0;
  virtual void SetActionDelete(ForeignActions action) = 0;

  // 1 when following foreign keys from the referenced table leads back to this key's table.
  // With followUnselected set, keys of referenced tables whose structure is not created are
  // followed even when they are not selected.
  int IsCyclic(int followUnselected);

  CNROwnedList<CNRForeignKeyFieldInfo> m_ForeignKeyFields;  // in key order

 protected:
  CNRTableInfo* m_pTable = nullptr;
  std::u16string m_strRefTableName;
  std::u16string m_strRefTableID;
};
