/*
 * Drives the SQL Server and Azure classes against a database made afresh for each fixture, and
 * compares what was written with what comes back as structure, rows, change texts and trigger
 * records. A test builds a Fixture, which creates the database and holds the connection and table
 * set; it then describes or creates a table, opens it and hands it to recordsets. The typed tests
 * run once per class family, while those on triggers and the catalog use SQL Server alone. Several
 * results are checked again through plain SQL, so that an error shared by writing and reading
 * through the same class would show.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLKeyFragment.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"
#include "standins/mssql/api/MsServer.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

// Gives a missing variant and one without text the same visible marker, so that a NULL cannot be
// taken for an empty string in a comparison.
std::u16string Text(CNRVariant* v) { return v && v->GetWideString() ? std::u16string(v->GetWideString()) : u"<null>"; }

// Members are destroyed in reverse order, so the table set goes before the connection whose raw
// pointer it was given, and the data root goes last. Tests declare their fixture before the tables
// and recordsets built on it for the same reason.
template <typename Kind>
struct Fixture {
  nr::mssql::test::TempDataRoot root;
  typename Kind::Info info;
  std::unique_ptr<typename Kind::Connection> conn;
  std::unique_ptr<typename Kind::TableSet> tables;

  Fixture() {
    info.SetHostName(u"live");
    // Creating the database takes a connection that names none. It ends with the constructor; the
    // name is then put into info, and the connection kept for the tests is opened with it.
    typename Kind::Connection server;
    server.Create(&info);
    server.NewDB(u"Shop");
    info.SetDatabaseName(u"Shop");
    conn = std::make_unique<typename Kind::Connection>();
    conn->Create(&info);
    tables = std::make_unique<typename Kind::TableSet>();
    tables->Create(conn.get());
  }

  // Adds a column description to a table description. The order of calls gives a column its
  // position, which tests rely on when they address fields by number: in Items, ID is 0, Name 1,
  // Code 2, Price 4 and Data 10.
  CNRMSSQLFieldInfo* Field(CNRTableInfo* t, const char16_t* name, const char16_t* type, int nullable) {
    CNRMSSQLFieldInfo* f = conn->NewFieldInfo();
    f->SetName(name);
    f->SetSQLType(type);
    f->SetNULLable(nullable);
    f->SetTable(t);
    t->m_Fields.Add(f);
    return f;
  }

  // A table with every family of types, a key, an identity and an index.
  void MakeItems() {
    std::unique_ptr<CNRMSSQLTableInfo> t(conn->NewTableInfo());
    t->SetName(u"Items");
    auto* id = Field(t.get(), u"ID", u"int", 0);
    // Numbers start at 10 and go up by 5, so the first two rows get 10 and 15; the row tests
    // compare against these values.
    id->SetAutoIncrement(1);
    id->SetAutoIncrementStartValue(10);
    id->SetAutoIncrementStepValue(5);
    Field(t.get(), u"Name", u"nvarchar(max)", 1);
    Field(t.get(), u"Code", u"varchar(20)", 0);
    Field(t.get(), u"Amount", u"decimal(38,10)", 1);
    Field(t.get(), u"Price", u"money", 1);
    Field(t.get(), u"Ratio", u"float", 1);
    Field(t.get(), u"Flag", u"bit", 1);
    Field(t.get(), u"Made", u"datetime2", 1);
    Field(t.get(), u"Day", u"date", 1);
    Field(t.get(), u"Uid", u"uniqueidentifier", 1);
    Field(t.get(), u"Data", u"varbinary(max)", 1);
    CNRMSSQLIndexInfo* pk = conn->NewIndexInfo();
    pk->SetName(u"PK_Items");
    pk->SetPrimaryKey(1);
    pk->SetClustered(1);
    pk->SetTable(t.get());
    auto* c = conn->NewIndexFieldInfo();
    // The primary key names its column by the field's ID, the second index below by column name.
    // Both ways have to resolve when the table is created.
    c->SetFieldID(id->GetID());
    pk->m_IndexFields.Add(c);
    t->m_Indexes.Add(pk);
    CNRMSSQLIndexInfo* ix = conn->NewIndexInfo();
    ix->SetName(u"IX_Items_Code");
    ix->SetUnique(1);
    ix->SetTable(t.get());
    auto* c2 = conn->NewIndexFieldInfo();
    c2->SetFieldName(u"Code");
    ix->m_IndexFields.Add(c2);
    t->m_Indexes.Add(ix);
    // A failed ASSERT only returns from this method; the calling test goes on.
    ASSERT_EQ(tables->AddTableEx(t.get(), 1), 1);
  }

  // The table is given the fixture's table set as a raw pointer, so it must not be used after the
  // fixture is gone.
  std::unique_ptr<typename Kind::Table> Open(const char16_t* name) {
    auto t = std::make_unique<typename Kind::Table>();
    t->Create(tables.get(), name, tables->GetTableSchema(), 0);
    return t;
  }
};

// Puts the classes of one engine under common aliases. Fixture and the typed tests take their
// connection, table and recordset types from these, so a further engine would need one more such
// struct and an entry in Kinds.
struct SqlServerKind {
  using Info = CNRMSSQLDatabaseConnectionInfo;
  using Connection = CNRMSSQLDatabaseConnection;
  using TableSet = CNRMSSQLTableSet;
  using Table = CNRMSSQLTable;
  using Recordset = CNRMSSQLRecordset;
};
struct AzureKind {
  using Info = CNRMSSQLAzureDatabaseConnectionInfo;
  using Connection = CNRMSSQLAzureDatabaseConnection;
  using TableSet = CNRMSSQLAzureTableSet;
  using Table = CNRMSSQLAzureTable;
  using Recordset = CNRMSSQLAzureRecordset;
};

// Left empty because a typed test builds its Fixture in its own body, which also lets one test
// build several in a loop, as the one on failing indexes and keys does.
template <typename Kind>
class LiveEngine : public ::testing::Test {};
using Kinds = ::testing::Types<SqlServerKind, AzureKind>;
TYPED_TEST_SUITE(LiveEngine, Kinds);

TYPED_TEST(LiveEngine, StructureIsReadBackAsDeclared) {
  Fixture<TypeParam> f;
  f.MakeItems();
  // Found although the table was created as Items: the lookup ignores case.
  ASSERT_EQ(f.tables->MoveTo(u"items"), 1);
  auto table = f.Open(u"Items");
  CNRTableInfo* info = table->GetTableInfo();
  EXPECT_EQ(info->GetDBType(), f.info.GetDBType());
  struct Case { const char16_t* name; const char16_t* type; };
  // Types read back in their full form. datetime2 was declared without a precision and comes back
  // as datetime2(7), the server's default, while nvarchar(max) and decimal(38,10) return as they
  // were given.
  for (Case c : {Case{u"Name", u"nvarchar(max)"}, Case{u"Amount", u"decimal(38,10)"}, Case{u"Price", u"money"},
                 Case{u"Made", u"datetime2(7)"}, Case{u"Uid", u"uniqueidentifier"}, Case{u"Data", u"varbinary(max)"}}) {
    auto* field = dynamic_cast<CNRMSSQLFieldInfo*>(info->GetFieldByName(c.name));
    ASSERT_NE(field, nullptr) << nr::ToUtf8(c.name);
    EXPECT_EQ(field->GetSQLTypeString(), c.type);
  }
  auto* id = dynamic_cast<CNRMSSQLFieldInfo*>(info->GetFieldByName(u"ID"));
  EXPECT_EQ(id->GetAutoIncrementStartValue(), 10);
  EXPECT_EQ(id->GetAutoIncrementStepValue(), 5);
  auto* pk = dynamic_cast<CNRMSSQLIndexInfo*>(info->GetIndexByName(u"PK_Items"));
  ASSERT_NE(pk, nullptr);
  EXPECT_EQ(pk->GetClustered(), 1);
  auto* ix = dynamic_cast<CNRMSSQLIndexInfo*>(info->GetIndexByName(u"IX_Items_Code"));
  ASSERT_NE(ix, nullptr);
  EXPECT_EQ(ix->GetUnique(), 1);
  EXPECT_EQ(ix->GetClustered(), 0);

  // Altering a field keeps its rows and its index.
  CNRMSSQLFieldInfo wider(*dynamic_cast<CNRMSSQLFieldInfo*>(info->GetFieldByName(u"Code")));
  wider.SetSQLLength(50);
  table->GetField(table->GetFieldIndexByName(u"Code"))->SetFieldInfo(&wider, 1);
  EXPECT_EQ(table->GetTableInfo()->GetFieldByName(u"Code") != nullptr, true);
  EXPECT_EQ(dynamic_cast<CNRMSSQLFieldInfo*>(table->GetTableInfo()->GetFieldByName(u"Code"))->GetSQLTypeString(), u"varchar(50)");
  EXPECT_NE(table->GetTableInfo()->GetIndexByName(u"IX_Items_Code"), nullptr);
  // Limits are the server's.
  CNRMSSQLFieldInfo tooLong(wider);
  // A varchar with a stated length holds at most 8000 bytes, so 9000 has to be refused with an
  // exception.
  tooLong.SetSQLLength(9000);
  EXPECT_THROW(table->GetField(table->GetFieldIndexByName(u"Code"))->SetFieldInfo(&tooLong, 1), CNRException);
}

TYPED_TEST(LiveEngine, RowsPageBulkUpdateDeleteAndDiffTexts) {
  Fixture<TypeParam> f;
  f.MakeItems();
  auto table = f.Open(u"Items");
  typename TypeParam::Recordset rs;
  rs.Create(table.get(), nullptr, 1);
  EXPECT_EQ(rs.GetRecordCount(), 0);

  // One row, then a bulk of 250 rows in one send.
  rs.AddNew();
  // The amount fills all 38 digits of decimal(38,10), 28 before the point and 10 after. A double
  // keeps about 17, so passing through one anywhere on the way would show in the comparison
  // further down.
  CNRVariant name(std::u16string(u"Grüße & <Tee>"), dtText), code(std::u16string(u"A-1"), dtText),
      amount(std::u16string(u"1234567890123456789012345678.0123456789"), dtNumber);
  rs.SetFieldValue(u"Name", &name);
  rs.SetFieldValue(u"Code", &code);
  rs.SetFieldValue(u"Amount", &amount);
  rs.Update(1);
  // The row's text gives the number the server chose: a script needs the setting to write it.
  EXPECT_EQ(rs.getDiffQuery(qtInsert).find(u"SET IDENTITY_INSERT [dbo].[Items] ON; INSERT INTO [dbo].[Items] ([ID], [Name]"), 0u);
  EXPECT_EQ(rs.getDiffQuery(qtDelete), u"DELETE FROM [dbo].[Items] WHERE [ID] = 10");

  // One buffer per row, with a slot for each of the 11 columns of Items. The row list holds
  // pointers into these vectors, so they must stay in place until Update has run; sizing them up
  // front avoids a reallocation.
  std::vector<std::vector<CNRVariant>> buffers(250, std::vector<CNRVariant>(11));
  CNRRecordset::BulkRows rows;
  for (int i = 0; i < 250; ++i) {
    rs.AddBulk(buffers[i].data());
    // Each value goes in twice: into the recordset, whose current row gives the diff text checked
    // after the loop, and into the buffer, which is handed over through SetBulkRows.
    CNRVariant c(nr::FromUtf8("B-" + std::to_string(i)), dtText), p(std::u16string(u"2.5"), dtNumber);
    rs.SetFieldValue(2, &c);
    buffers[i][2] = c;
    rs.SetFieldValue(4, &p);
    buffers[i][4] = p;
    rows.push_back(buffers[i].data());
  }
  EXPECT_NE(rs.getDiffQuery(qtInsert).find(u"N'B-249'"), std::u16string::npos);
  rs.SetBulkRows(rows);
  rs.Update(1);

  typename TypeParam::Recordset page;
  page.Create(table.get(), nullptr, 1);
  EXPECT_EQ(page.GetRecordCount(), 251);
  // 251 is no multiple of 100, so the rows do not divide evenly into pages. The total would differ
  // if a page border skipped a row or gave one twice.
  page.SetQuantizationParameters(100);
  int seen = 0;
  while (page.GetNextRecordset(table.get(), nullptr, 0))
    for (page.MoveFirst(); !page.GetEOF(); page.MoveNext()) ++seen;
  EXPECT_EQ(seen, 251);

  // A range in the given order; the exact decimal comes back whole.
  typename TypeParam::Recordset range;
  range.Create(table.get(), nullptr, 0, 2, u"[ID] ASC");
  ASSERT_EQ(range.GetRecordCount(), 2);
  EXPECT_EQ(Text(range.GetFieldValue(u"ID")), u"10");
  EXPECT_EQ(Text(range.GetFieldValue(u"Amount")), u"1234567890123456789012345678.0123456789");
  EXPECT_EQ(Text(range.GetFieldValue(u"Name")), u"Grüße & <Tee>");
  // The first bulk row follows the single one by the identity step, 10 + 5 = 15. Its price went in
  // as 2.5 and comes back with the four decimals of money.
  range.MoveNext();
  EXPECT_EQ(Text(range.GetFieldValue(u"ID")), u"15");
  EXPECT_EQ(Text(range.GetFieldValue(4)), u"2.5000");

  // Update and delete with their diff texts; the filter applies.
  CNRMSSQLFilterInfo filter;
  CNRVariant key(std::u16string(u"A-1"), dtText);
  filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"Code", fcEqual, &key, fjAnd));
  typename TypeParam::Recordset one;
  one.Create(table.get(), &filter, 1);
  EXPECT_EQ(one.GetRecordCount(), 1);
  // The count was there after Create; GetNextRecordset is called to bring up the matching row
  // before Edit changes it.
  one.GetNextRecordset(table.get(), &filter, 0);
  one.Edit();
  CNRVariant renamed(std::u16string(u"O'Neil"), dtText);
  one.SetFieldValue(u"Name", &renamed);
  one.Update(1);
  // Only the changed column is written, and the primary key picks the row. The undo text holds the
  // value from before the edit, so running it would take the change back.
  EXPECT_EQ(one.getDiffQuery(qtUpdate), u"UPDATE [dbo].[Items] SET [Name] = N'O''Neil' WHERE [ID] = 10");
  EXPECT_EQ(one.getDiffQuery(qtUndoUpdate), u"UPDATE [dbo].[Items] SET [Name] = N'Grüße & <Tee>' WHERE [ID] = 10");
  one.DeleteRecord();
  EXPECT_EQ(one.getDiffQuery(qtDelete), u"DELETE FROM [dbo].[Items] WHERE [ID] = 10");
  // The insert text of a deleted row can bring it back, so it has to hold the renamed value, not
  // the one first inserted. One of 251 rows is gone, which leaves the 250 checked next.
  EXPECT_NE(one.getDiffQuery(qtInsert).find(u"N'O''Neil'"), std::u16string::npos);
  EXPECT_EQ(f.conn->GetRecordsCountTable(table->GetTableInfo(), drDestination, nullptr), 250);

  // Free SQL with the use flag.
  CNRMSSQLFilterInfo free;
  free.SetSQLQuery(u"SELECT * FROM [dbo].[Items] WHERE [Code] LIKE 'B-1%'");
  free.SetUseSQLQuery(1);
  // The pattern matches B-1, B-10 to B-19 and B-100 to B-199: 1 + 10 + 100 = 111.
  EXPECT_EQ(f.conn->GetRecordsCountTable(table->GetTableInfo(), drDestination, &free), 111);
}

// A filter's number value is data: a count and a read with one that is not a plain number are
// refused, and the statement it holds never runs.
TYPED_TEST(LiveEngine, FilterNumberNeverRunsAsSql) {
  Fixture<TypeParam> f;
  f.MakeItems();
  f.conn->RunSQL(u"CREATE TABLE [dbo].[Keep] ([K] int NOT NULL)");
  f.conn->RunSQL(u"INSERT INTO [dbo].[Keep] ([K]) VALUES (1), (2)");
  auto table = f.Open(u"Items");
  // The texts try a widened condition, a second statement, and a second statement with whatever
  // follows commented out. They all start with a valid 0, so a check that stopped at the leading
  // digits would let them pass.
  for (const char16_t* text : {u"0 OR 1=1", u"0; DELETE FROM [dbo].[Keep]", u"0; DELETE FROM [dbo].[Keep]; --"}) {
    SCOPED_TRACE(nr::ToUtf8(text));
    // Typed as a number, a value is written into the condition without quotes, which is why its
    // text has to be checked.
    CNRVariant value(std::u16string(text), dtNumber);
    CNRMSSQLFilterInfo filter;
    filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"ID", fcEqual, &value, fjAnd));
    EXPECT_THROW(f.conn->GetRecordsCountTable(table->GetTableInfo(), drDestination, &filter), CNRMSSQLException);
    typename TypeParam::Recordset rows;
    EXPECT_THROW(rows.Create(table.get(), &filter, 1), CNRMSSQLException);
  }
  // Asked directly on the session, without a filter: both rows put into Keep must still be there.
  EXPECT_EQ(f.conn->Session().Run(u"SELECT COUNT(*) FROM [dbo].[Keep]").rows.at(0).at(0).integer, 2);
}

// Explicit identity values go in with IDENTITY_INSERT on for the table written, moved from table
// to table on one connection, off again for a row that leaves the number to the server and
// once the recordset goes; an update that keeps the number leaves the column out.
TYPED_TEST(LiveEngine, IdentityInsertFollowsTheTableWritten) {
  Fixture<TypeParam> f;
  f.MakeItems();
  f.conn->RunSQL(u"CREATE TABLE [dbo].[Other] ([ID] bigint IDENTITY(1,1) NOT NULL PRIMARY KEY, [Name] nvarchar(20) NULL)");
  auto items = f.Open(u"Items");
  auto other = f.Open(u"Other");
  // A null id leaves the ID column unset, so that the server numbers the row. With an id, a code
  // beginning with O marks a row for Other, which has Name but no Code column; the rest go into
  // Code of Items, which may not be NULL. The key variant is built in either case, so it must not
  // be given a null pointer.
  auto insert = [](CNRRecordset& rs, const char16_t* id, const char16_t* code) {
    rs.AddNew();
    CNRVariant key(id ? id : u"", dtNumber), text(code, dtText);
    if (id) rs.SetFieldValue(u"ID", &key);
    rs.SetFieldValue(id && code[0] == u'O' ? u"Name" : u"Code", &text);
    rs.Update(1);
  };
  {
    // Both recordsets live in this block and share one connection. SQL Server allows
    // IDENTITY_INSERT to be on for one table per session, so each change between a and b means
    // turning it off for one table before it can go on for the other.
    typename TypeParam::Recordset a, b;
    a.Create(items.get(), nullptr, 1);
    b.Create(other.get(), nullptr, 1);
    insert(a, u"1000", u"I-1000");
    insert(b, u"9223372036854775806", u"O-max");
    insert(a, u"-2147483648", u"I-min");
    insert(a, nullptr, u"I-next");  // numbered by the server after 1000
    insert(b, u"-9223372036854775808", u"O-min");
  }
  // With the setting still on for a table, an insert there that gives no ID would fail. These two
  // pass only if it was switched off by the time the block ended.
  f.conn->RunSQL(u"INSERT INTO [dbo].[Other] ([Name]) VALUES (N'later')");
  f.conn->RunSQL(u"INSERT INTO [dbo].[Items] ([Code]) VALUES ('I-later')");
  auto ids = [&](const char16_t* sql) {
    std::u16string out;
    for (const auto& row : f.conn->Session().Run(sql).rows) out += row[0].AsText() + u" ";
    return nr::ToUtf8(out);
  };
  // An explicit number above the current identity value moves it up; a lower one leaves it alone.
  // Items therefore goes on after 1000 with 1005 and 1010 in spite of -2147483648. In Other the
  // number after 9223372036854775806 is the largest a bigint holds.
  EXPECT_EQ(ids(u"SELECT [ID] FROM [dbo].[Items] ORDER BY [ID]"), "-2147483648 1000 1005 1010 ");
  EXPECT_EQ(ids(u"SELECT [ID] FROM [dbo].[Other] ORDER BY [ID]"),
            "-9223372036854775808 9223372036854775806 9223372036854775807 ");

  // An update that writes the number the row has leaves it out; the server never updates it.
  CNRMSSQLFilterInfo filter;
  CNRVariant key(std::u16string(u"1000"), dtNumber);
  filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"ID", fcEqual, &key, fjAnd));
  typename TypeParam::Recordset one;
  one.Create(items.get(), &filter, 1);
  one.GetNextRecordset(items.get(), &filter, 0);
  one.Edit();
  CNRVariant same(std::u16string(u"1000"), dtNumber), renamed(std::u16string(u"renamed"), dtText);
  one.SetFieldValue(u"ID", &same);
  one.SetFieldValue(u"Name", &renamed);
  EXPECT_NO_THROW(one.Update(1));
  EXPECT_EQ(one.getDiffQuery(qtUpdate), u"UPDATE [dbo].[Items] SET [Name] = N'renamed' WHERE [ID] = 1000");
}

// An empty binary value is a value: it is written, read back and put into change texts as an
// empty binary, never as NULL, and a NULL stays NULL, also when it carries the binary type.
// A bulk row's values are kept for the next row's, so a column the next row leaves out must
// read as unset there, in the row itself, in its diff texts and in the table.
TYPED_TEST(LiveEngine, BulkRowLeavesNothingOfTheRowBefore) {
  Fixture<TypeParam> f;
  f.MakeItems();
  auto table = f.Open(u"Items");
  typename TypeParam::Recordset rs;
  rs.Create(table.get(), nullptr, 1);

  // Row one sets columns 1 and 2, Name and Code; row two sets only Code. Name is the column to
  // watch, since a value kept from row one would turn up in row two.
  std::vector<std::vector<CNRVariant>> buffers(2, std::vector<CNRVariant>(11));
  CNRRecordset::BulkRows rows;
  CNRVariant first(std::u16string(u"first row's name"), dtText), code1(std::u16string(u"C-1"), dtText),
      code2(std::u16string(u"C-2"), dtText);
  rs.AddBulk(buffers[0].data());
  rs.SetFieldValue(1, &first);
  buffers[0][1] = first;
  rs.SetFieldValue(2, &code1);
  buffers[0][2] = code1;
  rows.push_back(buffers[0].data());
  rs.AddBulk(buffers[1].data());
  rs.SetFieldValue(2, &code2);
  buffers[1][2] = code2;
  rows.push_back(buffers[1].data());

  EXPECT_EQ(Text(rs.GetFieldValue(1)), u"<null>");
  EXPECT_EQ(Text(rs.GetFieldValue(2)), u"C-2");
  EXPECT_EQ(rs.getDiffQuery(qtInsert).find(u"first row"), std::u16string::npos) << nr::ToUtf8(rs.getDiffQuery(qtInsert));
  // A column left unset has to be missing from the insert text altogether, so its name is looked
  // for as well as the old value.
  EXPECT_EQ(rs.getDiffQuery(qtInsert).find(u"[Name]"), std::u16string::npos) << nr::ToUtf8(rs.getDiffQuery(qtInsert));
  rs.SetBulkRows(rows);
  rs.Update(1);

  typename TypeParam::Recordset back;
  // Ordering by ID gives the two bulk rows in the order they were added, numbered 10 and 15.
  back.Create(table.get(), nullptr, 0, 2, u"[ID] ASC");
  ASSERT_EQ(back.GetRecordCount(), 2);
  EXPECT_EQ(Text(back.GetFieldValue(u"Name")), u"first row's name");
  back.MoveNext();
  EXPECT_EQ(Text(back.GetFieldValue(u"Code")), u"C-2");
  EXPECT_EQ(Text(back.GetFieldValue(u"Name")), u"<null>");
}

TYPED_TEST(LiveEngine, EmptyBinaryAndNullStayApart) {
  Fixture<TypeParam> f;
  f.MakeItems();
  auto table = f.Open(u"Items");
  const std::uint8_t none = 0;
  // A valid pointer with length 0 makes an empty value, while a null pointer with length 0 makes a
  // NULL that still carries the binary type. The third value is a single zero byte, to tell an
  // empty value from one whose content is zero.
  const CNRVariant empty(&none, 0, dtBinary), one(&none, 1, dtBinary);
  const CNRVariant typedNull(nullptr, 0, dtBinary);
  // Reads the stored value on a session of its own, past the recordset and the connection under
  // test. A missing row, a NULL and an empty value give three different texts, so a failed lookup
  // cannot pass as NULL.
  auto data = [&](const char16_t* code) {
    nr::mssql::MsSession session(f.info.GetHostName(), u"Shop");
    auto rows = session.Sql(u"SELECT [Data] FROM [Items] WHERE [Code] = ?", {nr::mssql::MsValue::Text(code)}).rows;
    if (rows.empty()) return std::string("<no row>");
    const auto& v = rows[0][0];
    return v.IsNull() ? std::string("NULL") : "blob of " + std::to_string(v.blob.size());
  };
  // Changes Data in the row with this code and returns the recordset, because its update and undo
  // texts are asked for after the change has been made.
  auto edit = [&](const char16_t* code, const CNRVariant& value) {
    CNRMSSQLFilterInfo filter;
    CNRVariant key(std::u16string(code), dtText);
    filter.m_Items.Add(new CNRMSSQLFilterItemInfo(u"Code", fcEqual, &key, fjAnd));
    auto rs = std::make_unique<typename TypeParam::Recordset>();
    rs->Create(table.get(), &filter, 1);
    rs->GetNextRecordset(table.get(), &filter, 0);
    rs->Edit();
    CNRVariant copy(value);
    rs->SetFieldValue(u"Data", &copy);
    rs->Update(1);
    return rs;
  };

  typename TypeParam::Recordset rs;
  rs.Create(table.get(), nullptr, 1);
  for (const auto& [code, value] : {std::pair{u"E", &empty}, std::pair{u"N", &typedNull}, std::pair{u"O", &one}}) {
    rs.AddNew();
    CNRVariant c(std::u16string(code), dtText), v(*value);
    rs.SetFieldValue(u"Code", &c);
    rs.SetFieldValue(u"Data", &v);
    rs.Update(1);
    const std::u16string insert = rs.getDiffQuery(qtInsert);
    // Data is the last column of Items, so its literal ends the value list. For the empty value
    // the closing bracket is part of the search, since 0x alone would also be found in 0x00.
    EXPECT_NE(insert.find(value == &typedNull ? u", NULL" : value == &empty ? u", 0x)" : u", 0x00)"),
              std::u16string::npos)
        << nr::ToUtf8(insert);
  }
  EXPECT_EQ(data(u"E"), "blob of 0");
  EXPECT_EQ(data(u"N"), "NULL");
  EXPECT_EQ(data(u"O"), "blob of 1");

  // The undo text has to bring back the very form the column had: 0x00 for the one byte here, 0x
  // for the empty value in the next edit. Searching up to WHERE keeps the two apart.
  auto toEmpty = edit(u"O", empty);
  EXPECT_EQ(data(u"O"), "blob of 0");
  EXPECT_NE(toEmpty->getDiffQuery(qtUpdate).find(u"[Data] = 0x WHERE"), std::u16string::npos);
  EXPECT_NE(toEmpty->getDiffQuery(qtUndoUpdate).find(u"[Data] = 0x00 WHERE"), std::u16string::npos);
  auto toNull = edit(u"E", typedNull);
  EXPECT_EQ(data(u"E"), "NULL");
  EXPECT_NE(toNull->getDiffQuery(qtUpdate).find(u"[Data] = NULL WHERE"), std::u16string::npos);
  EXPECT_NE(toNull->getDiffQuery(qtUndoUpdate).find(u"[Data] = 0x WHERE"), std::u16string::npos);
  edit(u"N", empty);
  EXPECT_EQ(data(u"N"), "blob of 0");

  // The same through T-SQL text.
  f.conn->RunSQL(u"UPDATE [dbo].[Items] SET [Data] = 0x WHERE [Code] = N'E'");
  f.conn->RunSQL(u"UPDATE [dbo].[Items] SET [Data] = NULL WHERE [Code] = N'N'");
  f.conn->RunSQL(u"INSERT INTO [dbo].[Items] ([Code], [Data]) VALUES (N'T', 0x), (N'U', NULL)");
  EXPECT_EQ(data(u"E"), "blob of 0");
  EXPECT_EQ(data(u"N"), "NULL");
  EXPECT_EQ(data(u"T"), "blob of 0");
  EXPECT_EQ(data(u"U"), "NULL");
  // The SQL Server query class is used for both families here; it takes the Azure connection as
  // well.
  CNRMSSQLRecordsetQuery read;
  read.Create(f.conn.get(), u"SELECT [Data] FROM [dbo].[Items] WHERE [Code] = N'T'", 0);
  ASSERT_EQ(read.GetRecordCount(), 1);
  // An empty value has to meet both conditions: it is not NULL, and its length is 0.
  EXPECT_FALSE(read.GetFieldValue(0)->IsNULL());
  EXPECT_EQ(read.GetFieldValue(0)->GetLength(), 0u);
}

// An index or key that cannot be made costs neither the table nor the parts after it: the
// table stays with every part that could be made, and each failure is reported.
TYPED_TEST(LiveEngine, AddTableExKeepsTheTableWhenAnIndexOrKeyFails) {
  // refColumn and indexColumn each decide whether one part can be made. In the last case both fail
  // and one exception has to name both, so creation must go on past the first failure. The made
  // lists are in alphabetical order to match the sorted names read back.
  struct Case {
    const char* name;
    const char16_t* refColumn;        // a column the referenced table lacks makes the key fail
    const char16_t* indexColumn;      // a column the table lacks makes the index fail
    std::vector<std::string> failed;  // the names each reported failure holds
    std::vector<std::string> made;    // index and key names the table reads back with
  } cases[] = {
      {"key to a missing column", u"Nope", u"Code", {"FK_Lines_Parts"}, {"IX_Lines_Code", "PK_Lines"}},
      {"index over a missing column", u"ID", u"Nope", {"IX_Lines_Code"}, {"FK_Lines_Parts", "PK_Lines"}},
      {"both", u"Nope", u"Nope", {"IX_Lines_Code", "FK_Lines_Parts"}, {"PK_Lines"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture per case brings a new database, so the same table, index and key names can be
    // used again.
    Fixture<TypeParam> f;
    f.conn->RunSQL(u"CREATE TABLE [dbo].[Parts] ([ID] int NOT NULL PRIMARY KEY)");
    std::unique_ptr<CNRMSSQLTableInfo> t(f.conn->NewTableInfo());
    t->SetName(u"Lines");
    CNRMSSQLFieldInfo* id = f.Field(t.get(), u"ID", u"int", 0);
    f.Field(t.get(), u"Code", u"varchar(20)", 1);
    f.Field(t.get(), u"PartID", u"int", 1);
    CNRMSSQLIndexInfo* pk = f.conn->NewIndexInfo();
    pk->SetName(u"PK_Lines");
    pk->SetPrimaryKey(1);
    pk->SetTable(t.get());
    auto* column = f.conn->NewIndexFieldInfo();
    // The primary key takes its column by ID, which needs an existing field. The index and foreign
    // key below give names instead, and so can describe a column that does not exist.
    column->SetFieldID(id->GetID());
    pk->m_IndexFields.Add(column);
    t->m_Indexes.Add(pk);
    CNRMSSQLIndexInfo* ix = f.conn->NewIndexInfo();
    ix->SetName(u"IX_Lines_Code");
    ix->SetTable(t.get());
    auto* code = f.conn->NewIndexFieldInfo();
    code->SetFieldName(c.indexColumn);
    ix->m_IndexFields.Add(code);
    t->m_Indexes.Add(ix);
    CNRMSSQLForeignKeyInfo* key = f.conn->NewForeignKeyInfo();
    key->SetName(u"FK_Lines_Parts");
    key->SetRefTableName(u"Parts");
    key->SetTable(t.get());
    auto* pair = new CNRMSSQLForeignKeyFieldInfo;
    pair->SetFieldName(u"PartID");
    pair->SetRefFieldName(c.refColumn);
    key->m_ForeignKeyFields.Add(pair);
    t->m_ForeignKeys.Add(key);

    // Keeps this text if nothing is thrown, and the searches below then fail with a readable
    // message.
    std::string error = "(no error)";
    try {
      f.tables->AddTableEx(t.get(), 1);
    } catch (CNRException& e) {
      error = nr::ToUtf8(e.GetErrString());
    }
    EXPECT_NE(error.find("Lines"), std::string::npos) << error;
    for (const std::string& name : c.failed) EXPECT_NE(error.find(name), std::string::npos) << error;
    // The table has to be found in the set although AddTableEx threw.
    ASSERT_EQ(f.tables->MoveTo(u"Lines"), 1);
    auto table = f.Open(u"Lines");
    CNRTableInfo* read = table->GetTableInfo();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->m_Fields.GetSize(), 3);
    std::vector<std::string> made;
    for (CNRIndexInfo* index : read->m_Indexes) made.push_back(nr::ToUtf8(index->GetName()));
    for (CNRForeignKeyInfo* foreign : read->m_ForeignKeys) made.push_back(nr::ToUtf8(foreign->GetName()));
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, c.made);
  }
}

// The history store as the copy engine makes it, from the connection's descriptions.
template <typename Kind>
void MakeHistoryStore(Fixture<Kind>& f) {
  // The table is built from five field descriptions that the connection makes, called through
  // member pointers in a fixed order. The primary key has to come after them, because it looks up
  // table_name and pk_date_dest among the fields already added and refers to them by ID.
  std::unique_ptr<CNRTableInfo> store(f.conn->CreateHistoryStoreTableInfo());
  for (auto make : {&CNRDatabaseConnection::CreateTimeMarkFieldInfo, &CNRDatabaseConnection::CreateTableNameFieldInfo,
                    &CNRDatabaseConnection::CreatePrimaryKeySrcDataFieldInfo,
                    &CNRDatabaseConnection::CreatePrimaryKeyDestDataFieldInfo,
                    &CNRDatabaseConnection::CreateRecordStateFieldInfo}) {
    CNRFieldInfo* field = (f.conn.get()->*make)();
    field->SetTable(store.get());
    store->m_Fields.Add(field);
  }
  CNRIndexInfo* pk = f.conn->CreatePrimaryKeyIndexInfo();
  for (const char16_t* column : {u"table_name", u"pk_date_dest"}) {
    CNRIndexFieldInfo* c = f.conn->CreateIndexFieldInfo();
    c->SetFieldID(store->GetFieldByName(column)->GetID());
    pk->m_IndexFields.Add(c);
  }
  pk->SetTable(store.get());
  store->m_Indexes.Add(pk);
  f.tables->AddTableEx(store.get(), 1);
  f.tables->Refresh();
}

TEST(LiveEngineHistory, TriggerKeysEqualTheCopyEnginesAndTheFlagSilencesThem) {
  Fixture<SqlServerKind> f;
  nr::mssql::CreateDemoSchema(f.conn->Session());
  MakeHistoryStore(f);
  auto lines = f.Open(u"OrderLines");
  std::u16string ins = u"a_i_OrderLines", upd = u"a_u_OrderLines", del = u"a_d_OrderLines";
  // The triggers are created before the writes they are to record, and after the history store
  // those records go into.
  lines->CreateInsertTrigger(ins, 0);
  lines->CreateUpdateTrigger(upd, 0);
  lines->CreateDeleteTrigger(del, 0);
  EXPECT_EQ(lines->IsExistTrigger(ins), 1);
  lines->CreateInsertTrigger(ins, 1);  // modified in place

  f.conn->RunSQL(u"INSERT INTO [dbo].[OrderLines] ([OrderID], [LineNo], [ProductID], [UnitPrice]) VALUES (1, 2, 110, 12.99)");
  f.conn->RunSQL(u"UPDATE [dbo].[OrderLines] SET [Quantity] = 5 WHERE [OrderID] = 1 AND [LineNo] = 2");
  CNRMSSQLRecordset rs;
  // Sorted by key, the line just inserted for order 1 is the second row, and MoveOffset(1) steps
  // onto it. Its key text is built from the recordset's values, to be compared with the one the
  // trigger stored.
  rs.Create(lines.get(), nullptr, 0, 10, u"[OrderID], [LineNo]");
  rs.MoveOffset(1);
  std::u16string built = nr::mssql::BuildKeyFragment(
      {{u"OrderID", Text(rs.GetFieldValue(u"OrderID"))}, {u"LineNo", Text(rs.GetFieldValue(u"LineNo"))}});
  EXPECT_EQ(built, u"<OrderID>1</OrderID><LineNo>2</LineNo>");
  CNRMSSQLRecordsetQuery q;
  q.Create(f.conn.get(), u"SELECT [pk_date_src], [record_state], [timemark] FROM [dbo].[history_store]", 0);
  // The insert and the update of the same line leave a single record, still with state 1.
  ASSERT_EQ(q.GetRecordCount(), 1);
  EXPECT_EQ(Text(q.GetFieldValue(0)), built);
  EXPECT_EQ(Text(q.GetFieldValue(1)), u"1");
  EXPECT_EQ(Text(q.GetFieldValue(2)).size(), 23u);  // YYYY-MM-DD HH:MM:SS.fff

  // Writes through a recordset with the flag set are not recorded.
  f.conn->RunSQL(u"DELETE FROM [dbo].[history_store]");
  rs.SetRecordsetFlag(1);
  rs.Edit();
  CNRVariant six(std::u16string(u"6"), dtNumber);
  rs.SetFieldValue(u"Quantity", &six);
  rs.Update(1);
  q.Create(f.conn.get(), u"SELECT COUNT(*) FROM [dbo].[history_store]", 0);
  EXPECT_EQ(Text(q.GetFieldValue(0)), u"0");
  // With the flag cleared, the same recordset is recorded again: its delete leaves one row with
  // state 3. That shows the zero above came from the flag and not from triggers that had stopped
  // working.
  rs.SetRecordsetFlag(0);
  rs.DeleteRecord();
  q.Create(f.conn.get(), u"SELECT [record_state] FROM [dbo].[history_store]", 0);
  ASSERT_EQ(q.GetRecordCount(), 1);
  EXPECT_EQ(Text(q.GetFieldValue(0)), u"3");
  lines->DropTrigger(ins);
  EXPECT_EQ(lines->IsExistTrigger(ins), 0);
}

// Binary key values reach the recordset as raw bytes; the fragment the copy engine builds from
// them must equal the trigger's byte for byte, zero bytes and bytes above 0x7E included.
TEST(LiveEngineHistory, BinaryKeyFragmentsEqualTheTriggers) {
  Fixture<SqlServerKind> f;
  MakeHistoryStore(f);
  // K and Tag together form the key, so each fragment has a binary and a text part; N stays out of
  // it.
  f.conn->RunSQL(u"CREATE TABLE [dbo].[Blobs] ([K] varbinary(16) NOT NULL, [Tag] nvarchar(10) NOT NULL, [N] int,"
                 u" CONSTRAINT [PK_Blobs] PRIMARY KEY ([K], [Tag]))");
  f.tables->Refresh();
  auto blobs = f.Open(u"Blobs");
  std::u16string onInsert = u"a_i_Blobs", onDelete = u"a_d_Blobs";
  blobs->CreateInsertTrigger(onInsert, 0);
  blobs->CreateDeleteTrigger(onDelete, 0);

  struct Case {
    const char16_t* literal;
    const char16_t* tag;
    const char16_t* fragment;
  };
  // Binary is written as hex digits without the 0x, and a less-than sign in the text is escaped.
  // An empty binary gives an empty element, not a missing one.
  const Case cases[] = {
      {u"0x00FF7F41", u"a<b", u"<K>00FF7F41</K><Tag>a&lt;b</Tag>"},
      {u"0x00", u"z", u"<K>00</K><Tag>z</Tag>"},  // differs from the next only after the zero byte
      {u"0x0001", u"z", u"<K>0001</K><Tag>z</Tag>"},
      {u"0x", u"e", u"<K></K><Tag>e</Tag>"},
  };
  for (const Case& c : cases)
    f.conn->RunSQL(nr::Format(u"INSERT INTO [dbo].[Blobs] ([K], [Tag]) VALUES (%s, N'%s')", c.literal, c.tag));

  CNRMSSQLRecordsetQuery history;
  for (const Case& c : cases) {
    CNRMSSQLRecordset rs;
    rs.Create(blobs.get(), nullptr, 0, 10, u"[K], [Tag]");
    // Rows whose fragment belongs to another case are passed over, so without this flag a case
    // that matched no row would go unnoticed.
    bool found = false;
    for (rs.MoveFirst(); !rs.GetEOF(); rs.MoveNext()) {
      CNRVariant* key = rs.GetFieldValue(u"K");
      ASSERT_EQ(key->GetType(), dtBinary);
      std::u16string built = nr::mssql::BuildKeyFragment({{u"K", key}, {u"Tag", rs.GetFieldValue(u"Tag")}});
      if (built != c.fragment) continue;
      found = true;
      history.Create(f.conn.get(),
                     u"SELECT [pk_date_src] FROM [dbo].[history_store] WHERE [pk_date_src] = N'" + built + u"'", 0);
      EXPECT_EQ(history.GetRecordCount(), 1) << nr::ToUtf8(built);
    }
    EXPECT_TRUE(found) << nr::ToUtf8(c.fragment);
  }
  // One record per inserted row: 0x00 and 0x0001 under the same tag were not taken for one key.
  history.Create(f.conn.get(), u"SELECT COUNT(*) FROM [dbo].[history_store]", 0);
  EXPECT_EQ(Text(history.GetFieldValue(0)), u"4");

  // The history is emptied first, so what is read next comes from the delete alone. That one
  // statement removes two rows, and since a SQL Server trigger fires once per statement, it has to
  // record both in a single run.
  f.conn->RunSQL(u"DELETE FROM [dbo].[history_store]; DELETE FROM [dbo].[Blobs] WHERE [Tag] = N'z'");
  history.Create(f.conn.get(), u"SELECT [pk_date_src] FROM [dbo].[history_store] ORDER BY [pk_date_src]", 0);
  ASSERT_EQ(history.GetRecordCount(), 2);
  history.MoveFirst();
  // The two texts differ after the first two zeros, where another 0 meets a less-than sign; the
  // digit is expected to sort first.
  EXPECT_EQ(Text(history.GetFieldValue(0)), u"<K>0001</K><Tag>z</Tag>");
  history.MoveNext();
  EXPECT_EQ(Text(history.GetFieldValue(0)), u"<K>00</K><Tag>z</Tag>");
}

TEST(KeyValueText, NullTextAndBinaryForms) {
  const std::uint8_t bytes[] = {0x00, 0xAB, 0x10};
  CNRVariant binary(bytes, 3, dtBinary), text(std::u16string(u"x&y"), dtText), number(std::u16string(u"12.5"), dtNumber);
  CNRVariant null;
  // Binary becomes two upper-case hex digits per byte, the leading zero byte included. A NULL
  // variant and a null pointer both give empty text. KeyValueText leaves the ampersand in x&y as
  // it is; escaping happens in BuildKeyFragment.
  EXPECT_EQ(nr::mssql::KeyValueText(&binary), u"00AB10");
  EXPECT_EQ(nr::mssql::KeyValueText(&text), u"x&y");
  EXPECT_EQ(nr::mssql::KeyValueText(&number), u"12.5");
  EXPECT_EQ(nr::mssql::KeyValueText(&null), u"");
  EXPECT_EQ(nr::mssql::KeyValueText(nullptr), u"");
  EXPECT_EQ(nr::mssql::BuildKeyFragment({{u"b", &binary}, {u"t", &text}}), u"<b>00AB10</b><t>x&amp;y</t>");
}

TEST(LiveEngineCatalog, DemoKeysForeignKeysAndViewsAreRead) {
  Fixture<SqlServerKind> f;
  nr::mssql::CreateDemoSchema(f.conn->Session());
  // The view is the one entry m_Queries is expected to hold. Its condition lets a single demo
  // order through, which the last check of this test counts.
  f.conn->RunSQL(u"CREATE VIEW [dbo].[BigOrders] AS SELECT [OrderID], [Total] FROM [dbo].[Orders] WHERE [Total] > 100");
  CNRDatabaseInfo* db = f.conn->GetDatabaseInfo(0, 0);
  EXPECT_EQ(db->m_Queries.GetSize(), 1);
  CNRTableInfo* lines = db->GetTableByName(u"OrderLines");
  ASSERT_NE(lines, nullptr);
  auto* fk = dynamic_cast<CNRMSSQLForeignKeyInfo*>(lines->GetForeignKeyByName(u"FK_OrderLines_Orders"));
  ASSERT_NE(fk, nullptr);
  EXPECT_EQ(fk->GetActionDelete(), faCascade);
  EXPECT_EQ(fk->GetActionUpdate(), faCascade);
  // The key refers to the other table by ID, so the number has to match the one Orders has in the
  // same database description.
  EXPECT_EQ(fk->GetRefTableID(), db->GetTableByName(u"Orders")->GetID());
  EXPECT_NE(db->GetTableByName(u"Customers")->GetIndexByName(u"IX_Customers_Email"), nullptr);
  CNRMSSQLQueryInfo* view = dynamic_cast<CNRMSSQLQueryInfo*>(db->m_Queries.GetAt(0));
  ASSERT_NE(view, nullptr);
  // The copy is taken before GetDatabaseInfo is called again, so the writing below does not depend
  // on what that call does with the earlier description. With 1 as the second argument the result
  // holds no queries, although the view still exists.
  std::unique_ptr<CNRMSSQLQueryInfo> copy(static_cast<CNRMSSQLQueryInfo*>(view->Clone(0)));
  EXPECT_EQ(f.conn->GetDatabaseInfo(0, 1)->m_Queries.GetSize(), 0);

  // The view is written again under another name from its description.
  copy->SetName(u"BigOrders2");
  // The new name has to reach the statement that is run, since creating BigOrders again would
  // collide with the existing view. The count of 1 then shows that the condition was carried over
  // too.
  CNRMSSQLQuery writer(copy.get());
  writer.SetDBConnection(f.conn.get());
  writer.Write();
  CNRMSSQLRecordsetQuery q;
  q.Create(f.conn.get(), u"SELECT COUNT(*) FROM [dbo].[BigOrders2]", 0);
  EXPECT_EQ(Text(q.GetFieldValue(0)), u"1");
}

}  // namespace
