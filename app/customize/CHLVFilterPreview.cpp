/*
 * Opens a filtered source table through the engine's class factory and serves its columns, row
 * count and cell texts to a caller. Load runs Open on a worker thread when a wait window is given
 * and inline otherwise. Open builds connection, table set, table and recordset in that order, each
 * from the one before. The getters then read the table and recordset, turning engine exceptions
 * into CFilterDlgException. GetCellText keeps m_nCurrentRow in step with the recordset's own
 * position, because its moves are relative.
 */
#include "app/customize/CHLVFilterPreview.h"

#include <exception>
#include <limits>
#include <thread>

#include "app/customize/RowFilterRules.h"
#include "app/resources/HLVResourceLibrary.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreWaitWindow.h"
#include "engines/NRDatabaseConnection.h"
#include "engines/NRException.h"
#include "engines/NRRecordset.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRVariant.h"

CHLVFilterPreview::CHLVFilterPreview() = default;
CHLVFilterPreview::~CHLVFilterPreview() { Clear(); }

// The reverse of the order of creation, so no object outlives the one it was made from. Open also
// starts here, which lets a second load replace the first.
void CHLVFilterPreview::Clear() {
  m_pRecordset.reset();
  m_pTable.reset();
  m_pTableSet.reset();
  m_pConnection.reset();
  m_nCurrentRow = 0;
}

void CHLVFilterPreview::Open(CNRDatabaseConnectionInfo* info, const std::u16string& tableName, CNRFilterInfo* filter) {
  Clear();
  if (!info) throw CFilterDlgException(HLVLoadString(row_filter_rules::kPreviewMissing));
  const DBTypes kind = info->GetDBType();
  try {
    m_pConnection.reset(g_ClassFactory.CreateDatabaseConnection(info));
    if (!m_pConnection) throw CFilterDlgException(HLVLoadString(row_filter_rules::kPreviewMissing));
    m_pTableSet.reset(g_ClassFactory.CreateTableSet(m_pConnection.get(), kind));
    m_pTable.reset(g_ClassFactory.CreateTable(tableName, m_pTableSet.get(), kind));
    // The MS SQL Server and Azure SQL recordsets hold the rows of a range a window at a time: the
    // whole table as one range, so moving through it never holds more than a window.
    const bool ranged = kind == dbMSSQL || kind == dbMSSQLAzure;
    m_pRecordset.reset(g_ClassFactory.CreateRecordset(m_pTable.get(), kind, filter, 0, 0,
                                                      ranged ? std::numeric_limits<int>::max() : 0, std::u16string()));
    if (!m_pRecordset) throw CFilterDlgException(HLVLoadString(row_filter_rules::kPreviewMissing));
  } catch (CNRException& e) {
    // The message is taken before Clear destroys the engine objects.
    const std::u16string message = e.GetErrString();
    Clear();
    throw CFilterDlgException(message);
  } catch (...) {
    // Also reached by the CFilterDlgException thrown inside the try block, which passes on
    // unchanged.
    Clear();
    throw;
  }
  m_nCurrentRow = 0;
}

void CHLVFilterPreview::Load(CNRDatabaseConnectionInfo* info, const std::u16string& tableName, CNRFilterInfo* filter,
                             CNRWaitWindow* wait) {
  if (!wait) {
    Open(info, tableName, filter);
    return;
  }
  wait->Prepare();
  std::exception_ptr failure;
  // An exception leaving a std::thread function ends the process, so it is stored here and
  // rethrown by the caller's thread. RequestClose follows on both paths, so a failed load asks the
  // window to close too.
  std::thread worker([&] {
    try {
      Open(info, tableName, filter);
    } catch (...) {
      failure = std::current_exception();
    }
    wait->RequestClose();
  });
  wait->RunModal();
  // The join must come before failure is read and before the locals captured by reference go out
  // of scope.
  worker.join();
  if (failure) std::rethrow_exception(failure);
}

CNRRecordset& CHLVFilterPreview::Recordset() {
  if (!m_pRecordset) throw CFilterDlgException(HLVLoadString(row_filter_rules::kPreviewMissing));
  return *m_pRecordset;
}

int CHLVFilterPreview::GetColumnCount() {
  try {
    return Recordset().GetFieldCount();
  } catch (CNRException& e) {
    throw CFilterDlgException(e.GetErrString());
  }
}

int CHLVFilterPreview::GetRowCount() {
  try {
    return Recordset().GetRecordCount();
  } catch (CNRException& e) {
    throw CFilterDlgException(e.GetErrString());
  }
}

std::u16string CHLVFilterPreview::GetColumnName(int column) {
  if (!m_pTable) throw CFilterDlgException(HLVLoadString(row_filter_rules::kPreviewMissing));
  try {
    CNRField* field = m_pTable->GetField(column);
    return field ? field->GetFieldName() : std::u16string();
  } catch (CNRException& e) {
    throw CFilterDlgException(e.GetErrString());
  }
}

std::u16string CHLVFilterPreview::GetCellText(int row, int column) {
  CNRRecordset& recordset = Recordset();
  try {
    // If MoveFirst fails as well, the mark stays at -1 and the next call tries again.
    if (m_nCurrentRow < 0) {  // a move failed: the recordset's place is not known
      if (!recordset.MoveFirst()) return std::u16string();
      m_nCurrentRow = 0;
    }
    if (row != m_nCurrentRow) {
      // The move is relative: standing on row 10, a request for row 7 moves by -3.
      if (!recordset.MoveOffset(row - m_nCurrentRow)) {
        // The cell stays empty, never showing the values of wherever the recordset stopped.
        m_nCurrentRow = -1;
        return std::u16string();
      }
      m_nCurrentRow = row;
    }
    // Covers an empty result too: row 0 matches the initial m_nCurrentRow, so no move has failed
    // before this point.
    if (recordset.GetEOF()) return std::u16string();
    const CNRVariant* value = recordset.GetFieldValue(column);
    if (!value || value->IsNULL() || value->GetType() == dtBinary) return std::u16string();
    const char16_t* text = value->GetWideString();
    return text ? std::u16string(text) : std::u16string();
  } catch (CNRException& e) {
    throw CFilterDlgException(e.GetErrString());
  }
}
