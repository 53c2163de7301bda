// The SQL the engine sends, pinned through a recording double of the data-access layer.
#include <gtest/gtest.h>

#include <functional>
#include <list>

#include "EngineErrorText.h"
#include "RecordingLink.h"
#include "engines/NRException.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2LiveObjects.h"
#include "engines/db2/live/NRDB2Recordset.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "engines/db2/model/NRDB2ForeignKeyInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "platform/text/Text.h"

using nrdb2::LinkValue;
using db2test::ErrorOf;
using test::Row;

namespace {

// Builds one scripted row of the column catalog query, keyed by the names the engine reads. The
// default is SQL source text, so a string default carries its own quotes; leaving it out means a
// null default.
Row Column(std::u16string name, std::u16string type, int length, int scale, std::u16string nulls,
           std::u16string identity, LinkValue defaultValue = LinkValue::Null()) {
  return {{u"COLNAME", LinkValue::Text(name)}, {u"TYPENAME", LinkValue::Text(type)},
          {u"LENGTH", LinkValue::Int(length)}, {u"SCALE", LinkValue::Int(scale)},
          {u"NULLS", LinkValue::Text(nulls)}, {u"IDENTITY", LinkValue::Text(identity)},
          {u"DEFAULT", defaultValue}};
}

// Gives each test a connection and a table set over a scripted link. Each answer pairs statement
// text with the rows to return, while the sent statements and their bound parameters are recorded
// for the checks. The members are destroyed in reverse order, so links outlives the connection and
// the tables.
class EngineSql : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = *links.script;
    s.tableNames = {u"ORDERS", u"ITEMS"};
    // The tests address these columns by position, 0 to 3, so their order matters. They cover an
    // identity column, a quoted default with a doubled quote, a DECIMAL using all 31 digits, and a
    // default that is an expression rather than a literal.
    s.answers.push_back({u"SELECT COLUMNS.COLNAME", {Column(u"A_ID", u"INTEGER", 4, 0, u"N", u"Y"),
                                                     Column(u"B_NAME", u"VARCHAR", 20, 0, u"Y", u"N",
                                                            LinkValue::Text(u"'it''s'")),
                                                     Column(u"C_AMOUNT", u"DECIMAL", 31, 2, u"Y", u"N",
                                                            LinkValue::Text(u"12.50")),
                                                     Column(u"D_AT", u"TIMESTAMP", 10, 0, u"Y", u"N",
                                                            LinkValue::Text(u"CURRENT TIMESTAMP"))}});
    // COLNAMES packs the key columns into one string, each name led by its direction: + for
    // ascending, - for descending. The rule P marks the primary key.
    s.answers.push_back({u"SELECT\t\t\t \t\t\"SYSIBM\"",
                         {{{u"NAME", LinkValue::Text(u"PK_T")}, {u"COLNAMES", LinkValue::Text(u"+A_ID-B_NAME")},
                           {u"UNIQUERULE", LinkValue::Text(u"P")}}}});
    // The key points at ELSEWHERE, which is not in tableNames, and lists two columns on its own
    // side against one on the referenced side. The foreign key test relies on both.
    s.answers.push_back({u"SELECT CONSTNAME",
                         {{{u"CONSTNAME", LinkValue::Text(u"FK_OUT")}, {u"REFTABNAME", LinkValue::Text(u"ELSEWHERE")},
                           {u"UPDATERULE", LinkValue::Text(u"A")}, {u"DELETERULE", LinkValue::Text(u"C")},
                           {u"FK_COLNAMES", LinkValue::Text(u" A_ID  B_NAME ")},
                           {u"PK_COLNAMES", LinkValue::Text(u"X")}}}});
    s.answers.push_back({u"SELECT count(*) AS ROW_COUNT", {{{u"ROW_COUNT", LinkValue::Int(2)}}}});
    info.SetDatabaseName(u"SAMPLE");
    info.SetHostName(u"localhost");
    // The schema is given in lower case, yet the statements below expect "SALES": the connection
    // upper-cases it before quoting, and a quoted name is case-sensitive in DB2.
    info.SetSchema(u"sales");
    connection.Create(info);
    tables.Create(connection);
    // Drops what the setup itself sent, so a test sees just its own statements.
    s.statements.clear();
  }

  // Needs at least one recorded statement, since back() on an empty list is undefined.
  std::u16string Last() { return links.script->statements.back(); }

  test::RecordingLinks links;
  CNRDB2DatabaseConnectionInfo info{u"1"};
  CNRDB2DatabaseConnection connection;
  CNRDB2TableSet tables;
};

}  // namespace

