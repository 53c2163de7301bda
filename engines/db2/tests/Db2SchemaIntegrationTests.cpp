// A schema built through the engine reads back through the catalog as it was described.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "Db2ServerFixture.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2LiveObjects.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "platform/text/Text.h"

namespace {

using db2test::ErrorOf;

// Builds tables as in-memory model objects, has the engine create or change them on the server,
// then renders the model read back from the catalog as text lines to compare with the description.
// A Column is plain data that MakeField and MakeTable turn into model objects; MakeIndex and
// MakeKey then look their columns up by name, so a table needs its fields before its indexes and
// keys. BuildDescription fills only memory, and each test picks which tables to send. The
// fixture's described_ holds the wanted state, while ReadBack fetches the server's state through
// the connection.
struct Column {
  // The defaults make the shortest form a nullable column without length, identity or default:
  // {u"PARENT_ID", u"INTEGER"}. The numbers are positional, so {u"ID", u"INTEGER", 0, 0, 0, 1} has
  // length 0, scale 0, NOT NULL and identity.
  Column(std::u16string n, std::u16string t, int len = 0, int sc = 0, int nul = 1, int ident = 0, std::u16string def = {})
      : name(std::move(n)), type(std::move(t)), length(len), scale(sc), nullable(nul), identity(ident),
        defaultValue(std::move(def)) {}
  std::u16string name, type;
  int length, scale, nullable, identity;
  std::u16string defaultValue;  // empty: none
};

// Sets the field's table but does not add the field to that table's list. MakeTable adds it; the
// alteration test instead keeps the field in a unique_ptr and leaves child_ as it was described.
CNRDB2FieldInfo* MakeField(const Column& c, CNRTableInfo* table) {
  auto* field = new CNRDB2FieldInfo;
  field->SetName(c.name);
  field->SetSQLType(c.type);
  field->SetSQLLength(c.length);
  field->SetSQLScale(c.scale);
  field->SetNULLable(c.nullable);
  field->SetAutoIncrement(c.identity);
  // An empty text means no default at all, so a Column cannot ask for an empty string as its
  // default.
  if (!c.defaultValue.empty()) field->SetDefault(c.defaultValue, u"");
  field->SetTable(table);
  return field;
}

// The new table goes into database.m_Tables, and the pointer returned is for further building, not
// for the caller to delete.
CNRDB2TableInfo* MakeTable(CNRDB2DatabaseInfo& database, const std::u16string& name, const std::vector<Column>& columns) {
  auto* table = new CNRDB2TableInfo;
  table->SetName(name);
  for (const Column& c : columns) table->m_Fields.Add(MakeField(c, table));
  table->SetDatabase(&database);
  database.m_Tables.Add(table);
  return table;
}

// A misspelt name records a test failure but does not stop the test; the caller goes on with an
// empty ID.
std::u16string FieldID(CNRTableInfo* table, const std::u16string& name) {
  for (CNRFieldInfo* field : table->m_Fields)
    if (field->GetName() == name) return field->GetID();
  ADD_FAILURE() << "no field " << nr::ToUtf8(name);
  return std::u16string();
}

// columns: name, 1 ascending / 0 descending
CNRDB2IndexInfo* MakeIndex(CNRTableInfo* table, const std::u16string& name, int primary, int unique,
                           const std::vector<std::pair<std::u16string, int>>& columns) {
  auto* index = new CNRDB2IndexInfo;
  index->SetName(name);
  index->SetPrimaryKey(primary);
  index->SetUnique(unique);
  // The order of the pairs is the order of the columns in the index, so {DAY, AMOUNT} and {AMOUNT,
  // DAY} describe different indexes.
  for (const auto& [column, order] : columns)
    index->m_IndexFields.Add(new CNRDB2IndexFieldInfo(FieldID(table, column), order, 0, 0));
  index->SetTable(table);
  return index;
}

// Both tables must already have the columns named, since the key stores IDs, not names. The update
// action comes before the delete action: faRestrict, faSetNull renders as ON UPDATE RESTRICT ON
// DELETE SET NULL.
CNRDB2ForeignKeyInfo* MakeKey(CNRTableInfo* table, CNRTableInfo* referenced, const std::u16string& name,
                              const std::u16string& column, const std::u16string& refColumn, ForeignActions update,
                              ForeignActions remove) {
  auto* key = new CNRDB2ForeignKeyInfo;
  key->SetName(name);
  key->SetTable(table);
  key->SetRefTableID(referenced->GetID());
  key->SetActionUpdate(update);
  key->SetActionDelete(remove);
  key->m_ForeignKeyFields.Add(new CNRDB2ForeignKeyFieldInfo(FieldID(table, column), FieldID(referenced, refColumn)));
  return key;
}

// One line per column, index and key in the engine's own DDL words: equal lines mean equal
// names, types, lengths, scales, nullability, identity, defaults, index columns and orders,
// and key columns, referenced tables and actions.
std::vector<std::u16string> Describe(CNRTableInfo* table) {
  std::vector<std::u16string> lines;
  // Columns keep the table's own order, so a column that reads back in another place counts as a
  // difference.
  for (CNRFieldInfo* field : table->m_Fields)
    lines.push_back(u"column " + field->GetName() + u" " +
                    static_cast<CNRDB2FieldInfo*>(field)->GetDB2FieldFullDefenition());
  // The map sorts indexes by name, because the order they were added in is not part of the
  // comparison: PK_CHILD is added first, yet IX_CHILD_DAY is listed first. Two indexes of the same
  // name would fold into one line.
  std::map<std::u16string, std::u16string> indexes;
  for (CNRIndexInfo* index : table->m_Indexes) {
    auto* db2 = static_cast<CNRDB2IndexInfo*>(index);
    // One sign per column, in index order: "+" for ascending, "-" for descending. Two ascending
    // columns give "++".
    std::u16string orders;
    for (CNRIndexFieldInfo* column : index->m_IndexFields)
      orders += static_cast<CNRDB2IndexFieldInfo*>(column)->GetOrder() ? u"+" : u"-";
    // The unique index over QTY, for example, becomes: index UQ_CHILD_QTY unique "QTY" +
    indexes[index->GetName()] = u"index " + index->GetName() + (db2->GetPrimaryKey() ? u" primary" : u"") +
                                (db2->GetUnique() ? u" unique" : u"") + u" " + db2->BuildDB2FieldsEnum() + u" " + orders;
  }
  for (auto& [name, line] : indexes) lines.push_back(line);
  std::map<std::u16string, std::u16string> keys;
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
    keys[key->GetName()] = u"key " + static_cast<CNRDB2ForeignKeyInfo*>(key)->DB2BuildQuery();
  for (auto& [name, line] : keys) lines.push_back(line);
  return lines;
}

// Narrow strings print legibly when a comparison fails, and they can be matched against plain
// literals.
std::vector<std::string> Utf8(const std::vector<std::u16string>& lines) {
  std::vector<std::string> out;
  for (const auto& line : lines) out.push_back(nr::ToUtf8(line));
  return out;
}

class SchemaRoundTrip : public db2test::Db2Server {
 protected:
  // Two tables with every column class, a primary key, a unique constraint, a plain index
  // over two columns of both orders and a cascading foreign key between them.
  void BuildDescription() {
    // CODE is NOT NULL because DB2 demands that of the columns of a unique constraint. The other
    // columns strain quoting: a name with a blank and lower case letters, a default holding an
    // apostrophe and one outside ASCII.
    parent_ = MakeTable(described_, u"PARENT",
                        {{u"ID", u"INTEGER", 0, 0, 0, 1},
                         {u"CODE", u"VARCHAR", 20, 0, 0},
                         {u"TITLE", u"VARGRAPHIC", 30, 0, 1, 0, u"Ünïcødé — 日本語 Ωμέγα"},
                         {u"Mixed Name", u"CHARACTER", 10, 0, 1, 0, u"it's"}});
    parent_->m_Indexes.Add(MakeIndex(parent_, u"PK_PARENT", 1, 0, {{u"ID", 1}}));
    parent_->m_Indexes.Add(MakeIndex(parent_, u"UQ_PARENT_CODE", 0, 1, {{u"CODE", 1}}));
    // The defaults mix literals with values the server supplies. TODAY and NOW are a DATE and a
    // TIME whose defaults are given as the current timestamp, and AT is a TIME given with a date
    // in front; each must render the same before and after the trip. PARENT_ID stays nullable,
    // which a foreign key with ON DELETE SET NULL needs.
    child_ = MakeTable(described_, u"CHILD",
                       {{u"ID", u"BIGINT", 0, 0, 0},
                        {u"PARENT_ID", u"INTEGER"},
                        {u"AMOUNT", u"DECIMAL", 31, 5, 1, 0, u"12.5"},
                        {u"QTY", u"SMALLINT", 0, 0, 0, 0, u"-3"},
                        {u"RATE", u"DOUBLE", 0, 0, 1, 0, u"0.25"},
                        {u"SMALL", u"REAL"},
                        {u"DF", u"DECFLOAT", 34},
                        {u"CREATED", u"TIMESTAMP", 0, 0, 1, 0, u"CURRENT TIMESTAMP"},
                        {u"STAMP", u"TIMESTAMP", 0, 0, 1, 0, u"2021-03-04 05:06:07"},
                        {u"DAY", u"DATE", 0, 0, 1, 0, u"2020-01-02"},
                        {u"TODAY", u"DATE", 0, 0, 1, 0, u"CURRENT_TIMESTAMP"},
                        {u"NOW", u"TIME", 0, 0, 1, 0, u"CURRENT TIMESTAMP"},
                        {u"AT", u"TIME", 0, 0, 1, 0, u"1899-12-30 13:14:15"},
                        {u"BODY", u"CLOB", 1048576},
                        {u"WIDE", u"DBCLOB", 2048},
                        {u"FIXED", u"GRAPHIC", 4},
                        {u"DATA", u"BLOB", 65536},
                        {u"DOC", u"XML"}});
    child_->m_Indexes.Add(MakeIndex(child_, u"PK_CHILD", 1, 0, {{u"ID", 1}}));
    child_->m_Indexes.Add(MakeIndex(child_, u"IX_CHILD_DAY", 0, 0, {{u"DAY", 1}, {u"AMOUNT", 1}}));
    child_->m_ForeignKeys.Add(
        MakeKey(child_, parent_, u"FK_CHILD_PARENT", u"PARENT_ID", u"ID", faNoAction, faCascade));
    described_.RetrieveIDs();
  }

