/*
 * Reads the rows of a table page by page into memory and keeps a cursor over them, along with the
 * field values being edited. Create binds the table, resets the state and counts the rows;
 * GetNextRecordset or the range form of Create then turns the filter into a row source, and Fetch
 * fills m_Rows from it. The Move methods and GetFieldValue work on those rows without further
 * queries. A table must be bound first, because Table() throws without one.
 */
#include "standins/mssql/engine/NRMSSQLRecordset.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/mssql/engine/NRMSSQLEngine.h"
#include "standins/mssql/engine/NRMSSQLTable.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/store/MsTokens.h"
#include "standins/mssql/store/MsTypes.h"

using nr::mssql::BracketName;
using nr::mssql::MsType;
using nr::mssql::MsValue;

namespace nr::mssql {
// A free query takes the table's place as a derived table, while filter items become the WHERE
// text; both can apply at once. Without a filter the table is read whole.
RowSource RowSourceOf(std::u16string_view tableRef, CNRFilterInfo* filter) {
  RowSource r{std::u16string(tableRef), {}};
  if (!filter) return r;
  // Closing semicolons must go, since the query ends up inside parentheses: "SELECT * FROM t;"
  // becomes "(SELECT * FROM t) AS [nr_rows]".
  std::u16string free = nr::Trim(filter->GetSQLQuery());
  while (!free.empty() && free.back() == u';') free.pop_back();
  if (filter->GetUseSQLQuery() && !free.empty()) r.from = u"(" + free + u") AS [nr_rows]";
  if (filter->m_Items.GetSize() > 0) r.where = filter->BuildQuery();
  return r;
}
}  // namespace nr::mssql

namespace {
// A declaration that does not parse is treated as nvarchar, so the column is still read as text. f
// must not be null.
MsType TypeOf(CNRMSSQLFieldInfo* f) {
  MsType t = nr::mssql::ParseMsType(f->GetSQLTypeString()).value_or(MsType{u"nvarchar"});
  return t;
}

// Blobs stay bytes whatever the field's type says. Other values are handed out as text, so a field
// type of dtBinary or dtNone is replaced by dtText.
CNRVariant ToVariant(const MsValue& v, DataTypes type) {
  switch (v.kind) {
    case MsValue::Kind::Null: return CNRVariant();
    case MsValue::Kind::Blob: return CNRVariant(v.BlobData(), static_cast<std::uint32_t>(v.blob.size()), dtBinary);
    default: return CNRVariant(v.AsText(), type == dtBinary || type == dtNone ? dtText : type);
  }
}

}  // namespace

CNRMSSQLRecordset::CNRMSSQLRecordset() = default;
CNRMSSQLRecordset::~CNRMSSQLRecordset() = default;

// Types are parsed once and kept until Create runs or Bind changes the table. A position out of
// range, negative ones included, makes at() throw.
const MsType& CNRMSSQLRecordset::ColumnType(int position) {
  if (m_Types.empty())
    for (int k = 0; k < GetFieldCount(); ++k) m_Types.push_back(TypeOf(FieldInfo(k)));
  return m_Types.at(static_cast<std::size_t>(position));
}

CNRMSSQLTable& CNRMSSQLRecordset::Table() {
  if (!m_pTable) throw CNRMSSQLException(u"The recordset is not open.", 50030);
  return *m_pTable;
}

// The table is not owned and must outlive its use here. Sort order, types and insert state belong
// to one table, so they are dropped when it changes and kept when the same one is bound again. A
// null table throws as well.
void CNRMSSQLRecordset::Bind(CNRTable* table) {
  auto* ms = dynamic_cast<CNRMSSQLTable*>(table);
  if (!ms) throw CNRMSSQLException(u"The table is not an MS SQL Server table.", 50027);
  if (ms != m_pTable) {
    m_pTable = ms;
    m_strOrderBy.clear();
    m_Types.clear();
    m_pInsert.reset();
    m_strInsert.clear();
  }
}

// Before a table is bound, this getter and the next three answer null or 0 instead of throwing as
// Table() does.
CNRDatabaseConnection* CNRMSSQLRecordset::GetDatabaseConnection() {
  return m_pTable ? m_pTable->GetDatabaseConnection() : nullptr;
}
CNRTableSet* CNRMSSQLRecordset::GetTableSet() { return m_pTable ? m_pTable->GetTableSet() : nullptr; }
CNRTable* CNRMSSQLRecordset::GetTable() { return m_pTable; }
int CNRMSSQLRecordset::GetFieldCount() { return m_pTable ? m_pTable->GetFieldCount() : 0; }

CNRMSSQLFieldInfo* CNRMSSQLRecordset::FieldInfo(int position) {
  CNRField* field = Table().GetField(position);
  return field ? dynamic_cast<CNRMSSQLFieldInfo*>(field->GetFieldInfo()) : nullptr;
}

