#pragma once
// Reading and writing the rows of one table: pages in key order (or a range of rows in a
// given order), the current row, edits, inserts (one row or a buffered bulk in one send),
// deletes, and the T-SQL text of the change just written. Writes through a recordset
// whose flag is 1 are not recorded by the history triggers: they apply changes the other
// database already recorded.

#include <memory>
#include <string>
#include <vector>

#include "engines/NRRecordset.h"
#include "model/NRVariant.h"
#include "engines/mssql/live/NRMSSQLCellRead.h"
#include "engines/mssql/model/NRMSSQLModel.h"

class CNRMSSQLDatabaseConnection;
class CNRMSSQLTable;
class CNRMSSQLFieldInfo;

namespace nr::mssql {
struct MsValue;
struct MsType;
class MsRows;
// FROM and WHERE parts (T-SQL) of the rows a filter selects from a table: the filter's
// free SQL as the source when its use flag is set, its conditions as the WHERE text.
struct RowSource {
  std::u16string from;
  std::u16string where;
};
RowSource RowSourceOf(std::u16string_view tableRef, CNRFilterInfo* filter);
// How the values of a column are bound for the store, decided once per column.
enum class StoreWay : unsigned char {
  Text,    // the text as it is
  Exact,   // exact decimal text: "," as the point, blanks trimmed
  Number,  // an integer or a double where the text reads as one
  Float,   // float and real: a double as the column holds it (StoredFloat)
  Other,   // binary, bit, uniqueidentifier: converted value by value
};
StoreWay StoreWayOf(const MsType& type);
}  // namespace nr::mssql

class NRMSSQL_EXPORT CNRMSSQLRecordset : public CNRRecordset {
 public:
  CNRMSSQLRecordset();
  CNRMSSQLRecordset(const CNRMSSQLRecordset&) = delete;
  CNRMSSQLRecordset& operator=(const CNRMSSQLRecordset&) = delete;
  ~CNRMSSQLRecordset() override;

  // With a count other than 0, opens rows offset .. offset + count - 1 in the order of
  // the ORDER BY list `query`; otherwise as the basic Create.
  void Create(CNRTable* table, CNRFilterInfo* filter, std::int32_t offset, int count, std::u16string query) override;
  std::int32_t GetRecordCount() override;
  int GetNextRecordset(CNRTable* table, CNRFilterInfo* filter, int page) override;
  int SetSort(std::u16string fieldName, int ascending) override;
  int SetSort(int fieldPosition, int ascending) override;
  int GetFieldCount() override;
  int MoveOffset(std::int32_t offset) override;
  int MoveNext() override { return MoveOffset(1); }
  int MovePrev() override { return MoveOffset(-1); }
  int MoveFirst() override;
  int GetEOF() override { return m_nPosition >= m_Rows.size() ? 1 : 0; }
  int Edit() override;
  int IsEditMode() override { return m_nMode == kEdit ? 1 : 0; }
  int DeleteRecord() override;
  int AddNew() override;
  int AddBulk(CNRVariant* row) override;
  int Update(int flag) override;
  CNRVariant* GetFieldValue(std::u16string fieldName) override;
  CNRVariant* GetFieldValue(int position) override;
  int SetFieldValue(std::u16string fieldName, CNRVariant* value) override;
  int SetFieldValue(int position, CNRVariant* value) override;
  CNRDatabaseConnection* GetDatabaseConnection() override;
  CNRTableSet* GetTableSet() override;
  CNRTable* GetTable() override;
  std::u16string getDiffQuery(QUERY_TYPE type) override;
  void RefreshRecordset() override;
  void SetQuantizationParameters(unsigned int pageSize) override { m_nPageSize = pageSize ? pageSize : 100; }
  virtual int GetHaveGeometry() { return 0; }

  // Counts the rows of the table that the filter selects; pages are fetched later.
  virtual void Create(CNRTable* table, CNRFilterInfo* filter, int reserved);

 private:
  enum Mode { kNone, kEdit, kAddNew, kBulk };
  using Row = std::vector<CNRVariant>;
  struct Change {  // the change just written, for its diff texts
    enum Kind { kNothing, kInsert, kUpdate, kDelete } kind = kNothing;
    Row before, after;
    std::vector<bool> changed;
  };

