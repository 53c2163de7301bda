/*
 * Holds what every engine's connection class shares: storing and reading the login, assignment,
 * and collecting the names of selected tables.
 */
#include "model/NRDatabaseConnectionInfo.h"

#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"

CNRDatabaseConnectionInfo::~CNRDatabaseConnectionInfo() = default;

void CNRDatabaseConnectionInfo::ReservedOperation(std::int32_t /*value*/) {}
void CNRDatabaseConnectionInfo::SetTag(std::int32_t tag) { m_nTag = tag; }
std::int32_t CNRDatabaseConnectionInfo::GetTag() { return m_nTag; }
int CNRDatabaseConnectionInfo::GetTriggersVersion() { return 0; }

void CNRDatabaseConnectionInfo::Serialize(CNRSerializer* s) {
  s->OpenSection(u"Common", 1);
  s->WriteInt(u"DBType", GetDBType());
  s->WriteString(u"DatabaseName", m_strDatabaseName, 0);
  s->WriteString(u"UserName", m_strUserName, 0);
  // The last argument is 1 for the password alone. UnSerialize passes the same, and the two have
  // to change together.
  s->WriteString(u"UserPass", m_strUserPass, 1);
  s->CloseSection();
}

void CNRDatabaseConnectionInfo::UnSerialize(CNRSerializer* s) {
  // The tag, the extra value and the selected table names are not stored, so reading leaves them
  // as they were.
  s->OpenSection(u"Common", 0);
  m_strDatabaseName = s->ReadString(u"DatabaseName", u"", 0);
  m_strUserName = s->ReadString(u"UserName", u"", 0);
  m_strUserPass = s->ReadString(u"UserPass", u"", 1);
  s->CloseSection();
}

CNRDatabaseConnectionInfo& CNRDatabaseConnectionInfo::operator=(const CNRDatabaseConnectionInfo& other) {
  if (&other == this) return *this;
  m_strDatabaseName = other.m_strDatabaseName;
  m_strUserName = other.m_strUserName;
  m_strUserPass = other.m_strUserPass;
  m_nExtraValue = other.m_nExtraValue;
  m_nTag = other.m_nTag;
  if (!other.m_mapSelectedTables.empty()) m_mapSelectedTables = other.m_mapSelectedTables;
  return *this;
}

void CNRDatabaseConnectionInfo::SetSelectedTables(CNRDatabaseInfo* database, int useSrcNames) {
  if (!database) return;
  for (CNRTableInfo* table : database->m_Tables) {
    if (!table || !table->GetSelected()) continue;
    std::u16string name = useSrcNames ? table->GetSrcName() : table->GetName();
    // Names are added to those of earlier calls, since nothing clears the map here. A name met
    // twice stays a single entry.
    m_mapSelectedTables[name] = name;
  }
}