TEST_F(EngineSql, ConnectionBasics) {
  EXPECT_EQ(ErrorOf([&] { connection.NewDB(u"X"); }), u"Unsuported operation.");
  EXPECT_EQ(ErrorOf([&] { connection.SelectDB(u"X"); }), u"Unsuported operation.");
  // The configured name is SAMPLE, so the comparison ignores case.
  EXPECT_EQ(connection.ExistDB(u"sample"), 1);
  EXPECT_EQ(connection.GetDBMSVersion(), u"");
  EXPECT_EQ(connection.RunSQL(u"anything"), 1);
  EXPECT_EQ(connection.CreateHistoryStoreTableInfo(), nullptr);
  EXPECT_EQ(connection.GetDatabaseSchema(), u"SALES");
  std::list<std::u16string> schemas{u"FIRST"};
  links.script->answers.push_back({u"SELECT TABLE_SCHEM", {{{u"TABLE_SCHEM", LinkValue::Text(u"SALES")}}}});
  // The schemas found are appended; the entry already in the list stays in front.
  connection.GetSchemasList(schemas);
  EXPECT_EQ(schemas, (std::list<std::u16string>{u"FIRST", u"SALES"}));
  // Copying hands the live link over to the new object. The source is left unconnected, and its
  // next call that needs the link raises an error.
  CNRDB2DatabaseConnection taken(connection);
  EXPECT_EQ(ErrorOf([&] { connection.GetDatabaseSchema(); }), u"Connection is not established.");
}

TEST_F(EngineSql, CountKeepsTheUsersTextAndQuotesNames) {
  CNRDB2TableInfo table;
  table.SetName(u"Or\"ders");
  table.SetSrcName(u"src");
  // The two answers return different counts, so the result shows which query ran: 7 for the user's
  // own text, 5 for the generated one.
  links.script->answers.push_back({u"select", {{{u"N", LinkValue::Int(7)}}}});
  links.script->answers.push_back({u"SELECT count(*) FROM", {{{u"N", LinkValue::Int(5)}}}});
  EXPECT_EQ(connection.GetRecordsCountTable(&table, drDestination, nullptr), 5);
  EXPECT_EQ(Last(), u"SELECT count(*) FROM \"SALES\".\"Or\"\"ders\"");
  // The direction picks the name: the source side counts SrcName, the destination side counts
  // Name.
  connection.GetRecordsCountTable(&table, drSource, nullptr);
  EXPECT_EQ(Last(), u"SELECT count(*) FROM \"SALES\".\"src\"");

  CNRDB2FilterInfo filter;
  filter.SetUseSQLQuery(1);
  filter.SetSQLQuery(u"select * from T where name = 'abc'");
  // Only the star of the user's query is replaced, by COUNT(*); the keywords, the table and the
  // literal keep their spelling. A query that already counts is sent unchanged, as the next check
  // shows.
  EXPECT_EQ(connection.GetRecordsCountTable(&table, drDestination, &filter), 7);
  EXPECT_EQ(Last(), u"select COUNT(*) from T where name = 'abc'");
  filter.SetSQLQuery(u"select count(*) from T");
  connection.GetRecordsCountTable(&table, drDestination, &filter);
  EXPECT_EQ(Last(), u"select count(*) from T");
  CNRVariant ten(u"10", dtNumber);
  // The user's query is still switched on here, but once the filter has an item the generated
  // WHERE clause is used instead. The number goes in without quotes.
  filter.m_Items.Add(new CNRDB2FilterItemInfo(u"ID", fcGreater, &ten, fjAnd));
  connection.GetRecordsCountTable(&table, drDestination, &filter);
  EXPECT_EQ(Last(), u"SELECT count(*) FROM \"SALES\".\"Or\"\"ders\" WHERE \"ID\">10");
}