  CNRMSSQLTable& Table();
  void Bind(CNRTable* table);
  void Count(CNRFilterInfo* filter);
  void CountRows();
  // A range's rows are counted when first asked for, in the snapshot the range opened on:
  // from its open query, or from the rows it read when that query ended.
  void CountRange();
  // Forgets the rows held and the paging position.
  void Reset();
  // Reads up to `count` rows from `offset` on into m_Rows, continuing the open query
  // when it stands there and nothing was committed to the server since.
  // With `sameResult`, an open query continues even after commits: the next window of the
  // rows it opened on.
  void Fetch(const std::u16string& where, const std::u16string& from, const std::u16string& orderBy,
             std::int64_t offset, std::int64_t count, bool sameResult);
  void KeepSpareRows();   // the rows held become spare rows for the next window
  Row SpareRow();
  void OpenRange();       // the first window of the range
  bool NextWindow();      // the range's next window; false at its end
  void ReadWindow();      // the window from m_Range.next on
  void LetGo();           // before another statement of the session: the range is read ahead
  std::u16string SelectList();
  // The select list a read uses; fills m_Readers, how each of its cells becomes a value.
  // Made once for the columns of the opened table.
  const std::u16string& ReadList();
  void ForgetColumns();  // the columns' types, ways and select list
  void ReadRow(const nr::mssql::MsRows& stmt, Row& row);  // the statement's current row
  std::u16string DefaultOrder();
  std::vector<int> KeyPositions();
  std::u16string KeyCondition(const Row& row, bool sqlite, std::vector<nr::mssql::MsValue>* params);
  // The row's values at `positions`, each equal (or null), as a WHERE text.
  std::u16string RowCondition(const Row& row, const std::vector<int>& positions, bool sqlite,
                              std::vector<nr::mssql::MsValue>* params);
  CNRMSSQLFieldInfo* FieldInfo(int position);
  // IDENTITY_INSERT on the connection for an insert that gives these columns: on for the table
  // when they hold its identity column, else off if it was on for it. EndIdentityInsert turns
  // off what this recordset turned on, when it leaves the table.
  bool IsIdentity(int position);
  void IdentityInsertFor(const std::vector<bool>& columns);
  void EndIdentityInsert() noexcept;
  // The column's type, parsed once per opened table rather than once per value.
  const nr::mssql::MsType& ColumnType(int position);
  int Position(const std::u16string& name);
  Row ReadBack(std::int64_t rowid);
  void InsertRows(const std::vector<const CNRVariant*>& rows);
  // Binds the value as the store keeps it in the column at `position`.
  void BindValue(nr::mssql::MsRows& stmt, int index, const CNRVariant& value, int position);
  std::u16string InsertText(const Row& row, const std::vector<bool>& columns);
  std::u16string UpdateText(const Row& values, const Row& keyRow, const std::vector<bool>& columns);
  std::u16string DeleteText(const Row& row);
  template <typename F>
  auto Write(F&& f) -> decltype(f());

  CNRMSSQLTable* m_pTable = nullptr;
  std::int32_t m_nRecordCount = 0;
  bool m_bRangeCountPending = false;  // m_nRecordCount is not yet the range's count
  std::vector<Row> m_Rows;
  std::size_t m_nPosition = 0;
  // The current row was just deleted: the row now at the position is the next one, which
  // MoveNext must land on rather than pass.
  bool m_bCurrentDeleted = false;
  // FROM and WHERE of the rows last counted or paged: a refresh counts them again.
  std::pair<std::u16string, std::u16string> m_CountSource;
  std::u16string m_strOrderBy;        // set by SetSort or the range Create
  std::u16string m_strLastSource;     // the rows the paging continues over
  struct Run;                         // the query kept open between reads
  std::shared_ptr<Run> m_pRun;
  struct Range {                      // a range or a page is read in windows of rows
    std::u16string where, from, orderBy;
    std::int64_t start = 0, count = 0, next = 0;  // next: offset of the row after the window
    bool active = false;
    bool page = false;                 // a page of GetNextRecordset
    std::int64_t window = 0;           // offset of the window's first row
    std::int64_t stop = -1;            // where the rows ended inside the range; -1 while not seen
  } m_Range;
  std::vector<Row> m_Spare;           // rows of past windows, refilled by the next ones
  int m_nMode = kNone;
  Row m_Pending;                      // values of the row being added or edited
  std::vector<bool> m_Touched;        // columns given a value since AddNew, AddBulk or Edit
  std::vector<bool> m_BulkColumns;    // columns the pending bulk sends
  CNRVariant* m_pBulkRow = nullptr;   // the caller's buffer of the last AddBulk
  // The values of the row being added or edited: in a bulk the caller's buffer, if it gave one.
  CNRVariant* PendingRow() { return m_nMode == kBulk && m_pBulkRow ? m_pBulkRow : m_Pending.data(); }
  Change m_LastChange;
  std::vector<nr::mssql::MsType> m_Types;                // by position; empty until first needed
  std::vector<nr::mssql::StoreWay> m_StoreWays;          // by position, with m_Types
  std::vector<bool> m_Identities;                        // by position, with m_Types: identity columns
  std::vector<nr::mssql::CellReader> m_Readers;          // of the select list
  std::u16string m_strReadList;                           // empty until first needed
  std::unique_ptr<nr::mssql::MsRows> m_pInsert;  // the last INSERT, kept for the next send
  std::u16string m_strInsert;                             // its text up to the row markers
  std::size_t m_nInsertRows = 0;                          // and the rows it inserts
  std::unique_ptr<nr::mssql::MsRows> m_pSavepoint, m_pRelease;  // around a bulk send
  // Where this recordset turned IDENTITY_INSERT on: the connection and the table.
  CNRMSSQLDatabaseConnection* m_pIdentityInsertConnection = nullptr;
  std::u16string m_strIdentityInsertTable;
  void ReleaseStatements();
};
