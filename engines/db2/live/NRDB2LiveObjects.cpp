/*
 * Presents one column, index or foreign key of a DB2 table from a private copy of its description,
 * so later changes to the table's own description do not show through. Getters answer from that
 * copy and give empty text, zero, no action or null when there is none. The connection and table
 * set are reached through the table pointer, which is borrowed. CNRDB2Field::SetFieldInfo is the
 * one method that sends SQL, and the copy held by the column keeps its earlier values afterwards.
 */
#include "engines/db2/live/NRDB2LiveObjects.h"

#include "engines/NRTableSet.h"
#include "engines/db2/NRDB2Exception.h"
#include "engines/db2/NRDB2Sql.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Format.h"

namespace {

// A null description stays null, which is why the getters test for it. The new object is owned by
// the caller and independent of the one passed in.
template <typename Info>
std::unique_ptr<Info> CopyOf(Info* info) {
  return info ? std::make_unique<Info>(*info) : nullptr;
}

// Together with ConnectionOf this walks from table to table set to connection, and a missing link
// gives null instead of a failed call.
CNRTableSet* TableSetOf(CNRDB2Table* table) { return table ? table->GetTableSet() : nullptr; }
CNRDatabaseConnection* ConnectionOf(CNRDB2Table* table) {
  CNRTableSet* tables = TableSetOf(table);
  return tables ? tables->GetDatabaseConnection() : nullptr;
}

}  // namespace

// ---- column

CNRDB2Field::CNRDB2Field() = default;
CNRDB2Field::CNRDB2Field(CNRDB2Table* table, CNRDB2FieldInfo* field) : m_pTable(table), m_pFieldInfo(CopyOf(field)) {}
// The description moves, it is not duplicated: the source keeps its table but has no description
// left, so its getters return their empty values.
CNRDB2Field::CNRDB2Field(CNRDB2Field& other) : m_pTable(other.m_pTable), m_pFieldInfo(std::move(other.m_pFieldInfo)) {}
// Hands over like the constructor above and frees the description held here before.
CNRDB2Field& CNRDB2Field::operator=(CNRDB2Field& other) {
  if (this != &other) {
    m_pTable = other.m_pTable;
    m_pFieldInfo = std::move(other.m_pFieldInfo);
  }
  return *this;
}
CNRDB2Field::~CNRDB2Field() = default;

std::u16string CNRDB2Field::GetFieldName() { return m_pFieldInfo ? m_pFieldInfo->GetName() : std::u16string(); }
std::u16string CNRDB2Field::GetSQLType() { return m_pFieldInfo ? m_pFieldInfo->GetSQLType() : std::u16string(); }
std::int32_t CNRDB2Field::GetSQLLength() { return m_pFieldInfo ? m_pFieldInfo->GetSQLLength() : 0; }
std::int32_t CNRDB2Field::GetSQLScale() { return m_pFieldInfo ? m_pFieldInfo->GetSQLScale() : 0; }
CNRVariant* CNRDB2Field::GetDefault() { return m_pFieldInfo ? m_pFieldInfo->GetDefault() : nullptr; }
int CNRDB2Field::GetNullable() { return m_pFieldInfo ? m_pFieldInfo->GetNULLable() : 0; }
int CNRDB2Field::GetAutoIncrement() { return m_pFieldInfo ? m_pFieldInfo->GetAutoIncrement() : 0; }
// The object stays owned by this column. The pointer goes stale when Create or an assignment
// replaces the description.
CNRFieldInfo* CNRDB2Field::GetFieldInfo() { return m_pFieldInfo.get(); }
CNRDatabaseConnection* CNRDB2Field::GetDatabaseConnection() { return ConnectionOf(m_pTable); }
CNRTableSet* CNRDB2Field::GetTableSet() { return TableSetOf(m_pTable); }
CNRTable* CNRDB2Field::GetTable() { return m_pTable; }
std::u16string CNRDB2Field::GetSQLTypeString() {
  return m_pFieldInfo ? m_pFieldInfo->GetSQLTypeString() : std::u16string();
}

// Both checks come before the members are set, so a failed call leaves the column as it was.
CNRDB2Field* CNRDB2Field::Create(CNRDB2Table* table, const std::u16string& name) {
  CNRTableInfo* info = table ? table->GetTableInfo() : nullptr;
  if (!info) throw CNRDB2Exception(u"Can`t create field. Table is not created.", 0);
  // The cast gives null for a missing name and also for a field that is not a DB2 one, so both end
  // in the same error.
  auto* field = dynamic_cast<CNRDB2FieldInfo*>(info->GetFieldByName(name));
  if (!field) throw CNRDB2Exception(u"No field with such name.", 0);
  m_pFieldInfo = CopyOf(field);
  m_pTable = table;
  return this;
}

