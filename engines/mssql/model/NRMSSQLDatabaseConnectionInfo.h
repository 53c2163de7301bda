/*
 * Holds what is needed to reach an MS SQL Server database: host, port, login and protocol
 * settings, character set and schema. The setters store values as given, without checking them,
 * and the serializer methods carry them to and from storage. Virtual methods answer what differs
 * between engines, and a derived class can override them.
 */
#pragma once
// Connection parameters of MS SQL Server (and, by derivation, Azure SQL).

#include <cstdint>
#include <string>

#include "model/NRDatabaseConnectionInfo.h"

// GCC and Clang syntax. It keeps a class visible outside its shared library even when the library
// is built with hidden symbols by default.
#define NRMSSQL_EXPORT __attribute__((visibility("default")))

// The members are protected, so derived classes can reach them without the accessors.
class NRMSSQL_EXPORT CNRMSSQLDatabaseConnectionInfo : public CNRDatabaseConnectionInfo {
 public:
  // Raised whenever the change triggers record differently, so that older ones are made again.
  static constexpr int kTriggersVersion = 5;

  CNRMSSQLDatabaseConnectionInfo() = default;
  CNRMSSQLDatabaseConnectionInfo(const CNRMSSQLDatabaseConnectionInfo& other) = default;
  ~CNRMSSQLDatabaseConnectionInfo() override;

  int GetTriggersVersion() override { return kTriggersVersion; }
  DBTypes GetDBType() override { return dbMSSQL; }
  int IsFileWriter() override { return 0; }
  std::u16string GetDatabaseNameShort() override;
  // A description for logs and messages: host and database, never the password.
  std::u16string GetDatabaseConnectionInfo() override;
  // The caller owns the copy. It is made by the copy constructor, so unlike a stored and restored
  // object it also keeps the connection role.
  CNRDatabaseConnectionInfo* Clone() override { return new CNRMSSQLDatabaseConnectionInfo(*this); }
  void Serialize(CNRSerializer* serializer) override;
  void UnSerialize(CNRSerializer* serializer) override;

  std::u16string GetHostName() const { return m_strHostName; }
  void SetHostName(std::u16string v) { m_strHostName = std::move(v); }
  std::int32_t GetHostPort() const { return m_nHostPort; }
  void SetHostPort(std::int32_t v) { m_nHostPort = v; }
  std::int32_t GetAuthType() const { return m_nAuthType; }
  void SetAuthType(std::int32_t v) { m_nAuthType = v; }
  std::u16string GetCharSet() const { return m_strCharSet; }
  void SetCharSet(std::u16string v) { m_strCharSet = std::move(v); }
  std::int32_t GetConnectionType() const { return m_nConnectionType; }
  void SetConnectionType(std::int32_t v) { m_nConnectionType = v; }
  std::int32_t GetTLS_1_2_Protocol() const { return m_nTLS12; }
  void SetTLS_1_2_Protocol(std::int32_t v) { m_nTLS12 = v; }
  std::u16string GetSchema() const { return m_strSchema; }
  void SetSchema(std::u16string v) { m_strSchema = std::move(v); }
  // The database a connection opens.
  virtual std::u16string GetOpenDatabaseName() { return GetDatabaseName(); }
  // Getter and setter share one name and differ only in the argument: ConnRole() reads,
  // ConnRole(role) writes.
  std::int32_t ConnRole() const { return m_nConnRole; }
  void ConnRole(std::int32_t role) { m_nConnRole = role; }

 protected:
  std::u16string m_strHostName;
  // 1433 is the standard TCP port of SQL Server.
  std::int32_t m_nHostPort = 1433;
  std::int32_t m_nAuthType = 0;
  std::u16string m_strCharSet;
  std::int32_t m_nConnectionType = 0;
  std::int32_t m_nTLS12 = 0;
  // dbo is the server's built-in default schema; UnSerialize falls back to the same name.
  std::u16string m_strSchema = u"dbo";
  std::int32_t m_nConnRole = 0;
};

