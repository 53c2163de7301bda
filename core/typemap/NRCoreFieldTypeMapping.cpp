/*
 * Holds two lists, the rows of the type map and the kept first states of columns, and answers
 * lookups by name or ID over them. Type names are compared without case and walked in the order
 * the rows were appended, so where a name occurs twice the single-row lookups take the first. Rows
 * have to be appended before any lookup; on an empty map the lists come back empty and the
 * searches give null or 0. A subclass's HaveConvert has the last word on which types are offered.
 */
#include "core/typemap/NRCoreFieldTypeMapping.h"

#include <algorithm>

#include "platform/text/Text.h"

// The call names this class because a base destructor can no longer reach an override in a
// subclass; rows and first states are released here whatever a subclass's own Clear does.
CNRCoreFieldTypeMapping::~CNRCoreFieldTypeMapping() { CNRCoreFieldTypeMapping::Clear(); }

bool CNRCoreFieldTypeMapping::IsSeparator(const _FIELDTYPESMAP& row) {
  // The view compares the characters; comparing the two pointers would only compare addresses.
  return std::u16string_view(row.szName) == kSeparator;
}

bool CNRCoreFieldTypeMapping::IsAnyOf(const std::u16string& name,
                                      std::initializer_list<const char16_t*> names) {
  for (const char16_t* candidate : names) {
    if (nr::EqualsNoCase(name, candidate)) return true;
  }
  return false;
}

void CNRCoreFieldTypeMapping::AppendRows(std::span<const _FIELDTYPESMAP> rows) {
  for (const auto& row : rows) AppendRow(row);
}

void CNRCoreFieldTypeMapping::AppendRow(const _FIELDTYPESMAP& row) {
  // Each row gets its own allocation, so pointers given out by GetTypeFromMap survive growth of
  // the vector. Only the name's pointer is copied, so the characters must outlive the map.
  m_vecMap.push_back(std::make_unique<_FIELDTYPESMAP>(row));
}

CNRCoreFieldTypeMapping::NameList CNRCoreFieldTypeMapping::LoadMap(std::u16string typeName) {
  NameList names;
  for (const auto& own : m_vecMap) {
    if (!nr::EqualsNoCase(own->szName, typeName)) continue;
    // A name that stands in two categories offers the types of both.
    for (const auto& row : m_vecMap) {
      // With the Access rows, "long" gives COUNTER, BYTE, SHORT, INTEGER, SINGLE, DOUBLE and
      // CURRENCY: the rest of category 3, without LONG itself and the separators.
      if (IsSeparator(*row) || nr::EqualsNoCase(row->szName, typeName)) continue;
      if (row->nCategory != own->nCategory) continue;
      if (HaveConvert(typeName, row->szName) != 0) names.push_back(row->szName);
    }
  }
  return names;
}

CNRCoreFieldTypeMapping::NameList CNRCoreFieldTypeMapping::LoadSafeMap(std::u16string typeName) {
  NameList names;
  // Only the first row of that name counts here, and the type itself stays in the list if
  // HaveConvert accepts it, unlike in LoadMap.
  const _FIELDTYPESMAP* own = GetTypeFromMap(typeName);
  if (own == nullptr) return names;
  for (const auto& row : m_vecMap) {
    if (IsSeparator(*row) || row->nCategory != own->nCategory) continue;
    if (HaveConvert(typeName, row->szName) != 0) names.push_back(row->szName);
  }
  return names;
}

std::vector<std::u16string> CNRCoreFieldTypeMapping::GetCompleteMap() {
  std::vector<std::u16string> names;
  for (const auto& row : m_vecMap) {
    if (!IsSeparator(*row)) names.emplace_back(row->szName);
  }
  return names;
}

void CNRCoreFieldTypeMapping::DeleteType(std::u16string objectID) {
  auto found = std::find_if(m_vecObjInfo.begin(), m_vecObjInfo.end(),
                            [&](const auto& kept) { return kept->GetID() == objectID; });
  if (found == m_vecObjInfo.end()) return;
  // m_pObjInfo points into the list without owning, so it is dropped before the erase frees its
  // object.
  if (found->get() == m_pObjInfo) m_pObjInfo = nullptr;
  m_vecObjInfo.erase(found);
}

const _FIELDTYPESMAP* CNRCoreFieldTypeMapping::GetTypeFromMap(std::u16string typeName) {
  for (const auto& row : m_vecMap) {
    if (nr::EqualsNoCase(row->szName, typeName)) return row.get();
  }
  return nullptr;
}

void CNRCoreFieldTypeMapping::SetDBMSVersion(std::u16string version) {
  m_strDBMSVersion = std::move(version);
}

void CNRCoreFieldTypeMapping::Clear() {
  m_pObjInfo = nullptr;
  m_vecObjInfo.clear();
  m_vecMap.clear();
}

CNRObjectInfo* CNRCoreFieldTypeMapping::FindKeptCopy(const std::u16string& objectID) {
  for (const auto& kept : m_vecObjInfo) {
    if (kept->GetID() == objectID) return kept.get();
  }
  return nullptr;
}

CNRObjectInfo* CNRCoreFieldTypeMapping::GetObjInfo(const std::u16string& objectID) {
  return objectID.empty() ? nullptr : FindKeptCopy(objectID);
}

void CNRCoreFieldTypeMapping::AddObjInfo(CNRObjectInfo* object) {
  // The first copy of an ID wins. Later calls for the same column, perhaps after edits, must not
  // replace the state that changes are judged against.
  if (object == nullptr || GetObjInfo(object->GetID()) != nullptr) return;
  m_vecObjInfo.emplace_back(object->Clone(0));
}

std::int32_t CNRCoreFieldTypeMapping::RankIn(std::int32_t category,
                                             const std::u16string& typeName) const {
  for (const auto& row : m_vecMap) {
    if (row->nCategory == category && nr::EqualsNoCase(row->szName, typeName)) return row->nRank;
  }
  // GetErrors reads 0 as "not in this category", so a real row needs a rank other than 0.
  return 0;
}
