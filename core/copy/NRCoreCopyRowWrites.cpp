// Row writes of the copy engine: insert (one row or a buffered bulk), update and delete of one
// destination row, each followed by its diff and undiff script entries.
//
// Script entries are written under the progress lock, so that the entries of several worker
// threads never interleave; a bulk row's entries follow only once its batch was sent, so a
// script never holds a row the database did not take. A script that cannot be written is
// reported once and never fails the row: the row's result is the write's.

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "core/copy/HLVStdioFile.h"
#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"
#include "model/NRBinaryText.h"
#include "platform/text/Format.h"

namespace {

DBTypes KindOf(CNRRecordset* recordset) {
  CNRDatabaseConnection* connection = recordset ? recordset->GetDatabaseConnection() : nullptr;
  CNRDatabaseConnectionInfo* info = connection ? connection->GetDatabaseConnectionInfo() : nullptr;
  return info ? info->GetDBType() : static_cast<DBTypes>(0);
}

// Engines that take the written columns from the selection of their live field descriptions.
bool MarksInsertedColumns(DBTypes kind) {
  switch (static_cast<int>(kind)) {
    case 1: case 5: case 8: case 14: case 20: case 22: case 23: return true;
    default: return false;
  }
}
bool MarksUpdatedColumns(DBTypes kind) { return kind == 1 || kind == 14; }

void MarkSelected(CNRRecordset* destination, int position) {
  CNRTable* table = destination->GetTable();
  CNRField* field = table ? table->GetField(position) : nullptr;
  CNRFieldInfo* info = field ? field->GetFieldInfo() : nullptr;
  if (info && !info->GetSelected()) info->SetSelected(1);
}

}  // namespace

CNRCoreCopy::ScriptEntry CNRCoreCopy::ScriptEntryOf(CNRRecordset* recordset, QUERY_TYPE diff, QUERY_TYPE undiff) {
  ScriptEntry entry;
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  auto text = [&](QUERY_TYPE type, std::u16string& into, std::u16string& error) {
    try {
      into = recordset->getDiffQuery(type);
    } catch (CNRException& e) {
      error = e.GetErrString();
    }
  };
  if (database && database->GetCreateDiff()) text(diff, entry.diff, entry.diffError), entry.wanted[0] = true;
  if (database && database->GetCreateUndiff()) text(undiff, entry.undiff, entry.undiffError), entry.wanted[1] = true;
  return entry;
}

void CNRCoreCopy::WriteScriptEntries(const std::vector<ScriptEntry>& entries) {
  if (entries.empty() || !m_pDatabaseInfoDst) return;
  const std::u16string folder = m_pDatabaseInfoDst->GetDiffDirectory();
  const std::u16string names[2] = {folder + u"diff[" + m_strStartTime + u"].sql",
                                   folder + u"undiff[" + m_strStartTime + u"].sql"};
  std::vector<std::u16string> failures;
  {
    std::lock_guard lock(m_ProgressLock);
    for (int script = 0; script < 2; ++script) {
      if (m_ScriptsReported.count(names[script])) continue;
      std::u16string failure;
      CHLVStdioFile file;
      try {
        for (const ScriptEntry& entry : entries) {
          if (!entry.wanted[script]) continue;
          const std::u16string& error = script == 0 ? entry.diffError : entry.undiffError;
          if (!error.empty()) {
            failure = error;
            break;
          }
          if (!file.IsOpen()) {
            CHLVFileException openError("");
            const unsigned mode = CHLVStdioFile::modeCreate | CHLVStdioFile::modeNoTruncate | CHLVStdioFile::modeReadWrite;
            if (!file.Open(names[script], mode, &openError)) throw openError;
          }
          file.SeekToEnd();
          file.WriteLine(std::u16string());
          file.SeekToEnd();
          file.WriteLine(script == 0 ? entry.diff : entry.undiff);
        }
        file.Close();
      } catch (CHLVFileException& e) {
        failure = e.GetErrorText();
      }
      if (!failure.empty()) {
        m_ScriptsReported.insert(names[script]);
        failures.push_back(u"The script '" + names[script] + u"' misses changes from here on: " + failure);
      }
    }
  }
  for (std::u16string& failure : failures) WriteError(std::move(failure));
}