TEST_F(EngineSql, CatalogReadsIntoTheModel) {
  // Placed ahead of the fixture's answer for the same text, so the foreign key query finds no rows
  // in this test.
  links.script->answers.insert(links.script->answers.begin(), {u"SELECT CONSTNAME", {}});
  // The server lists two tables; selecting ORDERS leaves one in the model. The connection is
  // created again to take up the changed info.
  info.GetSelectedTables()->emplace(u"ORDERS", u"ORDERS");
  connection.Create(info);
  auto* database = connection.GetDatabaseInfo(0, 0);
  ASSERT_EQ(database->GetTableCount(), 1);
  CNRTableInfo* table = database->m_Tables[0];
  EXPECT_EQ(table->GetName(), u"ORDERS");
  const auto& s = links.script->statements;
  // The whole list is searched because the reads of indexes and keys follow the column query, so
  // it is not the last statement.
  EXPECT_NE(std::find(s.begin(), s.end(),
                      u"SELECT COLUMNS.COLNAME, COLUMNS.TYPENAME, COLUMNS.LENGTH, COLUMNS.SCALE, COLUMNS.\"DEFAULT\", "
                      u"COLUMNS.\"NULLS\", COLUMNS.\"IDENTITY\"\t\tFROM SYSCAT.COLUMNS AS COLUMNS WHERE "
                      u"COLUMNS.TABNAME = 'ORDERS' AND COLUMNS.TABSCHEMA = 'SALES' ORDER BY COLUMNS.COLNO ASC"),
            s.end());
  ASSERT_EQ(table->m_Fields.GetSize(), 4);
  auto* id = static_cast<CNRDB2FieldInfo*>(table->m_Fields[0]);
  EXPECT_EQ(id->GetNULLable(), 0);
  EXPECT_EQ(id->GetAutoIncrement(), 1);
  auto* name = static_cast<CNRDB2FieldInfo*>(table->m_Fields[1]);
  EXPECT_EQ(std::u16string(name->GetDefault()->GetWideString()), u"it's");  // one literal, undoubled
  auto* at = static_cast<CNRDB2FieldInfo*>(table->m_Fields[3]);
  // CURRENT TIMESTAMP is written back without quotes. As a quoted literal it would be a string,
  // not the time of the insert.
  EXPECT_EQ(at->GetDB2FieldFullDefenition(), u"TIMESTAMP NULL DEFAULT CURRENT TIMESTAMP");
  ASSERT_EQ(table->m_Indexes.GetSize(), 1);
  auto* pk = static_cast<CNRDB2IndexInfo*>(table->m_Indexes[0]);
  EXPECT_EQ(pk->GetPrimaryKey(), 1);
  // Rule P sets the primary flag alone; the unique flag stays 0 although a primary key is unique
  // by nature. Code that looks for unique indexes has to test both.
  EXPECT_EQ(pk->GetUnique(), 0);
  ASSERT_EQ(pk->m_IndexFields.GetSize(), 2);
  // The minus before B_NAME in the catalog string becomes order 0. The column list checked next
  // names the columns without their direction.
  EXPECT_EQ(static_cast<CNRDB2IndexFieldInfo*>(pk->m_IndexFields[1])->GetOrder(), 0);
  EXPECT_EQ(pk->BuildDB2FieldsEnum(), u"\"A_ID\",\"B_NAME\"");
}

TEST_F(EngineSql, ForeignKeyToATableOutsideTheReadIsDropped) {
  // Reading a whole database keeps a foreign key only if its referenced table was read too. Both
  // tables get the same scripted key to ELSEWHERE, so both end up with none.
  auto* database = connection.GetDatabaseInfo(0, 0);
  for (CNRTableInfo* table : database->m_Tables) EXPECT_EQ(table->m_ForeignKeys.GetSize(), 0);
  CNRDB2TableInfo alone;
  // Read on its own, without a database around it, the table keeps the same key, which lets the
  // test look at how it was parsed.
  alone.Create(tables, u"ORDERS", 0);
  ASSERT_EQ(alone.m_ForeignKeys.GetSize(), 1);
  auto* key = static_cast<CNRDB2ForeignKeyInfo*>(alone.m_ForeignKeys[0]);
  // The catalog letters map to actions: A becomes no action and C becomes cascade.
  EXPECT_EQ(key->GetActionUpdate(), faNoAction);
  EXPECT_EQ(key->GetActionDelete(), faCascade);
  // Columns are paired by position and stop at the shorter side: A_ID pairs with X, and B_NAME has
  // no partner.
  EXPECT_EQ(key->m_ForeignKeyFields.GetSize(), 1);
}

