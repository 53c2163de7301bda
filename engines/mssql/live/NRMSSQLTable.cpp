/*
 * Keeps an in-memory picture of one database table in step with the store. Create binds the object
 * to a table set, a schema and a name, then Refresh reads the stored description and builds the
 * lists of fields, indexes and foreign keys from it. Methods that alter the table build T-SQL, run
 * it and refresh, so the lists follow the database instead of being edited by hand. Refresh
 * matches objects by name, which is why both renaming methods set the new name before they call
 * it. Trigger calls go straight to the session and leave the lists alone.
 */
#include "engines/mssql/live/NRMSSQLTable.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLCatalog.h"
#include "engines/mssql/live/NRMSSQLDdl.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLLiveObjects.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"
#include "standins/mssql/api/MsServer.h"

using nr::mssql::BracketName;
using nr::mssql::QuoteString;

namespace {
// Finds the live object named `name`, or -1.
template <typename List, typename NameOf>
int Find(const List& list, const std::u16string& name, NameOf nameOf) {
  // Empty slots are skipped because Refresh moves matched objects out of the list while it is
  // still searching it. The comparison ignores case, so "qty" finds "Qty".
  for (std::size_t k = 0; k < list.size(); ++k)
    if (list[k] && nr::EqualsNoCase(nameOf(*list[k]), name)) return static_cast<int>(k);
  return -1;
}

}  // namespace

// Defined here rather than in the header: destroying the owned lists needs the complete field,
// index and key types, which the header only forward-declares.
CNRMSSQLTable::CNRMSSQLTable() = default;
CNRMSSQLTable::~CNRMSSQLTable() = default;

void CNRMSSQLTable::Create(CNRTableSet* tableSet, std::u16string name, std::u16string schema, int) {
  // The cast gives null both for a null argument and for a table set of another engine, so the one
  // test below covers both.
  m_pTableSet = dynamic_cast<CNRMSSQLTableSet*>(tableSet);
  if (!m_pTableSet || !m_pTableSet->GetMSSQLConnection())
    throw CNRMSSQLException(u"The table set is not an MS SQL Server table set.", 50022);
  m_strSchema = schema.empty() ? m_pTableSet->GetTableSchema() : schema;
  m_strName = std::move(name);
  Refresh();
}

CNRMSSQLDatabaseConnection& CNRMSSQLTable::Connection() {
  // Throws where GetDatabaseConnection returns null, so code in this class can use the reference
  // without testing it.
  if (!m_pTableSet || !m_pTableSet->GetMSSQLConnection()) throw CNRMSSQLException(u"The table has no connection.", 50003);
  return *m_pTableSet->GetMSSQLConnection();
}

CNRDatabaseConnection* CNRMSSQLTable::GetDatabaseConnection() {
  return m_pTableSet ? m_pTableSet->GetDatabaseConnection() : nullptr;
}
CNRTableSet* CNRMSSQLTable::GetTableSet() { return m_pTableSet; }

std::u16string CNRMSSQLTable::GetQualifiedName() const { return nr::mssql::TableRef(m_strSchema, m_strName); }

