#pragma once
// Engine objects of kind 8 over the embedded store: errors, the connection and the
// free-query result. The Azure SQL classes derive from these.

#include <memory>
#include <string>
#include <vector>

#include "engines/NRDatabaseConnection.h"
#include "engines/NRException.h"
#include "engines/NROutsideEngine.h"
#include "model/NRVariant.h"
#include "engines/mssql/model/NRMSSQLModel.h"
#include "standins/mssql/api/MsValue.h"

namespace nr::mssql {
class MsConnection;
class MsStoreError;
}  // namespace nr::mssql

extern "C" NRMSSQL_EXPORT int NRMSSQLInit(const std::u16string& resourceFolder);
extern "C" NRMSSQL_EXPORT void NRMSSQLDestroy();

class NRMSSQL_EXPORT CNRMSSQLException : public CNRException {
 public:
  CNRMSSQLException(std::u16string message, int number);
  explicit CNRMSSQLException(const nr::mssql::MsStoreError& error);
  ~CNRMSSQLException() override;
  void DoMessageBox(NRWindowHandle owner) override;
  int GetErrNumber() override { return m_nNumber; }
  int GetErrCode() override { return m_nNumber; }
  std::u16string GetErrMessage() override { return m_strMessage; }
  std::u16string GetErrString() override { return m_strMessage; }

 private:
  std::u16string m_strMessage;
  int m_nNumber;  // never 0
};

class NRMSSQL_EXPORT CNRMSSQLDatabaseConnection : public CNRDatabaseConnection {
 public:
  CNRMSSQLDatabaseConnection();
  ~CNRMSSQLDatabaseConnection() override;

  // Opens the server named by the parameters' host, with their database when set.
  virtual void Create(CNRDatabaseConnectionInfo* info);

  std::int32_t GetRecordsCountTable(CNRTableInfo* table, DBRoles role, CNRFilterInfo* filter) override;
  std::u16string GetSpecialSymbols() override { return u" []\"'.-+*/\\;,()&%$#@!?<>=~`^|{}:"; }
  void SelectDB(std::u16string name) override;
  void NewDB(std::u16string name) override;
  void DeleteDB(std::u16string name, int closeExisting) override;
  int ExistDB(std::u16string name) override;
  CNRDatabaseInfo* GetDatabaseInfo(int reserved, int onlyTables) override;
  CNRDatabaseConnectionInfo* GetDatabaseConnectionInfo() override { return m_pInfo.get(); }
  // Without the password.
  std::u16string GetConnectionString() override;
  std::u16string GetDBMSVersion() override;
  int RunSQL(std::u16string sql) override;
  CNRTableInfo* CreateHistoryStoreTableInfo() override;
  CNRFieldInfo* CreateRecordStateFieldInfo() override;
  CNRFieldInfo* CreateTimeMarkFieldInfo() override;
  CNRFieldInfo* CreateTableNameFieldInfo() override;
  CNRFieldInfo* CreatePrimaryKeySrcDataFieldInfo() override;
  CNRFieldInfo* CreatePrimaryKeyDestDataFieldInfo() override;
  CNRIndexInfo* CreatePrimaryKeyIndexInfo() override;
  CNRIndexFieldInfo* CreateIndexFieldInfo() override;

  nr::mssql::MsConnection& Session();
  std::u16string Schema() const;

  // New descriptions of the connection's kind (the caller owns them).
  virtual CNRMSSQLDatabaseInfo* NewDatabaseInfo() { return new CNRMSSQLDatabaseInfo(); }
  virtual CNRMSSQLTableInfo* NewTableInfo() { return new CNRMSSQLTableInfo(); }
  virtual CNRMSSQLFieldInfo* NewFieldInfo() { return new CNRMSSQLFieldInfo(); }
  virtual CNRMSSQLIndexInfo* NewIndexInfo() { return new CNRMSSQLIndexInfo(); }
  virtual CNRMSSQLIndexFieldInfo* NewIndexFieldInfo() { return new CNRMSSQLIndexFieldInfo(); }
  virtual CNRMSSQLForeignKeyInfo* NewForeignKeyInfo() { return new CNRMSSQLForeignKeyInfo(); }
  virtual CNRMSSQLQueryInfo* NewQueryInfo() { return new CNRMSSQLQueryInfo(); }
  virtual CNRMSSQLFilterInfo* NewFilterInfo() { return new CNRMSSQLFilterInfo(); }
  // Runs a statement, turning store failures into engine errors.
  nr::mssql::MsResult Execute(std::u16string_view tsql);
  // Explicit values go into an identity column only while IDENTITY_INSERT is on for its table,
  // which the server allows for one table per connection: on for `table` (its qualified name)
  // and off for the table it was on for before; an empty name turns it off.
  void SetIdentityInsert(const std::u16string& table);
  const std::u16string& IdentityInsertTable() const { return m_strIdentityInsert; }

 protected:
  CNRFieldInfo* HistoryField(const char16_t* name, const char16_t* type, int nullable);

  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> m_pInfo;
  std::unique_ptr<nr::mssql::MsConnection> m_pSession;
  std::unique_ptr<CNRDatabaseInfo> m_pDatabaseInfo;
  std::u16string m_strIdentityInsert;  // the table IDENTITY_INSERT is on for, or empty
};

class NRMSSQL_EXPORT CNRMSSQLRecordsetQuery : public CNRRecordsetQuery {
 public:
  CNRMSSQLRecordsetQuery() = default;
  ~CNRMSSQLRecordsetQuery() override;
  // Runs the text on the connection; a statement without rows leaves an empty result.
  virtual void Create(CNRDatabaseConnection* connection, std::u16string query, int flag);
  std::int32_t GetRecordCount() override { return static_cast<std::int32_t>(m_Rows.size()); }
  int GetFieldCount() override { return static_cast<int>(m_nColumns); }
  CNRVariant* GetFieldValue(int position) override;
  int MoveOffset(std::int32_t offset) override;
  int MoveNext() override;
  int MovePrev() override;
  int MoveFirst() override;
  int GetEOF() override { return m_nPosition >= m_Rows.size(); }
  CNRDatabaseConnection* GetDatabaseConnection() override { return m_pConnection; }

 private:
  CNRDatabaseConnection* m_pConnection = nullptr;
  std::vector<std::vector<CNRVariant>> m_Rows;
  std::size_t m_nColumns = 0;
  std::size_t m_nPosition = 0;
};
