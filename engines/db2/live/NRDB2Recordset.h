#pragma once
// Reading and writing the rows of one DB2 table: a fully fetched result with a current
// row, edits and deletes of that row, and prepared one-row and bulk INSERTs.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engines/NRRecordset.h"
#include "engines/db2/NRDB2Link.h"
#include "engines/db2/NRDB2Module.h"
#include "model/NRVariant.h"

class CNRDB2Table;
class CNRDB2DatabaseConnection;
class CNRDB2FilterInfo;
class CNRField;

class NRDB2_EXPORT CNRDB2Recordset : public CNRRecordset {
 public:
  static constexpr int kMaxBulkRows = 100;

  explicit CNRDB2Recordset(int reserved);
  CNRDB2Recordset(const CNRDB2Recordset&) = delete;
  CNRDB2Recordset& operator=(const CNRDB2Recordset&) = delete;

  ~CNRDB2Recordset() override;
  std::int32_t GetRecordCount() override { return m_nRecordCount; }
  int GetNextRecordset(CNRTable* table, CNRFilterInfo* filter, int page) override;
  int SetSort(std::u16string fieldName, int ascending) override;
  int SetSort(int fieldPosition, int ascending) override;
  int GetFieldCount() override;
  int MoveOffset(std::int32_t offset) override;
  int MoveNext() override;
  int MovePrev() override;
  int MoveFirst() override;
  int GetEOF() override;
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
  void SetQuantizationParameters(unsigned int pageSize) override { m_nPageSize = pageSize; }

  // Opens the rows of the table, limited by the filter's conditions when it has any.
  CNRDB2Recordset* Create(CNRDB2Table& table, CNRDB2FilterInfo* filter, int reserved);

 private:
  enum Mode { kNone = 0, kEdit = 1, kAddNew = 2, kDelete = 3, kBulk = 4 };

  // The row insert and the bulk insert each keep their own prepared command.
  struct PreparedInsert {
    std::unique_ptr<nrdb2::LinkCommand> command;
    std::vector<std::size_t> columns;  // positions the statement sends, in order
    int rows = 0;
    bool prepared = false;
    void Release() { command.reset(), columns.clear(), rows = 0, prepared = false; }
  };

  // What binding needs of one column, read from its description once per opened table
  // instead of once per value.
  struct ColumnPlan {
    bool present = false;  // the table has a field at this position
    bool selected = false;
    bool autoIncrement = false;
    bool nullable = false;
    bool isTime = false;
    int parameterType = nrdb2::lpEmpty;
    DataTypes dataType = dtNone;
    bool numberDescription = false;  // the description's data type is a number
    std::int32_t length = 0;
    std::int32_t scale = 0;
    CNRVariant defaultValue;
    bool serverDefault = false;  // the default is a special register the server computes
  };

  const std::vector<ColumnPlan>& Columns();
  static ColumnPlan PlanOf(CNRField* field);
  static nrdb2::LinkParameter Bind(CNRVariant& value, const ColumnPlan& column);
  // The same into `parameter`, whose text and bytes keep their allocation for the next send.
  static void Bind(CNRVariant& value, const ColumnPlan& column, nrdb2::LinkParameter& parameter);
  std::u16string SortClause(CNRDB2Table& table);
  void OpenRows(const std::u16string& sql);
  int UpdateEdit();
  int UpdateDelete();
  void UpdateAddNewParam();
  void UpdateAddBulkParam();
  void InsertBulk(const CNRVariant* const* rows, int count);
  // The columns a row writes: the selected ones, less an identity column left null and a column
  // that still holds a default the server computes (CURRENT DATE ...).
  std::vector<std::size_t> RowColumns(const CNRVariant* row);
  void RowColumns(const CNRVariant* row, std::vector<std::size_t>& columns);
  void PrepareInsert(PreparedInsert& insert, std::vector<std::size_t> columns, int rows);
  // DB2 does not move an identity past the values written into it: once this recordset has
  // written identity values into its table, RestartIdentity (when it leaves the table) restarts
  // the identity after the table's largest value, so that the next row DB2 numbers fits in.
  void NoteIdentityValues(const std::vector<std::size_t>& columns);
  void RestartIdentity() noexcept;
  nrdb2::LinkParameter CreateParametr(CNRVariant& value, CNRField* field);
  static int SetParameterType(nrdb2::LinkParameter& parameter, CNRField* field);
  static nrdb2::LinkValue ConvertVariants(CNRVariant& value);

  int m_nMode = kNone;
  std::unique_ptr<nrdb2::LinkRows> m_pRows;
  std::int32_t m_nRecordCount = 0;
  int m_nFieldCount = 0;
  CNRVariant m_CurrentValue;
  nrdb2::LinkValue m_ReadValue;  // the link's value behind m_CurrentValue, kept for its allocation
  CNRDB2Table* m_pTable = nullptr;
  int m_nReserved = 0;
  int m_nSortColumn = -1;
  int m_nSortAscending = 1;
  CNRDB2DatabaseConnection* m_pConnection = nullptr;
  std::vector<CNRVariant> m_RowBuffer;
  PreparedInsert m_RowInsert;
  PreparedInsert m_BulkInsert;
  std::vector<nrdb2::LinkParameter> m_BulkParameters;  // the last bulk's, reused
  std::vector<std::size_t> m_RowColumns;               // the columns of one row of a bulk, reused
  std::vector<ColumnPlan> m_Columns;  // empty until first needed after Create
  // The identity column this recordset wrote values into; kept apart from the table object,
  // which may go before the recordset.
  struct IdentityWritten {
    CNRDB2DatabaseConnection* connection = nullptr;
    std::u16string table, column;
    int parameterType = nrdb2::lpEmpty;
    std::int32_t length = 0;
  } m_IdentityWritten;
};
