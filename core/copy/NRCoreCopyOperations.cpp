// Every change to the destination's structure is announced through the operation callback
// first and then made by one engine call, so that the log shows what was attempted right
// before any error the caller reports. The existence tests decide create, alter or skip.

#include "core/copy/NRCoreCopy.h"

#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLQuery.h"

namespace {

// A field description that belongs to no table gives an empty name, so the announcement can still
// be formatted, with its table part blank.
std::u16string FieldTableName(CNRFieldInfo* field) {
  CNRTableInfo* table = field->GetTable();
  return table ? table->GetName() : std::u16string();
}

// A null connection, or one without connection info, gives kind 0 instead of a crash; the callers
// pass that value on to the class factory or compare it with a known kind.
DBTypes ConnectionKind(CNRDatabaseConnection* connection) {
  CNRDatabaseConnectionInfo* info = connection ? connection->GetDatabaseConnectionInfo() : nullptr;
  return info ? info->GetDBType() : static_cast<DBTypes>(0);
}

}  // namespace

// Nothing is caught here: an exception from the engine call passes to the caller, with the
// announcement already written. The other table, field, index and foreign key operations work the
// same way.
void CNRCoreCopy::OperationTableDrop(CNRTableSet* tableSet, std::u16string name) {
  WriteOperation(nr::Format(LoadCoreString(215), name));
  tableSet->RemoveTable(name, 1);
}

// Adds nothing to the deleted-row counter; SyncRowsWithoutKey, which empties a table through this
// before refilling it, adds the number of rows it had read itself.
void CNRCoreCopy::OperationTableTruncate(CNRTableSet* tableSet, std::u16string name) {
  WriteOperation(nr::Format(LoadCoreString(351), name));
  tableSet->TruncateTable(name);
}

void CNRCoreCopy::OperationTableCreate(CNRTableSet* tableSet, CNRTableInfo* table) {
  WriteOperation(nr::Format(LoadCoreString(213), table->GetName()));
  tableSet->AddTableEx(table, 1);
}

void CNRCoreCopy::OperationFieldDrop(CNRTable* table, std::u16string name) {
  WriteOperation(nr::Format(LoadCoreString(221), table->GetTableName(), name));
  table->RemoveField(name, 1);
}

void CNRCoreCopy::OperationFieldCreate(CNRTable* table, CNRFieldInfo* field) {
  WriteOperation(nr::Format(LoadCoreString(220), table->GetTableName(), field->GetName()));
  table->AddFieldEx(field, 1);
}

// Both names in the message come from the wanted description, not from the live field being
// changed.
void CNRCoreCopy::OperationFieldModify(CNRField* field, CNRFieldInfo* wanted) {
  WriteOperation(nr::Format(LoadCoreString(222), FieldTableName(wanted), wanted->GetName()));
  field->SetFieldInfo(wanted, 1);
}

// Makes the same engine call as OperationFieldModify and differs only in the message, so the whole
// wanted description is handed over, not just the auto-increment setting.
void CNRCoreCopy::OperationFieldSetAutoIncr(CNRField* field, CNRFieldInfo* wanted) {
  WriteOperation(nr::Format(LoadCoreString(223), FieldTableName(wanted), wanted->GetName()));
  field->SetFieldInfo(wanted, 1);
}

void CNRCoreCopy::OperationIndexDrop(CNRTable* table, std::u16string name) {
  WriteOperation(nr::Format(LoadCoreString(231), table->GetTableName(), name));
  table->RemoveIndex(name, 1);
}

void CNRCoreCopy::OperationIndexCreate(CNRTable* table, CNRIndexInfo* index) {
  WriteOperation(nr::Format(LoadCoreString(230), table->GetTableName(), index->GetName()));
  table->AddIndexEx(index, 1);
}

void CNRCoreCopy::OperationForeignKeyDrop(CNRTable* table, std::u16string name) {
  WriteOperation(nr::Format(LoadCoreString(241), table->GetTableName(), name));
  table->RemoveForeignKey(name, 1);
}

void CNRCoreCopy::OperationForeignKeyCreate(CNRTable* table, CNRForeignKeyInfo* foreignKey) {
  WriteOperation(nr::Format(LoadCoreString(240), table->GetTableName(), foreignKey->GetName()));
  table->AddForeignKeyEx(foreignKey, 1);
}

void CNRCoreCopy::OperationQueryDrop(CNRTableSet*, std::u16string) {
  // Views already on the destination stay: nothing is removed.
}