void CNRCoreCopy::MarkInsertedColumns(CNRRecordset* destination, const int* destinationPositions, int n, int slot) {
  m_MarkedDestination[static_cast<std::size_t>(slot)] = destination;
  if (!destination || !MarksInsertedColumns(KindOf(destination))) return;
  for (int i = 0; i < n; ++i)
    if (destinationPositions[i] >= 0) MarkSelected(destination, destinationPositions[i]);
}

void CNRCoreCopy::DropBulkRows(int slot) {
  const auto s = static_cast<std::size_t>(slot);
  std::vector<RowBuffer>& spare = m_SpareBulkRows[s];
  for (RowBuffer& row : m_BulkRows[s]) spare.push_back(std::move(row));
  if (m_BulkRow[s]) spare.push_back(std::move(m_BulkRow[s]));
  m_BulkRows[s].clear();
  m_BulkScriptEntries[s].clear();
  m_BulkFlush[s] = 0;
}

CNRCoreCopy::RowBuffer CNRCoreCopy::TakeBulkRow(int slot, int columns) {
  const auto s = static_cast<std::size_t>(slot);
  std::vector<RowBuffer>& spare = m_SpareBulkRows[s];
  if (m_SpareBulkColumns[s] != columns) {
    spare.clear();
    m_SpareBulkColumns[s] = columns;
  }
  if (spare.empty()) return std::make_unique<CNRVariant[]>(static_cast<std::size_t>(columns));
  // Reused as it is: AddBulk, which every bulk row goes through first, fills the whole row
  // with the columns' defaults, and its values keep their allocations.
  RowBuffer row = std::move(spare.back());
  spare.pop_back();
  return row;
}

void CNRCoreCopy::SendBulkRows(CNRRecordset* destination, int slot) {
  const auto s = static_cast<std::size_t>(slot);
  if (!m_BulkRows[s].empty()) {
    CNRRecordset::BulkRows rows;
    rows.reserve(m_BulkRows[s].size());
    for (RowBuffer& row : m_BulkRows[s]) rows.push_back(row.get());
    const auto sent = static_cast<std::int64_t>(rows.size());
    destination->SetBulkRows(std::move(rows));
    destination->Update(1);
    m_nRowsWritten += sent;
  }
  std::vector<ScriptEntry> entries = std::move(m_BulkScriptEntries[s]);
  DropBulkRows(slot);
  WriteScriptEntries(entries);
}

OperationResult CNRCoreCopy::CopyTableDataInsert(CNRRecordset* source, CNRRecordset* destination,
                                                 int* sourcePositions, int* destinationPositions, int n, int slot) {
  return InsertRow(
      destination, [&](int i) { return sourcePositions[i] >= 0 ? source->GetFieldValue(sourcePositions[i]) : nullptr; },
      [&] { return NRCoreKeyText(source); }, destinationPositions, n, slot);
}

OperationResult CNRCoreCopy::InsertKeptRow(CNRRecordset* destination, CNRVariant* values,
                                           const std::function<std::u16string()>& keyText,
                                           const int* destinationPositions, int n, int slot, const char* spent) {
  return InsertRow(destination, [&](int i) { return &values[i]; }, keyText, destinationPositions, n, slot, spent);
}

