// The existence tests' name rules: case, a primary key by any name, and the table-name
// prefix of index names.

#include <gtest/gtest.h>

#include <ostream>

#include "core/copy/tests/CopyTestSupport.h"

using namespace copytest;

namespace {

// Stands in for an index with nothing but a name and a primary key flag. The setters return 1 and
// change nothing, so an index keeps the values it was built with.
class FakeIndex : public CNRIndex {
 public:
  FakeIndex(std::u16string name, int primaryKey) : name_(std::move(name)), primaryKey_(primaryKey) {}
  std::u16string GetIndexName() override { return name_; }
  int GetPrimaryKey() override { return primaryKey_; }
  // Follows the primary key flag, so an index built with 0 is also reported as not unique.
  int GetUnique() override { return primaryKey_; }
  int GetFieldCount() override { return 0; }
  CNRIndexFieldInfo* GetIndexFieldInfo(int) override { return nullptr; }
  CNRIndexInfo* GetIndexInfo() override { return nullptr; }
  int SetIndexName(std::u16string, int) override { return 1; }
  int SetPrimaryKey(int, int) override { return 1; }
  int SetUnique(int, int) override { return 1; }
  CNRDatabaseConnection* GetDatabaseConnection() override { return nullptr; }
  CNRTableSet* GetTableSet() override { return nullptr; }
  CNRTable* GetTable() override { return nullptr; }

 private:
  std::u16string name_;
  int primaryKey_;
};

// A live table that reports names only.
class FakeTable : public CNRTable {
 public:
  // The prefix cases depend on this name: T_IX is the table name, an underscore and IX.
  std::u16string name = u"T";
  std::vector<std::u16string> fields;
  // Held by value, and GetIndex hands out pointers into the vector, so add every index before
  // passing the table on; growth would leave those pointers dangling.
  std::vector<FakeIndex> indexes;
  std::vector<std::u16string> keys;

  // Lookups by name answer -1 for present and absent names alike, so a result that differs by name
  // has to come from walking the counts and comparing the names.
  int GetFieldIndexByName(std::u16string) override { return -1; }
  int GetIndexIndexByName(std::u16string) override { return -1; }
  int GetFieldCount() override { return static_cast<int>(fields.size()); }
  int GetIndexCount() override { return static_cast<int>(indexes.size()); }
  int GetForeignKeyCount() override { return static_cast<int>(keys.size()); }
  // Null even for a position below GetFieldCount, as only field names are kept; the same holds for
  // GetForeignKey. Indexes are real objects because their primary key flag matters too.
  CNRField* GetField(int) override { return nullptr; }
  // The position is not checked and must lie between 0 and GetIndexCount() - 1. The table keeps
  // ownership of the index.
  CNRIndex* GetIndex(int i) override { return &indexes[static_cast<std::size_t>(i)]; }
  CNRForeignKey* GetForeignKey(int) override { return nullptr; }
  std::u16string GetFieldName(int i) override { return fields[static_cast<std::size_t>(i)]; }
  std::u16string GetIndexName(int i) override { return indexes[static_cast<std::size_t>(i)].GetIndexName(); }
  std::u16string GetForeignKeyName(int i) override { return keys[static_cast<std::size_t>(i)]; }
  std::u16string GetTableName() override { return name; }
  // From here to ClearAll the changing calls return 1 but leave the vectors and the name as the
  // test set them.
  int SetTableName(std::u16string) override { return 1; }
  int AddFieldEx(CNRFieldInfo*, int) override { return 1; }
  int AddIndexEx(CNRIndexInfo*, int) override { return 1; }
  int AddForeignKeyEx(CNRForeignKeyInfo*, int) override { return 1; }
  int RemoveField(int, int) override { return 1; }
  int RemoveField(std::u16string, int) override { return 1; }
  int RemoveIndex(int, int) override { return 1; }
  int RemoveIndex(std::u16string, int) override { return 1; }
  int RemoveForeignKey(int, int) override { return 1; }
  int RemoveForeignKey(std::u16string, int) override { return 1; }
  int RenameField(int, std::u16string, int) override { return 1; }
  int RenameField(std::u16string, std::u16string, int) override { return 1; }
  int ClearAll() override { return 1; }
  CNRTableInfo* GetTableInfo() override { return nullptr; }
  CNRDatabaseConnection* GetDatabaseConnection() override { return nullptr; }
  CNRTableSet* GetTableSet() override { return nullptr; }
};

struct IndexCase {
  const char* name;
  std::vector<std::pair<std::u16string, int>> existing;  // name, primary key
  std::u16string wanted;
  int wantedPrimaryKey;
  int exists;
};
void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.name; }