// Builds one ALTER TABLE statement with two or three clauses. For a NOT NULL column QTY of type
// INTEGER with default 0 they are SET DATA TYPE INTEGER, SET NOT NULL and SET DEFAULT 0. The
// column altered is the one the argument names.
int CNRDB2Field::SetFieldInfo(CNRFieldInfo* fieldInfo, int) {
  auto* field = dynamic_cast<CNRDB2FieldInfo*>(fieldInfo);
  if (!field) throw CNRDB2Exception(u"Invalid argument.", 0);
  auto* connection = static_cast<CNRDB2DatabaseConnection*>(GetDatabaseConnection());
  // The connection is looked up through the table, so a column without a table also ends here.
  if (!connection || !m_pTable) throw CNRDB2Exception(u"Connection is not established.", 0);
  const std::u16string name = nrdb2::QuoteName(field->GetName());
  std::u16string sql =
      nr::Format(u"ALTER TABLE %s ALTER %s SET DATA TYPE %s", m_pTable->GetDB2TableName(), name, field->GetDB2TypeString());
  // A nullable description only sets the default to NULL: it never drops a NOT NULL.
  sql += nr::Format(u" ALTER %s SET %s", name, field->GetNULLable() ? u" DEFAULT NULL" : u" NOT NULL");
  std::u16string literal;
  // The clause is added just when the description can give a default as SQL text.
  if (field->GetDB2Default(literal)) sql += nr::Format(u" ALTER %s SET DEFAULT %s", name, literal);
  // The result holds nothing to read and is released at once. A failing statement leaves by
  // exception, so 1 is returned only after it ran.
  connection->Execute(sql).reset();
  return 1;
}

// ---- index

CNRDB2Index::CNRDB2Index(CNRDB2Table* table, CNRDB2IndexInfo* index) : m_pTable(table), m_pIndexInfo(CopyOf(index)) {}
CNRDB2Index::~CNRDB2Index() = default;
std::u16string CNRDB2Index::GetIndexName() { return m_pIndexInfo ? m_pIndexInfo->GetName() : std::u16string(); }
int CNRDB2Index::GetPrimaryKey() { return m_pIndexInfo ? m_pIndexInfo->GetPrimaryKey() : 0; }
int CNRDB2Index::GetUnique() { return m_pIndexInfo ? m_pIndexInfo->GetUnique() : 0; }
int CNRDB2Index::GetFieldCount() { return m_pIndexInfo ? m_pIndexInfo->m_IndexFields.GetSize() : 0; }
// The position is passed on as it is; GetFieldCount gives the number of entries. The returned
// object belongs to the copy held here.
CNRIndexFieldInfo* CNRDB2Index::GetIndexFieldInfo(int position) {
  return m_pIndexInfo ? m_pIndexInfo->m_IndexFields.GetAt(position) : nullptr;
}
CNRIndexInfo* CNRDB2Index::GetIndexInfo() { return m_pIndexInfo.get(); }
CNRDatabaseConnection* CNRDB2Index::GetDatabaseConnection() { return ConnectionOf(m_pTable); }
CNRTableSet* CNRDB2Index::GetTableSet() { return TableSetOf(m_pTable); }
CNRTable* CNRDB2Index::GetTable() { return m_pTable; }

// ---- foreign key

CNRDB2ForeignKey::CNRDB2ForeignKey() = default;
CNRDB2ForeignKey::CNRDB2ForeignKey(CNRDB2Table* table, CNRDB2ForeignKeyInfo* key)
    : m_pTable(table), m_pKeyInfo(CopyOf(key)) {}
// Same hand-over as for a column: the source key is left without its description.
CNRDB2ForeignKey::CNRDB2ForeignKey(CNRDB2ForeignKey& other)
    : m_pTable(other.m_pTable), m_pKeyInfo(std::move(other.m_pKeyInfo)) {}
CNRDB2ForeignKey& CNRDB2ForeignKey::operator=(CNRDB2ForeignKey& other) {
  if (this != &other) {
    m_pTable = other.m_pTable;
    m_pKeyInfo = std::move(other.m_pKeyInfo);
  }
  return *this;
}
CNRDB2ForeignKey::~CNRDB2ForeignKey() = default;
std::u16string CNRDB2ForeignKey::GetForeignKeyName() { return m_pKeyInfo ? m_pKeyInfo->GetName() : std::u16string(); }
// Without a description both actions read as no action, the same answer as for a key that really
// has that rule.
ForeignActions CNRDB2ForeignKey::GetActionUpdate() { return m_pKeyInfo ? m_pKeyInfo->GetActionUpdate() : faNoAction; }
ForeignActions CNRDB2ForeignKey::GetActionDelete() { return m_pKeyInfo ? m_pKeyInfo->GetActionDelete() : faNoAction; }
int CNRDB2ForeignKey::GetFieldCount() { return m_pKeyInfo ? m_pKeyInfo->m_ForeignKeyFields.GetSize() : 0; }
CNRForeignKeyFieldInfo* CNRDB2ForeignKey::GetForeignKeyFieldInfo(int position) {
  return m_pKeyInfo ? m_pKeyInfo->m_ForeignKeyFields.GetAt(position) : nullptr;
}
CNRForeignKeyInfo* CNRDB2ForeignKey::GetForeignKeyInfo() { return m_pKeyInfo.get(); }
// Asks the table itself, while the column and the index go through the table set.
CNRDatabaseConnection* CNRDB2ForeignKey::GetDatabaseConnection() { return m_pTable ? m_pTable->GetDatabaseConnection() : nullptr; }
CNRTableSet* CNRDB2ForeignKey::GetTableSet() { return TableSetOf(m_pTable); }
CNRTable* CNRDB2ForeignKey::GetTable() { return m_pTable; }
