/*
 * Lists a schema's tables and issues the DDL for whole tables. Create must succeed first: it fills
 * m_Names, puts the cursor on the first name and only then stores the connection that the
 * statement methods test for. Moves change just m_nCursor, where -1 means no current table.
 * Statements are built with QualifiedName and sent through Run; they leave m_Names as it was, so
 * the list shows a new, dropped or renamed table only after another Create. Failures are thrown,
 * not returned.
 */
#include "engines/db2/live/NRDB2TableSet.h"

#include "engines/NRTablePartFailures.h"
#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2Values.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "model/NRForeignKeyInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Format.h"

using nrdb2::LinkCall;

CNRDB2TableSet::~CNRDB2TableSet() = default;

std::u16string CNRDB2TableSet::GetTableName() {
  return m_nCursor < 0 ? std::u16string() : m_Names[static_cast<std::size_t>(m_nCursor)];
}

CNRDatabaseConnection* CNRDB2TableSet::GetDatabaseConnection() { return m_pConnection; }

int CNRDB2TableSet::MoveFirst() {
  m_nCursor = m_Names.empty() ? -1 : 0;
  return m_Names.empty() ? 0 : 1;
}

int CNRDB2TableSet::MoveNext() {
  // Once at -1 the cursor stays there until MoveFirst, MoveTo or Create. With three names, a call
  // at index 2 sets -1 and still returns 1, so loops have to test GetEOF rather than this result.
  if (m_nCursor < 0) return 0;
  m_nCursor = m_nCursor + 1 < static_cast<int>(m_Names.size()) ? m_nCursor + 1 : -1;
  return 1;
}

int CNRDB2TableSet::MovePrev() {
  if (m_nCursor < 0) return 0;
  // From index 0 this gives -1, the same state as past the end: a following MoveNext returns 0 and
  // does not go back to the first name.
  --m_nCursor;
  return 1;
}

// The comparison is exact, case included. An unknown name returns 0 and leaves the cursor where it
// was.
int CNRDB2TableSet::MoveTo(std::u16string name) {
  for (std::size_t i = 0; i < m_Names.size(); ++i)
    if (m_Names[i] == name) {
      m_nCursor = static_cast<int>(i);
      return 1;
    }
  return 0;
}

void CNRDB2TableSet::Create(CNRDB2DatabaseConnection& connection) {
  // State is reset before anything can throw, so a failed Create leaves an empty, unconnected set
  // instead of names from an earlier connection.
  m_pConnection = nullptr;
  m_nCursor = -1;
  m_Names.clear();
  auto link = connection.GetDB2();
  if (!link) throw CNRDB2Exception(u"Connection is not established.", 0);
  const std::u16string schema = connection.GetDatabaseSchema();
  LinkCall([&] {
    auto rows = link->OpenTablesSchema();
    try {
      // The filter keeps views and other schemas out. The schema stands inside a quoted literal,
      // so an apostrophe in it has to be doubled or it would end the literal early.
      rows->SetFilter(nr::Format(u"TABLE_TYPE='TABLE' AND TABLE_SCHEMA='%s'", nrdb2::DoubleApostrophes(schema)));
      for (; !rows->IsEOF(); rows->MoveNext()) m_Names.push_back(nrdb2::ValueText(rows->Value(u"TABLE_NAME")));
      rows->Close();
    } catch (...) {
      // A partly read list is dropped and the row set closed before the rethrow, which LinkCall
      // then turns into CNRDB2Exception if it is a LinkError.
      m_Names.clear();
      if (rows->IsOpen()) rows->Close();
      throw;
    }
  });
  m_nCursor = m_Names.empty() ? -1 : 0;
  m_pConnection = &connection;
}

std::u16string CNRDB2TableSet::QualifiedName(const std::u16string& table) {
  // Uses m_pConnection unchecked, so callers test it first.
  return nrdb2::QuoteName(m_pConnection->GetDatabaseSchema()) + u"." + nrdb2::QuoteName(table);
}

void CNRDB2TableSet::Run(const std::u16string& sql) {
  auto rows = m_pConnection->Execute(sql);
  rows.reset();
}

int CNRDB2TableSet::AddTableEx(CNRTableInfo* table, int) {
  if (!table) throw CNRDB2Exception(u"Invalid argument.", 0);
  if (!m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  std::u16string columns;
  // The whole column list is built before any SQL runs, so a bad field leaves the database
  // untouched. Fields that are null or not selected are skipped.
  for (CNRFieldInfo* field : table->m_Fields) {
    if (!field || !field->GetSelected()) continue;
    auto* db2Field = dynamic_cast<CNRDB2FieldInfo*>(field);
    // A column left out without a word would lose its values unnoticed.
    if (!db2Field) throw CNRDB2Exception(nr::Format(u"Field %s is not a DB2 field.", field->GetName()), 0);
    if (!columns.empty()) columns += u",";
    columns += nr::Format(u"%s %s", nrdb2::QuoteName(db2Field->GetName()), db2Field->GetDB2FieldFullDefenition());
  }
  if (columns.empty()) throw CNRDB2Exception(u"No fields.", 0);
  Run(nr::Format(u"CREATE TABLE %s (%s)", QualifiedName(table->GetName()), columns));
  if (table->GetCopyIndexes() || table->GetCopyForeignKeys()) {
    // The table stays whatever becomes of its indexes and keys: each is tried, and those that
    // failed are reported together once the last was tried.
    CNRTablePartFailures failures;
    CNRDB2Table live;
    // Binding reads the catalog's description of the table, so it can only follow the CREATE
    // TABLE.
    live.Create(*this, table->GetName());
    if (table->GetCopyIndexes())
      for (CNRIndexInfo* index : table->m_Indexes)
        if (index && index->GetSelected())
          failures.Try(CNRTablePartFailures::Index(index->GetName()), [&] { live.AddIndexEx(index, 1); });
    if (table->GetCopyForeignKeys())
      for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
        if (key && key->GetSelected())
          failures.Try(CNRTablePartFailures::ForeignKey(key->GetName()), [&] { live.AddForeignKeyEx(key, 1); });
    if (failures.Any())
      throw CNRDB2Exception(failures.Text(table->GetName()), static_cast<unsigned int>(failures.FirstCode()));
  }
  return 1;
}

int CNRDB2TableSet::RemoveTable(std::u16string name, int) {
  if (!m_pConnection) throw CNRDB2Exception(u"", 0);
  Run(nr::Format(u"DROP TABLE %s", QualifiedName(name)));
  return 1;
}

int CNRDB2TableSet::TruncateTable(std::u16string name) {
  if (!m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  Run(nr::Format(u"DELETE FROM %s", QualifiedName(name)));
  return 1;
}

int CNRDB2TableSet::RenameTable(std::u16string oldName, std::u16string newName, int) {
  if (!m_pConnection) throw CNRDB2Exception(u"Connection is not established.", 0);
  // DB2 takes the new name without a schema, as a rename cannot move a table to another one.
  Run(nr::Format(u"RENAME TABLE %s TO %s", QualifiedName(oldName), nrdb2::QuoteName(newName)));
  return 1;
}
