// Creating the destination database, and opening and closing the operation's connections.

#include "core/copy/NRCoreCopy.h"

#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"

namespace {

// Kinds whose connection names the database itself; the others connect to the server only.
bool ConnectsWithDatabase(DBTypes kind) {
  // A kind not listed here falls to the default, and CopyCreateDatabase then blanks the database
  // name before it connects. An engine that needs the name at connect time has to be in the list.
  switch (kind) {
    case dbAccess: case dbMySQLPHP: case dbPostgreSQL: case dbFoxPro: case dbExcel: case dbSQLite:
    case dbFirebird: case dbOracle: case dbDB2: case dbInterbase:
      return true;
    default:
      return false;
  }
}

}  // namespace

// Works over a temporary connection of its own that closes on return, so m_pConnectionDst is not
// touched. When the database exists and overwriting is off, nothing is changed and the result is
// still orSuccess.
OperationResult CNRCoreCopy::CopyCreateDatabase() {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);

  std::unique_ptr<CNRDatabaseConnection> connection;
  try {
    // A clone, because the name may be blanked for the server connection while the original's name
    // is still read below and used again by CopyConnect.
    std::unique_ptr<CNRDatabaseConnectionInfo> server(m_pConnectionInfoDst->Clone());
    if (!ConnectsWithDatabase(server->GetDBType())) server->SetDatabaseName(std::u16string());
    connection.reset(g_ClassFactory.CreateDatabaseConnection(server.get()));
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
  if (!connection) return orFailed;

  const std::u16string name = m_pConnectionInfoDst->GetDatabaseName();
  const bool fileWriter = m_pConnectionInfoDst->IsFileWriter() != 0;
  const bool overwrite = m_pDatabaseInfoDst->GetOverwriteDatabase() != 0;
  try {
    if (overwrite && (fileWriter || connection->ExistDB(name))) {
      WriteOperation(nr::Format(LoadCoreString(194), name));
      connection->DeleteDB(name, m_pDatabaseInfoDst->GetCloseExistingConnections());
      SetProgressOperation(50);
    }
    // The existence is asked a second time because the block above may just have deleted the
    // database; that is how overwriting leads on to NewDB. A file writer skips the question in
    // both places.
    if (fileWriter || !connection->ExistDB(name)) {
      WriteOperation(nr::Format(LoadCoreString(193), m_pConnectionInfoDst->GetDatabaseNameShort()));
      // A file writer without overwrite gets the message and the progress but no NewDB call.
      if (!fileWriter || overwrite) connection->NewDB(name);
      SetProgressOperation(100);
    }
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
  return orSuccess;
}

OperationResult CNRCoreCopy::CopyConnect() {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  m_pConnectionSrc.reset();
  m_pConnectionDst.reset();
  try {
    WriteOperation(LoadCoreString(190));
    m_pConnectionSrc.reset(g_ClassFactory.CreateDatabaseConnection(m_pConnectionInfoSrc.get()));
    if (!m_pConnectionSrc) return orFailed;
    // The main connection serves as the first of m_nThreadsCount, so the extras start at slot 1
    // and sit one place lower: with three threads, slots 1 and 2 fill elements 0 and 1.
    for (int slot = 1; slot < m_nThreadsCount; ++slot) {
      auto& extra = m_ConnectionsSrc[static_cast<std::size_t>(slot - 1)];
      extra.reset(g_ClassFactory.CreateDatabaseConnection(m_pConnectionInfoSrc.get()));
      if (!extra) return orFailed;
    }
    SetProgressOperation(50);

    WriteOperation(LoadCoreString(191));
    if (m_pConnectionInfoDst->IsFileWriter()) m_pConnectionInfoDst->SetExtraValue(0);
    m_pConnectionDst.reset(g_ClassFactory.CreateDatabaseConnection(m_pConnectionInfoDst.get()));
    if (!m_pConnectionDst) return orFailed;
    for (int slot = 1; slot < m_nThreadsCount; ++slot) {
      auto& extra = m_ConnectionsDst[static_cast<std::size_t>(slot - 1)];
      extra.reset(g_ClassFactory.CreateDatabaseConnection(m_pConnectionInfoDst.get()));
      if (!extra) return orFailed;
    }
    SetProgressOperation(100);
  } catch (CNRException& e) {
    // What was opened so far stays with the object until CopyDisconnect.
    WriteError(e.GetErrString());
    return orFailed;
  }
  return orSuccess;
}

OperationResult CNRCoreCopy::CopyDisconnect() {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  FreeMapRecordsetDst();
  FreeTableMap();
  // The change-log objects of a trigger synchronization live on these connections too.
  m_pActionRecordsetSrc.reset();
  m_pActionRecordsetDst.reset();
  // Each history table goes before its table set, the order FreeTableMap keeps too, and all of
  // them before the connections below.
  m_pHistoryTableSrc.reset();
  m_pHistoryTableSetSrc.reset();
  m_pHistoryTableDst.reset();
  m_pHistoryTableSetDst.reset();

  WriteOperation(LoadCoreString(192));
  m_pConnectionSrc.reset();
  // Runs over the whole array, not just the current thread count; resetting an empty element does
  // nothing, so this also suits a CopyConnect that stopped halfway.
  for (auto& extra : m_ConnectionsSrc) extra.reset();
  SetProgressOperation(50);
  m_pConnectionDst.reset();
  for (auto& extra : m_ConnectionsDst) extra.reset();
  SetProgressOperation(100);
  return orSuccess;
}
