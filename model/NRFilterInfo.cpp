/*
 * Holds the conditions of a row filter and writes them to or reads them from a serializer. The
 * filter stores its SQL text and switch, then opens one section per condition, in which the
 * condition stores itself with its value in a nested section. Reading goes the same way, but the
 * factory creates each condition for the filter's engine kind.
 */
#include "model/NRFilterInfo.h"

#include "model/NRVariant.h"
#include "platform/text/Format.h"

CNRFilterItemInfo::CNRFilterItemInfo() : m_pValue(std::make_unique<CNRVariant>()) {}

CNRFilterItemInfo::CNRFilterItemInfo(std::u16string fieldID, FilterConditions condition, const CNRVariant* value,
                                     FilterJoins conditionAdd)
    : m_strFieldID(std::move(fieldID)),
      m_nCondition(condition),
      m_nConditionAdd(conditionAdd),
      m_pValue(value ? std::make_unique<CNRVariant>(*value) : std::make_unique<CNRVariant>()) {}

// The value is duplicated, so each condition owns its own; the field pointer is shared because it
// isn't owned.
CNRFilterItemInfo::CNRFilterItemInfo(const CNRFilterItemInfo& other)
    : m_strFieldID(other.m_strFieldID),
      m_nCondition(other.m_nCondition),
      m_nConditionAdd(other.m_nConditionAdd),
      m_pValue(std::make_unique<CNRVariant>(*other.m_pValue)),
      m_pField(other.m_pField) {}

CNRFilterItemInfo::~CNRFilterItemInfo() { m_pField = nullptr; }

void CNRFilterItemInfo::Set(std::u16string fieldID, FilterConditions condition, const CNRVariant* value,
                            FilterJoins conditionAdd) {
  m_strFieldID = std::move(fieldID);
  m_nCondition = condition;
  SetValue(value);
  m_nConditionAdd = conditionAdd;
}

void CNRFilterItemInfo::SetValue(const CNRVariant* value) {
  // Passing back the pointer from GetValue changes nothing; null resets the value to a default
  // variant.
  if (value == m_pValue.get()) return;
  *m_pValue = value ? *value : CNRVariant();
}

void CNRFilterItemInfo::Serialize(CNRSerializer* s) {
  s->WriteString(u"FieldID", m_strFieldID, 0);
  s->WriteInt(u"Condition", m_nCondition);
  s->WriteInt(u"ConditionAdd", m_nConditionAdd);
  s->OpenSection(u"Value", 1);
  m_pValue->Serialize(s);
  s->CloseSection();
}

void CNRFilterItemInfo::UnSerialize(CNRSerializer* s) {
  m_strFieldID = s->ReadString(u"FieldID", u"", 0);
  m_nCondition = static_cast<FilterConditions>(s->ReadInt(u"Condition", 0));
  m_nConditionAdd = static_cast<FilterJoins>(s->ReadInt(u"ConditionAdd", 0));
  if (!s->SectionExists(u"Value")) {
    *m_pValue = CNRVariant();
    // Leaves before OpenSection, so that each open here has its close.
    return;
  }
  s->OpenSection(u"Value", 0);
  m_pValue->UnSerialize(s);
  s->CloseSection();
}

CNRFilterInfo::CNRFilterInfo(const CNRFilterInfo& other)
    : m_strSQLQuery(other.m_strSQLQuery), m_nUseSQLQuery(other.m_nUseSQLQuery) {
  for (CNRFilterItemInfo* item : other.m_Items)
    if (item) m_Items.Add(item->Clone());
}

CNRFilterInfo::~CNRFilterInfo() = default;

void CNRFilterInfo::Serialize(CNRSerializer* s) {
  s->WriteString(u"SQLQuery", m_strSQLQuery, 0);
  s->WriteInt(u"UseSQLQuery", m_nUseSQLQuery);
  int n = 0;
  for (CNRFilterItemInfo* item : m_Items) {
    // Empty slots take no number: with the second of three missing, the sections are Condition1
    // and Condition2.
    if (!item) continue;
    s->OpenSection(nr::Format(u"Condition%d", ++n), 1);
    item->Serialize(s);
    s->CloseSection();
  }
}

void CNRFilterInfo::UnSerialize(CNRSerializer* s, CNRClassFactory* factory) {
  // Reading replaces the old conditions instead of adding to them.
  RemoveAllItems();
  m_strSQLQuery = s->ReadString(u"SQLQuery", u"", 0);
  m_nUseSQLQuery = s->ReadInt(u"UseSQLQuery", 0);
  // Each section counts as a condition whatever its name, and the order of the names becomes the
  // order of the conditions.
  for (const std::u16string& name : s->GetSectionNames()) {
    std::unique_ptr<CNRFilterItemInfo> item(factory->CreateFilterItemInfo(GetDBType()));
    if (!item) continue;
    s->OpenSection(name, 0);
    item->UnSerialize(s);
    s->CloseSection();
    m_Items.Add(std::move(item));
  }
}
