#pragma once
// Parameters that reach one database: the name, user and password every engine kind shares,
// and the table names to which reading a structure can be limited. Engines derive their own.

#include <cstdint>
#include <map>
#include <string>

#include "model/NRModelTypes.h"
#include "model/NRSerializer.h"

class CNRDatabaseInfo;

class CNRDatabaseConnectionInfo {
 public:
  CNRDatabaseConnectionInfo() = default;
  CNRDatabaseConnectionInfo(const CNRDatabaseConnectionInfo& other) = default;

  virtual ~CNRDatabaseConnectionInfo();
  virtual void ReservedOperation(std::int32_t value);
  virtual void SetTag(std::int32_t tag);
  virtual std::int32_t GetTag();
  virtual int GetTriggersVersion();
  virtual DBTypes GetDBType() = 0;
  virtual int IsFileWriter() = 0;
  virtual std::u16string GetDatabaseNameShort() = 0;
  virtual std::u16string GetDatabaseConnectionInfo() = 0;
  virtual CNRDatabaseConnectionInfo* Clone() = 0;
  virtual void Serialize(CNRSerializer* serializer);
  // The caller has read "DBType" and created the right class already.
  virtual void UnSerialize(CNRSerializer* serializer);
  // Copies everything but keeps this object's table names when the other has none.
  virtual CNRDatabaseConnectionInfo& operator=(const CNRDatabaseConnectionInfo& other);

  std::u16string GetDatabaseName() const { return m_strDatabaseName; }
  void SetDatabaseName(std::u16string name) { m_strDatabaseName = std::move(name); }
  std::u16string GetUserName() const { return m_strUserName; }
  void SetUserName(std::u16string name) { m_strUserName = std::move(name); }
  std::u16string GetUserPass() const { return m_strUserPass; }
  void SetUserPass(std::u16string password) { m_strUserPass = std::move(password); }
  // Carried for the engines; the copy engine clears it for a destination that writes a file.
  std::int32_t GetExtraValue() const { return m_nExtraValue; }
  void SetExtraValue(std::int32_t value) { m_nExtraValue = value; }

  // Adds the names of the database's selected tables (source names when useSrcNames is set).
  void SetSelectedTables(CNRDatabaseInfo* database, int useSrcNames);
  std::map<std::u16string, std::u16string>* GetSelectedTables() { return &m_mapSelectedTables; }

 protected:
  std::int32_t m_nTag = 0;
  std::map<std::u16string, std::u16string> m_mapSelectedTables;
  std::u16string m_strDatabaseName;
  std::u16string m_strUserName;
  std::u16string m_strUserPass;  // clear text in memory only; stored hidden
  std::int32_t m_nExtraValue = 1;
};
