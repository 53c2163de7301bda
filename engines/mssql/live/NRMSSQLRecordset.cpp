#include "engines/mssql/live/NRMSSQLRecordset.h"

#include <algorithm>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLCellRead.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "standins/mssql/api/MsServer.h"

using nr::mssql::BracketName;
using nr::mssql::MsType;
using nr::mssql::MsValue;

namespace nr::mssql {
RowSource RowSourceOf(std::u16string_view tableRef, CNRFilterInfo* filter) {
  RowSource r{std::u16string(tableRef), {}};
  if (!filter) return r;
  std::u16string free = nr::Trim(filter->GetSQLQuery());
  while (!free.empty() && free.back() == u';') free.pop_back();
  if (filter->GetUseSQLQuery() && !free.empty()) r.from = u"(" + free + u") AS [nr_rows]";
  if (filter->m_Items.GetSize() > 0) r.where = filter->BuildQuery();
  return r;
}
}  // namespace nr::mssql

namespace {
MsType TypeOf(CNRMSSQLFieldInfo* f) {
  MsType t = nr::mssql::ParseMsType(f->GetSQLTypeString()).value_or(MsType{u"nvarchar"});
  return t;
}

}  // namespace

CNRMSSQLRecordset::CNRMSSQLRecordset() = default;
CNRMSSQLRecordset::~CNRMSSQLRecordset() {
  EndIdentityInsert();
  ReleaseStatements();
}

void CNRMSSQLRecordset::ReleaseStatements() {
  m_pInsert.reset();
  m_strInsert.clear();
  m_pSavepoint.reset();
  m_pRelease.reset();
}

const MsType& CNRMSSQLRecordset::ColumnType(int position) {
  if (m_Types.empty()) {
    m_StoreWays.clear();
    m_Identities.clear();
    for (int k = 0; k < GetFieldCount(); ++k) {
      CNRMSSQLFieldInfo* field = FieldInfo(k);
      m_Types.push_back(TypeOf(field));
      m_StoreWays.push_back(nr::mssql::StoreWayOf(m_Types.back()));
      m_Identities.push_back(field && field->GetAutoIncrement());
    }
  }
  return m_Types.at(static_cast<std::size_t>(position));
}

CNRMSSQLTable& CNRMSSQLRecordset::Table() {
  if (!m_pTable) throw CNRMSSQLException(u"The recordset is not open.", 50030);
  return *m_pTable;
}

void CNRMSSQLRecordset::Bind(CNRTable* table) {
  auto* ms = dynamic_cast<CNRMSSQLTable*>(table);
  if (!ms) throw CNRMSSQLException(u"The table is not an MS SQL Server table.", 50027);
  if (ms != m_pTable) {
    EndIdentityInsert();
    m_pTable = ms;
    m_strOrderBy.clear();
    ForgetColumns();
    ReleaseStatements();
  }
}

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

int CNRMSSQLRecordset::Position(const std::u16string& name) {
  int at = Table().GetFieldIndexByName(name);
  if (at < 0) throw CNRMSSQLException(nr::Format(u"Invalid column name '%s'.", name), 207);
  return at;
}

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

const std::u16string& CNRMSSQLRecordset::ReadList() {
  if (!m_strReadList.empty()) return m_strReadList;
  std::u16string list, item;
  m_Readers.clear();
  for (int k = 0; k < GetFieldCount(); ++k) {
    CNRMSSQLFieldInfo* f = FieldInfo(k);
    m_Readers.push_back(nr::mssql::ReaderFor(ColumnType(k), BracketName(f->GetName()), f->GetDataType(), item));
    if (!list.empty()) list += u", ";
    list += item;
  }
  m_strReadList = std::move(list);
  return m_strReadList;
}

void CNRMSSQLRecordset::ForgetColumns() {
  m_Types.clear();
  m_StoreWays.clear();
  m_Readers.clear();
  m_strReadList.clear();
}

void CNRMSSQLRecordset::ReadRow(const nr::mssql::MsRows& stmt, Row& row) {
  row.resize(m_Readers.size());
  for (std::size_t k = 0; k < m_Readers.size(); ++k)
    nr::mssql::ReadCell(stmt, static_cast<int>(k), m_Readers[k], row[k]);
}

