/*
 * Stores and restores the connection parameters in a section of their own, after the part the base
 * class handles, and builds the short texts that name a connection. Writing and reading use the
 * same keys, so a new parameter has to be added to both methods. The connection role is not
 * stored.
 */
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

#include "platform/text/Format.h"

CNRMSSQLDatabaseConnectionInfo::~CNRMSSQLDatabaseConnectionInfo() = default;

std::u16string CNRMSSQLDatabaseConnectionInfo::GetDatabaseNameShort() { return m_strDatabaseName; }

std::u16string CNRMSSQLDatabaseConnectionInfo::GetDatabaseConnectionInfo() {
  // Database Sales on host db1 gives Sales@db1.
  return nr::Format(u"%s@%s", m_strDatabaseName, m_strHostName);
}

void CNRMSSQLDatabaseConnectionInfo::Serialize(CNRSerializer* serializer) {
  CNRDatabaseConnectionInfo::Serialize(serializer);
  // The second argument is 1 when the section is opened for writing and 0 for reading.
  serializer->OpenSection(u"MSSQL", 1);
  serializer->WriteString(u"HostName", m_strHostName, 0);
  serializer->WriteInt(u"HostPort", m_nHostPort);
  serializer->WriteInt(u"AuthType", m_nAuthType);
  serializer->WriteString(u"CharSet", m_strCharSet, 0);
  serializer->WriteInt(u"ConnectionType", m_nConnectionType);
  serializer->WriteInt(u"TLS_1_2_Protocol", m_nTLS12);
  serializer->WriteString(u"Schema", m_strSchema, 0);
  serializer->CloseSection();
}

void CNRMSSQLDatabaseConnectionInfo::UnSerialize(CNRSerializer* serializer) {
  CNRDatabaseConnectionInfo::UnSerialize(serializer);
  serializer->OpenSection(u"MSSQL", 0);
  m_strHostName = serializer->ReadString(u"HostName", u"", 0);
  // The fallback values here repeat the member initialisers in the header (1433, 0, dbo); change
  // them together, or a restored object will differ from a new one.
  m_nHostPort = serializer->ReadInt(u"HostPort", 1433);
  m_nAuthType = serializer->ReadInt(u"AuthType", 0);
  m_strCharSet = serializer->ReadString(u"CharSet", u"", 0);
  m_nConnectionType = serializer->ReadInt(u"ConnectionType", 0);
  m_nTLS12 = serializer->ReadInt(u"TLS_1_2_Protocol", 0);
  m_strSchema = serializer->ReadString(u"Schema", u"dbo", 0);
  serializer->CloseSection();
}

