/*
 * Passes a column's selection change on to its owning table, if it has one, and joins SQL type and
 * collation into the type text.
 */
#include "model/NRFieldInfo.h"

#include "model/NRTableInfo.h"
#include "platform/text/Format.h"

CNRFieldInfo::~CNRFieldInfo() = default;

void CNRFieldInfo::SetSelected(std::int32_t selected) {
  CNRObjectInfo::SetSelected(selected);
  if (m_pTable) m_pTable->UpdateSelection(selected);
}

CNRTableInfo* CNRFieldInfo::GetTable() { return m_pTable; }
void CNRFieldInfo::SetTable(CNRTableInfo* table) { m_pTable = table; }
std::u16string CNRFieldInfo::GetCollation() { return {}; }
void CNRFieldInfo::SetReservedText(std::u16string /*text*/) {}

// Only column descriptions have a SQL type text; other objects leave theirs as it is.
void CNRObjectInfo::UpdateTypeMappedString() {
  auto* field = dynamic_cast<CNRFieldInfo*>(this);
  if (!field) return;
  m_strTypeMappedString = field->GetSQLTypeString();
  std::u16string collation = field->GetCollation();
  // "varchar(20)" with collation "latin1_bin" becomes "varchar(20), COLLATE latin1_bin"; the base
  // GetCollation returns an empty text, which adds nothing.
  if (!collation.empty()) m_strTypeMappedString += nr::Format(u", COLLATE %s", collation);
}
