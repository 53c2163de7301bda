/*
 * Ties the columns of an index to the fields of the table it belongs to and compares two indexes
 * through those ties. A column carries both a field name and a field ID; RetrieveFieldIDs turns
 * the names into IDs with the table's help. SetTable has to come before that step, because without
 * a table it does nothing. Lookup by name and comparison then rest on the IDs.
 */
#include "model/NRIndexInfo.h"

#include "model/NRTableInfo.h"

std::u16string CNRIndexFieldInfo::GetFieldName() { return m_strFieldName; }
DBTypes CNRIndexFieldInfo::GetDBType() { return static_cast<DBTypes>(0); }

CNRIndexInfo::CNRIndexInfo(const CNRIndexInfo& other) : CNRObjectInfo(other) {
  // The list deletes its elements, so the copy needs columns of its own. Null entries are dropped,
  // which can shift the positions that GetIndexField uses.
  for (CNRIndexFieldInfo* column : other.m_IndexFields)
    if (column) m_IndexFields.Add(column->Clone());
}

CNRIndexInfo::~CNRIndexInfo() = default;

void CNRIndexInfo::SetSelected(std::int32_t selected) {
  CNRObjectInfo::SetSelected(selected);
  // The base class stores the flag first, so the table finds the new value if it asks this index
  // during the update.
  if (m_pTable) m_pTable->UpdateSelection(selected);
}

CNRTableInfo* CNRIndexInfo::GetTable() { return m_pTable; }
void CNRIndexInfo::SetTable(CNRTableInfo* table) { m_pTable = table; }

void CNRIndexInfo::RetrieveFieldIDs() {
  if (!m_pTable) return;
  for (CNRIndexFieldInfo* column : m_IndexFields) {
    if (!column) continue;
    CNRSourceFildInfo* field = m_pTable->GetFieldByName(column->GetFieldName());
    if (!field) return;  // later columns keep the IDs they had
    column->SetFieldID(field->GetID());
  }
}

CNRIndexFieldInfo* CNRIndexInfo::GetIndexField(int position) { return m_IndexFields.GetAt(position); }

CNRIndexFieldInfo* CNRIndexInfo::GetIndexFieldByName(std::u16string name) {
  if (!m_pTable) return nullptr;
  CNRSourceFildInfo* field = m_pTable->GetFieldByName(name);
  if (!field) return nullptr;
  // The name is resolved to an ID by the table; the columns' own stored names are not consulted,
  // so a column without an ID is not found.
  return GetIndexFieldByID(field->GetID());
}

CNRIndexFieldInfo* CNRIndexInfo::GetIndexFieldByID(std::u16string fieldID) {
  // An empty ID stands for a column not yet linked. Without this check, two unlinked columns would
  // match each other.
  if (fieldID.empty()) return nullptr;
  for (CNRIndexFieldInfo* column : m_IndexFields)
    if (column && column->GetFieldID() == fieldID) return column;
  return nullptr;
}

bool CNRIndexInfo::operator==(CNRObjectInfo& otherObject) {
  if (!m_pTable) return true;
  auto* other = dynamic_cast<CNRIndexInfo*>(&otherObject);
  if (!other) return false;

  // Every column of this index must find its partner in the other index...
  for (CNRIndexFieldInfo* column : m_IndexFields) {
    if (!column) continue;
    CNRSourceFildInfo* field = m_pTable->GetFieldByID(column->GetFieldID());
    if (!field) continue;
    CNRTableInfo* otherTable = other->GetTable();
    if (!otherTable) return false;
    // IDs are looked up within one table, so the way across is the field name. If ID "a1" is
    // "City" here and "City" has ID "b7" there, the partner is the other index's column with ID
    // "b7".
    CNRSourceFildInfo* otherField = otherTable->GetFieldByName(field->GetName());
    if (!otherField) return false;
    CNRIndexFieldInfo* partner = other->GetIndexFieldByID(otherField->GetID());
    if (!partner || *column != *partner) return false;
  }
  // ...and every column of the other index its partner here.
  for (CNRIndexFieldInfo* otherColumn : other->m_IndexFields) {
    if (!otherColumn) continue;
    CNRTableInfo* otherTable = other->GetTable();
    if (!otherTable) return false;
    CNRSourceFildInfo* otherField = otherTable->GetFieldByID(otherColumn->GetFieldID());
    if (!otherField) return false;
    CNRSourceFildInfo* field = m_pTable->GetFieldByName(otherField->GetName());
    if (!field) continue;
    CNRIndexFieldInfo* partner = GetIndexFieldByID(field->GetID());
    if (!partner || *otherColumn != *partner) return false;
  }
  return true;
}

bool CNRIndexInfo::operator!=(CNRObjectInfo& other) { return !CNRIndexInfo::operator==(other); }