std::vector<int> CNRMSSQLRecordset::KeyPositions() {
  std::vector<int> out;
  CNRIndexInfo* key = Table().Info()->GetKeyIndex();
  if (key)
    for (CNRIndexFieldInfo* column : key->m_IndexFields) {
      int at = column ? Table().GetFieldIndexByName(column->GetFieldName()) : -1;
      if (at >= 0) out.push_back(at);
    }
  if (out.empty())  // no key: the whole row names it
    for (int k = 0; k < GetFieldCount(); ++k)
      if (nr::mssql::ValueClassOf(TypeOf(FieldInfo(k))) != nr::mssql::MsValueClass::Binary &&
          !nr::mssql::IsLargeObject(TypeOf(FieldInfo(k))))
        out.push_back(k);
  return out;
}

std::u16string CNRMSSQLRecordset::DefaultOrder() {
  if (!m_strOrderBy.empty()) return m_strOrderBy;
  std::u16string order;
  for (int k : KeyPositions()) order += (order.empty() ? u"" : u", ") + BracketName(FieldInfo(k)->GetName());
  return order.empty() ? u"(SELECT NULL)" : order;
}

void CNRMSSQLRecordset::Count(CNRFilterInfo* filter) {
  auto source = nr::mssql::RowSourceOf(Table().GetQualifiedName(), filter);
  m_CountSource = {source.from, source.where};
  CountRows();
}

namespace {
std::u16string CountText(const std::pair<std::u16string, std::u16string>& source) {
  const auto& [from, where] = source;
  return u"SELECT COUNT(*) FROM " + from + (where.empty() ? u"" : u" WHERE " + where);
}
}  // namespace

void CNRMSSQLRecordset::CountRows() {
  m_bRangeCountPending = false;
  m_nRecordCount = static_cast<std::int32_t>(Table().Connection().Execute(CountText(m_CountSource)).rows.at(0).at(0).integer);
}

struct CNRMSSQLRecordset::Run : nr::mssql::ParkedReader {
  std::unique_ptr<nr::mssql::MsRows> stmt;  // null once at its end
  std::u16string key;                                // the rows it reads
  std::int64_t nextOffset = 0;
  std::uint64_t stamp = 0;
};

std::int32_t CNRMSSQLRecordset::GetRecordCount() {
  if (m_bRangeCountPending) CountRange();
  return m_nRecordCount;
}

void CNRMSSQLRecordset::CountRange() {
  m_bRangeCountPending = false;
  if (m_Range.stop >= 0) {  // the rows ended inside the range
    m_nRecordCount = static_cast<std::int32_t>(m_Range.stop - m_Range.start);
  } else if (m_Range.next >= m_Range.start + m_Range.count) {  // read to its end: it holds all its rows
    m_nRecordCount = static_cast<std::int32_t>(m_Range.count);
  } else if (m_pRun && m_pRun->stmt) {  // its query is open: count the rows it opened on
    try {
      auto count = Table().Connection().Session().PrepareQueryInSnapshot(CountText(m_CountSource));
      count->Step();
      const std::int64_t rows = count->Cell(0).integer;
      m_nRecordCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(rows - m_Range.start, 0, m_Range.count));
    } catch (const nr::mssql::MsStoreError& e) {
      throw CNRMSSQLException(e);
    }
  } else {  // its query failed before the range was read
    CountRows();
    m_nRecordCount = static_cast<std::int32_t>(std::clamp<std::int64_t>(m_nRecordCount - m_Range.start, 0, m_Range.count));
  }
}

namespace {
// Rows of a range held at once: few enough that a window read stays in the processor cache.
constexpr std::int64_t kRangeWindow = 250;
}

void CNRMSSQLRecordset::Fetch(const std::u16string& where, const std::u16string& from, const std::u16string& orderBy,
                              std::int64_t offset, std::int64_t count, bool sameResult) {
  nr::mssql::MsConnection& session = Table().Connection().Session();
  const std::u16string& list = ReadList();
  const std::u16string key = list + u"\x01" + from + u"\x01" + where + u"\x01" + orderBy;
  // The rows of the last window are refilled with the next one's values, keeping their allocations.
  KeepSpareRows();
  m_nPosition = 0;
  m_bCurrentDeleted = false;
  const bool continues = m_pRun && m_pRun->key == key && m_pRun->nextOffset == offset &&
                         (sameResult || m_pRun->stamp == session.CommitStamp()) && (m_pRun->stmt || m_pRun->letGo);
  if (!continues) {
    if (m_bRangeCountPending && m_pRun) CountRange();  // while the range's first query still stands
    if (m_pRun) m_pRun->letGo = nullptr;  // this recordset's last query simply ends
    m_pRun.reset();
    auto run = std::make_shared<Run>();
    run->key = key;
    run->nextOffset = offset;
    run->stamp = session.CommitStamp();
    // Without a limit: the next page continues this query where this one stops.
    run->stmt = session.PrepareQuery(u"SELECT " + list + u" FROM " + from + (where.empty() ? u"" : u" WHERE " + where) +
                                     u" ORDER BY " + orderBy + u" LIMIT 9223372036854775807 OFFSET " + nr::ToText(offset));
    m_pRun = std::move(run);
  }
  Run& run = *m_pRun;
  m_Rows.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(count, 0, kRangeWindow)));
  try {
    while (run.stmt && static_cast<std::int64_t>(m_Rows.size()) < count) {
      if (!run.stmt->Step()) {
        run.stmt.reset();  // at its end: later pages are empty
        break;
      }
      m_Rows.push_back(SpareRow());
      ReadRow(*run.stmt, m_Rows.back());
      ++run.nextOffset;
    }
  } catch (...) {
    m_pRun.reset();
    throw;
  }
  // Kept open while the session runs nothing else; any other statement lets it go.
  run.letGo = [this] { LetGo(); };
  session.Park(m_pRun);
}