TEST_F(EngineSql, TableStructureStatements) {
  CNRDB2Table table;
  table.Create(tables, u"ORDERS");
  links.script->statements.clear();
  CNRDB2FieldInfo extra;
  extra.SetName(u"NOTE");
  extra.SetSQLType(u"VARCHAR");
  extra.SetSQLLength(40);
  extra.SetNULLable(0);
  extra.SetDefault(u"abc", u"");
  table.AddFieldEx(&extra, 0);
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\" ADD \"NOTE\" VARCHAR(40) NOT NULL DEFAULT 'abc'");

  auto* field = static_cast<CNRDB2Field*>(table.GetField(1));
  ASSERT_NE(field, nullptr);
  field->SetFieldInfo(&extra, 1);
  // Type, nullability and default travel in one ALTER TABLE. The text is compared exactly, so even
  // the double space after SET is part of what is pinned.
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\" ALTER \"NOTE\" SET DATA TYPE VARCHAR(40) ALTER \"NOTE\" SET  "
                    u"NOT NULL ALTER \"NOTE\" SET DEFAULT 'abc'");

  CNRTableInfo* info = table.GetTableInfo();
  CNRDB2IndexInfo index;
  index.SetName(u"IX");
  // An index column refers to its field by ID, not by name. The index therefore needs SetTable
  // before a statement is built, so that the ID can be turned into "B_NAME".
  auto* column = new CNRDB2IndexFieldInfo(info->m_Fields[1]->GetID(), 1, 0, 0);
  index.m_IndexFields.Add(column);
  index.SetTable(info);
  table.AddIndexEx(&index, 0);
  EXPECT_EQ(Last(), u"CREATE INDEX \"IX\" ON \"SALES\".\"ORDERS\" (\"B_NAME\")");
  // The same index object is sent three times with more flags each time. Unique turns the CREATE
  // INDEX into a constraint, and primary wins when both flags are set.
  index.SetUnique(1);
  table.AddIndexEx(&index, 0);
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\"  ADD CONSTRAINT  \"IX\" UNIQUE (\"B_NAME\")");
  index.SetPrimaryKey(1);
  table.AddIndexEx(&index, 0);
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\" ADD CONSTRAINT \"IX\" PRIMARY KEY (\"B_NAME\")");

  // The name is looked up without regard to case, and because PK_T is the primary key the
  // statement drops it as such rather than by name.
  table.RemoveIndex(u"pk_t", 0);
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\" DROP PRIMARY KEY");
  EXPECT_EQ(ErrorOf([&] { table.RemoveIndex(7, 0); }), u"No index with such name.");
  // No key named FK was read for this table, yet the statement is sent: a foreign key is dropped
  // by the given name without a lookup.
  table.RemoveForeignKey(u"FK", 0);
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\" DROP CONSTRAINT \"FK\"");
  table.RemoveField(u"NO\"TE", 0);
  EXPECT_EQ(Last(), u"ALTER TABLE \"SALES\".\"ORDERS\" DROP \"NO\"\"TE\"");
  // Timestamps are selected as text in a fixed format with fractional seconds; the other columns
  // are selected directly.
  EXPECT_EQ(table.GetDB2TableFieldEnum(),
            u"\"A_ID\",\"B_NAME\",\"C_AMOUNT\",VARCHAR_FORMAT(\"D_AT\", 'YYYY-MM-DD HH24:MI:SS.FF')");
  EXPECT_EQ(ErrorOf([&] { table.ClearAll(); }), u"Call not implemented.");
}

