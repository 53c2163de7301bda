#pragma once
// The tables of the connection's schema with a cursor over their names, and the
// statements that create, empty, drop and rename whole tables.

#include <string>
#include <vector>

#include "engines/NRTableSet.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

class CNRMSSQLDatabaseConnection;

class NRMSSQL_EXPORT CNRMSSQLTableSet : public CNRTableSet {
 public:
  CNRMSSQLTableSet() = default;
  ~CNRMSSQLTableSet() override;

  std::u16string GetTableName() override;
  // Creates the table with its selected fields and, as the table's options say, its
  // selected indexes and foreign keys.
  int AddTableEx(CNRTableInfo* table, int flag) override;
  int RemoveTable(int flag) override { return RemoveTable(GetTableName(), flag); }
  int RemoveTable(std::u16string name, int flag) override;
  int TruncateTable(std::u16string name) override;
  int RenameTable(std::u16string newName, int flag) override { return RenameTable(GetTableName(), newName, flag); }
  int RenameTable(std::u16string oldName, std::u16string newName, int flag) override;
  int GetEOF() override { return m_nCursor < 0 || m_nCursor >= static_cast<int>(m_Names.size()) ? 1 : 0; }
  int MoveFirst() override;
  int MoveNext() override;
  int MovePrev() override;
  int MoveTo(std::u16string name) override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  // A name as the server takes it: trimmed and cut to 128 characters.
  virtual std::u16string CorrectName(std::u16string name);
  virtual std::u16string GetSpecialSymbols();

  // Reads the table names of the connection's schema.
  virtual void Create(CNRDatabaseConnection* connection);
  // The schema new tables are made in and tables are looked up in.
  std::u16string GetTableSchema() const { return m_strSchema; }
  CNRMSSQLDatabaseConnection* GetMSSQLConnection() const { return m_pConnection; }
  // Reads the names again (after a change made elsewhere).
  void Refresh();

 private:
  CNRMSSQLDatabaseConnection& Connection();
  std::u16string SchemaOf(CNRTableInfo* table) const;

  CNRMSSQLDatabaseConnection* m_pConnection = nullptr;
  std::u16string m_strSchema;
  std::vector<std::u16string> m_Names;
  int m_nCursor = -1;
};