void CNRMSSQLRecordset::KeepSpareRows() {
  for (Row& row : m_Rows) {
    if (m_Spare.size() >= static_cast<std::size_t>(kRangeWindow)) break;
    m_Spare.push_back(std::move(row));
  }
  m_Rows.clear();
}

CNRMSSQLRecordset::Row CNRMSSQLRecordset::SpareRow() {
  if (m_Spare.empty()) return {};
  Row row = std::move(m_Spare.back());
  m_Spare.pop_back();
  return row;
}

void CNRMSSQLRecordset::LetGo() {
  if (!m_pRun) return;
  // A range or page reads its remaining rows now: the rows it opened on are the ones it shows.
  if (m_Range.active && m_pRun->stmt) {
    while (m_Range.next < m_Range.start + m_Range.count) {
      if (!m_pRun->stmt->Step()) {
        m_Range.stop = m_Range.next;
        break;
      }
      m_Rows.push_back(SpareRow());
      ReadRow(*m_pRun->stmt, m_Rows.back());
      ++m_Range.next;
    }
    m_Range.next = m_Range.start + m_Range.count;
  }
  if (m_bRangeCountPending) CountRange();  // from the rows just read, before the query ends
  m_pRun.reset();
}

void CNRMSSQLRecordset::OpenRange() {
  m_Range.next = m_Range.start;
  m_Range.stop = -1;
  ReadWindow();
}

bool CNRMSSQLRecordset::NextWindow() {
  if (!m_Range.active || m_Range.next >= m_Range.start + m_Range.count) return false;
  ReadWindow();
  return !m_Rows.empty();
}

void CNRMSSQLRecordset::ReadWindow() {
  const std::int64_t end = m_Range.start + m_Range.count;
  const std::int64_t want = std::min(kRangeWindow, end - m_Range.next);
  // Windows after the first continue the rows the range opened on, whatever was committed since.
  Fetch(m_Range.where, m_Range.from, m_Range.orderBy, m_Range.next, want, m_Range.next > m_Range.start);
  m_Range.window = m_Range.next;
  m_Range.next += static_cast<std::int64_t>(m_Rows.size());
  if (static_cast<std::int64_t>(m_Rows.size()) < want) {  // the rows ended inside the range
    m_Range.stop = m_Range.next;
    m_Range.next = end;
  }
}

void CNRMSSQLRecordset::Create(CNRTable* table, CNRFilterInfo* filter, int) {
  Bind(table);
  Reset();
  ForgetColumns();  // the table's columns may have changed since
  Count(filter);
}

