/*
 * Changes the columns, indexes and foreign keys of an existing table by editing a copy of the
 * current description and applying it as a whole. Columns go through Alter, which has the store
 * replace the column in place; indexes and foreign keys go through Replace, which removes and adds
 * them by way of the table. The objects find their description by name, so after a change that may
 * rename them they must take over the new name, or the next Info() throws.
 */
#include "engines/mssql/live/NRMSSQLLiveObjects.h"

#include <memory>

#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLDdl.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "standins/mssql/api/MsServer.h"

CNRMSSQLField::~CNRMSSQLField() = default;

void CNRMSSQLField::Create(CNRTable* table, std::u16string name) {
  m_pTable = dynamic_cast<CNRMSSQLTable*>(table);
  if (!m_pTable) throw CNRMSSQLException(u"The table is not an MS SQL Server table.", 50027);
  // Checked at binding, so a wrong name fails here and not at first use. 207 is SQL Server's own
  // number for an invalid column name.
  if (!m_pTable->Info()->GetFieldByName(name))
    throw CNRMSSQLException(u"Invalid column name '" + name + u"'.", 207);
  m_strName = std::move(name);
}

// Looks the column up anew on each call and caches nothing. A description that is missing and one
// of another kind give the same error.
CNRMSSQLFieldInfo* CNRMSSQLField::Info() {
  auto* info = m_pTable ? dynamic_cast<CNRMSSQLFieldInfo*>(m_pTable->Info()->GetFieldByName(m_strName)) : nullptr;
  if (!info) throw CNRMSSQLException(u"Invalid column name '" + m_strName + u"'.", 207);
  return info;
}

// A field has no table until Create, so these three give null before it instead of failing.
CNRDatabaseConnection* CNRMSSQLField::GetDatabaseConnection() { return m_pTable ? m_pTable->GetDatabaseConnection() : nullptr; }
CNRTableSet* CNRMSSQLField::GetTableSet() { return m_pTable ? m_pTable->GetTableSet() : nullptr; }
CNRTable* CNRMSSQLField::GetTable() { return m_pTable; }

// ColumnDefinition writes the complete column, so the description passed in must also carry the
// parts that stay the same. Making a nullable int column Qty not nullable sends [Qty] int NOT
// NULL, not just the flag.
int CNRMSSQLField::Alter(CNRMSSQLFieldInfo& changed) {
  try {
    // m_strName still holds the old name here and tells the store which column to replace; the
    // definition carries the new one.
    m_pTable->Connection().Session().ReplaceColumn(m_pTable->GetSchema(), m_pTable->GetTableName(), m_strName,
                                                   nr::mssql::ColumnDefinition(&changed));
  } catch (const nr::mssql::MsStoreError& e) {
    throw CNRMSSQLException(e);
  }
  // Set only after the store has accepted the change, and before anything looks the column up
  // again in the refreshed description.
  m_strName = changed.GetName();
  m_pTable->Refresh();
  return 1;
}

int CNRMSSQLField::SetFieldInfo(CNRFieldInfo* field, int) {
  if (!field) throw CNRMSSQLException(u"Invalid argument.", 50021);
  std::unique_ptr<CNRMSSQLFieldInfo> changed;
  if (auto* ms = dynamic_cast<CNRMSSQLFieldInfo*>(field)) {
    // A full copy, so identity start and step and the default's text come along too.
    changed = std::make_unique<CNRMSSQLFieldInfo>(*ms);
  } else {  // a description of another kind: its plain parts
    changed = std::make_unique<CNRMSSQLFieldInfo>();
    changed->SetName(field->GetName());
    changed->SetSQLType(field->GetSQLType());
    changed->SetSQLLength(field->GetSQLLength());
    changed->SetSQLScale(field->GetSQLScale());
    changed->SetNULLable(field->GetNULLable());
    changed->SetAutoIncrement(field->GetAutoIncrement());
    changed->SetDefault(field->GetDefault(), u"");
  }
  // A description without a name keeps the column's present one.
  if (changed->GetName().empty()) changed->SetName(m_strName);
  return Alter(*changed);
}

// A rename goes through the table and not through Alter. The index only shows whether the column
// still exists; if it does not, the result is 0 and nothing is sent.
int CNRMSSQLField::SetFieldName(std::u16string name, int flag) {
  int at = m_pTable->GetFieldIndexByName(m_strName);
  return at >= 0 ? m_pTable->RenameField(m_strName, std::move(name), flag) : 0;
}

int CNRMSSQLField::SetDefault(CNRVariant* value, int) {
  CNRMSSQLFieldInfo changed(*Info());
  // The parentheses are added here because ColumnDefinition puts a default's text in unchanged.
  changed.SetDefault(value, value && !value->IsNULL() ? u"(" + MsSqlLiteral(value) + u")" : u"");
  return Alter(changed);
}

int CNRMSSQLField::SetSQLType(std::u16string type, std::int32_t length, std::int32_t scale, int) {
  // The setters edit a copy, so if the store refuses the change the table's description still
  // matches the server.
  CNRMSSQLFieldInfo changed(*Info());
  changed.SetSQLType(std::move(type));
  // Length and scale are replaced along with the type, so the caller must pass values that fit the
  // new type.
  changed.SetSQLLength(length);
  changed.SetSQLScale(scale);
  return Alter(changed);
}

int CNRMSSQLField::SetSQLLength(std::int32_t length, std::int32_t scale, int) {
  CNRMSSQLFieldInfo changed(*Info());
  changed.SetSQLLength(length);
  changed.SetSQLScale(scale);
  return Alter(changed);
}