TEST_F(EngineSql, ForeignKeyClauseKeepsEachAction) {
  CNRDB2DatabaseInfo database;
  auto* parent = new CNRDB2TableInfo;
  parent->SetName(u"P");
  auto* child = new CNRDB2TableInfo;
  child->SetName(u"C");
  // Both tables must belong to the database and each field to its table, because the key stores
  // IDs and finds the names of P and its column through these links.
  for (auto* t : {parent, child}) {
    auto* f = new CNRDB2FieldInfo;
    f->SetName(u"ID");
    f->SetTable(t);
    t->m_Fields.Add(f);
    t->SetDatabase(&database);
    database.m_Tables.Add(t);
  }
  CNRDB2ForeignKeyInfo key;
  key.SetName(u"FK");
  key.SetTable(child);
  key.SetRefTableID(parent->GetID());
  key.m_ForeignKeyFields.Add(new CNRDB2ForeignKeyFieldInfo(child->m_Fields[0]->GetID(), parent->m_Fields[0]->GetID()));
  struct Case {
    ForeignActions update, remove;
    std::u16string tail;
  };
  // DB2 accepts only NO ACTION and RESTRICT on update, so cascade is written as NO ACTION there.
  // On delete it has no SET DEFAULT, which falls back to NO ACTION as well, while SET NULL and
  // CASCADE are kept.
  for (const Case& c : {Case{faNoAction, faSetNull, u"ON UPDATE NO ACTION ON DELETE SET NULL"},
                        Case{faCascade, faNoAction, u"ON UPDATE NO ACTION ON DELETE NO ACTION"},
                        Case{faCascade, faCascade, u"ON UPDATE NO ACTION ON DELETE CASCADE"},
                        Case{faRestrict, faSetDefault, u"ON UPDATE RESTRICT ON DELETE NO ACTION"}}) {
    key.SetActionUpdate(c.update);
    key.SetActionDelete(c.remove);
    EXPECT_EQ(key.DB2BuildQuery(), u"CONSTRAINT \"FK\" FOREIGN KEY (\"ID\") REFERENCES \"P\" (\"ID\") " + c.tail);
  }
}

TEST_F(EngineSql, TableSetStatements) {
  EXPECT_EQ(tables.GetTableName(), u"ORDERS");
  // The moves return a position. With two tables, the first step from 0 reaches 1; the second has
  // nowhere to go, stays at 1 and sets the end flag.
  EXPECT_EQ(tables.MoveTo(u"orders"), 0);
  EXPECT_EQ(tables.MoveNext(), 1);
  EXPECT_EQ(tables.MoveNext(), 1);
  EXPECT_EQ(tables.GetEOF(), 1);
  EXPECT_EQ(tables.MovePrev(), 0);
  // The new name carries no schema, since RENAME TABLE in DB2 takes an unqualified target and
  // leaves the table in its schema.
  tables.RenameTable(u"a\"b", u"c", 0);
  EXPECT_EQ(Last(), u"RENAME TABLE \"SALES\".\"a\"\"b\" TO \"c\"");
  tables.RemoveTable(u"a\"b", 0);
  EXPECT_EQ(Last(), u"DROP TABLE \"SALES\".\"a\"\"b\"");
  // Emptying a table really deletes its rows.
  EXPECT_EQ(tables.TruncateTable(u"ORDERS"), 1);
  EXPECT_EQ(Last(), u"DELETE FROM \"SALES\".\"ORDERS\"");
  // Makes the link fail on DELETE, to show that the server's message reaches the caller as the
  // engine error's text.
  links.script->failOn = u"DELETE";
  EXPECT_EQ(ErrorOf([&] { tables.TruncateTable(u"ORDERS"); }), u"SQL0204N  The object is not defined.");

  CNRDB2TableInfo info;
  info.SetName(u"NEW");
  // A table without fields is refused, as CREATE TABLE needs at least one column.
  EXPECT_EQ(ErrorOf([&] { tables.AddTableEx(&info, 1); }), u"No fields.");
  auto* f = new CNRDB2FieldInfo;
  f->SetName(u"ID");
  f->SetSQLType(u"INTEGER");
  f->SetNULLable(0);
  f->SetAutoIncrement(1);
  info.m_Fields.Add(f);
  links.script->failOn.clear();
  tables.AddTableEx(&info, 1);
  // BY DEFAULT lets an insert supply its own identity value, so copied rows can keep their
  // numbers. With ALWAYS the server would reject an ordinary insert of such values.
  EXPECT_EQ(Last(), u"CREATE TABLE \"SALES\".\"NEW\" (\"ID\" INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY)");
}

