/*
 * Keeps the table names of one schema of an MS SQL Server connection, walks them with a cursor,
 * and runs the statements that change whole tables. Create must come first: it binds the
 * connection, takes its schema and loads the names through Refresh, and Connection throws until
 * that has happened. A cursor of -1 means there is no current table. Adding, dropping and renaming
 * a table reload the list, which puts the cursor back on the first name; adding and renaming then
 * look for the table concerned.
 */
#include "engines/mssql/live/NRMSSQLTableSet.h"

#include "engines/NRTablePartFailures.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLDdl.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "standins/mssql/api/MsServer.h"

CNRMSSQLTableSet::~CNRMSSQLTableSet() = default;

void CNRMSSQLTableSet::Create(CNRDatabaseConnection* connection) {
  // The cast gives null for a null pointer as well as for another engine's connection, so both end
  // in error 50004. The set holds a plain pointer and does not delete it, so the connection must
  // outlive the set.
  m_pConnection = dynamic_cast<CNRMSSQLDatabaseConnection*>(connection);
  if (!m_pConnection) throw CNRMSSQLException(u"The connection is not an MS SQL Server connection.", 50004);
  // Copied here only: a schema set on the connection later is not seen until Create runs again.
  m_strSchema = m_pConnection->Schema();
  Refresh();
}

void CNRMSSQLTableSet::Refresh() {
  m_Names = Connection().Session().TableNames(m_strSchema);
  m_nCursor = m_Names.empty() ? -1 : 0;
}

CNRMSSQLDatabaseConnection& CNRMSSQLTableSet::Connection() {
  if (!m_pConnection) throw CNRMSSQLException(u"The table set has no connection.", 50003);
  return *m_pConnection;
}

CNRDatabaseConnection* CNRMSSQLTableSet::GetDatabaseConnection() { return m_pConnection; }

std::u16string CNRMSSQLTableSet::GetTableName() {
  if (GetEOF()) throw CNRMSSQLException(u"No current table.", 50020);
  return m_Names[static_cast<std::size_t>(m_nCursor)];
}

int CNRMSSQLTableSet::MoveFirst() {
  m_nCursor = m_Names.empty() ? -1 : 0;
  return m_nCursor >= 0;
}
int CNRMSSQLTableSet::MoveNext() {
  // Stepping cannot leave -1. With two names the cursor goes 0, 1, -1, and then MoveFirst, a
  // successful MoveTo or a Refresh is needed to have a current table again.
  if (m_nCursor < 0) return 0;
  ++m_nCursor;
  if (m_nCursor >= static_cast<int>(m_Names.size())) m_nCursor = -1;
  return m_nCursor >= 0;
}
int CNRMSSQLTableSet::MovePrev() {
  // Stepping back from the first name also ends the walk; it does not stay on the first name.
  if (m_nCursor <= 0) {
    m_nCursor = -1;
    return 0;
  }
  --m_nCursor;
  return 1;
}
int CNRMSSQLTableSet::MoveTo(std::u16string name) {
  for (std::size_t k = 0; k < m_Names.size(); ++k)
    if (nr::EqualsNoCase(m_Names[k], name)) {
      m_nCursor = static_cast<int>(k);
      return 1;
    }
  // A miss leaves the cursor where it was, so callers must look at the result before they use the
  // current name.
  return 0;
}

std::u16string CNRMSSQLTableSet::CorrectName(std::u16string name) {
  name = nr::Trim(name);
  if (name.size() > 128) name.resize(128);
  return name;
}

std::u16string CNRMSSQLTableSet::GetSpecialSymbols() { return Connection().GetSpecialSymbols(); }

std::u16string CNRMSSQLTableSet::SchemaOf(CNRTableInfo* table) const {
  // A schema set on the table itself wins. Descriptions from other engines fail the cast and, like
  // an empty schema, fall back to the schema of this set.
  if (auto* ms = dynamic_cast<CNRMSSQLTableInfo*>(table); ms && !ms->GetTableSchema().empty()) return ms->GetTableSchema();
  return m_strSchema;
}

int CNRMSSQLTableSet::AddTableEx(CNRTableInfo* table, int) {
  if (!table) throw CNRMSSQLException(u"Invalid argument.", 50021);
  const std::u16string schema = SchemaOf(table);
  const bool indexes = table->GetCopyIndexes() != 0;
  // The primary key, too, is added after the table: a key that cannot be made must not cost
  // the table. Each index and key is tried; those that failed are reported together.
  Connection().Execute(nr::mssql::CreateTableSql(table, schema));
  Refresh();
  MoveTo(table->GetName());
  // From here on the table exists. An error in CREATE TABLE itself is not collected but leaves the
  // method at once.
  CNRTablePartFailures failures;
  if (indexes)
    for (CNRIndexInfo* index : table->m_Indexes)
      if (index && index->GetSelected())
        failures.Try(CNRTablePartFailures::Index(index->GetName()), [&] {
          Connection().Execute(nr::mssql::AddIndexSql(index, schema, table->GetName()));
        });
  // Foreign keys come after the indexes, since a key that refers to its own table needs that
  // table's primary key or unique index to be there already.
  if (table->GetCopyForeignKeys())
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
      if (key && key->GetSelected())
        failures.Try(CNRTablePartFailures::ForeignKey(key->GetName()), [&] {
          Connection().Execute(nr::mssql::AddForeignKeySql(key, schema, table->GetName()));
        });
  // The table and the parts that worked stay in place; the exception carries the code of the first
  // failure.
  if (failures.Any()) throw CNRMSSQLException(failures.Text(table->GetName()), failures.FirstCode());
  return 1;
}

int CNRMSSQLTableSet::RemoveTable(std::u16string name, int) {
  Connection().Execute(u"DROP TABLE " + nr::mssql::TableRef(m_strSchema, name));
  Refresh();
  return 1;
}

int CNRMSSQLTableSet::TruncateTable(std::u16string name) {
  // The set of names does not change, so there is no Refresh and the cursor keeps its place.
  Connection().Execute(u"TRUNCATE TABLE " + nr::mssql::TableRef(m_strSchema, name));
  return 1;
}

int CNRMSSQLTableSet::RenameTable(std::u16string oldName, std::u16string newName, int) {
  using nr::mssql::BracketName;
  using nr::mssql::QuoteString;
  // sp_rename reads the old name as a bracketed path but takes the new name literally, so brackets
  // around the new one would become part of it. Renaming Old to New in dbo sends EXEC sp_rename
  // N'[dbo].[Old]', N'New'.
  Connection().Execute(u"EXEC sp_rename N" + QuoteString(BracketName(m_strSchema) + u"." + BracketName(oldName)) + u", N" +
                       QuoteString(newName));
  Refresh();
  MoveTo(newName);
  return 1;
}
