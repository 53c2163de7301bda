// The change log ("history_store") of each database taking part in trigger synchronization:
// its description from the side's own engine, its creation where missing, its removal by the
// older form of the step, and the live tables through which the replay reads it.

#include <memory>

#include "core/factory/NRCoreClassFactory.h"
#include "core/copy/NRCoreCopy.h"
#include "engines/NRException.h"
#include "engines/NRTableSet.h"
#include "platform/text/Format.h"

namespace {

// timemark first: the two-way replay reads a record's time by column position 0. The key is
// (table_name, pk_date_dest), so a log holds one record per table and row link.
std::unique_ptr<CNRTableInfo> HistoryStoreDescription(CNRDatabaseConnection& connection) {
  std::unique_ptr<CNRTableInfo> table(connection.CreateHistoryStoreTableInfo());
  if (!table) return nullptr;
  CNRFieldInfo* fields[] = {connection.CreateTimeMarkFieldInfo(), connection.CreateTableNameFieldInfo(),
                            connection.CreatePrimaryKeySrcDataFieldInfo(),
                            connection.CreatePrimaryKeyDestDataFieldInfo(), connection.CreateRecordStateFieldInfo()};
  std::unique_ptr<CNRIndexInfo> index(connection.CreatePrimaryKeyIndexInfo());
  std::unique_ptr<CNRIndexFieldInfo> byName(connection.CreateIndexFieldInfo());
  std::unique_ptr<CNRIndexFieldInfo> byLink(connection.CreateIndexFieldInfo());
  bool complete = index && byName && byLink;
  for (CNRFieldInfo* field : fields) {
    if (!field) {
      complete = false;
      continue;
    }
    field->SetTable(table.get());
    table->m_Fields.Add(field);
  }
  if (!complete) return nullptr;
  byName->SetFieldID(fields[1]->GetID());
  byLink->SetFieldID(fields[3]->GetID());
  index->m_IndexFields.Add(std::move(byName));
  index->m_IndexFields.Add(std::move(byLink));
  index->SetTable(table.get());
  table->m_Indexes.Add(std::move(index));
  return table;
}

}  // namespace

OperationResult CNRCoreCopy::CreateHistoryStoreEx() {
  const int create = m_pDatabaseInfoDst->GetCleanHistoryAfterUse();
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  const DBTypes kindSrc = m_pConnectionInfoSrc->GetDBType();
  const DBTypes kindDst = m_pConnectionInfoDst->GetDBType();
  std::unique_ptr<CNRTableSet> setSrc(g_ClassFactory.CreateTableSet(m_pConnectionSrc.get(), kindSrc));
  if (!setSrc) return orFailed;
  std::unique_ptr<CNRTableSet> setDst(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), kindDst));
  if (!setDst) return orFailed;
  try {
    std::unique_ptr<CNRTableInfo> storeSrc = HistoryStoreDescription(*m_pConnectionSrc);
    std::unique_ptr<CNRTableInfo> storeDst = HistoryStoreDescription(*m_pConnectionDst);
    // An engine that keeps no change log takes no part: nothing is made or opened on its side.
    int existsSrc = storeSrc ? StatusTableExists(setSrc.get(), storeSrc.get()) : 0;
    int existsDst = storeDst ? StatusTableExists(setDst.get(), storeDst.get()) : 0;
    if (create) {
      if (storeSrc && !existsSrc) {
        WriteOperation(nr::Format(u"Creating history store for %s", m_pConnectionInfoSrc->GetDatabaseNameShort()));
        setSrc->AddTableEx(storeSrc.get(), 1);
        existsSrc = 1;
      }
      SetProgressOperation(50);
      if (storeDst && !existsDst) {
        WriteOperation(nr::Format(u"Creating history store for %s", m_pConnectionInfoDst->GetDatabaseNameShort()));
        setDst->AddTableEx(storeDst.get(), 1);
        existsDst = 1;
      }
    }
    // Each live table goes with the set it was opened on: the table first, then its set.
    if (existsSrc) {
      m_pHistoryTableSrc.reset();
      m_pHistoryTableSrc.reset(g_ClassFactory.CreateTable(storeSrc->GetName(), setSrc.get(), kindSrc));
      m_pHistoryTableSetSrc = std::move(setSrc);
    }
    if (existsDst) {
      m_pHistoryTableDst.reset();
      m_pHistoryTableDst.reset(g_ClassFactory.CreateTable(storeDst->GetName(), setDst.get(), kindDst));
      m_pHistoryTableSetDst = std::move(setDst);
    }
    SetProgressOperation(100);
    return orSuccess;
  } catch (CNRException& error) {
    SetProgressOperation(100);
    WriteError(error.GetErrString());
    return orFailed;
  }
}

OperationResult CNRCoreCopy::CreateHistoryStore() {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  const int create = m_pDatabaseInfoDst->GetCleanHistoryAfterUse();
  struct Side {
    CNRDatabaseConnection* connection;
    CNRDatabaseConnectionInfo* parameters;
  };
  const Side sides[] = {{m_pConnectionSrc.get(), m_pConnectionInfoSrc.get()},
                        {m_pConnectionDst.get(), m_pConnectionInfoDst.get()}};
  std::unique_ptr<CNRTableSet> sets[2];
  for (int i = 0; i < 2; ++i) {
    sets[i].reset(g_ClassFactory.CreateTableSet(sides[i].connection, sides[i].parameters->GetDBType()));
    if (!sets[i]) return orFailed;
  }
  try {
    for (int i = 0; i < 2; ++i) {
      if (i == 1) SetProgressOperation(50);
      std::unique_ptr<CNRTableInfo> store = HistoryStoreDescription(*sides[i].connection);
      if (!store) continue;
      const std::u16string database = sides[i].parameters->GetDatabaseNameShort();
      const int exists = StatusTableExists(sets[i].get(), store.get());
      if (create && !exists) {
        WriteOperation(nr::Format(u"Creating history store for %s", database));
        sets[i]->AddTableEx(store.get(), 1);
      } else if (!create && exists) {
        WriteOperation(nr::Format(u"Removing history store for %s", database));
        DeleteAllTriggers(sets[i].get(), database, sides[i].parameters);
        sets[i]->MoveTo(store->GetName());
        sets[i]->RemoveTable(0);
      }
    }
    SetProgressOperation(100);
    return orSuccess;
  } catch (CNRException& error) {
    SetProgressOperation(100);
    WriteError(error.GetErrString());
    return orFailed;
  }
}

OperationResult CNRCoreCopy::CreateOrDropHistoryStore() {
  return CreateHistoryStore();
}