TEST_F(EngineSql, RecordsetReadsAndWrites) {
  CNRDB2Table table;
  table.Create(tables, u"ORDERS");
  links.script->answers.push_back(
      {u"SELECT \"A_ID\"",
       {{{u"A", LinkValue::Int(1)}, {u"B", LinkValue::Text(u"x")}, {u"C", LinkValue::Decimal(u"12,50")},
         {u"D", LinkValue::Text(u"2021-01-02 03:04:05.000000")}}}});
  links.script->statements.clear();
  CNRDB2Recordset rows(0);
  // The sort is set before Create, so the opening query already has it: field position 1 is
  // B_NAME, and the second 1 means ascending.
  rows.SetSort(1, 1);
  rows.Create(table, nullptr, 1);
  const std::u16string select = u"SELECT \"A_ID\",\"B_NAME\",\"C_AMOUNT\",VARCHAR_FORMAT(\"D_AT\", "
                                u"'YYYY-MM-DD HH24:MI:SS.FF') FROM \"SALES\".\"ORDERS\" ORDER BY \"B_NAME\" ASC";
  ASSERT_EQ(links.script->statements.size(), 2u);
  EXPECT_EQ(links.script->statements[0], u"SELECT count(*) AS ROW_COUNT FROM (" + select + u")");
  EXPECT_EQ(links.script->statements[1], select);
  // The count comes from the separate count query, scripted as 2, not from the rows fetched, of
  // which the script returns one.
  EXPECT_EQ(rows.GetRecordCount(), 2);
  // The server's decimal used a comma; the recordset gives it back with a point, whatever the
  // separator of the link.
  EXPECT_EQ(std::u16string(rows.GetFieldValue(2)->GetWideString()), u"12.50");
  EXPECT_EQ(rows.GetFieldValue(2)->GetType(), dtNumber);
  EXPECT_EQ(ErrorOf([&] { rows.GetFieldValue(u"A"); }), u"Not implemented.");
  // Update needs a mode set by a call such as AddNew; straight after opening there is none.
  EXPECT_EQ(ErrorOf([&] { rows.Update(1); }), u"Can`t update recordset. Unknown current recordset mode.");

  // One row: the identity column left null stays out, and so does the CURRENT TIMESTAMP default
  // (the server writes it); DECIMAL goes as exact text.
  rows.AddNew();
  CNRVariant name(u"n", dtText), amount(u"12345678901234567890123456789.12", dtNumber);
  rows.SetFieldValue(1, &name);
  rows.SetFieldValue(2, &amount);
  // Positions run from 0 to 3, so 4 is refused with 0 and no error is raised.
  EXPECT_EQ(rows.SetFieldValue(4, &name), 0);
  rows.Update(1);
  EXPECT_EQ(Last(), u"INSERT INTO \"SALES\".\"ORDERS\" (\"B_NAME\",\"C_AMOUNT\") VALUES (?,?)");
  const auto& bound = links.script->bindings.back();
  ASSERT_EQ(bound.size(), 2u);
  EXPECT_EQ(bound[1].type, nrdb2::lpDecimal);
  // The value has 29 digits before the point and 2 after it, 31 in all. A double holds about 15 to
  // 17, so a detour through one would lose digits. Precision and scale come from the column.
  EXPECT_EQ(bound[1].value, LinkValue::Decimal(u"12345678901234567890123456789.12"));
  EXPECT_EQ(bound[1].precision, 31);
  EXPECT_EQ(bound[1].scale, 2);

  // A bulk of two rows has its own statement; the row insert keeps its own afterwards.
  std::vector<CNRVariant> first(4), second(4);
  // Each buffer holds one value per table column and is filled after AddBulk. The recordset works
  // through the pointers, so both vectors must live until Update has run.
  rows.AddBulk(first.data());
  rows.AddBulk(second.data());
  first[1] = name, second[1] = name;
  rows.SetBulkRows({first.data(), second.data()});
  rows.Update(1);
  EXPECT_EQ(Last(), u"INSERT INTO \"SALES\".\"ORDERS\" (\"B_NAME\",\"C_AMOUNT\") VALUES ( ?,? ), ( ?,? )");
  // Two rows of two columns give four parameters. C_AMOUNT is null in both rows but still listed;
  // only the null identity and the null CURRENT TIMESTAMP column are left out.
  EXPECT_EQ(links.script->bindings.back().size(), 4u);
  rows.AddNew();
  rows.Update(1);
  EXPECT_EQ(Last(), u"INSERT INTO \"SALES\".\"ORDERS\" (\"B_NAME\",\"C_AMOUNT\") VALUES (?,?)");
  // A row that sets the identity and the time writes them: each row writes the columns it sets.
  rows.AddNew();
  CNRVariant id(u"7", dtNumber), at(u"2021-01-02 03:04:05.000000", dtDateTime);
  rows.SetFieldValue(0, &id);
  rows.SetFieldValue(3, &at);
  rows.Update(1);
  EXPECT_EQ(Last(), u"INSERT INTO \"SALES\".\"ORDERS\" (\"A_ID\",\"B_NAME\",\"C_AMOUNT\",\"D_AT\") VALUES (?,?,?,?)");

  // Failures carry the server's message and a number other than 0.
  links.script->failOn = u"INSERT";
  // There is no AddNew before this call: the recordset is still in insert mode after the last
  // Update, so the same row is sent again.
  EXPECT_EQ(ErrorOf([&] { rows.Update(1); }), u"SQL0204N  The object is not defined.");
}

