/*
 * Declares a view as a kind of source, so that one view can read from another as it reads from a
 * table.
 */
#pragma once

#include <map>
#include <string>

#include "model/NRObjectInfo.h"
#include "model/NROwnedList.h"

class CNRDatabaseInfo;

class CNRQueryInfo : public CNRSourceInfo {
 public:
  CNRQueryInfo();
  ~CNRQueryInfo() override;

  using CNRObjectInfo::Serialize;
  virtual void Serialize(CNRSerializer* serializer, int unused);
  virtual void Configure(CNRQueryInfo* other);
  virtual void SetDatabase(CNRDatabaseInfo* database);
  CNRDatabaseInfo* GetDatabase();

  /* Source name to source ID; lookups by ID need RetrieveSourceIDs to have run. */
  std::map<std::u16string, std::u16string> m_mapSources;
  CNROwnedList<CNRQueryInfo> m_SubQueries;

 protected:
  CNRDatabaseInfo* m_pDatabase = nullptr;
};