  // A missing table records a failure and still returns null, as EXPECT does not end the test.
  // Call it again after a schema change instead of keeping an earlier result.
  CNRTableInfo* ReadBack(const std::u16string& name) {
    CNRDatabaseInfo* database = connection_.GetDatabaseInfo(0, 0);
    CNRTableInfo* table = database ? database->GetTableByName(name) : nullptr;
    EXPECT_NE(table, nullptr) << nr::ToUtf8(name);
    return table;
  }

  CNRDB2DatabaseInfo described_;
  // Null until BuildDescription runs; each run points both at newly made tables in described_.
  CNRDB2TableInfo* parent_ = nullptr;
  CNRDB2TableInfo* child_ = nullptr;
};

TEST_F(SchemaRoundTrip, TablesMadeByAddTableExReadBackUnchanged) {
  BuildDescription();
  // The parent goes first, since the child's foreign key needs a table to refer to.
  ASSERT_EQ(tables_.AddTableEx(parent_, 1), 1);
  ASSERT_EQ(tables_.AddTableEx(child_, 1), 1);
  Reread();
  EXPECT_EQ(tables_.MoveTo(u"CHILD"), 1);
  EXPECT_EQ(Utf8(Describe(ReadBack(u"PARENT"))), Utf8(Describe(parent_)));
  EXPECT_EQ(Utf8(Describe(ReadBack(u"CHILD"))), Utf8(Describe(child_)));
  CNRDatabaseInfo* database = connection_.GetDatabaseInfo(0, 0);
  CNRTableInfo* child = database->GetTableByName(u"CHILD");
  ASSERT_NE(child, nullptr);
  ASSERT_EQ(child->m_ForeignKeys.GetSize(), 1);
  // The description lines compare the key by names; this checks that its ID leads to the PARENT
  // table of the same model.
  EXPECT_EQ(child->m_ForeignKeys[0]->GetRefTableID(), database->GetTableByName(u"PARENT")->GetID());
}

TEST_F(SchemaRoundTrip, AlterationsThroughTheLiveTableReadBack) {
  BuildDescription();
  // The child is made without FK_CHILD_PARENT, so FK_LATE is the only foreign key later and
  // removing it leaves none.
  child_->SetCopyForeignKeys(0);
  tables_.AddTableEx(parent_, 1);
  tables_.AddTableEx(child_, 1);
  Reread();

  CNRDB2Table live;
  ASSERT_NE(live.Create(tables_, u"CHILD"), nullptr);
  // A new column with a default, then the column altered: longer, NOT NULL, another default.
  Column note{u"NOTE", u"VARCHAR", 40, 0, 1, 0, u"first"};
  // The test owns this field and the parts made below. They name child_ as their table but never
  // enter its lists.
  std::unique_ptr<CNRDB2FieldInfo> added(MakeField(note, child_));
  DB2_OK(ASSERT_EQ(live.AddFieldEx(added.get(), 1), 1));
  Column altered{u"NOTE", u"VARCHAR", 80, 0, 0, 0, u"second"};
  std::unique_ptr<CNRDB2FieldInfo> changed(MakeField(altered, child_));
  const int position = live.GetFieldIndexByName(u"NOTE");
  ASSERT_GE(position, 0);
  // NOT NULL can be set here without trouble from existing rows, because the table is empty.
  DB2_OK(ASSERT_EQ(live.GetField(position)->SetFieldInfo(changed.get(), 1), 1));
  // A DECIMAL column widened in scale keeps its default.
  Column amount{u"AMOUNT", u"DECIMAL", 31, 6, 1, 0, u"12.5"};
  // The precision stays 31 while the scale goes from 5 to 6, so the default 12.5 reads back with
  // six decimals, as 12.500000. IX_CHILD_DAY still covers the column at this point.
  std::unique_ptr<CNRDB2FieldInfo> wider(MakeField(amount, child_));
  DB2_OK(ASSERT_EQ(live.GetField(live.GetFieldIndexByName(u"AMOUNT"))->SetFieldInfo(wider.get(), 1), 1));

  // Keys and indexes added one by one, then some removed.
  std::unique_ptr<CNRDB2ForeignKeyInfo> key(
      MakeKey(child_, parent_, u"FK_LATE", u"PARENT_ID", u"ID", faRestrict, faSetNull));
  DB2_OK(ASSERT_EQ(live.AddForeignKeyEx(key.get(), 1), 1));
  std::unique_ptr<CNRDB2IndexInfo> unique(MakeIndex(child_, u"UQ_CHILD_QTY", 0, 1, {{u"QTY", 1}}));
  DB2_OK(ASSERT_EQ(live.AddIndexEx(unique.get(), 1), 1));
  std::unique_ptr<CNRDB2IndexInfo> plain(MakeIndex(child_, u"IX_CHILD_RATE", 0, 0, {{u"RATE", 1}}));
  DB2_OK(ASSERT_EQ(live.AddIndexEx(plain.get(), 1), 1));
  DB2_OK(ASSERT_EQ(live.RemoveIndex(u"IX_CHILD_DAY", 1), 1));
  DB2_OK(ASSERT_EQ(live.RemoveField(u"SMALL", 1), 1));

  CNRTableInfo* read = ReadBack(u"CHILD");
  ASSERT_NE(read, nullptr);
  auto lines = Utf8(Describe(read));
  // Matches whole lines, so an extra word such as a leftover default makes the check fail.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("column NOTE VARCHAR(80) NOT NULL DEFAULT 'second'")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("column AMOUNT DECIMAL(31,6) NULL DEFAULT 12.500000")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("key CONSTRAINT \"FK_LATE\" FOREIGN KEY (\"PARENT_ID\") REFERENCES \"PARENT\" (\"ID\") "
                  "ON UPDATE RESTRICT ON DELETE SET NULL"))
      << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("index UQ_CHILD_QTY unique \"QTY\" +")) << ::testing::PrintToString(lines);
  EXPECT_TRUE(has("index IX_CHILD_RATE \"RATE\" +")) << ::testing::PrintToString(lines);
  for (const auto& line : lines) {
    EXPECT_EQ(line.find("IX_CHILD_DAY"), std::string::npos);
    // The blank after SMALL matters: it finds a leftover "column SMALL REAL" but not the SMALLINT
    // of the QTY column.
    EXPECT_EQ(line.find("SMALL "), std::string::npos);
  }

  // Removing the unique constraint, the foreign key and the primary key.
  CNRDB2Table again;
  again.Create(tables_, u"CHILD");
  DB2_OK(EXPECT_EQ(again.RemoveIndex(u"UQ_CHILD_QTY", 1), 1));
  DB2_OK(EXPECT_EQ(again.RemoveForeignKey(u"FK_LATE", 1), 1));
  DB2_OK(EXPECT_EQ(again.RemoveIndex(u"PK_CHILD", 1), 1));
  read = ReadBack(u"CHILD");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->m_ForeignKeys.GetSize(), 0);
  // The table had PK_CHILD, IX_CHILD_DAY, UQ_CHILD_QTY and IX_CHILD_RATE; three have been removed,
  // which leaves one.
  ASSERT_EQ(read->m_Indexes.GetSize(), 1);
  EXPECT_EQ(read->m_Indexes[0]->GetName(), u"IX_CHILD_RATE");
}

