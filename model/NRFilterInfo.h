#pragma once
// The row filter of a table: simple conditions on columns joined with AND and OR, or a free
// SQL text with a switch. Engine kinds derive both classes and build their WHERE text.

#include <memory>
#include <string>

#include "model/NRClassFactory.h"
#include "model/NRModelTypes.h"
#include "model/NROwnedList.h"
#include "model/NRSerializer.h"

class CNRFieldInfo;
class CNRVariant;

// One condition: a column (by source name), a comparison, a value and the join to the conditions before it.
class CNRFilterItemInfo {
 public:
  CNRFilterItemInfo();
  // The value is copied; null gives a null value.
  CNRFilterItemInfo(std::u16string fieldID, FilterConditions condition, const CNRVariant* value,
                    FilterJoins conditionAdd);
  CNRFilterItemInfo(const CNRFilterItemInfo& other);
  CNRFilterItemInfo& operator=(const CNRFilterItemInfo&) = delete;
  virtual ~CNRFilterItemInfo();

  virtual std::u16string BuildQuery() const = 0;
  virtual void Serialize(CNRSerializer* serializer);
  // A condition stored without its value reads a null value.
  virtual void UnSerialize(CNRSerializer* serializer);
  virtual CNRFilterItemInfo* Clone() const = 0;

  void Set(std::u16string fieldID, FilterConditions condition, const CNRVariant* value, FilterJoins conditionAdd);
  const std::u16string& GetFieldID() const { return m_strFieldID; }
  FilterConditions GetCondition() const { return m_nCondition; }
  FilterJoins GetConditionAdd() const { return m_nConditionAdd; }
  CNRVariant* GetValue() const { return m_pValue.get(); }
  void SetFieldID(std::u16string fieldID) { m_strFieldID = std::move(fieldID); }
  void SetCondition(FilterConditions condition) { m_nCondition = condition; }
  void SetConditionAdd(FilterJoins conditionAdd) { m_nConditionAdd = conditionAdd; }
  void SetValue(const CNRVariant* value);
  // The tested field, kept beside the condition by the copy engine; not owned, not stored.
  void SetField(CNRFieldInfo* field) { m_pField = field; }
  CNRFieldInfo* GetField() const { return m_pField; }

 protected:
  std::u16string m_strFieldID;
  FilterConditions m_nCondition = fcEqual;
  FilterJoins m_nConditionAdd = fjAnd;
  std::unique_ptr<CNRVariant> m_pValue;  // never null
  CNRFieldInfo* m_pField = nullptr;
};

class CNRFilterInfo {
 public:
  CNRFilterInfo() = default;
  // Clones every condition.
  CNRFilterInfo(const CNRFilterInfo& other);
  CNRFilterInfo& operator=(const CNRFilterInfo&) = delete;
  virtual ~CNRFilterInfo();

  virtual DBTypes GetDBType() const = 0;
  // The condition text without the keyword WHERE.
  virtual std::u16string BuildQuery() const = 0;
  virtual void Serialize(CNRSerializer* serializer);
  virtual void UnSerialize(CNRSerializer* serializer, CNRClassFactory* factory);
  virtual CNRFilterInfo* Clone() const = 0;

  void RemoveAllItems() { m_Items.RemoveAll(); }
  void SetSQLQuery(std::u16string query) { m_strSQLQuery = std::move(query); }
  std::u16string GetSQLQuery() const { return m_strSQLQuery; }
  void SetUseSQLQuery(int use) { m_nUseSQLQuery = use; }
  int GetUseSQLQuery() const { return m_nUseSQLQuery; }

  CNROwnedList<CNRFilterItemInfo> m_Items;  // the conditions, in order

 protected:
  std::u16string m_strSQLQuery;
  int m_nUseSQLQuery = 0;
};
