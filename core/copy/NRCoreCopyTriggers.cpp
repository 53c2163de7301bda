// The three change triggers of a table ("a_i_", "a_u_", "a_d_" + its name): created where
// missing, re-made when the database carries triggers of an older version, dropped when
// synchronization through the change logs is off.

#include <memory>
#include <vector>

#include "core/factory/NRCoreClassFactory.h"
#include "core/copy/NRCoreCopy.h"
#include "engines/NRException.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

OperationResult CNRCoreCopy::CreateTableTriggers(std::u16string tableName, CNRDatabaseConnection* connection,
                                                 CNRDatabaseConnectionInfo* connectionInfo, int* created) {
  // Written before anything can fail: the caller clears the table's recorded changes when
  // the triggers are new, and an unwritten value could say so.
  *created = 0;
  // No progress of its own: the table's rows follow in the same total range, which with
  // triggers also overlaps the structure pass's, and the bar must never run back.
  OperationResult result = orSuccess;
  try {
    const DBTypes kind = connectionInfo->GetDBType();
    std::unique_ptr<CNRTableSet> tableSet(g_ClassFactory.CreateTableSet(connection, kind));
    std::unique_ptr<CNRTable> table(tableSet ? g_ClassFactory.CreateTable(tableName, tableSet.get(), kind) : nullptr);
    if (table) {
      *created = CreateTriggers(connectionInfo->GetDatabaseNameShort(), table.get(),
                                m_pDatabaseInfoDst->GetCleanHistoryAfterUse(), connectionInfo);
    } else {
      result = orCompletedWithErrors;
    }
  } catch (CNRException& error) {
    WriteError(error.GetErrString());
    result = orCompletedWithErrors;
  }
  return result;
}

int CNRCoreCopy::CreateTriggers(std::u16string databaseName, CNRTable* table, int create,
                                CNRDatabaseConnectionInfo* connectionInfo) {
  const std::u16string name = table->GetTableName();
  std::u16string insertName = nr::Format(u"%s%s", u"a_i_", name);
  std::u16string updateName = nr::Format(u"%s%s", u"a_u_", name);
  std::u16string deleteName = nr::Format(u"%s%s", u"a_d_", name);
  const bool hasInsert = table->IsExistTrigger(insertName) != 0;
  const bool hasDelete = table->IsExistTrigger(deleteName) != 0;
  const bool hasUpdate = table->IsExistTrigger(updateName) != 0;
  const bool marked = connectionInfo->GetTag() != 0;

  struct Trigger {
    std::u16string& name;
    bool exists;
    void (CNRTable::*make)(std::u16string&, int);
  };
  Trigger triggers[] = {{updateName, hasUpdate, &CNRTable::CreateUpdateTrigger},
                        {insertName, hasInsert, &CNRTable::CreateInsertTrigger},
                        {deleteName, hasDelete, &CNRTable::CreateDeleteTrigger}};

  if (!create) {
    for (Trigger& trigger : triggers) {
      if (!trigger.exists) continue;
      WriteOperation(nr::Format(LoadCoreString(123), trigger.name, databaseName, name));
      table->DropTrigger(trigger.name);
    }
    return 0;
  }
  // A marked database holds triggers of an older version: every existing one is re-made, so
  // that none of the older kind stays behind once the run records the new version.
  int createdAny = 0;
  for (Trigger& trigger : triggers) {
    if (trigger.exists && !marked) continue;
    if (trigger.exists) {
      WriteOperation(nr::Format(LoadCoreString(121), trigger.name, databaseName, name));
      (table->*trigger.make)(trigger.name, 1);
    } else {
      WriteOperation(nr::Format(LoadCoreString(122), trigger.name, databaseName, name));
      (table->*trigger.make)(trigger.name, 0);
      createdAny = 1;
    }
  }
  return createdAny;
}

void CNRCoreCopy::DeleteAllTriggers(CNRTableSet* tableSet, std::u16string databaseName,
                                    CNRDatabaseConnectionInfo* connectionInfo) {
  const DBTypes kind = connectionInfo->GetDBType();
  // The names first: opening a table may move the set's cursor.
  std::vector<std::u16string> names;
  for (tableSet->MoveFirst(); !tableSet->GetEOF(); tableSet->MoveNext()) names.push_back(tableSet->GetTableName());
  for (const std::u16string& name : names) {
    if (nr::EqualsNoCase(name, u"history_store")) continue;
    std::unique_ptr<CNRTable> table(g_ClassFactory.CreateTable(name, tableSet, kind));
    if (table) CreateTriggers(databaseName, table.get(), 0, connectionInfo);
  }
}
