/*
 * Turns descriptions of tables, columns, indexes and foreign keys into T-SQL text; nothing here
 * runs a statement. ColumnDefinition supplies the column lines of CreateTableSql, and IndexColumns
 * the column list for both forms that AddIndexSql can produce. Object names pass through
 * BracketName, while column types and ready-made default texts go in as they are. A description
 * that lacks what its statement needs raises CNRMSSQLException, with numbers from 50010 to 50014,
 * instead of giving half a statement.
 */
#include "engines/mssql/live/NRMSSQLDdl.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "standins/mssql/api/MsServer.h"

using nr::mssql::BracketName;

namespace nr::mssql {

namespace {
// The ID comes before the stored name, so a column renamed in the table description is written
// under its present name. The stored name serves when there is no table, no ID or no field with
// that ID.
std::u16string FieldNameOf(CNRTableInfo* table, const std::u16string& id, const std::u16string& name) {
  if (table && !id.empty())
    if (CNRSourceFildInfo* f = table->GetFieldByID(id)) return f->GetName();
  if (name.empty()) throw CNRMSSQLException(u"Invalid field ID or no such field.", 50010);
  return name;
}
}  // namespace

// An empty schema means dbo, so an empty schema with table Orders gives [dbo].[Orders].
std::u16string TableRef(std::u16string_view schema, std::u16string_view table) {
  return BracketName(schema.empty() ? std::u16string_view(u"dbo") : schema) + u"." + BracketName(table);
}

std::u16string ForeignActionText(int action) {
  switch (action) {
    case faCascade: return u"CASCADE";
    case faSetNull: return u"SET NULL";
    case faSetDefault: return u"SET DEFAULT";
    // Any other value falls to NO ACTION, which is also what the server assumes when the clause is
    // left out.
    default: return u"NO ACTION";
  }
}

std::u16string ColumnDefinition(CNRFieldInfo* field) {
  std::u16string sql = BracketName(field->GetName()) + u" " + field->GetSQLTypeString();
  // Null for a description of another kind, which then gets seed 1, step 1 and no ready-made
  // default text.
  auto* ms = dynamic_cast<CNRMSSQLFieldInfo*>(field);
  if (field->GetAutoIncrement()) {
    std::int64_t seed = ms ? ms->GetAutoIncrementStartValue() : 1, step = ms ? ms->GetAutoIncrementStepValue() : 1;
    // The server refuses an increment of 0, so it is written as 1: seed 5 with step 0 gives
    // IDENTITY(5,1).
    sql += nr::Format(u" IDENTITY(%s,%s)", nr::ToText(seed), nr::ToText(step == 0 ? 1 : step));
  }
  // An identity column cannot be nullable on the server, so it gets NOT NULL whatever its nullable
  // flag says.
  sql += field->GetNULLable() && !field->GetAutoIncrement() ? u" NULL" : u" NOT NULL";
  // The default's own text wins over its value. It must bring any parentheses it needs, since they
  // are added only in the value branch below.
  std::u16string text = ms ? ms->GetDefaultText() : std::u16string();
  if (!text.empty()) {
    sql += u" DEFAULT " + text;
  } else if (CNRVariant* value = field->GetDefault(); value && !value->IsNULL()) {
    // A default converted from DB2 may name one of its special registers: the server's own
    // clock function stands for them.
    const std::u16string register_ = nr::ToUpper(nr::Trim(value->GetWideString()));
    // Trimming and upper-casing let " current date " match too. Text and binary values are left
    // out, so a text default that happens to read CURRENT DATE stays a literal.
    const bool clock = value->GetType() != dtText && value->GetType() != dtBinary &&
                       (register_ == u"CURRENT TIMESTAMP" || register_ == u"CURRENT_TIMESTAMP" ||
                        register_ == u"CURRENT DATE" || register_ == u"CURRENT TIME");
    sql += u" DEFAULT (" + (clock ? std::u16string(u"getdate()") : MsSqlLiteral(value)) + u")";
  }
  return sql;
}

std::u16string IndexColumns(CNRIndexInfo* index) {
  std::u16string list;
  for (CNRIndexFieldInfo* column : index->m_IndexFields) {
    if (!column) continue;
    if (!list.empty()) list += u", ";
    list += BracketName(FieldNameOf(index->GetTable(), column->GetFieldID(), column->GetFieldName()));
    // Ascending is the server's default and is not written.
    if (auto* ms = dynamic_cast<CNRMSSQLIndexFieldInfo*>(column); ms && ms->IsDescending()) list += u" DESC";
  }
  // Tested after the loop, so an index whose entries are all null fails just as one without
  // entries does.
  if (list.empty()) throw CNRMSSQLException(u"No index fields.", 50011);
  return list;
}

namespace {
std::u16string KeyClause(CNRIndexInfo* index) {
  auto* ms = dynamic_cast<CNRMSSQLIndexInfo*>(index);
  std::u16string kind = index->GetPrimaryKey() ? u"PRIMARY KEY" : u"UNIQUE";
  // A description of another kind names neither word and leaves the choice to the server.
  if (ms) kind += ms->GetClustered() ? u" CLUSTERED" : u" NONCLUSTERED";
  return nr::Format(u"CONSTRAINT %s %s (%s)", BracketName(index->GetName()), kind, IndexColumns(index));
}
}  // namespace

std::u16string CreateTableSql(CNRTableInfo* table, std::u16string_view schema) {
  std::u16string columns;
  for (CNRFieldInfo* field : table->m_Fields) {
    if (!field || !field->GetSelected()) continue;
    if (!columns.empty()) columns += u",\n  ";
    columns += ColumnDefinition(field);
  }
  // Covers a table without fields as well as one where no field is selected.
  if (columns.empty()) throw CNRMSSQLException(nr::Format(u"Table '%s' has no columns.", table->GetName()), 50012);
  return nr::Format(u"CREATE TABLE %s (\n  %s\n)", TableRef(schema, table->GetName()), columns);
}

// Only a primary key becomes a constraint. A unique index that is not the primary key becomes
// CREATE UNIQUE INDEX, so it has to be dropped as an index later, not as a constraint.
std::u16string AddIndexSql(CNRIndexInfo* index, std::u16string_view schema, std::u16string_view table) {
  if (index->GetPrimaryKey())
    return nr::Format(u"ALTER TABLE %s ADD %s", TableRef(schema, table), KeyClause(index));
  auto* ms = dynamic_cast<CNRMSSQLIndexInfo*>(index);
  // The optional words carry their own trailing space, so a missing UNIQUE leaves no gap: CREATE
  // NONCLUSTERED INDEX. Unlike in KeyClause, a description of another kind is written as
  // NONCLUSTERED here.
  return nr::Format(u"CREATE %s%sINDEX %s ON %s (%s)", std::u16string(index->GetUnique() ? u"UNIQUE " : u""),
                    std::u16string(ms && ms->GetClustered() ? u"CLUSTERED " : u"NONCLUSTERED "),
                    BracketName(index->GetName()), TableRef(schema, table), IndexColumns(index));
}

std::u16string AddForeignKeySql(CNRForeignKeyInfo* key, std::u16string_view schema, std::u16string_view table) {
  CNRTableInfo* owner = key->GetTable();
  CNRDatabaseInfo* database = owner ? owner->GetDatabase() : nullptr;
  // Found by ID through the owner's database, so the key must be attached to a table and that
  // table to a database. Otherwise this stays null, and the name comes from the key itself and the
  // referenced columns from their stored names.
  CNRTableInfo* referenced = database ? database->GetTableByID(key->GetRefTableID()) : nullptr;
  std::u16string refName = referenced ? referenced->GetName() : std::u16string();
  if (auto* ms = dynamic_cast<CNRMSSQLForeignKeyInfo*>(key); refName.empty() && ms) refName = ms->GetRefTableName();
  if (refName.empty()) throw CNRMSSQLException(nr::Format(u"Foreign key '%s' names no table.", key->GetName()), 50013);
  std::u16string columns, refColumns;
  for (CNRForeignKeyFieldInfo* pair : key->m_ForeignKeyFields) {
    if (!pair) continue;
    // Both lists grow by one name per pair, so testing one is enough and the nth column always
    // faces the nth referenced column.
    if (!columns.empty()) columns += u", ", refColumns += u", ";
    columns += BracketName(FieldNameOf(owner, pair->GetFieldID(), pair->GetFieldName()));
    refColumns += BracketName(FieldNameOf(referenced, pair->GetRefFieldID(), pair->GetRefFieldName()));
  }
  if (columns.empty()) throw CNRMSSQLException(nr::Format(u"Foreign key '%s' has no columns.", key->GetName()), 50014);
  // The referenced table is written with the same schema as the altered one.
  return nr::Format(u"ALTER TABLE %s ADD CONSTRAINT %s FOREIGN KEY (%s) REFERENCES %s (%s) ON DELETE %s ON UPDATE %s",
                    TableRef(schema, table), BracketName(key->GetName()), columns, TableRef(schema, refName), refColumns,
                    ForeignActionText(key->GetActionDelete()), ForeignActionText(key->GetActionUpdate()));
}

}  // namespace nr::mssql