// The description is read before any member changes: if the read throws, the table keeps its
// previous name, description and lists.
void CNRMSSQLTable::Refresh() {
  std::unique_ptr<CNRMSSQLTableInfo> info;
  try {
    info.reset(nr::mssql::ReadTableInfo(Connection(), m_strSchema, m_strName));
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
  m_strName = info->GetName();
  // Callers may still hold the pointer GetTableInfo gave them, so the old description is kept
  // rather than freed.
  if (m_pTableInfo) m_RetiredInfos.push_back(std::move(m_pTableInfo));
  m_pTableInfo = std::move(info);

  std::vector<std::u16string> fields, indexes, keys;
  for (CNRFieldInfo* f : m_pTableInfo->m_Fields) fields.push_back(f->GetName());
  for (CNRIndexInfo* i : m_pTableInfo->m_Indexes) indexes.push_back(i->GetName());
  for (CNRForeignKeyInfo* k : m_pTableInfo->m_ForeignKeys) keys.push_back(k->GetName());

  // The new list takes the order of the description and reuses the live object of the same name.
  // With live fields A, B, C and stored fields A, C, D, the objects A and C move over, D is
  // created, and B stays behind in the old list.
  std::vector<std::unique_ptr<CNRMSSQLField>> nextFields;
  for (const auto& name : fields) {
    int at = Find(m_Fields, name, [](CNRMSSQLField& f) { return f.GetFieldName(); });
    if (at >= 0) {
      nextFields.push_back(std::move(m_Fields[static_cast<std::size_t>(at)]));
      // The match ignores case, so the reused field takes the stored spelling here.
      nextFields.back()->Rename(name);
    } else {
      auto field = std::make_unique<CNRMSSQLField>();
      field->Create(this, name);
      nextFields.push_back(std::move(field));
    }
  }
  // Whatever was not moved out has no stored counterpart any more. It is retired, not destroyed,
  // so pointers handed out by GetField stay valid.
  for (auto& f : m_Fields)
    if (f) m_RetiredFields.push_back(std::move(f));
  m_Fields = std::move(nextFields);

  std::vector<std::unique_ptr<CNRMSSQLIndex>> nextIndexes;
  for (const auto& name : indexes) {
    int at = Find(m_Indexes, name, [](CNRMSSQLIndex& i) { return i.GetIndexName(); });
    if (at >= 0) nextIndexes.push_back(std::move(m_Indexes[static_cast<std::size_t>(at)]));
    else nextIndexes.push_back(std::make_unique<CNRMSSQLIndex>(this, name));
  }
  for (auto& i : m_Indexes)
    if (i) m_RetiredIndexes.push_back(std::move(i));
  m_Indexes = std::move(nextIndexes);

  std::vector<std::unique_ptr<CNRMSSQLForeignKey>> nextKeys;
  for (const auto& name : keys) {
    int at = Find(m_ForeignKeys, name, [](CNRMSSQLForeignKey& k) { return k.GetForeignKeyName(); });
    if (at >= 0) nextKeys.push_back(std::move(m_ForeignKeys[static_cast<std::size_t>(at)]));
    else nextKeys.push_back(std::make_unique<CNRMSSQLForeignKey>(this, name));
  }
  for (auto& k : m_ForeignKeys)
    if (k) m_RetiredForeignKeys.push_back(std::move(k));
  m_ForeignKeys = std::move(nextKeys);
}

void CNRMSSQLTable::Change(std::u16string_view tsql) {
  // If the statement throws, the refresh is not reached and the lists stay as they were.
  Connection().Execute(tsql);
  Refresh();
}

int CNRMSSQLTable::GetFieldIndexByName(std::u16string name) {
  return Find(m_Fields, name, [](CNRMSSQLField& f) { return f.GetFieldName(); });
}
int CNRMSSQLTable::GetIndexIndexByName(std::u16string name) {
  return Find(m_Indexes, name, [](CNRMSSQLIndex& i) { return i.GetIndexName(); });
}

namespace {
template <typename T>
T* At(std::vector<std::unique_ptr<T>>& list, int position) {
  // The sign is tested before the cast, since a negative position would turn into a huge unsigned
  // one. A list of three accepts 0 to 2.
  if (position < 0 || static_cast<std::size_t>(position) >= list.size()) return nullptr;
  return list[static_cast<std::size_t>(position)].get();
}
}  // namespace

// These three return null for a position out of range, while the name getters below throw.
CNRField* CNRMSSQLTable::GetField(int position) { return At(m_Fields, position); }
CNRIndex* CNRMSSQLTable::GetIndex(int position) { return At(m_Indexes, position); }
CNRForeignKey* CNRMSSQLTable::GetForeignKey(int position) { return At(m_ForeignKeys, position); }

std::u16string CNRMSSQLTable::GetFieldName(int position) {
  auto* f = At(m_Fields, position);
  if (!f) throw CNRMSSQLException(u"Field position out of range.", 50023);
  return f->GetFieldName();
}
std::u16string CNRMSSQLTable::GetIndexName(int position) {
  auto* i = At(m_Indexes, position);
  if (!i) throw CNRMSSQLException(u"Index position out of range.", 50024);
  return i->GetIndexName();
}
std::u16string CNRMSSQLTable::GetForeignKeyName(int position) {
  auto* k = At(m_ForeignKeys, position);
  if (!k) throw CNRMSSQLException(u"Foreign key position out of range.", 50025);
  return k->GetForeignKeyName();
}

int CNRMSSQLTable::SetTableName(std::u16string name) {
  if (!m_pTableSet) return 0;
  m_pTableSet->RenameTable(m_strName, name, 1);
  // Refresh looks the table up by m_strName, so the new name has to be in place first.
  m_strName = std::move(name);
  Refresh();
  return 1;
}

int CNRMSSQLTable::AddFieldEx(CNRFieldInfo* field, int) {
  if (!field) throw CNRMSSQLException(u"Invalid argument.", 50021);
  // The unnamed last argument has no effect: the table is read again after each change.
  Change(u"ALTER TABLE " + GetQualifiedName() + u" ADD " + nr::mssql::ColumnDefinition(field));
  return 1;
}

int CNRMSSQLTable::AddIndexEx(CNRIndexInfo* index, int) {
  if (!index) throw CNRMSSQLException(u"Invalid argument.", 50021);
  Change(nr::mssql::AddIndexSql(index, m_strSchema, m_strName));
  return 1;
}

int CNRMSSQLTable::AddForeignKeyEx(CNRForeignKeyInfo* key, int) {
  if (!key) throw CNRMSSQLException(u"Invalid argument.", 50021);
  Change(nr::mssql::AddForeignKeySql(key, m_strSchema, m_strName));
  return 1;
}

int CNRMSSQLTable::RemoveField(std::u16string name, int) {
  Change(u"ALTER TABLE " + GetQualifiedName() + u" DROP COLUMN " + BracketName(name));
  return 1;
}

int CNRMSSQLTable::RemoveIndex(std::u16string name, int) {
  // The name is checked against the description last read, so an unknown one is refused before any
  // SQL is sent.
  CNRIndexInfo* index = m_pTableInfo->GetIndexByName(name);
  if (!index) throw CNRMSSQLException(nr::Format(u"Cannot drop the index '%s', because it does not exist.", name), 3701);
  // Keys are constraints of the table; other indexes stand alone.
  bool constraint = index->GetPrimaryKey();
  // A unique index may be a constraint or stand alone. It counts as a constraint when the schema's
  // sqlite_master has no index under its stored name. The distinction matters because the two are
  // dropped with different statements.
  if (!constraint && index->GetUnique()) {
    auto found = Connection().Execute(u"SELECT name FROM " + nr::mssql::QuoteName(m_strSchema) +
                                      u".sqlite_master WHERE type = 'index' AND name = " +
                                      QuoteString(nr::mssql::StoredIndexName(name, m_strName)));
    constraint = found.rows.empty();
  }
  if (constraint) Change(u"ALTER TABLE " + GetQualifiedName() + u" DROP CONSTRAINT " + BracketName(name));
  else Change(u"DROP INDEX " + BracketName(name) + u" ON " + GetQualifiedName());
  return 1;
}

int CNRMSSQLTable::RemoveForeignKey(std::u16string name, int) {
  Change(u"ALTER TABLE " + GetQualifiedName() + u" DROP CONSTRAINT " + BracketName(name));
  return 1;
}

int CNRMSSQLTable::RenameField(std::u16string oldName, std::u16string newName, int) {
  // The position is looked up under the old name, before the live field is renamed.
  int at = GetFieldIndexByName(oldName);
  // Each part is bracketed first and the joined name is then quoted as one string: field Qty of
  // dbo.Orders is passed as N'[dbo].[Orders].[Qty]'. The new name goes without brackets, because
  // sp_rename would take them as part of the name.
  Connection().Execute(u"EXEC sp_rename N" +
                       QuoteString(BracketName(m_strSchema) + u"." + BracketName(m_strName) + u"." + BracketName(oldName)) +
                       u", N" + QuoteString(newName) + u", 'COLUMN'");
  // Change cannot be used here, as this step must fall between the statement and the refresh.
  // Without it Refresh would find no field under the new name, retire the live object and create
  // another, and callers would be left holding the retired one.
  if (at >= 0) m_Fields[static_cast<std::size_t>(at)]->Rename(newName);
  Refresh();
  return 1;
}

int CNRMSSQLTable::ClearAll() { throw CNRMSSQLException(u"Call not implemented.", 50026); }

int CNRMSSQLTable::IsExistTrigger(std::u16string& name) {
  try {
    // The lookup uses the schema and the trigger name only; the table's own name plays no part.
    return Connection().Session().TriggerExists(m_strSchema, name) ? 1 : 0;
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
}

namespace {
// Shared by the three Create...Trigger methods, which differ only in the kind they pass. Store
// errors are rethrown as CNRMSSQLException, as in the other trigger calls.
void MakeTrigger(CNRMSSQLTable& t, nr::mssql::MsTriggerKind kind, const std::u16string& name, int modify) {
  try {
    t.Connection().Session().CreateHistoryTrigger(t.GetSchema(), t.GetTableName(), kind, name, modify != 0);
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
}
}  // namespace

void CNRMSSQLTable::CreateInsertTrigger(std::u16string& name, int modify) {
  MakeTrigger(*this, nr::mssql::MsTriggerKind::Insert, name, modify);
}
void CNRMSSQLTable::CreateUpdateTrigger(std::u16string& name, int modify) {
  MakeTrigger(*this, nr::mssql::MsTriggerKind::Update, name, modify);
}
void CNRMSSQLTable::CreateDeleteTrigger(std::u16string& name, int modify) {
  MakeTrigger(*this, nr::mssql::MsTriggerKind::Delete, name, modify);
}
void CNRMSSQLTable::DropTrigger(std::u16string& name) {
  try {
    Connection().Session().DropTrigger(m_strSchema, name);
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
}
