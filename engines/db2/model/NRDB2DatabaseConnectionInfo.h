#pragma once
// What reaches one DB2 database: the common settings plus host, port, schema and the
// provider-name suffix; builds the provider's connection string.

#include <cstdint>
#include <string>

#include "engines/db2/NRDB2Module.h"
#include "model/NRDatabaseConnectionInfo.h"

class NRDB2_EXPORT CNRDB2DatabaseConnectionInfo : public CNRDatabaseConnectionInfo {
 public:
  explicit CNRDB2DatabaseConnectionInfo(const std::u16string& providerSuffix);
  CNRDB2DatabaseConnectionInfo(const CNRDB2DatabaseConnectionInfo& other) = default;
  CNRDB2DatabaseConnectionInfo& operator=(const CNRDB2DatabaseConnectionInfo& other);
  using CNRDatabaseConnectionInfo::operator=;

  ~CNRDB2DatabaseConnectionInfo() override;
  DBTypes GetDBType() override { return dbDB2; }
  int IsFileWriter() override { return 0; }
  std::u16string GetDatabaseNameShort() override { return m_strDatabaseName; }
  // The settings summary for the user; the password itself is never shown.
  std::u16string GetDatabaseConnectionInfo() override;
  CNRDatabaseConnectionInfo* Clone() override { return new CNRDB2DatabaseConnectionInfo(*this); }
  void Serialize(CNRSerializer* serializer) override;
  void UnSerialize(CNRSerializer* serializer) override;

  std::u16string GetHostName() const { return m_strHostName; }
  void SetHostName(std::u16string host) { m_strHostName = std::move(host); }
  int GetHostPort() const { return m_nHostPort; }
  void SetHostPort(int port) { m_nHostPort = port; }
  void SetSchema(const std::u16string& schema) { m_strSchema = schema; }
  // The schema upper-cased (also in this object); with check set an empty schema throws.
  std::u16string GetSchema(int check);
  // Throws CNRDB2Exception on bad settings. User and password are not part of it.
  std::u16string GetConnectionString();
  std::u16string GetCharSet() const { return std::u16string(); }
  std::u16string GetProviderSuffix() const { return m_strProviderSuffix; }

 private:
  std::u16string m_strSchema;
  std::u16string m_strHostName;
  int m_nHostPort = 50000;
  std::u16string m_strProviderSuffix;
};
