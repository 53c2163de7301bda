/*
 * Builds small database models from plain shape lists, and an element tree over such a model, for
 * use in tests. MakeDatabase creates tables with their fields and primary keys first and the
 * foreign keys in a second pass. BuildElements then walks the finished model and hangs one element
 * on each object, with folder elements between them. The elements point at the model's objects, so
 * the database has to outlive the tree.
 */
#include "app/customize/tests/CustomizeTestModel.h"

#include "core/factory/NRCoreClassFactory.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "engines/mssql/model/NRMSSQLModel.h"

namespace customize_test {

namespace {
// DB2 has its own column class; all other kinds get the MS SQL Server one, as KeyColumn does too.
std::unique_ptr<CNRIndexFieldInfo> IndexColumn(DBTypes kind, const std::u16string& fieldID) {
  if (kind == dbDB2) return std::make_unique<CNRDB2IndexFieldInfo>(fieldID, 0, 0, 0);
  return std::make_unique<CNRMSSQLIndexFieldInfo>(fieldID);
}
std::unique_ptr<CNRForeignKeyFieldInfo> KeyColumn(DBTypes kind, const std::u16string& fieldID, const std::u16string& refID) {
  if (kind == dbDB2) return std::make_unique<CNRDB2ForeignKeyFieldInfo>(fieldID, refID);
  return std::make_unique<CNRMSSQLForeignKeyFieldInfo>(fieldID, refID);
}
}  // namespace

std::unique_ptr<CNRDatabaseInfo> MakeDatabase(const std::vector<TableShape>& tables, DBTypes kind) {
  std::unique_ptr<CNRDatabaseInfo> database(g_ClassFactory.CreateDatabaseInfo(kind));
  database->SetName(u"TARGET");
  for (const TableShape& shape : tables) {
    CNRTableInfo* table = g_ClassFactory.CreateTableInfo(kind);
    table->SetName(shape.name);
    table->SetSrcName(shape.name);
    table->SetID(u"t-" + shape.name);
    table->SetDatabase(database.get());
    database->m_Tables.Add(table);
    for (const std::u16string& name : shape.fields) {
      CNRFieldInfo* field = g_ClassFactory.CreateFieldInfo(kind);
      field->SetName(name);
      field->SetSrcName(name);
      // The ID joins table and field name, such as "A.x". The primary key column below refers to
      // its field by building the same string, so both places must change together.
      field->SetID(shape.name + u"." + name);
      // Fields start out as INTEGER, and the type remapping test counts on that when it looks for
      // fields to change.
      field->SetSQLType(u"INTEGER");
      field->SetNULLable(0);
      field->SetSelected(1);
      field->SetTable(table);
      table->m_Fields.Add(field);
    }
    if (!shape.primaryKeyField.empty()) {
      CNRIndexInfo* index = g_ClassFactory.CreateIndexInfo(kind);
      index->SetName(u"PK_" + shape.name);
      index->SetSrcName(u"PK_" + shape.name);
      index->SetPrimaryKey(1);
      index->SetUnique(1);
      index->SetSelected(1);
      index->SetTable(table);
      index->m_IndexFields.Add(IndexColumn(kind, shape.name + u"." + shape.primaryKeyField));
      table->m_Indexes.Add(index);
    }
    table->SetSelected(1);
  }
  // A separate pass lets a table refer to one that comes later in the list, since all tables exist
  // by now.
  for (const TableShape& shape : tables) {
    if (shape.foreignKeyTo.empty()) continue;
    CNRTableInfo* table = Table(*database, shape.name);
    // The name must be that of a table in the list, because the result is used without a check.
    CNRTableInfo* referenced = Table(*database, shape.foreignKeyTo);
    CNRForeignKeyInfo* key = g_ClassFactory.CreateForeignKeyInfo(kind);
    key->SetName(u"FK_" + shape.name);
    key->SetSrcName(u"FK_" + shape.name);
    key->SetRefTableID(referenced->GetID());
    key->SetSelected(1);
    key->SetTable(table);
    // Both tables need at least one field: the key links the first field of each.
    key->m_ForeignKeyFields.Add(KeyColumn(kind, table->m_Fields[0]->GetID(), referenced->m_Fields[0]->GetID()));
    table->m_ForeignKeys.Add(key);
  }
  return database;
}

CNRTableInfo* Table(CNRDatabaseInfo& database, const std::u16string& name) { return database.GetTableByName(name); }

CNRFieldInfo* Field(CNRDatabaseInfo& database, const std::u16string& table, const std::u16string& field) {
  // The table must exist, but a missing field gives null, as the cast keeps a null pointer null;
  // tests can therefore ask whether a field is there.
  return static_cast<CNRFieldInfo*>(Table(database, table)->GetFieldByName(field));
}

}  // namespace customize_test

#include "app/customize/CHLVStepConfigTreeElement.h"

namespace customize_test {
namespace {
CHLVStepConfigTreeElement* Add(CHLVStepConfigTreeElement* parent, CNRObjectInfo* object, int kind) {
  // The selection flag is passed down from the parent, so the root's setting reaches the whole
  // tree.
  auto element = std::make_unique<CHLVStepConfigTreeElement>(parent->m_bSelectionNode);
  element->m_pObject = object;
  element->m_nKind = kind;
  // The parent takes ownership; the returned pointer is only for filling in or extending the
  // element.
  return parent->AddChild(std::move(element));
}
}  // namespace

CHLVStepConfigTreeElement* BuildElements(CHLVStepConfigTreeElement& root, CNRDatabaseInfo& database, int sourceKind) {
  CHLVStepConfigTreeElement* db = Add(&root, &database, kElementDatabase);
  db->m_strText = u"TARGET";
  // Folders carry no object, so ElementOf cannot tell them apart; they are reached through their
  // neighbours in the tree.
  CHLVStepConfigTreeElement* tables = Add(db, nullptr, kElementTablesFolder);
  for (CNRTableInfo* table : database.m_Tables) {
    CHLVStepConfigTreeElement* t = Add(tables, table, kElementTable);
    CHLVStepConfigTreeElement* fields = Add(t, nullptr, kElementFieldsFolder);
    // Only field elements receive the source kind.
    for (CNRFieldInfo* field : table->m_Fields) Add(fields, field, kElementField)->m_nSourceDBType = sourceKind;
    CHLVStepConfigTreeElement* indexes = Add(t, nullptr, kElementIndexesFolder);
    for (CNRIndexInfo* index : table->m_Indexes) Add(indexes, index, kElementIndex);
    CHLVStepConfigTreeElement* keys = Add(t, nullptr, kElementForeignKeysFolder);
    for (CNRForeignKeyInfo* key : table->m_ForeignKeys) Add(keys, key, kElementForeignKey);
  }
  // Refreshing comes last so that it works on the complete tree.
  root.Refresh(1);
  return db;
}

CHLVStepConfigTreeElement* ElementOf(CHLVStepConfigTreeElement& root, CNRObjectInfo* object) {
  return root.FindByObject(object);
}
}  // namespace customize_test