// Bulk sends refill the parameters of the last send: whatever a slot held before (a long text,
// a null, a number, another kind), each value is bound exactly as a fresh single-row insert binds it.
TEST_F(EngineSql, BulkSendsBindEachValueAsAFreshInsertDoes) {
  CNRDB2Table table;
  table.Create(tables, u"ORDERS");
  links.script->answers.push_back({u"SELECT \"A_ID\"", {{{u"A", LinkValue::Int(1)}, {u"B", LinkValue::Null()},
                                                         {u"C", LinkValue::Null()}, {u"D", LinkValue::Null()}}}});
  CNRDB2Recordset rows(0);
  rows.Create(table, nullptr, 1);
  using Row = std::vector<CNRVariant>;
  const CNRVariant null;
  // The rows mix the limits of a 32-bit integer, an empty text next to a null one, a decimal
  // comma, a character that takes two UTF-16 units, and timestamps with an offset, with Z and
  // without a time.
  const std::vector<Row> values = {
      {CNRVariant(u"1", dtNumber), CNRVariant(u"a name longer than any small buffer it's \U0001F600", dtText),
       CNRVariant(u"-12345678901234567890123456789.12", dtNumber), CNRVariant(u"2021-01-02 03:04:05.123456+02:00", dtDateTime)},
      {CNRVariant(u"-2147483648", dtNumber), null, CNRVariant(u"0,5", dtNumber), CNRVariant(u"2021-01-02 03:04:05Z", dtDateTime)},
      {CNRVariant(u"2147483647", dtNumber), CNRVariant(u"", dtText), null, null},
      {CNRVariant(u"7", dtNumber), CNRVariant(u"x", dtText), CNRVariant(u"1", dtNumber), CNRVariant(u"2021-01-02", dtDateTime)},
  };
  // What a fresh insert of each row binds.
  std::vector<std::vector<nrdb2::LinkParameter>> fresh;
  for (const Row& row : values) {
    rows.AddNew();
    // All four fields are set, nulls included, so each fresh insert binds four parameters and can
    // be compared column by column.
    for (int c = 0; c < 4; ++c) rows.SetFieldValue(c, const_cast<CNRVariant*>(&row[static_cast<std::size_t>(c)]));
    rows.Update(1);
    fresh.push_back(links.script->bindings.back());
  }
  // The same rows in sends of two, in orders that put every kind of value in every slot.
  for (const std::vector<int>& send : {std::vector<int>{0, 1}, {2, 3}, {3, 0}, {1, 2}, {0, 1}}) {
    // Over the five sends the first slot holds rows 0, 2, 3, 1, 0 and the second 1, 3, 0, 2, 1.
    // Every row thus passes through both slots and follows a different one each time.
    std::vector<Row> bulk(send.size(), Row(4));
    CNRRecordset::BulkRows pointers;
    for (std::size_t k = 0; k < send.size(); ++k) {
      rows.AddBulk(bulk[k].data());
      bulk[k] = values[static_cast<std::size_t>(send[k])];
      // Taken after the assignment, so the pointer refers to the storage that holds the values
      // when Update reads them.
      pointers.push_back(bulk[k].data());
    }
    rows.SetBulkRows(pointers);
    rows.Update(1);
    const auto& bound = links.script->bindings.back();
    ASSERT_EQ(bound.size(), 8u);
    for (std::size_t k = 0; k < send.size(); ++k) {
      SCOPED_TRACE(send[k]);
      const auto& expected = fresh[static_cast<std::size_t>(send[k])];
      ASSERT_EQ(expected.size(), 4u);
      // Parameters run row by row: column 2 of the second row is at 1 * 4 + 2 = 6.
      for (std::size_t c = 0; c < 4; ++c) EXPECT_EQ(bound[k * 4 + c], expected[c]) << "column " << c;
    }
  }
}

