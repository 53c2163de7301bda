/*
 * Keeps a foreign key's links to the referenced table and its columns, and finds reference cycles.
 * RetrieveFieldIDs turns names into IDs through the owning table's database; the lookups by field
 * and the cycle walk then work on those IDs. So the key needs its table set, and its IDs filled,
 * before these give a result.
 */
#include "model/NRForeignKeyInfo.h"

#include <vector>

#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

DBTypes CNRForeignKeyFieldInfo::GetDBType() { return static_cast<DBTypes>(0); }

bool CNRForeignKeyFieldInfo::operator==(CNRForeignKeyFieldInfo& other) {
  return m_strFieldID == other.m_strFieldID && m_strRefFieldID == other.m_strRefFieldID;
}

bool CNRForeignKeyFieldInfo::operator!=(CNRForeignKeyFieldInfo& other) { return !(*this == other); }

CNRForeignKeyInfo::CNRForeignKeyInfo(const CNRForeignKeyInfo& other)
    : CNRObjectInfo(other), m_strRefTableName(other.m_strRefTableName), m_strRefTableID(other.m_strRefTableID) {
  for (CNRForeignKeyFieldInfo* pair : other.m_ForeignKeyFields)
    if (pair) m_ForeignKeyFields.Add(pair->Clone());
}

CNRForeignKeyInfo::~CNRForeignKeyInfo() = default;

void CNRForeignKeyInfo::SetSelected(std::int32_t selected) {
  CNRObjectInfo::SetSelected(selected);
  if (m_pTable) m_pTable->UpdateSelection(selected);
}

bool CNRForeignKeyInfo::operator==(CNRObjectInfo& /*other*/) { return false; }
// The qualified call bypasses a derived class's operator==, so this version returns true for every
// argument.
bool CNRForeignKeyInfo::operator!=(CNRObjectInfo& other) { return !CNRForeignKeyInfo::operator==(other); }

CNRTableInfo* CNRForeignKeyInfo::GetTable() { return m_pTable; }
void CNRForeignKeyInfo::SetTable(CNRTableInfo* table) { m_pTable = table; }
std::u16string CNRForeignKeyInfo::GetRefTableID() { return m_strRefTableID; }
void CNRForeignKeyInfo::SetRefTableName(std::u16string name) { m_strRefTableName = std::move(name); }
void CNRForeignKeyInfo::SetRefTableID(std::u16string id) { m_strRefTableID = std::move(id); }

void CNRForeignKeyInfo::RetrieveFieldIDs() {
  if (!m_pTable) return;
  CNRDatabaseInfo* database = m_pTable->GetDatabase();
  if (!database) return;
  CNRTableInfo* refTable = database->GetTableByName(m_strRefTableName);
  if (!refTable) return;
  // Set before the pairs are resolved, so the table link is renewed even when a column isn't
  // found.
  m_strRefTableID = refTable->GetID();
  for (CNRForeignKeyFieldInfo* pair : m_ForeignKeyFields) {
    if (!pair) continue;
    CNRSourceFildInfo* field = m_pTable->GetFieldByName(pair->GetFieldName());
    CNRSourceFildInfo* refField = refTable->GetFieldByName(pair->GetRefFieldName());
    if (!field || !refField) return;  // later pairs keep the IDs they had
    pair->SetFieldID(field->GetID());
    pair->SetRefFieldID(refField->GetID());
  }
}

CNRForeignKeyFieldInfo* CNRForeignKeyInfo::GetForeignKeyField(int position) {
  return m_ForeignKeyFields.GetAt(position);
}

// The name is resolved in the owning table and the pair is then matched by ID; the name stored in
// the pair isn't consulted.
CNRForeignKeyFieldInfo* CNRForeignKeyInfo::GetForeignKeyFieldByName(std::u16string fieldName) {
  if (!m_pTable) return nullptr;
  CNRSourceFildInfo* field = m_pTable->GetFieldByName(fieldName);
  if (!field) return nullptr;
  return GetForeignKeyFieldByID(field->GetID());
}

CNRForeignKeyFieldInfo* CNRForeignKeyInfo::GetForeignKeyFieldByID(std::u16string fieldID) {
  // Pairs whose ID isn't filled yet hold an empty one and would otherwise match.
  if (fieldID.empty()) return nullptr;
  for (CNRForeignKeyFieldInfo* pair : m_ForeignKeyFields)
    if (pair && pair->GetFieldID() == fieldID) return pair;
  return nullptr;
}

namespace {

// Walks the references from one key; only a cycle through the first table of the path counts,
// other loops the walk runs into are cut off.
int VisitForCycle(CNRForeignKeyInfo* key, std::vector<CNRTableInfo*>& path, int followUnselected) {
  CNRTableInfo* table = key->GetTable();
  CNRDatabaseInfo* database = table ? table->GetDatabase() : nullptr;
  if (!database) return 0;
  CNRTableInfo* refTable = database->GetTableByID(key->GetRefTableID());
  // A key that references its own table isn't counted as a cycle.
  if (!refTable || refTable == table) return 0;
  // Tested before the selection check, so the first table closes the cycle even when it isn't
  // selected. For A to B to A, the path holds A when B's key is visited, and the result is 1.
  if (!path.empty() && refTable == path.front()) return 1;
  // For A to B to C to B, the path is A, B when C's key leads to B again: the walk stops there
  // with 0 instead of recursing forever.
  for (CNRTableInfo* visited : path)
    if (visited == refTable) return 0;
  if (!refTable->GetSelected()) return 0;

  // The key's own table is added, not the referenced one, which follows when one of its keys is
  // visited.
  path.push_back(table);
  for (CNRForeignKeyInfo* next : refTable->m_ForeignKeys) {
    if (!next) continue;
    const bool follow = next->GetSelected() || (followUnselected && !refTable->GetCopyStructure());
    if (follow && VisitForCycle(next, path, followUnselected)) return 1;
  }
  // Restores the path for the caller's next key; after a found cycle the walk ends, so no cleanup
  // is needed.
  path.pop_back();
  return 0;
}

}  // namespace

int CNRForeignKeyInfo::IsCyclic(int followUnselected) {
  std::vector<CNRTableInfo*> path;
  return VisitForCycle(this, path, followUnselected);
}
