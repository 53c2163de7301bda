#pragma once
// Writers of views and functions into the connected database.

#include <cstdint>
#include <memory>
#include <string>

#include "engines/NROutsideEngine.h"
#include "engines/mssql/model/NRMSSQLModel.h"

class NRMSSQL_EXPORT CNRMSSQLQuery : public CNRQuery {
 public:
  explicit CNRMSSQLQuery(CNRMSSQLQueryInfo* query);
  ~CNRMSSQLQuery() override;
  CNRQueryInfo* GetQueryInfo() override { return m_pQueryInfo; }
  // CREATE VIEW [schema].[name] AS <the view's statement>; throws on failure.
  void Write() override;
  void SetDBConnection(CNRDatabaseConnection* connection) override { m_pConnection = connection; }

 private:
  CNRMSSQLQueryInfo* m_pQueryInfo;  // the caller's
  CNRDatabaseConnection* m_pConnection = nullptr;
};

class NRMSSQL_EXPORT CNRMSSQLFunction : public CNRFunction {
 public:
  CNRMSSQLFunction() = default;
  ~CNRMSSQLFunction() override;
  // Makes sure the function the views use is there: the store's own functions are; any
  // other name is reported, since the store cannot run a function body.
  void Write() override;
  void SetDBConnection(CNRDatabaseConnection* connection) override { m_pConnection = connection; }

  std::u16string m_strName;
  std::int32_t m_nNumber = 0;

 private:
  CNRDatabaseConnection* m_pConnection = nullptr;
};
