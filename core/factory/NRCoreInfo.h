#pragma once
// The structure service: the slow questions the program asks a database before a run
// (can it connect, create the database when missing, read its structure, list databases,
// list schemas). Each runs on a worker thread while the asker waits, behind its wait window
// when it gives one. One question runs at a time in the whole process: a question asked
// meanwhile fails at once as busy.
//
// The structure and the name list that the questions return belong to the service, shared
// by every object: a structure stays valid until the next structure read or until any
// CNRCoreInfo object is destroyed (callers keep a Clone(0)); the name list until the next
// list question.

#include <list>
#include <string>

#include "core/factory/NRCoreModule.h"
#include "core/factory/NRCoreWaitWindow.h"
#include "engines/NREngineTypes.h"

class CNRDatabaseConnectionInfo;
class CNRDatabaseInfo;

class NRCORE_EXPORT CNRCoreInfo {
 public:
  using NameList = std::list<std::u16string>;

  explicit CNRCoreInfo(NRWindowHandle parent = nullptr);
  CNRCoreInfo(const CNRCoreInfo&) = delete;
  CNRCoreInfo& operator=(const CNRCoreInfo&) = delete;
  ~CNRCoreInfo();

  // 1 when a connection could be made.
  int CheckConnection(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog = nullptr);
  // 1 when the server was reached and the database exists or has just been created.
  int CheckCreation(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog = nullptr);
  // The structure read from the database, or null; withQueries is not used.
  CNRDatabaseInfo* GetDatabaseStructure(CNRDatabaseConnectionInfo* params, int showError, int withQueries,
                                        CNRWaitWindow* dialog, int onlyTables);
  // The service's name list, or null on failure (it keeps the names read before the failure).
  NameList* GetDatabaseList(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog = nullptr);
  NameList* GetSchemaList(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog = nullptr);

  // Outcome of this object's last question: empty text and 0 after success.
  std::u16string GetLastErrorString() const { return m_strLastError; }
  int GetLastErrorNumber() const { return m_nLastError; }

 private:
  template <class Result, class Work>
  Result Ask(Work work, int showError, CNRWaitWindow* dialog);
  template <class List>
  NameList* AskNames(CNRDatabaseConnectionInfo* params, int showError, CNRWaitWindow* dialog, List list);

  NRWindowHandle m_hWndParent;
  int m_nLastError = 0;
  std::u16string m_strLastError;
};
