// A view's sources are the tables and views of its own database.

#include "model/NRDatabaseInfo.h"
#include "model/NRQueryInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"

CNRQueryInfo* CNRQueryInfo::FindQueryBySrcName(std::u16string name) {
  return m_pDatabase ? m_pDatabase->GetQueryBySrcName(name) : nullptr;
}

CNRTableInfo* CNRQueryInfo::FindTableBySrcName(std::u16string name) {
  return m_pDatabase ? m_pDatabase->GetTableBySrcName(name) : nullptr;
}

// Tables come before views, so a table wins when both share a name. Without a database nothing is
// found.
CNRSourceInfo* CNRQueryInfo::FindSourceBySrcName(std::u16string name) {
  if (!m_pDatabase) return nullptr;
  if (CNRTableInfo* table = m_pDatabase->GetTableBySrcName(name)) return table;
  return m_pDatabase->GetQueryBySrcName(name);
}

CNRSourceInfo* CNRQueryInfo::FindSourceByID(std::u16string id) {
  if (!m_pDatabase) return nullptr;
  if (CNRTableInfo* table = m_pDatabase->GetTableByID(id)) return table;
  return m_pDatabase->GetQueryByID(id);
}

// Sub-queries go first and use their own databases, so they are handled even when this view has
// none. A name found neither as table nor as view keeps the ID it had.
void CNRQueryInfo::RetrieveSourceIDs() {
  for (CNRQueryInfo* query : m_SubQueries) {
    if (query) query->RetrieveSourceIDs();
  }
  if (!m_pDatabase) return;
  for (auto& [name, id] : m_mapSources) {
    if (CNRTableInfo* table = m_pDatabase->GetTableBySrcName(name)) {
      id = table->GetID();
    } else if (CNRQueryInfo* view = m_pDatabase->GetQueryBySrcName(name)) {
      id = view->GetID();
    }
  }
}

// The number is kept as text in a map shared by the whole database, so a second call with the same
// name replaces the first.
void CNRQueryInfo::AddFunction(std::u16string name, int number) {
  if (m_pDatabase) m_pDatabase->m_mapFunctions[name] = nr::ToText(static_cast<std::int64_t>(number));
}

std::u16string CNRQueryInfo::DatabaseSchemaName() { return m_pDatabase ? m_pDatabase->GetSchemaName() : u""; }