template <typename ValueOf, typename KeyText>
OperationResult CNRCoreCopy::InsertRow(CNRRecordset* destination, ValueOf valueOf, const KeyText& keyText,
                                       const int* destinationPositions, int n, int slot, const char* spent) {
  const auto s = static_cast<std::size_t>(slot);
  // A bulk row is prepared by the row copy for each row it buffers; without one the row is
  // written on its own, whatever the database's bulk option says.
  CNRVariant* bulkRow = m_BulkRow[s].get();
  try {
    if (bulkRow) destination->AddBulk(bulkRow);
    else destination->AddNew();
    const bool mark = m_MarkedDestination[s] != destination && MarksInsertedColumns(KindOf(destination));
    CNRVariant none;
    for (int i = 0; i < n; ++i) {
      CNRVariant* value = valueOf(i);
      const int at = destinationPositions[i];
      if (at < 0) continue;
      destination->SetFieldValue(at, value ? value : &none);
      if (!bulkRow) {
      } else if (value && spent && spent[i]) {
        swap(bulkRow[at], *value);
      } else {
        bulkRow[at] = value ? *value : none;
      }
      if (mark) MarkSelected(destination, at);
    }
    // The source values stay as read: steps after the insert still read the row's key.
    if (bulkRow) {
      m_BulkRows[s].push_back(std::move(m_BulkRow[s]));
      ScriptEntry entry = ScriptEntryOf(destination, qtInsert, qtDelete);
      if (entry.wanted[0] || entry.wanted[1]) m_BulkScriptEntries[s].push_back(std::move(entry));
      if (m_BulkFlush[s]) SendBulkRows(destination, slot);
      return orSuccess;
    }
    destination->Update(1);
    ++m_nRowsWritten;
  } catch (CNRException& e) {
    WriteError(NRCoreRowError(e.GetErrString(), keyText));
    DropBulkRows(slot);  // the whole batch goes; the row copy takes its rows off the counter
    return orFailed;
  }
  WriteScriptEntries({ScriptEntryOf(destination, qtInsert, qtDelete)});
  return orSuccess;
}

OperationResult CNRCoreCopy::CopyTableDataUpdate(CNRRecordset* source, CNRRecordset* destination,
                                                 int* sourcePositions, int* destinationPositions,
                                                 int* destinationKeyPositions, int n, int m) {
  try {
    destination->Edit();
    const bool mark = MarksUpdatedColumns(KindOf(destination));
    const bool writeKeys = m_pDatabaseInfoDst && m_pDatabaseInfoDst->GetCleanHistoryAfterUse();
    for (int i = 0; i < n; ++i) {
      const int at = destinationPositions[i];
      std::optional<CNRVariant> value;
      if (sourcePositions[i] >= 0)
        if (CNRVariant* read = source->GetFieldValue(sourcePositions[i])) value = *read;
      if (at < 0) continue;
      // The engine writes the value by the class of the column it goes to; a null there has
      // no class to give (and would make the new value read as null).
      if (value)
        if (CNRVariant* current = destination->GetFieldValue(at); current && !current->IsNULL() && current->GetType() > 0)
          NRTakeValueClass(*value, current->GetType());
      const bool keyColumn = std::find(destinationKeyPositions, destinationKeyPositions + m, at) != destinationKeyPositions + m;
      if (!keyColumn || writeKeys) {
        CNRVariant none;
        destination->SetFieldValue(at, value ? &*value : &none);
      }
      if (mark) MarkSelected(destination, at);
    }
    destination->Update(1);
    ++m_nRowsWritten;
  } catch (CNRException& e) {
    WriteError(NRCoreRowError(e.GetErrString(), [&] { return NRCoreKeyText(source); }));
    return orFailed;
  }
  WriteScriptEntries({ScriptEntryOf(destination, qtUpdate, qtUndoUpdate)});
  return orSuccess;
}

OperationResult CNRCoreCopy::CopyTableDataDrop(CNRRecordset* destination, int*, int*, int) {
  try {
    destination->DeleteRecord();
    ++m_nRowsWritten;
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
  WriteScriptEntries({ScriptEntryOf(destination, qtDelete, qtInsert)});
  return orSuccess;
}
