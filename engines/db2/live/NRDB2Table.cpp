/*
 * Holds the description of one DB2 table and turns changes to it into ALTER TABLE, CREATE INDEX
 * and DROP INDEX statements. Create must come first: it reads the description that the counts,
 * names and lookups answer from, and keeps the table set through which the connection is reached.
 * The Add and Remove methods check their arguments and the connection, build one statement and
 * hand it to Change, which runs it and can read the description again. The field, index and
 * foreign key objects handed out belong to the table, one of a kind at a time.
 */
#include "engines/db2/live/NRDB2Table.h"

#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2LiveObjects.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// Shared by the three name getters, so that a missing description, a position out of range and a
// null entry give an empty name instead of an error.
template <typename List>
std::u16string NameAt(const List* list, int position) {
  if (!list || position < 0 || position >= list->GetSize()) return std::u16string();
  auto* item = (*list)[static_cast<std::size_t>(position)];
  return item ? item->GetName() : std::u16string();
}

}  // namespace

CNRDB2Table::CNRDB2Table() = default;

// Takes a non-const source because it moves rather than copies: the source keeps its table set but
// loses its description, and afterwards reports zero fields and empty names.
CNRDB2Table::CNRDB2Table(CNRDB2Table& other)
    : m_pTableSet(other.m_pTableSet),
      m_pTableInfo(std::move(other.m_pTableInfo)),
      m_pField(std::move(other.m_pField)),
      m_pIndex(std::move(other.m_pIndex)),
      m_pForeignKey(std::move(other.m_pForeignKey)) {}

CNRDB2Table& CNRDB2Table::operator=(CNRDB2Table& other) {
  if (this == &other) return *this;
  m_pTableSet = other.m_pTableSet;
  m_pForeignKey = std::move(other.m_pForeignKey);
  m_pIndex = std::move(other.m_pIndex);
  m_pField = std::move(other.m_pField);
  m_pTableInfo = std::move(other.m_pTableInfo);
  return *this;
}

// The field, index and foreign key objects are built over entries of the description, so they go
// before it, whatever order the members are declared in.
CNRDB2Table::~CNRDB2Table() {
  m_pForeignKey.reset();
  m_pIndex.reset();
  m_pField.reset();
  m_pTableInfo.reset();
}

// The old state is dropped first and the new description is stored only once it has been read: if
// reading throws, the table is left empty, without description or connection, not half filled.
// Pointers got earlier from GetTableInfo end here.
CNRDB2Table* CNRDB2Table::Create(CNRDB2TableSet& tables, const std::u16string& name) {
  m_pTableInfo.reset();
  m_pTableSet = nullptr;
  auto info = std::make_unique<CNRDB2TableInfo>();
  info->Create(tables, name, 0);
  m_pTableInfo = std::move(info);
  m_pTableSet = &tables;
  return this;
}

// Compares without regard to case and returns the first match, so of two columns whose names
// differ only in case the later one is not found by name. Returns -1 when nothing matches.
int CNRDB2Table::GetFieldIndexByName(std::u16string name) {
  if (!m_pTableInfo) return -1;
  for (int i = 0; i < m_pTableInfo->m_Fields.GetSize(); ++i) {
    CNRFieldInfo* field = m_pTableInfo->m_Fields.GetAt(i);
    if (field && nr::EqualsNoCase(field->GetName(), name)) return i;
  }
  return -1;
}

int CNRDB2Table::GetFieldCount() { return m_pTableInfo ? m_pTableInfo->m_Fields.GetSize() : 0; }
int CNRDB2Table::GetIndexCount() { return m_pTableInfo ? m_pTableInfo->m_Indexes.GetSize() : 0; }
int CNRDB2Table::GetForeignKeyCount() { return m_pTableInfo ? m_pTableInfo->m_ForeignKeys.GetSize() : 0; }

std::u16string CNRDB2Table::GetFieldName(int position) {
  return NameAt(m_pTableInfo ? &m_pTableInfo->m_Fields : nullptr, position);
}
std::u16string CNRDB2Table::GetIndexName(int position) {
  return NameAt(m_pTableInfo ? &m_pTableInfo->m_Indexes : nullptr, position);
}
std::u16string CNRDB2Table::GetForeignKeyName(int position) {
  return NameAt(m_pTableInfo ? &m_pTableInfo->m_ForeignKeys : nullptr, position);
}
std::u16string CNRDB2Table::GetTableName() { return m_pTableInfo ? m_pTableInfo->GetName() : std::u16string(); }

// The object returned lives until the next GetField call, even one that fails, since the old one
// is released before the position is checked. Callers walking the fields must copy what they need
// from one before asking for the next, as the recordset does for its column plans.
CNRField* CNRDB2Table::GetField(int position) {
  m_pField.reset();
  if (!m_pTableInfo) return nullptr;
  if (position < 0 || position >= m_pTableInfo->m_Fields.GetSize()) return nullptr;
  auto* field = dynamic_cast<CNRDB2FieldInfo*>(m_pTableInfo->m_Fields.GetAt(position));
  if (field) m_pField = std::make_unique<CNRDB2Field>(this, field);
  return m_pField.get();
}