int CNRMSSQLField::SetNullable(int nullable, int) {
  CNRMSSQLFieldInfo changed(*Info());
  changed.SetNULLable(nullable);
  return Alter(changed);
}

// Indexes: a change drops the index and makes it again as described.
CNRMSSQLIndex::~CNRMSSQLIndex() = default;

// Found by name in the table's present description, which keeps ownership of the result.
CNRIndexInfo* CNRMSSQLIndex::Info() {
  CNRIndexInfo* info = m_pTable ? m_pTable->Info()->GetIndexByName(m_strName) : nullptr;
  if (!info) throw CNRMSSQLException(u"No index with such name.", 50028);
  return info;
}
CNRDatabaseConnection* CNRMSSQLIndex::GetDatabaseConnection() { return m_pTable->GetDatabaseConnection(); }
CNRTableSet* CNRMSSQLIndex::GetTableSet() { return m_pTable->GetTableSet(); }
CNRTable* CNRMSSQLIndex::GetTable() { return m_pTable; }

int CNRMSSQLIndex::Replace(CNRIndexInfo& changed) {
  // The copy is the one tied to the live table, so the caller's description is left as it was.
  std::unique_ptr<CNRObjectInfo> keep(changed.Clone(0));
  auto* copy = static_cast<CNRIndexInfo*>(keep.get());
  // IndexColumns resolves field IDs through the index's table, so the copy has to point to the
  // live one.
  copy->SetTable(m_pTable->Info());
  // Removal comes first because the new index often has the same name, which a table cannot hold
  // twice. It needs the old name, so m_strName changes only afterwards.
  m_pTable->RemoveIndex(m_strName, 1);
  m_strName = copy->GetName();
  m_pTable->AddIndexEx(copy, 1);
  return 1;
}

int CNRMSSQLIndex::SetIndexName(std::u16string name, int) {
  // Cloning keeps the columns and the other settings. Clone returns the base type, and the cast
  // below holds because the source is an index.
  std::unique_ptr<CNRObjectInfo> changed(Info()->Clone(0));
  changed->SetName(std::move(name));
  return Replace(*static_cast<CNRIndexInfo*>(changed.get()));
}
int CNRMSSQLIndex::SetPrimaryKey(int primaryKey, int) {
  std::unique_ptr<CNRObjectInfo> changed(Info()->Clone(0));
  static_cast<CNRIndexInfo*>(changed.get())->SetPrimaryKey(primaryKey);
  return Replace(*static_cast<CNRIndexInfo*>(changed.get()));
}
int CNRMSSQLIndex::SetUnique(int unique, int) {
  std::unique_ptr<CNRObjectInfo> changed(Info()->Clone(0));
  static_cast<CNRIndexInfo*>(changed.get())->SetUnique(unique);
  return Replace(*static_cast<CNRIndexInfo*>(changed.get()));
}

// Foreign keys: a change drops the key and makes it again as described.
CNRMSSQLForeignKey::~CNRMSSQLForeignKey() = default;

// Throws 50029 when the table no longer describes a key with this name, for instance after it was
// removed through the table.
CNRForeignKeyInfo* CNRMSSQLForeignKey::Info() {
  CNRForeignKeyInfo* info = m_pTable ? m_pTable->Info()->GetForeignKeyByName(m_strName) : nullptr;
  if (!info) throw CNRMSSQLException(u"No foreign key with such name.", 50029);
  return info;
}
CNRDatabaseConnection* CNRMSSQLForeignKey::GetDatabaseConnection() { return m_pTable->GetDatabaseConnection(); }
CNRTableSet* CNRMSSQLForeignKey::GetTableSet() { return m_pTable->GetTableSet(); }
CNRTable* CNRMSSQLForeignKey::GetTable() { return m_pTable; }

// Keeps the same order as the index version: tie the copy to the live table, remove under the old
// name, take over the new name, add.
void CNRMSSQLForeignKey::Replace(CNRForeignKeyInfo& changed) {
  std::unique_ptr<CNRObjectInfo> keep(changed.Clone(0));
  auto* copy = static_cast<CNRForeignKeyInfo*>(keep.get());
  copy->SetTable(m_pTable->Info());
  m_pTable->RemoveForeignKey(m_strName, 1);
  m_strName = copy->GetName();
  m_pTable->AddForeignKeyEx(copy, 1);
}

void CNRMSSQLForeignKey::SetForeignKeyName(std::u16string name, int) {
  std::unique_ptr<CNRObjectInfo> changed(Info()->Clone(0));
  changed->SetName(std::move(name));
  Replace(*static_cast<CNRForeignKeyInfo*>(changed.get()));
}
// Only the update action differs in the clone; the delete action, the columns and the referenced
// table are carried over.
void CNRMSSQLForeignKey::SetActionUpdate(ForeignActions action, int) {
  std::unique_ptr<CNRObjectInfo> changed(Info()->Clone(0));
  static_cast<CNRForeignKeyInfo*>(changed.get())->SetActionUpdate(action);
  Replace(*static_cast<CNRForeignKeyInfo*>(changed.get()));
}
void CNRMSSQLForeignKey::SetActionDelete(ForeignActions action, int) {
  std::unique_ptr<CNRObjectInfo> changed(Info()->Clone(0));
  static_cast<CNRForeignKeyInfo*>(changed.get())->SetActionDelete(action);
  Replace(*static_cast<CNRForeignKeyInfo*>(changed.get()));
}
