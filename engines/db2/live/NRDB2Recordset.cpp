/*
 * Reads the rows of a DB2 table through one open result, which is replaced on every reopen. Create
 * binds the recordset to a table, counts the selected rows and opens the whole selection; after
 * that GetNextRecordset can replace it with one page at a time. The sort column and direction are
 * kept as members and go into the SQL of both, so changing the sort on a connected recordset means
 * opening again.
 */
#include "engines/db2/live/NRDB2Recordset.h"

#include <algorithm>
#include <cmath>

#include "engines/NRTableSet.h"
#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2LiveObjects.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2Values.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "model/NRFieldInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

using nrdb2::LinkCall;
using nrdb2::LinkParameter;
using nrdb2::LinkValue;

CNRDB2Recordset::CNRDB2Recordset(int reserved) : m_nReserved(reserved) { m_nPageOffset = 0; }

CNRDB2Recordset::~CNRDB2Recordset() {
  RestartIdentity();
  m_RowInsert.Release();
  m_BulkInsert.Release();
  // Closing can fail, for instance when the connection is gone, and an exception leaving a
  // destructor would end the program.
  try {
    if (m_pRows && m_pRows->IsOpen()) m_pRows->Close();
  } catch (...) {
  }
}

CNRDatabaseConnection* CNRDB2Recordset::GetDatabaseConnection() {
  CNRTableSet* tables = GetTableSet();
  return tables ? tables->GetDatabaseConnection() : nullptr;
}
CNRTableSet* CNRDB2Recordset::GetTableSet() { return m_pTable ? m_pTable->GetTableSet() : nullptr; }
CNRTable* CNRDB2Recordset::GetTable() { return m_pTable; }

std::u16string CNRDB2Recordset::SortClause(CNRDB2Table& table) {
  // A column outside the table, such as -1, means no sorting, and the empty text drops out of the
  // statement.
  if (m_nSortColumn < 0 || m_nSortColumn >= table.GetFieldCount()) return std::u16string();
  return nr::Format(u"ORDER BY %s %s", nrdb2::QuoteName(table.GetFieldName(m_nSortColumn)),
                    m_nSortAscending ? u"ASC" : u"DESC");
}

void CNRDB2Recordset::OpenRows(const std::u16string& sql) {
  if (m_pRows && m_pRows->IsOpen()) m_pRows->Close();
  // The old result is released before the new one is opened. If opening fails, the recordset has
  // no result at all and reads as empty.
  m_pRows.reset();
  m_pRows = m_pConnection->GetDB2()->OpenRows(sql);
  // A negative count would turn into a huge size in the unsigned cast, so it is raised to 0 first.
  m_RowBuffer.resize(static_cast<std::size_t>(std::max(0, m_pRows->FieldCount())));
}

CNRDB2Recordset* CNRDB2Recordset::Create(CNRDB2Table& table, CNRDB2FilterInfo* filter, int) {
  auto* connection = static_cast<CNRDB2DatabaseConnection*>(table.GetDatabaseConnection());
  if (!connection || !connection->GetDB2()) throw CNRDB2Exception(u"Connection is not established.", 0);
  // Runs while m_pConnection still holds the connection used before this call.
  RestartIdentity();
  m_pConnection = connection;
  // The previous result goes first: a failed reopen must not leave stale rows readable.
  LinkCall([&] {
    if (m_pRows && m_pRows->IsOpen()) m_pRows->Close();
  });
  const std::u16string sort = SortClause(table);
  std::u16string select;
  if (filter && !filter->m_Items.empty())
    select = nr::Format(u"SELECT %s FROM %s %s %s", table.GetDB2TableFieldEnum(), table.GetDB2TableName(),
                        nr::Format(u"WHERE %s", filter->BuildQuery()), sort);
  else
    select = nr::Format(u"SELECT %s FROM %s %s", table.GetDB2TableFieldEnum(), table.GetDB2TableName(), sort);
  std::int32_t count = 0;
  {
    // The same SELECT is wrapped as a subquery, so the count follows the filter: if 12 of 100 rows
    // match, it gives 12. The block ends the life of this result before the real one is opened.
    auto rows = connection->Execute(nr::Format(u"SELECT count(*) AS ROW_COUNT FROM (%s)", select));
    count = static_cast<std::int32_t>(LinkCall([&] {
      std::int64_t n = rows->IsEOF() ? 0 : nrdb2::ValueInteger(rows->Value(u"ROW_COUNT"));
      rows->Close();
      return n;
    }));
  }
  LinkCall([&] { OpenRows(select); });
  // These members are set only after the rows have opened, so an error above leaves the previous
  // count and table in place.
  m_nRecordCount = count;
  m_pTable = &table;
  m_nFieldCount = table.GetFieldCount();
  m_Columns.clear();
  return this;
}

