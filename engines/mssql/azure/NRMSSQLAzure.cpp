/*
 * Saves and loads the connection description, base class part first and then an Azure section, so
 * both methods must keep the same order and names.
 */
#include "engines/mssql/azure/NRMSSQLAzure.h"

#include "model/NRSerializer.h"

CNRMSSQLAzureDatabaseConnectionInfo::~CNRMSSQLAzureDatabaseConnectionInfo() = default;

void CNRMSSQLAzureDatabaseConnectionInfo::Serialize(CNRSerializer* serializer) {
  CNRMSSQLDatabaseConnectionInfo::Serialize(serializer);
  serializer->OpenSection(u"Azure", 1);
  serializer->WriteInt(u"EncryptType", m_nEncryptType);
  serializer->CloseSection();
}

void CNRMSSQLAzureDatabaseConnectionInfo::UnSerialize(CNRSerializer* serializer) {
  CNRMSSQLDatabaseConnectionInfo::UnSerialize(serializer);
  serializer->OpenSection(u"Azure", 0);
  // The 1 is also the member's initial value in the class.
  m_nEncryptType = serializer->ReadInt(u"EncryptType", 1);
  serializer->CloseSection();
}


int NRMSSQLAzureInit(const std::u16string& resourceFolder) { return NRMSSQLInit(resourceFolder); }