TEST_F(EngineSql, IntegersOutsideTheColumnRangeAreRefusedNotWrapped) {
  CNRDB2Table table;
  table.Create(tables, u"ORDERS");
  links.script->answers.push_back({u"SELECT \"A_ID\"", {{{u"A", LinkValue::Int(1)}, {u"B", LinkValue::Text(u"x")},
                                                         {u"C", LinkValue::Null()}, {u"D", LinkValue::Null()}}}});
  CNRDB2Recordset rows(0);
  rows.Create(table, nullptr, 1);
  // Create has already sent its own queries, so the list is emptied to make the later check for no
  // statements meaningful.
  links.script->statements.clear();
  struct Case {
    std::u16string value, error;
  };
  // A_ID is a 4-byte INTEGER, from -2147483648 to 2147483647. Cut to 32 bits, 3000000000 would be
  // stored as -1294967296 without any error. Text that is no number gets its own message.
  for (const Case& c : {Case{u"3000000000", u"Value 3000000000 is out of range."},
                        Case{u"-2147483649", u"Value -2147483649 is out of range."},
                        Case{u"1e30", u"Value 1e30 is out of range."}, Case{u"abc", u"Value abc is not a number."}}) {
    SCOPED_TRACE(nr::ToUtf8(c.value));
    rows.AddNew();
    CNRVariant id(c.value, dtNumber);
    rows.SetFieldValue(0, &id);
    EXPECT_EQ(ErrorOf([&] { rows.Update(1); }), c.error);
  }
  EXPECT_TRUE(links.script->statements.empty());  // nothing reached the server

  rows.AddNew();
  // The upper limit itself is accepted, and the earlier refusals do not keep a new row from being
  // written.
  CNRVariant id(u"2147483647", dtNumber);
  rows.SetFieldValue(0, &id);
  rows.Update(1);
  ASSERT_FALSE(links.script->bindings.empty());
  EXPECT_EQ(links.script->bindings.back()[0].value, LinkValue::Int(2147483647));
}

TEST_F(EngineSql, PagesMoveOnByThePageSizeOfTheirMoment) {
  CNRDB2Table table;
  table.Create(tables, u"ORDERS");
  CNRDB2Recordset rows(0);
  rows.Create(table, nullptr, 1);
  links.script->statements.clear();
  const std::u16string list =
      u"\"A_ID\",\"B_NAME\",\"C_AMOUNT\",VARCHAR_FORMAT(\"D_AT\", 'YYYY-MM-DD HH24:MI:SS.FF')";
  // With a last argument of 0 the call sends nothing and does not move the offset: the first real
  // page below still starts at 0.
  EXPECT_EQ(rows.GetNextRecordset(&table, nullptr, 0), 0);
  EXPECT_TRUE(links.script->statements.empty());
  rows.GetNextRecordset(&table, nullptr, 1);
  rows.GetNextRecordset(&table, nullptr, 1);
  // The offset grows by the page size in force at each call: 0, then 100, then 200 with the size
  // now 50, so the next page starts at 250. Multiplying a page number by the current size would
  // give 100 for the third page and repeat rows.
  rows.SetQuantizationParameters(50);
  rows.GetNextRecordset(&table, nullptr, 1);
  const std::u16string plain = u"SELECT " + list + u" FROM \"SALES\".\"ORDERS\" LIMIT ";
  EXPECT_EQ(links.script->statements, (std::vector<std::u16string>{plain + u"100 OFFSET 0 ", plain + u"100 OFFSET 100 ",
                                                                   plain + u"50 OFFSET 200 "}));
  CNRDB2FilterInfo filter;
  CNRVariant ten(u"10", dtNumber);
  filter.m_Items.Add(new CNRDB2FilterItemInfo(u"A_ID", fcGreater, &ten, fjAnd));
  // Changing the sort reopens the recordset but keeps the page offset, which is why the last query
  // goes on at 250.
  rows.SetSort(1, 0);  // reopens without the filter
  links.script->statements.clear();
  rows.GetNextRecordset(&table, &filter, 1);
  const std::u16string from = u"SELECT " + list + u" FROM \"SALES\".\"ORDERS\"";
  EXPECT_EQ(links.script->statements,
            (std::vector<std::u16string>{from + u"  WHERE \"A_ID\">10 ORDER BY \"B_NAME\" DESC LIMIT 50 OFFSET 250"}));
}
