#pragma once
// The base tables of the connection's schema with a cursor over their names, and the
// statements that create, empty, drop and rename whole tables.

#include <string>
#include <vector>

#include "engines/NRTableSet.h"
#include "engines/db2/NRDB2Module.h"

class CNRDB2DatabaseConnection;

class NRDB2_EXPORT CNRDB2TableSet : public CNRTableSet {
 public:
  CNRDB2TableSet() = default;
  ~CNRDB2TableSet() override;

  std::u16string GetTableName() override;
  int AddTableEx(CNRTableInfo* table, int flag) override;
  int RemoveTable(int flag) override { return RemoveTable(GetTableName(), flag); }
  int RemoveTable(std::u16string name, int flag) override;
  // Deletes every row of the table; 1 when that succeeded, else it throws.
  int TruncateTable(std::u16string name) override;
  int RenameTable(std::u16string newName, int flag) override { return RenameTable(GetTableName(), newName, flag); }
  int RenameTable(std::u16string oldName, std::u16string newName, int flag) override;
  int GetEOF() override { return m_nCursor < 0 ? 1 : 0; }
  int MoveFirst() override;
  int MoveNext() override;
  int MovePrev() override;
  int MoveTo(std::u16string name) override;
  CNRDatabaseConnection* GetDatabaseConnection() override;

  // Reads the table names of the connection's schema.
  void Create(CNRDB2DatabaseConnection& connection);
  CNRDB2DatabaseConnection* GetDB2Connection() { return m_pConnection; }

 private:
  // Runs a statement that returns no rows.
  void Run(const std::u16string& sql);
  std::u16string QualifiedName(const std::u16string& table);

  std::vector<std::u16string> m_Names;
  int m_nCursor = -1;  // -1: past the end
  CNRDB2DatabaseConnection* m_pConnection = nullptr;
};