// The new name holds a blank and double quotes, which must be doubled inside a quoted SQL
// identifier, so renaming, finding and dropping all depend on correct quoting. Only PARENT is
// created, so an empty table list at the end proves the drop.
TEST_F(SchemaRoundTrip, TablesRenamedAndDropped) {
  BuildDescription();
  tables_.AddTableEx(parent_, 1);
  EXPECT_EQ(tables_.RenameTable(u"PARENT", u"Renamed \"one\"", 1), 1);
  Reread();
  EXPECT_EQ(tables_.MoveTo(u"Renamed \"one\""), 1);
  EXPECT_EQ(tables_.RemoveTable(u"Renamed \"one\"", 1), 1);
  Reread();
  EXPECT_EQ(tables_.GetEOF(), 1);
}

}  // namespace

namespace {

// An index or key that cannot be made costs neither the table nor the parts after it: the
// table stays with every part that could be made, and each failure is reported.
TEST_F(SchemaRoundTrip, AddTableExKeepsTheTableWhenAnIndexOrKeyFails) {
  // The names in made must be listed in sorted order, because the names read back are sorted
  // before the comparison.
  struct Case {
    const char* name;
    bool parentMade;        // without it, the foreign key has no table to point at
    bool indexNameTaken;    // another table already has an index of the name (names are per schema)
    std::vector<std::string> failed;  // the names each reported failure holds
    std::vector<std::string> made;    // index and key names the table reads back with
  } cases[] = {
      {"key without its table", false, false, {"PARENT"}, {"IX_CHILD_DAY", "PK_CHILD"}},
      {"index name taken", true, true, {"IX_CHILD_DAY"}, {"FK_CHILD_PARENT", "PK_CHILD"}},
      {"both", false, true, {"IX_CHILD_DAY", "PARENT"}, {"PK_CHILD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BuildDescription();
    if (c.parentMade) DB2_OK(ASSERT_EQ(tables_.AddTableEx(parent_, 1), 1));
    if (c.indexNameTaken) {
      // OTHER is created before CHILD, so that the index name is already taken when CHILD asks for
      // it.
      CNRDB2TableInfo* other = MakeTable(described_, u"OTHER", {{u"DAY", u"DATE"}});
      other->m_Indexes.Add(MakeIndex(other, u"IX_CHILD_DAY", 0, 0, {{u"DAY", 1}}));
      DB2_OK(ASSERT_EQ(tables_.AddTableEx(other, 1), 1));
    }
    // The call must fail in every case: the text ErrorOf gives when nothing is thrown does not
    // contain CHILD, so the next check would catch it. In the case "both", this one text has to
    // name both failures.
    const std::string error = nr::ToUtf8(ErrorOf([&] { tables_.AddTableEx(child_, 1); }));
    EXPECT_NE(error.find("CHILD"), std::string::npos) << error;
    for (const std::string& name : c.failed) EXPECT_NE(error.find(name), std::string::npos) << error;
    Reread();
    ASSERT_EQ(tables_.MoveTo(u"CHILD"), 1);
    CNRTableInfo* read = ReadBack(u"CHILD");
    ASSERT_NE(read, nullptr);
    std::vector<std::string> made;
    for (CNRIndexInfo* index : read->m_Indexes) made.push_back(nr::ToUtf8(index->GetName()));
    for (CNRForeignKeyInfo* key : read->m_ForeignKeys) made.push_back(nr::ToUtf8(key->GetName()));
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made);
    // The columns are all there, for the rows the copy brings next.
    EXPECT_EQ(read->m_Fields.GetSize(), child_->m_Fields.GetSize());
    // CHILD holds the foreign key and is dropped before PARENT. MoveTo skips the tables this case
    // did not make.
    for (const char16_t* table : {u"CHILD", u"OTHER", u"PARENT"})
      if (tables_.MoveTo(table)) tables_.RemoveTable(table, 1);
    // Without this the next round's BuildDescription would add a second PARENT and CHILD to the
    // same description.
    described_.m_Tables.RemoveAll();
    Reread();
  }
}

}  // namespace

namespace {

// Column lists of the catalog are split by the table's own names: names holding "+", "-" or
// blanks keep their index and key columns.
TEST_F(SchemaRoundTrip, NamesHoldingSeparatorsKeepTheirIndexAndKeyColumns) {
  // X stands beside "X Y", so a list cut at the blank would find a real but wrong column.
  CNRDB2TableInfo* parent = MakeTable(described_, u"P", {{u"X Y", u"INTEGER", 0, 0, 0}, {u"X", u"INTEGER"}});
  parent->m_Indexes.Add(MakeIndex(parent, u"PK_P", 1, 0, {{u"X Y", 1}}));
  CNRDB2TableInfo* child = MakeTable(described_, u"C",
                                     {{u"A-B", u"INTEGER", 0, 0, 0}, {u"A", u"INTEGER", 0, 0, 0},
                                      {u"B", u"INTEGER", 0, 0, 0}, {u"A B", u"INTEGER"}, {u"B+C", u"INTEGER"}});
  // With a sign before each column, this index is listed as +A-B+B+B+C. Cut at every sign, that
  // gives A, B, B, B and C, where A and B are real columns and C is none; only matching against
  // the table's names gives A-B, B and B+C.
  child->m_Indexes.Add(MakeIndex(child, u"IX_C", 0, 0, {{u"A-B", 1}, {u"B", 1}, {u"B+C", 1}}));
  // The opposite case: A and B are two columns here and must not be merged into one.
  child->m_Indexes.Add(MakeIndex(child, u"IX_C2", 0, 1, {{u"A", 1}, {u"B", 1}}));
  // The key column "A B" could likewise be taken for the columns A and B, which both exist.
  child->m_ForeignKeys.Add(MakeKey(child, parent, u"FK_C_P", u"A B", u"X Y", faNoAction, faNoAction));
  described_.RetrieveIDs();
  DB2_OK(ASSERT_EQ(tables_.AddTableEx(parent, 1), 1));
  DB2_OK(ASSERT_EQ(tables_.AddTableEx(child, 1), 1));
  EXPECT_EQ(Utf8(Describe(ReadBack(u"C"))), Utf8(Describe(child)));
}

}  // namespace