// The position is first turned into a name and the index is then looked up by that name. The
// result has the same short life as that of GetField.
CNRIndex* CNRDB2Table::GetIndex(int position) {
  m_pIndex.reset();
  if (!m_pTableInfo) return nullptr;
  auto* index = dynamic_cast<CNRDB2IndexInfo*>(m_pTableInfo->GetIndexByName(GetIndexName(position)));
  if (index) m_pIndex = std::make_unique<CNRDB2Index>(this, index);
  return m_pIndex.get();
}

CNRForeignKey* CNRDB2Table::GetForeignKey(int position) {
  m_pForeignKey.reset();
  if (!m_pTableInfo) return nullptr;
  auto* key = dynamic_cast<CNRDB2ForeignKeyInfo*>(m_pTableInfo->GetForeignKeyByName(GetForeignKeyName(position)));
  if (key) m_pForeignKey = std::make_unique<CNRDB2ForeignKey>(this, key);
  return m_pForeignKey.get();
}

CNRTableInfo* CNRDB2Table::GetTableInfo() { return m_pTableInfo.get(); }
CNRTableSet* CNRDB2Table::GetTableSet() { return m_pTableSet; }
// Null until Create has succeeded. A connection therefore implies a table set, which Change relies
// on when it refreshes.
CNRDatabaseConnection* CNRDB2Table::GetDatabaseConnection() {
  return m_pTableSet ? m_pTableSet->GetDatabaseConnection() : nullptr;
}

// Schema and table are quoted separately, so the dot between them stays a separator.
std::u16string CNRDB2Table::GetDB2TableName() {
  auto* connection = static_cast<CNRDB2DatabaseConnection*>(GetDatabaseConnection());
  if (!connection) throw CNRDB2Exception(u"Connection is not established.", 0);
  return nrdb2::QuoteName(connection->GetDatabaseSchema()) + u"." + nrdb2::QuoteName(GetTableName());
}

// Builds a select list in field order, in which some types are converted to text by the server.
// Converted columns carry no alias, so results are to be read by position, not by field name.
std::u16string CNRDB2Table::GetDB2TableFieldEnum() {
  if (!m_pTableInfo) throw CNRDB2Exception(u"Table object is not created.", 0);
  std::u16string list;
  for (CNRFieldInfo* field : m_pTableInfo->m_Fields) {
    if (!field) continue;
    // The comma depends on the text so far, not on a counter, so a skipped null entry leaves no
    // stray comma.
    if (!list.empty()) list += u",";
    const std::u16string name = nrdb2::QuoteName(field->GetName());
    const std::u16string type = field->GetSQLType();
    // The scale test has to come before the plain TIMESTAMP case, which would otherwise take these
    // columns too: scale 9 gives FF9, while scale 6 falls through to FF.
    if (nr::EqualsNoCase(type, u"XML"))
      list += nr::Format(u"XMLSERIALIZE(%s AS CLOB)", name);
    else if (nr::EqualsNoCase(type, u"TIMESTAMP") && field->GetSQLScale() > 6)  // FF alone gives 6 digits
      list += nr::Format(u"VARCHAR_FORMAT(%s, 'YYYY-MM-DD HH24:MI:SS.FF%d')", name, field->GetSQLScale());
    else if (nr::EqualsNoCase(type, u"TIMESTAMP"))
      list += nr::Format(u"VARCHAR_FORMAT(%s, 'YYYY-MM-DD HH24:MI:SS.FF')", name);
    else if (nr::EqualsNoCase(type, u"TIME"))
      list += nr::Format(u"CAST(%s AS VARCHAR(20))", name);
    else
      list += name;
  }
  if (list.empty()) throw CNRDB2Exception(u"No field objects in table.", 0);
  return list;
}

void CNRDB2Table::RequireConnection() {
  if (!GetDatabaseConnection()) throw CNRDB2Exception(u"Connection is not established.", 0);
}

// Callers run RequireConnection first, as the connection is used here unchecked. Without refresh
// the description stays as it was before the statement, so a new field is not yet counted or
// found. If the refresh itself throws, the statement has already run.
int CNRDB2Table::Change(const std::u16string& sql, int refresh) {
  auto* connection = static_cast<CNRDB2DatabaseConnection*>(GetDatabaseConnection());
  connection->Execute(sql).reset();
  if (refresh) {
    // Taken before Create, which drops the description the name comes from.
    const std::u16string name = GetTableName();
    Create(*m_pTableSet, name);
  }
  return 1;
}