// Throws for an unknown name, so callers need not check for -1.
int CNRMSSQLRecordset::Position(const std::u16string& name) {
  int at = Table().GetFieldIndexByName(name);
  if (at < 0) throw CNRMSSQLException(nr::Format(u"Invalid column name '%s'.", name), 207);
  return at;
}

// Columns come in field order, which lets Fetch pair result column k with field k. Binary columns
// are selected bare to keep their bytes.
std::u16string CNRMSSQLRecordset::SelectList() {
  std::u16string list;
  for (int k = 0; k < GetFieldCount(); ++k) {
    CNRMSSQLFieldInfo* f = FieldInfo(k);
    MsType type = TypeOf(f);
    std::u16string column = BracketName(f->GetName());
    if (!list.empty()) list += u", ";
    // Key texts of the history store are made by the same expressions.
    list += nr::mssql::ValueClassOf(type) == nr::mssql::MsValueClass::Binary ? column
                                                                             : nr::mssql::ValueTextSql(type, column);
  }
  return list;
}

std::vector<int> CNRMSSQLRecordset::KeyPositions() {
  std::vector<int> out;
  CNRIndexInfo* key = Table().Info()->GetKeyIndex();
  if (key)
    for (CNRIndexFieldInfo* column : key->m_IndexFields) {
      int at = column ? Table().GetFieldIndexByName(column->GetFieldName()) : -1;
      if (at >= 0) out.push_back(at);
    }
  // Also reached when none of the key's columns is found in the table. Binary and large-object
  // columns are left out, so the list can still end up empty.
  if (out.empty())  // no key: the whole row names it
    for (int k = 0; k < GetFieldCount(); ++k)
      if (nr::mssql::ValueClassOf(TypeOf(FieldInfo(k))) != nr::mssql::MsValueClass::Binary &&
          !nr::mssql::IsLargeObject(TypeOf(FieldInfo(k))))
        out.push_back(k);
  return out;
}

// A sort that was set wins, then the key columns; the constant only fills the ORDER BY clause when
// there is no column to sort by.
std::u16string CNRMSSQLRecordset::DefaultOrder() {
  if (!m_strOrderBy.empty()) return m_strOrderBy;
  std::u16string order;
  for (int k : KeyPositions()) order += (order.empty() ? u"" : u", ") + BracketName(FieldInfo(k)->GetName());
  return order.empty() ? u"(SELECT NULL)" : order;
}

void CNRMSSQLRecordset::Count(CNRFilterInfo* filter) {
  auto source = nr::mssql::RowSourceOf(Table().GetQualifiedName(), filter);
  std::u16string sql = u"SELECT COUNT(*) FROM " + source.from + (source.where.empty() ? u"" : u" WHERE " + source.where);
  m_nRecordCount = static_cast<std::int32_t>(Table().Connection().Execute(sql).rows.at(0).at(0).integer);
}

void CNRMSSQLRecordset::Fetch(const std::u16string& where, const std::u16string& from, const std::u16string& orderBy,
                              std::int64_t offset, std::int64_t count) {
  std::u16string sql = u"SELECT " + SelectList() + u" FROM " + from + (where.empty() ? u"" : u" WHERE " + where) +
                       u" ORDER BY " + orderBy + nr::Format(u" LIMIT %s OFFSET %s", nr::ToText(count), nr::ToText(offset));
  // Runs before the old rows are cleared, so a statement that throws leaves the current page in
  // place.
  auto result = Table().Connection().Execute(sql);
  m_Rows.clear();
  std::vector<DataTypes> types;
  for (int k = 0; k < GetFieldCount(); ++k) types.push_back(FieldInfo(k)->GetDataType());
  m_Rows.reserve(result.rows.size());
  for (const auto& row : result.rows) {
    Row values;
    values.reserve(row.size());
    for (std::size_t k = 0; k < row.size(); ++k) values.push_back(ToVariant(row[k], types.at(k)));
    m_Rows.push_back(std::move(values));
  }
  m_nPosition = 0;
}

// Fetches no rows, only their count. A sort set earlier survives when the same table is bound
// again.
void CNRMSSQLRecordset::Create(CNRTable* table, CNRFilterInfo* filter, int) {
  Bind(table);
  RefreshRecordset();
  m_Types.clear();  // the table's columns may have changed since
  Count(filter);
}