// A wanted primary key is matched by flag alone: PK_T finds SQL0001 flagged 1, but not an ordinary
// index called PK_T. Other names match in any case, and a wanted name that starts with the table
// name and an underscore also matches without that prefix: on table T, T_IX finds IX. The prefix
// itself must match in case, so t_IX does not find IX, though it still finds t_IX as a whole name.
const IndexCase kIndexCases[] = {
    {"SameNameOtherCase", {{u"ix_name", 0}}, u"IX_NAME", 0, 1},
    {"OtherName", {{u"IX_OTHER", 0}}, u"IX_NAME", 0, 0},
    {"PrimaryKeyByAnyName", {{u"IX_A", 0}, {u"SQL0001", 1}}, u"PK_T", 1, 1},
    {"NoPrimaryKeyDespiteSameName", {{u"PK_T", 0}}, u"PK_T", 1, 0},
    {"PrefixedNameMatchesShortName", {{u"IX", 0}}, u"T_IX", 0, 1},
    {"PrefixedNameMatchesOtherCase", {{u"t_ix", 0}}, u"T_IX", 0, 1},
    {"PrefixTestIsCaseSensitive", {{u"IX", 0}}, u"t_IX", 0, 0},
    {"LowerPrefixMatchesWholeName", {{u"t_IX", 0}}, u"t_IX", 0, 1},
    {"NoIndexes", {}, u"IX", 0, 0},
};

class IndexExistence : public CopyFixture, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexExistence, FollowsTheNameRules) {
  const IndexCase& c = GetParam();
  FakeTable table;
  for (const auto& [name, primaryKey] : c.existing) table.indexes.emplace_back(name, primaryKey);
  std::unique_ptr<CNRIndexInfo> wanted(g_ClassFactory.CreateIndexInfo(dbDB2));
  wanted->SetName(c.wanted);
  wanted->SetPrimaryKey(c.wantedPrimaryKey);
  TestCopy copy;
  // Compared as an int, so a match has to return exactly 1, not just any nonzero value.
  EXPECT_EQ(copy.StatusIndexExists(&table, wanted.get()), c.exists);
}

// The case names become test names, so they must be unique and free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, IndexExistence, ::testing::ValuesIn(kIndexCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CopyFixture, FieldsAndForeignKeysExistByNameInAnyCase) {
  FakeTable table;
  table.fields = {u"ID", u"Name"};
  table.keys = {u"FK_T_P"};
  TestCopy copy;
  std::unique_ptr<CNRFieldInfo> field(g_ClassFactory.CreateFieldInfo(dbDB2));
  // NAMES is one letter longer than the existing Name, so a shared beginning is not enough, and an
  // empty name matches no field.
  for (const auto& [name, exists] : {std::pair{u"name", 1}, std::pair{u"NAME", 1}, std::pair{u"id", 1},
                                     std::pair{u"NAMES", 0}, std::pair{u"", 0}}) {
    field->SetName(name);
    EXPECT_EQ(copy.StatusFieldExists(&table, field.get()), exists) << nr::ToUtf8(name);
  }
  std::unique_ptr<CNRForeignKeyInfo> key(g_ClassFactory.CreateForeignKeyInfo(dbDB2));
  // FK_T is only the beginning of FK_T_P and must not count as that key.
  for (const auto& [name, exists] : {std::pair{u"fk_t_p", 1}, std::pair{u"FK_T", 0}}) {
    key->SetName(name);
    EXPECT_EQ(copy.StatusForeignKeyExists(&table, key.get()), exists) << nr::ToUtf8(name);
  }
}

}  // namespace