int CNRDB2Table::AddFieldEx(CNRFieldInfo* field, int refresh) {
  // The cast gives null for a null argument as well as for a description of another kind, so both
  // end in the same exception before anything is sent.
  auto* db2Field = dynamic_cast<CNRDB2FieldInfo*>(field);
  if (!db2Field) throw CNRDB2Exception(u"Invalid argument.", 0);
  RequireConnection();
  return Change(nr::Format(u"ALTER TABLE %s ADD %s %s", GetDB2TableName(), nrdb2::QuoteName(db2Field->GetName()),
                           db2Field->GetDB2FieldFullDefenition()),
                refresh);
}

int CNRDB2Table::AddIndexEx(CNRIndexInfo* index, int refresh) {
  auto* db2Index = dynamic_cast<CNRDB2IndexInfo*>(index);
  if (!db2Index) throw CNRDB2Exception(u"Invalid argument.", 0);
  RequireConnection();
  const std::u16string name = nrdb2::QuoteName(db2Index->GetName());
  std::u16string sql;
  // Primary key is tested before unique, so an index marked as both becomes the primary key. These
  // two forms are made as constraints, which is why RemoveIndex cannot simply drop them as
  // indexes.
  if (db2Index->GetPrimaryKey())
    sql = nr::Format(u"ALTER TABLE %s ADD CONSTRAINT %s PRIMARY KEY (%s)", GetDB2TableName(), name,
                     db2Index->BuildDB2FieldsEnum());
  else if (db2Index->GetUnique())
    sql = nr::Format(u"ALTER TABLE %s  ADD CONSTRAINT  %s UNIQUE (%s)", GetDB2TableName(), name,
                     db2Index->BuildDB2FieldsEnum());
  else
    sql = nr::Format(u"CREATE INDEX %s ON %s (%s)", name, GetDB2TableName(), db2Index->BuildDB2FieldsEnum());
  return Change(sql, refresh);
}

int CNRDB2Table::AddForeignKeyEx(CNRForeignKeyInfo* key, int refresh) {
  auto* db2Key = dynamic_cast<CNRDB2ForeignKeyInfo*>(key);
  if (!db2Key) throw CNRDB2Exception(u"Invalid argument.", 0);
  RequireConnection();
  return Change(nr::Format(u"ALTER TABLE %s ADD %s", GetDB2TableName(), db2Key->DB2BuildQuery()), refresh);
}

int CNRDB2Table::RemoveField(std::u16string name, int refresh) {
  RequireConnection();
  return Change(nr::Format(u"ALTER TABLE %s DROP %s", GetDB2TableName(), nrdb2::QuoteName(name)), refresh);
}

int CNRDB2Table::RemoveIndex(std::u16string name, int refresh) {
  RequireConnection();
  // The kind of index decides the statement, so it must be in the description: one added without
  // refresh is not found here until the table is read again.
  auto* index = m_pTableInfo ? dynamic_cast<CNRDB2IndexInfo*>(m_pTableInfo->GetIndexByName(name)) : nullptr;
  if (!index) throw CNRDB2Exception(u"No index with such name.", 0);
  auto* connection = static_cast<CNRDB2DatabaseConnection*>(GetDatabaseConnection());
  std::u16string sql;
  // A table has at most one primary key, so no name is needed to drop it.
  if (index->GetPrimaryKey())
    sql = nr::Format(u"ALTER TABLE %s DROP PRIMARY KEY", GetDB2TableName());
  // A unique index the catalog keeps for a unique constraint (the way AddIndexEx makes
  // them) can only go with its constraint: DROP INDEX fails on it.
  else if (index->GetIsConstraint() || (index->GetUnique() && index->GetSystemRequired()))
    sql = nr::Format(u"ALTER TABLE %s DROP CONSTRAINT %s", GetDB2TableName(), nrdb2::QuoteName(index->GetName()));
  else
    sql = nr::Format(u"DROP INDEX %s.%s", nrdb2::QuoteName(connection->GetDatabaseSchema()),
                     nrdb2::QuoteName(index->GetName()));
  return Change(sql, refresh);
}

// Unlike RemoveIndex, this does not look the name up first; a wrong name is left for the server to
// reject.
int CNRDB2Table::RemoveForeignKey(std::u16string name, int refresh) {
  RequireConnection();
  return Change(nr::Format(u"ALTER TABLE %s DROP CONSTRAINT %s", GetDB2TableName(), nrdb2::QuoteName(name)), refresh);
}

// Renaming and clearing are not supported for this engine: these calls throw whatever their
// arguments and change nothing.
int CNRDB2Table::RenameField(int, std::u16string, int) { throw CNRDB2Exception(u"Call not implemented.", 0); }
int CNRDB2Table::RenameField(std::u16string, std::u16string, int) {
  throw CNRDB2Exception(u"Call not implemented.", 0);
}
int CNRDB2Table::ClearAll() { throw CNRDB2Exception(u"Call not implemented.", 0); }