void CNRMSSQLRecordset::Create(CNRTable* table, CNRFilterInfo* filter, std::int32_t offset, int count, std::u16string query) {
  Create(table, filter, 1);
  if (count == 0) return;
  // The query argument is used as an ORDER BY list; when it is blank, DefaultOrder falls back to
  // the key.
  m_strOrderBy = nr::Trim(query);
  auto source = nr::mssql::RowSourceOf(Table().GetQualifiedName(), filter);
  Fetch(source.where, source.from, DefaultOrder(), offset < 0 ? 0 : offset, count);
  // Replaces the full count from the other Create with the number of rows in the range.
  m_nRecordCount = static_cast<std::int32_t>(m_Rows.size());
  m_strLastSource = u"\x01range";  // the range is the whole recordset: no further pages
}

int CNRMSSQLRecordset::GetNextRecordset(CNRTable* table, CNRFilterInfo* filter, int) {
  Bind(table);
  auto source = nr::mssql::RowSourceOf(Table().GetQualifiedName(), filter);
  std::u16string key = source.from + u"\x01" + source.where;
  if (key != m_strLastSource) {  // other rows than the last page's: start from the first
    m_nPageOffset = 0;
    m_strLastSource = key;
  }
  // The offset grows by the rows actually read. With a page size of 50 and 120 rows, calls read
  // from offsets 0, 50 and 100, then find nothing at 120 and return 0.
  Fetch(source.where, source.from, DefaultOrder(), m_nPageOffset, m_nPageSize);
  m_nPageOffset += static_cast<int>(m_Rows.size());
  m_nMode = kNone;
  return m_Rows.empty() ? 0 : 1;
}

int CNRMSSQLRecordset::SetSort(std::u16string fieldName, int ascending) {
  // Called for its exception: an unknown column never gets into the ORDER BY text. The new order
  // shows at the next fetch, as rows already loaded are not rearranged.
  Position(fieldName);
  m_strOrderBy = BracketName(fieldName) + (ascending ? u" ASC" : u" DESC");
  return 1;
}
int CNRMSSQLRecordset::SetSort(int fieldPosition, int ascending) {
  CNRMSSQLFieldInfo* f = FieldInfo(fieldPosition);
  if (!f) return 0;
  return SetSort(f->GetName(), ascending);
}

int CNRMSSQLRecordset::MoveOffset(std::int32_t offset) {
  // Computed in 64 bits so that the sum cannot overflow. With 3 rows and position 1, +1 gives 2
  // and returns 1; +2 gives 3, the end, and returns 0; -2 would give -1, which also goes to the
  // end.
  std::int64_t target = static_cast<std::int64_t>(m_nPosition) + offset;
  if (target < 0 || target > static_cast<std::int64_t>(m_Rows.size())) {
    m_nPosition = m_Rows.size();
    return 0;
  }
  m_nPosition = static_cast<std::size_t>(target);
  return m_nPosition < m_Rows.size() ? 1 : 0;
}
int CNRMSSQLRecordset::MoveFirst() {
  m_nPosition = 0;
  return m_Rows.empty() ? 0 : 1;
}

// While adding, bulk loading or editing, the pending value hides the stored one. The pointer leads
// into m_Pending or m_Rows and is dead once these are cleared or refilled. A NULL cell gives an
// empty variant; nullptr means no such field or no current row.
CNRVariant* CNRMSSQLRecordset::GetFieldValue(int position) {
  if (position < 0 || position >= GetFieldCount()) return nullptr;
  auto p = static_cast<std::size_t>(position);
  if ((m_nMode == kAddNew || m_nMode == kBulk || m_nMode == kEdit) && p < m_Pending.size()) return &m_Pending[p];
  if (m_nPosition >= m_Rows.size()) return nullptr;
  return &m_Rows[m_nPosition][p];
}
CNRVariant* CNRMSSQLRecordset::GetFieldValue(std::u16string fieldName) { return GetFieldValue(Position(fieldName)); }

// A null pointer stores an empty variant and still marks the field as touched. Whatever sets
// m_nMode must first size m_Pending and m_Touched to the field count, since they are indexed
// unchecked.
int CNRMSSQLRecordset::SetFieldValue(int position, CNRVariant* value) {
  if (position < 0 || position >= GetFieldCount() || m_nMode == kNone) return 0;
  auto p = static_cast<std::size_t>(position);
  m_Pending[p] = value ? *value : CNRVariant();
  m_Touched[p] = true;
  if (m_nMode == kBulk) m_BulkColumns[p] = true;
  return 1;
}
int CNRMSSQLRecordset::SetFieldValue(std::u16string fieldName, CNRVariant* value) {
  return SetFieldValue(Position(fieldName), value);
}

// Clearing the last source makes the next page start at the first row. Sort order, cached types
// and the record count are left alone.
void CNRMSSQLRecordset::RefreshRecordset() {
  m_Rows.clear();
  m_nPosition = 0;
  m_nPageOffset = 0;
  m_strLastSource.clear();
  m_nMode = kNone;
  m_Pending.clear();
  m_Touched.clear();
  m_BulkColumns.clear();
  m_pBulkRow = nullptr;
}