void CNRMSSQLRecordset::Create(CNRTable* table, CNRFilterInfo* filter, std::int32_t offset, int count, std::u16string query) {
  if (count == 0) return Create(table, filter, 1);
  Bind(table);
  Reset();
  ForgetColumns();  // the table's columns may have changed since
  m_strOrderBy = nr::Trim(query);
  auto source = nr::mssql::RowSourceOf(Table().GetQualifiedName(), filter);
  m_CountSource = {source.from, source.where};
  const std::int64_t start = offset < 0 ? 0 : offset;
  m_Range = Range{source.where, source.from, DefaultOrder(), start, count < 0 ? 0 : count, start, true};
  // The rows the range holds are counted when asked for: a reader that only reads them
  // does not walk the whole table for their number.
  m_nRecordCount = 0;
  m_bRangeCountPending = true;
  try {
    OpenRange();
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
  m_strLastSource = u"\x01range";  // the range is the whole recordset: no further pages
}

int CNRMSSQLRecordset::GetNextRecordset(CNRTable* table, CNRFilterInfo* filter, int) {
  Bind(table);
  auto source = nr::mssql::RowSourceOf(Table().GetQualifiedName(), filter);
  m_CountSource = {source.from, source.where};  // what a refresh counts
  std::u16string key = source.from + u"\x01" + source.where;
  if (key != m_strLastSource) {  // other rows than the last page's: start from the first
    m_nPageOffset = 0;
    m_strLastSource = key;
  } else if (m_Range.active && m_Range.page) {  // after the last page's rows
    m_nPageOffset = static_cast<int>(m_Range.stop >= 0 ? m_Range.stop : m_Range.start + m_Range.count);
  }
  // A page is read as a range of its rows, a window at a time.
  m_Range = Range{source.where, source.from, DefaultOrder(), m_nPageOffset, m_nPageSize, m_nPageOffset, true};
  m_Range.page = true;
  OpenRange();
  m_nMode = kNone;
  return m_Rows.empty() ? 0 : 1;
}

int CNRMSSQLRecordset::SetSort(std::u16string fieldName, int ascending) {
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
  if (m_bCurrentDeleted && offset > 0) --offset;
  m_bCurrentDeleted = false;
  std::int64_t target = static_cast<std::int64_t>(m_nPosition) + offset;
  // A range moves on window by window.
  while (target >= static_cast<std::int64_t>(m_Rows.size()) && m_Range.active) {
    const std::int64_t held = static_cast<std::int64_t>(m_Rows.size());
    if (!NextWindow()) {
      m_nPosition = m_Rows.size();
      return 0;
    }
    target -= held;
  }
  if (target < 0 || target > static_cast<std::int64_t>(m_Rows.size())) {
    m_nPosition = m_Rows.size();
    return 0;
  }
  m_nPosition = static_cast<std::size_t>(target);
  return m_nPosition < m_Rows.size() ? 1 : 0;
}
int CNRMSSQLRecordset::MoveFirst() {
  if (m_Range.active && m_Range.window > m_Range.start) OpenRange();
  m_nPosition = 0;
  m_bCurrentDeleted = false;
  return m_Rows.empty() ? 0 : 1;
}

CNRVariant* CNRMSSQLRecordset::GetFieldValue(int position) {
  auto p = static_cast<std::size_t>(position);  // a negative position is past every row's end
  if (m_nMode == kNone) {  // reading, once per value of every row read: nothing else to look at
    if (m_nPosition >= m_Rows.size() || p >= m_Rows[m_nPosition].size()) return nullptr;
    return &m_Rows[m_nPosition][p];
  }
  if (position < 0 || position >= GetFieldCount()) return nullptr;
  if ((m_nMode == kAddNew || m_nMode == kBulk || m_nMode == kEdit) && p < m_Touched.size()) return &PendingRow()[p];
  if (m_nPosition >= m_Rows.size()) return nullptr;
  return &m_Rows[m_nPosition][p];
}
CNRVariant* CNRMSSQLRecordset::GetFieldValue(std::u16string fieldName) { return GetFieldValue(Position(fieldName)); }

int CNRMSSQLRecordset::SetFieldValue(int position, CNRVariant* value) {
  if (position < 0 || position >= GetFieldCount() || m_nMode == kNone) return 0;
  auto p = static_cast<std::size_t>(position);
  if (m_nMode == kBulk && m_pBulkRow) {
    // The caller copies the value into its row (or hands it over), which the send reads.
  } else if (value) {
    m_Pending[p] = *value;  // assigned, not copied into a temporary first
  } else {
    m_Pending[p] = CNRVariant();
  }
  m_Touched[p] = true;
  if (m_nMode == kBulk) m_BulkColumns[p] = true;
  return 1;
}
int CNRMSSQLRecordset::SetFieldValue(std::u16string fieldName, CNRVariant* value) {
  return SetFieldValue(Position(fieldName), value);
}

void CNRMSSQLRecordset::RefreshRecordset() {
  Reset();
  if (m_pTable && !m_CountSource.first.empty()) CountRows();
}

void CNRMSSQLRecordset::Reset() {
  m_bRangeCountPending = false;
  m_pRun.reset();
  m_Range = Range{};
  m_Rows.clear();
  m_nPosition = 0;
  m_bCurrentDeleted = false;
  m_nPageOffset = 0;
  m_strLastSource.clear();
  m_nMode = kNone;
  m_Pending.clear();
  m_Touched.clear();
  m_BulkColumns.clear();
  m_pBulkRow = nullptr;
}