int CNRDB2Recordset::GetNextRecordset(CNRTable*, CNRFilterInfo* filter, int page) {
  // The page number is only tested for 0, which does nothing. Which rows are read depends on
  // m_nPageOffset.
  if (page == 0) return 0;
  if (!m_pTable || !m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  const std::u16string sort = SortClause(*m_pTable);
  const std::u16string tail = sort.empty() ? std::u16string() : u" " + sort;
  std::u16string sql;
  if (filter && !filter->m_Items.empty())
    sql = nr::Format(u"SELECT %s FROM %s  WHERE %s%s LIMIT %d OFFSET %d", m_pTable->GetDB2TableFieldEnum(),
                     m_pTable->GetDB2TableName(), filter->BuildQuery(), tail, m_nPageSize, m_nPageOffset);
  else
    sql = nr::Format(u"SELECT %s FROM %s%s LIMIT %d OFFSET %d ", m_pTable->GetDB2TableFieldEnum(),
                     m_pTable->GetDB2TableName(), tail, m_nPageSize, m_nPageOffset);
  LinkCall([&] { OpenRows(sql); });
  // With a page size of 100, successive calls read from offsets 0, 100 and 200. The offset moves
  // on only after the page has opened, so a failed page can be asked for again.
  m_nPageOffset += static_cast<int>(m_nPageSize);
  return 0;
}

int CNRDB2Recordset::SetSort(int position, int ascending) {
  m_nSortColumn = position;
  m_nSortAscending = ascending;
  // Before Create there is nothing to reopen; the stored sort is used when Create builds its
  // statement.
  if (!m_pConnection) return 1;
  if (position < 0 || position >= GetFieldCount()) return 0;
  Create(*m_pTable, nullptr, 1);
  return 1;
}

int CNRDB2Recordset::SetSort(std::u16string name, int ascending) {
  if (!m_pTable) return 0;
  m_nSortColumn = m_pTable->GetFieldIndexByName(name);
  // The negative index stays stored, and SortClause treats it as no sorting.
  if (m_nSortColumn < 0) return 0;
  m_nSortAscending = ascending;
  if (m_pConnection) Create(*m_pTable, nullptr, 1);
  return 1;
}

int CNRDB2Recordset::GetFieldCount() { return m_pRows ? LinkCall([&] { return m_pRows->FieldCount(); }) : 0; }
// Without a result this reports the end, so a reading loop stops before its first row.
int CNRDB2Recordset::GetEOF() { return !m_pRows || LinkCall([&] { return m_pRows->IsEOF(); }) ? 1 : 0; }

// Here and in the moves below, 1 means the move was made, not that a row is there. Test GetEOF
// before reading a value.
int CNRDB2Recordset::MoveOffset(std::int32_t offset) {
  if (!m_pRows) return 0;
  LinkCall([&] { m_pRows->Move(offset); });
  return 1;
}
int CNRDB2Recordset::MoveNext() {
  if (!m_pRows) return 0;
  LinkCall([&] { m_pRows->MoveNext(); });
  return 1;
}
int CNRDB2Recordset::MovePrev() {
  if (!m_pRows) return 0;
  LinkCall([&] { m_pRows->MovePrevious(); });
  return 1;
}
int CNRDB2Recordset::MoveFirst() {
  if (!m_pRows) return 0;
  LinkCall([&] { m_pRows->MoveFirst(); });
  return 1;
}

// Access by column name is not offered; values are read by position.
CNRVariant* CNRDB2Recordset::GetFieldValue(std::u16string) { throw CNRDB2Exception(u"Not implemented.", 0); }
int CNRDB2Recordset::SetFieldValue(std::u16string, CNRVariant*) { throw CNRDB2Exception(u"Not implemented.", 0); }
std::u16string CNRDB2Recordset::getDiffQuery(QUERY_TYPE) { throw CNRDB2Exception(u"Not implemented.", 0); }

CNRVariant* CNRDB2Recordset::GetFieldValue(int position) {
  if (!m_pRows) return nullptr;
  // A value the layer can show where it holds it is read from there, without a copy between.
  nrdb2::LinkView view;
  if (LinkCall([&] { return m_pRows->ViewValue(position, view); })) {
    nrdb2::ReadValue(view, m_CurrentValue);
    // The caller gets a pointer to a member that the next call overwrites, so a value needed for
    // longer has to be copied.
    return &m_CurrentValue;
  }
  // Reached when the layer cannot show the value in place: it is copied into a member first and
  // converted from there.
  LinkCall([&] { m_pRows->ReadValue(position, m_ReadValue); });
  nrdb2::ReadValue(m_ReadValue, m_CurrentValue);
  return &m_CurrentValue;
}
