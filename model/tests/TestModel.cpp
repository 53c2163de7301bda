/*
 * Builds linked model objects for the tests and compares serializer trees. Each builder allocates
 * an object, adds it to its parent's list, names it and links it back to the parent. Links between
 * parts are resolved by name while building, so fields come before the indexes on them and
 * referenced tables before the keys to them.
 */
#include "TestModel.h"

#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace test_model {

// With the default members this gives "VARCHAR(10)".
std::u16string TestField::GetSQLTypeString() { return nr::Format(u"%s(%d)", sqlType, length); }

TestField* AddField(CNRTableInfo& table, const std::u16string& name, int nullable) {
  auto* field = new TestField();
  table.m_Fields.Add(field);
  field->SetName(name);
  // Name and source name start equal. A test that needs to tell them apart changes one afterwards.
  field->SetSrcName(name);
  field->nullable = nullable;
  field->SetTable(&table);
  return field;
}

TestIndex* AddIndex(CNRTableInfo& table, const std::u16string& name, std::initializer_list<std::u16string> columns,
                    int unique, int primaryKey) {
  auto* index = new TestIndex();
  table.m_Indexes.Add(index);
  index->SetName(name);
  index->SetSrcName(name);
  index->unique = unique;
  index->primaryKey = primaryKey;
  for (const auto& column : columns) {
    auto* indexField = new TestIndexField(column);
    index->m_IndexFields.Add(indexField);
    // A column with no field of that name in the table keeps only its name and gets no field ID.
    if (auto* field = table.GetFieldByName(column)) indexField->SetFieldID(field->GetID());
  }
  index->SetTable(&table);
  return index;
}

TestForeignKey* AddForeignKey(CNRTableInfo& table, const std::u16string& name, const std::u16string& refTable,
                              std::initializer_list<std::pair<std::u16string, std::u16string>> pairs) {
  auto* key = new TestForeignKey();
  table.m_ForeignKeys.Add(key);
  key->SetName(name);
  key->SetSrcName(name);
  key->SetRefTableName(refTable);
  // A table outside a database, or a target not added yet, leaves the key with the name alone. A
  // key to its own table does resolve, since AddTable has already listed it.
  if (CNRDatabaseInfo* database = table.GetDatabase())
    if (CNRTableInfo* referenced = database->GetTableByName(refTable)) key->SetRefTableID(referenced->GetID());
  for (const auto& [field, refField] : pairs) key->m_ForeignKeyFields.Add(new TestForeignKeyField(field, refField));
  key->SetTable(&table);
  return key;
}

TestTable* AddTable(CNRDatabaseInfo& database, const std::u16string& name) {
  auto* table = new TestTable();
  database.m_Tables.Add(table);
  table->SetName(name);
  table->SetSrcName(name);
  table->SetDatabase(&database);
  return table;
}

bool SameTree(const CNRMemorySerializer::Section& a, const CNRMemorySerializer::Section& b, std::string* where) {
  auto fail = [&](const std::string& what) {
    // Set where the difference is found, with that section's name. The outer calls just pass the
    // false on, so the innermost place is kept.
    if (where) *where = nr::ToUtf8(a.name) + ": " + what;
    return false;
  };
  if (a.name != b.name) return fail("section name " + nr::ToUtf8(b.name));
  if (a.values.size() != b.values.size()) return fail("value count");
  // Values are paired by position, so the same values in another order count as different.
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    const auto& x = a.values[i];
    const auto& y = b.values[i];
    if (x.name != y.name || x.isInt != y.isInt || x.number != y.number || x.text != y.text || x.secret != y.secret)
      return fail("value " + nr::ToUtf8(x.name));
  }
  if (a.children.size() != b.children.size()) return fail("section count");
  for (std::size_t i = 0; i < a.children.size(); ++i)
    if (!SameTree(*a.children[i], *b.children[i], where)) return false;
  return true;
}

}  // namespace test_model
