#pragma once
// The tables of a connection with a cursor over their names. Virtual order is shared
// with separately built engine libraries: never reorder.

#include <string>

#include "engines/NREngineTypes.h"

class CNRDatabaseConnection;

class CNRTableSet {
 public:
  virtual ~CNRTableSet() {}
  virtual std::u16string GetTableName() = 0;
  virtual int AddTableEx(CNRTableInfo* table, int flag) = 0;
  virtual int RemoveTable(int flag) = 0;
  virtual int RemoveTable(std::u16string name, int flag) = 0;
  virtual int TruncateTable(std::u16string name) { return 1; }
  virtual int RenameTable(std::u16string newName, int flag) = 0;
  virtual int RenameTable(std::u16string oldName, std::u16string newName, int flag) = 0;
  virtual int GetEOF() = 0;
  virtual int MoveFirst() = 0;
  virtual int MoveNext() = 0;
  virtual int MovePrev() = 0;
  virtual int MoveTo(std::u16string name) = 0;
  virtual CNRDatabaseConnection* GetDatabaseConnection() = 0;
  virtual std::u16string GetStoredTableName(std::u16string name) { return name; }
};