// Unlike the table operations, a CNRException ends here: it is logged and becomes
// orCompletedWithErrors, so the caller can go on with the next function. Other exception types
// still pass through.
OperationResult CNRCoreCopy::OperationFunctionCreate(std::u16string name, CNRDatabaseConnection* connection,
                                                     int value) {
  std::unique_ptr<CNRFunction> writer(CNRCoreClassFactory::CreateFunction(name, ConnectionKind(connection)));
  if (!writer) return orSuccess;  // the kind writes no functions
  // Only the SQL Server writer has this number. For another kind the cast gives null and value is
  // ignored.
  if (auto* function = dynamic_cast<CNRMSSQLFunction*>(writer.get())) function->m_nNumber = value;
  writer->SetDBConnection(connection);
  // Announced only after the null test above, so a kind that writes no functions leaves no line in
  // the log.
  WriteOperation(nr::Format(LoadCoreString(120), name));
  try {
    writer->Write();
  } catch (CNRException& e) {
    WriteOperation(e.GetErrString());
    // Also an error, so that the log marks the failure as one.
    WriteError(e.GetErrString());
    return orCompletedWithErrors;
  }
  return orSuccess;
}

// Follows the same path as OperationFunctionCreate: no writer counts as success without a log
// line, and a failed write is logged and returned as orCompletedWithErrors.
OperationResult CNRCoreCopy::OperationQueryCreate(CNRQueryInfo* view, CNRDatabaseConnection* connection) {
  std::unique_ptr<CNRQuery> writer(CNRCoreClassFactory::CreateQuery(view, ConnectionKind(connection)));
  if (!writer) return orSuccess;  // the kind writes no views
  writer->SetDBConnection(connection);
  WriteOperation(nr::Format(LoadCoreString(119), view->GetName()));
  try {
    writer->Write();
  } catch (CNRException& e) {
    WriteOperation(e.GetErrString());
    WriteError(e.GetErrString());
    return orCompletedWithErrors;
  }
  return orSuccess;
}

// More than a test: on PostgreSQL a found table's description is renamed, so whatever uses the
// description afterwards works with the stored name.
int CNRCoreCopy::StatusTableExists(CNRTableSet* tableSet, CNRTableInfo* table) {
  const std::u16string name = table->GetName();
  // Leaving here keeps the description's own name, which OperationTableCreate then uses.
  if (!tableSet->MoveTo(name)) return 0;
  // PostgreSQL folds unquoted names: the description takes the stored one.
  if (table->GetDBType() == dbPostgreSQL) table->SetName(tableSet->GetStoredTableName(name));
  return 1;
}

// Compares names without regard to case. With "OrderId" wanted and "orderid" live the result is 1,
// and on PostgreSQL the description is renamed to "orderid".
int CNRCoreCopy::StatusFieldExists(CNRTable* table, CNRFieldInfo* field) {
  const std::u16string name = field->GetName();
  const int count = table->GetFieldCount();
  for (int i = 0; i < count; ++i) {
    if (!nr::EqualsNoCase(name, table->GetFieldName(i))) continue;
    // The kind comes from the live table's connection, whereas StatusTableExists takes it from the
    // description.
    if (ConnectionKind(table->GetDatabaseConnection()) == dbPostgreSQL) field->SetName(table->GetFieldName(i));
    return 1;
  }
  return 0;
}

// A primary key is matched by its role, any other index by its name; the columns of an index are
// not compared.
int CNRCoreCopy::StatusIndexExists(CNRTable* table, CNRIndexInfo* index) {
  const std::u16string name = index->GetName();
  // For table "Orders" the prefix is "Orders_". A wanted "Orders_IX" starts with it, and a live
  // "ix" becomes "Orders_ix", which is equal when case is ignored, so the index counts as present.
  const std::u16string prefix = table->GetTableName() + u"_";
  const int count = table->GetIndexCount();
  for (int i = 0; i < count; ++i) {
    if (index->GetPrimaryKey()) {
      // Any primary key counts, whatever its name.
      CNRIndex* existing = table->GetIndex(i);
      if (existing && existing->GetPrimaryKey()) return 1;
      // A wanted primary key never reaches the name tests, so an ordinary index with the same name
      // does not count as the key.
      continue;
    }
    const std::u16string existingName = table->GetIndexName(i);
    if (nr::EqualsNoCase(name, existingName)) return 1;
    // "T_IX" matches an index that the engine reports as "IX".
    if (name.compare(0, prefix.size(), prefix) == 0 && nr::EqualsNoCase(name, prefix + existingName)) return 1;
  }
  return 0;
}

// Only the name decides, ignoring case: the columns and the referenced table are not compared, so
// a key of the same name with another definition counts as present.
int CNRCoreCopy::StatusForeignKeyExists(CNRTable* table, CNRForeignKeyInfo* foreignKey) {
  const std::u16string name = foreignKey->GetName();
  const int count = table->GetForeignKeyCount();
  for (int i = 0; i < count; ++i)
    if (nr::EqualsNoCase(name, table->GetForeignKeyName(i))) return 1;
  return 0;
}
