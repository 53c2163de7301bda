#pragma once
// One connection to a DB2 database through the data-access layer: runs statements for the
// other DB2 classes, counts rows, lists schemas and reads the schema's structure.

#include <list>
#include <memory>
#include <string>

#include "engines/NRDatabaseConnection.h"
#include "engines/db2/NRDB2Link.h"
#include "engines/db2/NRDB2Module.h"

class CNRDB2DatabaseInfo;
class CNRDB2DatabaseConnectionInfo;

class NRDB2_EXPORT CNRDB2DatabaseConnection : public CNRDatabaseConnection {
 public:
  CNRDB2DatabaseConnection();
  // Shares the link and takes over the structure and settings; the source keeps neither.
  CNRDB2DatabaseConnection(CNRDB2DatabaseConnection& other);
  CNRDB2DatabaseConnection& operator=(CNRDB2DatabaseConnection& other);

  ~CNRDB2DatabaseConnection() override;
  std::int32_t GetRecordsCountTable(CNRTableInfo* table, DBRoles role, CNRFilterInfo* filter) override;
  std::u16string GetSpecialSymbols() override { return std::u16string(); }
  void SelectDB(std::u16string name) override;
  void NewDB(std::u16string name) override;
  void DeleteDB(std::u16string name, int closeExisting) override;
  int ExistDB(std::u16string name) override;
  CNRDatabaseInfo* GetDatabaseInfo(int reserved, int onlyTables) override;
  CNRDatabaseConnectionInfo* GetDatabaseConnectionInfo() override;
  std::u16string GetConnectionString() override { return std::u16string(); }

  CNRDB2DatabaseConnection* Create(CNRDB2DatabaseConnectionInfo& info);
  void Close();
  // Runs one statement; statements without rows give a closed result.
  std::unique_ptr<nrdb2::LinkRows> Execute(const std::u16string& sql);
  void GetSchemasList(std::list<std::u16string>& schemas);
  void GetDatabasesList(std::list<std::u16string>&) {}
  std::u16string GetDatabaseSchema();
  std::shared_ptr<nrdb2::Link> GetDB2() { return m_pLink; }

 private:
  std::shared_ptr<nrdb2::Link> m_pLink;
  std::unique_ptr<CNRDB2DatabaseInfo> m_pDatabaseInfo;
  std::unique_ptr<CNRDB2DatabaseConnectionInfo> m_pSettings;
};
