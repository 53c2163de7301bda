#pragma once
// The engine objects behind the row filter editor's preview: a connection to the source, the
// table opened with the filter and its recordset. Loading runs on a worker thread while the
// wait window keeps the editor painting, for every engine kind; the worker is joined before
// Load returns, so the objects are only ever touched by one thread at a time. Cells are read
// on request, moving the recordset from the row it stands on, so the editor reads no more
// rows than it shows.

#include <memory>
#include <string>

class CNRDatabaseConnection;
class CNRDatabaseConnectionInfo;
class CNRFilterInfo;
class CNRRecordset;
class CNRTable;
class CNRTableSet;
class CNRWaitWindow;

// Every failure that reaches the user inside the row filter editor.
struct CFilterDlgException {
  explicit CFilterDlgException(std::u16string message) : m_strMessage(std::move(message)) {}
  std::u16string m_strMessage;
};

class CHLVFilterPreview {
 public:
  CHLVFilterPreview();
  ~CHLVFilterPreview();
  CHLVFilterPreview(const CHLVFilterPreview&) = delete;
  CHLVFilterPreview& operator=(const CHLVFilterPreview&) = delete;

  // Deletes the recordset, the table, the table set and the connection, in that order.
  void Clear();
  // Opens the named source table with the filter. `wait` shows while the worker runs; without
  // one the caller simply waits. A failure leaves no objects and throws CFilterDlgException with
  // the engine's message.
  void Load(CNRDatabaseConnectionInfo* info, const std::u16string& tableName, CNRFilterInfo* filter,
            CNRWaitWindow* wait);
  bool IsLoaded() const { return m_pRecordset != nullptr; }

  int GetColumnCount();
  int GetRowCount();
  std::u16string GetColumnName(int column);  // empty when the table has no such column
  // The text of a cell; empty for a null value and for binary and large-object values. A row
  // the recordset cannot move to gives an empty cell, never another row's value.
  std::u16string GetCellText(int row, int column);

  int m_nCurrentRow = 0;
  std::unique_ptr<CNRDatabaseConnection> m_pConnection;
  std::unique_ptr<CNRTableSet> m_pTableSet;
  std::unique_ptr<CNRTable> m_pTable;
  std::unique_ptr<CNRRecordset> m_pRecordset;

 private:
  void Open(CNRDatabaseConnectionInfo* info, const std::u16string& tableName, CNRFilterInfo* filter);
  CNRRecordset& Recordset();
};
