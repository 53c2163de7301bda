// Client-side recordsets: moves, filter on the tables rowset, and changes of the
// current row sent to the server.

#include "platform/ado/tests/AdoTestFixture.h"

namespace ado::testing {
namespace {

class RecordsetTest : public AdoTest {
 protected:
  // The base SetUp must run first, since Exec needs its open connection. Row 2 holds NULL in TS
  // and AMT.
  void SetUp() override {
    AdoTest::SetUp();
    Exec(u"CREATE TABLE \"S\".\"T\" (\"ID\" INTEGER NOT NULL,\"NAME\" VARCHAR(20) NULL,\"TS\" TIMESTAMP NULL,\"AMT\" DECIMAL(9,2) NULL)");
    Exec(u"ALTER TABLE \"S\".\"T\" ADD CONSTRAINT \"PK_T\" PRIMARY KEY (\"ID\")");
    Exec(u"INSERT INTO \"S\".\"T\" (\"ID\",\"NAME\",\"TS\",\"AMT\") VALUES (1,'one','2024-01-01 00:00:00',1.5),"
         u"(2,'two',NULL,NULL),(3,'three','2024-03-03 03:03:03.000003',3)");
  }
  // TS is fetched as formatted text, so tests compare it as a string; the expression has no alias,
  // so they reach it by index 2.
  static constexpr const char16_t* kSelect =
      u"SELECT \"ID\",\"NAME\",VARCHAR_FORMAT(\"TS\", 'YYYY-MM-DD HH24:MI:SS.FF'),\"AMT\" FROM \"S\".\"T\" ORDER BY ID ASC";
};

TEST_F(RecordsetTest, MovesWalkTheFetchedRows) {
  auto rs = Open(kSelect);
  EXPECT_EQ(rs->GetState(), adStateOpen);
  EXPECT_EQ(rs->GetRecordCount(), 3);
  // Column names match without regard to case: the column is "ID".
  EXPECT_EQ(Value(rs, u"id").ToInt32(), 1);
  rs->Move(2);
  EXPECT_EQ(Value(rs, u"ID").ToInt32(), 3);
  rs->MovePrevious();
  EXPECT_EQ(Value(rs, u"ID").ToInt32(), 2);
  // From row 2 a move of 5 overshoots the three rows and stops at the end instead of throwing;
  // only reading or moving on from there throws.
  rs->Move(5);
  EXPECT_TRUE(rs->GetEndOfFile());
  EXPECT_THROW(Value(rs, u"ID"), Error);
  EXPECT_THROW(rs->MoveNext(), Error);
  rs->MoveFirst();
  // One step back from the first row lands before the beginning, again without an error.
  rs->MovePrevious();
  EXPECT_TRUE(rs->GetBOF());
  EXPECT_THROW(rs->GetFields()->GetItem(u"NOPE"), Error);
  // The query has four columns, so valid indexes are 0 to 3.
  EXPECT_THROW(rs->GetFields()->GetItem(9), Error);
  rs->Close();
  EXPECT_EQ(rs->GetState(), adStateClosed);
  EXPECT_THROW(rs->MoveFirst(), Error);
}

// Edits to the current row stay in the recordset until Update sends them or CancelUpdate drops
// them. A second recordset then reads the table afresh, to tell what reached the server from what
// the first one merely shows.
TEST_F(RecordsetTest, UpdateSendsTheEditedRowKeyedOnThePrimaryKey) {
  auto rs = Open(kSelect);
  rs->MoveNext();
  rs->GetFields()->GetItem(1)->PutValue(Variant(u"TWO"));
  rs->GetFields()->GetItem(2)->PutValue(Variant(u"2024-02-02 02:02:02.5"));
  rs->GetFields()->GetItem(3)->PutValue(Variant(2.25));
  // The pending value is visible before anything has been sent.
  EXPECT_EQ(rs->GetFields()->GetItem(1)->GetValue().ToText(), u"TWO");
  rs->Update();
  // After Update the row shows the timestamp with six fractional digits, so ".5" reads back as
  // ".500000".
  EXPECT_EQ(rs->GetFields()->GetItem(2)->GetValue().ToText(), u"2024-02-02 02:02:02.500000");

  rs->MoveFirst();
  rs->GetFields()->GetItem(1)->PutValue(Variant(u"ignored"));
  rs->CancelUpdate();
  EXPECT_EQ(rs->GetFields()->GetItem(1)->GetValue().ToText(), u"one");

  // Row 1 must still be 'one' here, which shows that the cancelled edit was never sent.
  auto check = Open(kSelect);
  check->MoveNext();
  EXPECT_EQ(Value(check, u"NAME").ToText(), u"TWO");
  EXPECT_EQ(check->GetFields()->GetItem(2)->GetValue().ToText(), u"2024-02-02 02:02:02.500000");
  EXPECT_EQ(Value(check, u"AMT").ToText(), u"2.25");
  check->MoveFirst();
  EXPECT_EQ(Value(check, u"NAME").ToText(), u"one");
}

// A DECIMAL column's values are seen in their plain form at the column's scale, however
// they were stored: by SQL arithmetic (kept as SQLite's own number text), by an INSERT or
// by an update of the current row from an unpadded text.
TEST_F(RecordsetTest, DecimalColumnValuesAreSeenInTheirPlainForm) {
  // Row 1 held 1.5, so the product is 3, expected as "3.00" at scale 2.
  Exec(u"UPDATE \"S\".\"T\" SET \"AMT\" = \"AMT\" * 2 WHERE \"ID\" = 1");
  Exec(u"INSERT INTO \"S\".\"T\" (\"ID\",\"AMT\") VALUES (4,-0.001),(5,0.5),(6,-1234567.8)");
  auto rs = Open(kSelect);
  // Reads AMT of whichever row is current when called, and copies the text out of the view before
  // the view goes out of scope.
  auto decimal = [&] {
    VariantView view;
    EXPECT_TRUE(rs->GetFields()->GetItem(3)->ViewValue(view));
    EXPECT_EQ(view.vt, VT_DECIMAL);
    return std::u16string(view.text);
  };
  EXPECT_EQ(decimal(), u"3.00");
  rs->Move(2);
  EXPECT_EQ(decimal(), u"3.00");
  // The current row is ID 3. Its leading zeros go and the scale is filled up, giving "12.50"
  // without reopening the recordset.
  rs->GetFields()->GetItem(3)->PutValue(Variant(u"0012.5"));
  rs->Update();
  EXPECT_EQ(decimal(), u"12.50");
  rs->MoveNext();
  // -0.001 has no digits left at scale 2, and the zero that remains carries no minus sign.
  EXPECT_EQ(decimal(), u"0.00");
  rs->MoveNext();
  EXPECT_EQ(decimal(), u"0.50");
  rs->MoveNext();
  EXPECT_EQ(decimal(), u"-1234567.80");
}

TEST_F(RecordsetTest, DeleteRemovesTheCurrentRow) {
  auto rs = Open(kSelect);
  rs->MoveNext();
  rs->Delete(adAffectCurrent);
  // The count drops at once, but the position stays on the deleted row: reading it throws until a
  // move leaves it.
  EXPECT_EQ(rs->GetRecordCount(), 2);
  EXPECT_THROW(Value(rs, u"ID"), Error);
  rs->MoveNext();
  EXPECT_EQ(Value(rs, u"ID").ToInt32(), 3);
  // Stepping back from ID 3 passes over the deleted row 2 and lands on ID 1.
  rs->MovePrevious();
  EXPECT_EQ(Value(rs, u"ID").ToInt32(), 1);
  EXPECT_EQ(Open(u"SELECT count(*) FROM \"S\".\"T\"")->GetFields()->GetItem(0)->GetValue().ToInt32(), 2);
}

// With no primary key, the values as fetched pick out the row to change, so a NULL must match a
// NULL and a row altered in the meantime must not match.
TEST_F(RecordsetTest, WithoutKeyTheOriginalValuesFindTheRow) {
  Exec(u"CREATE TABLE \"S\".\"NOKEY\" (\"A\" INTEGER NULL,\"B\" VARCHAR(5) NULL)");
  Exec(u"INSERT INTO \"S\".\"NOKEY\" (\"A\",\"B\") VALUES (1,'x'),(1,NULL),(2,'y')");
  auto rs = Open(u"SELECT \"A\",\"B\" FROM \"S\".\"NOKEY\" ORDER BY A ASC");
  rs->MoveNext();  // (1, NULL)
  // Only the original NULL in B tells this row from (1,'x'); A is 1 in both.
  rs->GetFields()->GetItem(u"B")->PutValue(Variant(u"z"));
  rs->Update();
  auto check = Open(u"SELECT \"A\",\"B\" FROM \"S\".\"NOKEY\" WHERE \"B\" = 'z'");
  EXPECT_EQ(check->GetRecordCount(), 1);

  // A row changed by another connection is no longer found.
  Exec(u"UPDATE \"S\".\"NOKEY\" SET \"B\" = 'w' WHERE \"A\" = 2");
  // This row was fetched as (2,'y') but the table now holds (2,'w'), so the original values match
  // nothing and Update reports the row as not found.
  rs->MoveNext();
  rs->GetFields()->GetItem(u"B")->PutValue(Variant(u"v"));
  try {
    rs->Update();
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrRowNotFound);
  }
}

// The two (3,'d') rows cannot be told apart by their values, so both Update and Delete on one of
// them must fail and leave the table untouched.
TEST_F(RecordsetTest, WithoutKeyAChangeThatWouldHitSeveralRowsHitsNone) {
  Exec(u"CREATE TABLE \"S\".\"DUP\" (\"A\" INTEGER NULL,\"B\" VARCHAR(5) NULL)");
  Exec(u"INSERT INTO \"S\".\"DUP\" (\"A\",\"B\") VALUES (3,'d'),(3,'d'),(4,'e')");
  auto rs = Open(u"SELECT \"A\",\"B\" FROM \"S\".\"DUP\" ORDER BY A ASC");
  rs->GetFields()->GetItem(u"B")->PutValue(Variant(u"z"));
  EXPECT_THROW(rs->Update(), Error);
  // Drops the refused edit, so that the Delete starts from the fetched values.
  rs->CancelUpdate();
  EXPECT_THROW(rs->Delete(adAffectCurrent), Error);
  // Both 'd' rows remain and the total is still 3, so neither refused call changed or removed a
  // row.
  auto check = Open(u"SELECT \"A\" FROM \"S\".\"DUP\" WHERE \"B\" = 'd'");
  EXPECT_EQ(check->GetRecordCount(), 2);
  EXPECT_EQ(Open(u"SELECT count(*) FROM \"S\".\"DUP\"")->GetFields()->GetItem(0)->GetValue().ToInt32(), 3);
}

TEST_F(RecordsetTest, TablesRowsetFilteredLikeTheEngineDoes) {
  Exec(u"CREATE TABLE \"S\".\"A2\" (\"X\" INTEGER NULL)");
  Exec(u"CREATE TABLE \"OTHER\".\"B\" (\"X\" INTEGER NULL)");
  auto rs = conn_->OpenSchema(adSchemaTables);
  EXPECT_GT(rs->GetRecordCount(), 3);  // system tables are in the rowset too
  // Leaves out the system tables and OTHER.B, so just A2 and T remain.
  rs->PutFilter(nr::Format(u"TABLE_TYPE='TABLE' AND TABLE_SCHEMA='%s'", u"S"));
  std::u16string names;
  while (!rs->GetEndOfFile()) {
    names += rs->GetFields()->GetItem(u"TABLE_NAME")->GetValue().ToText() + u";";
    rs->MoveNext();
  }
  EXPECT_EQ(names, u"A2;T;");
  EXPECT_EQ(rs->GetRecordCount(), 2);
  // The star is the wildcard in a filter. T lies in schema S and fails the bracketed part, so
  // OTHER.B is the single match; the new filter replaces the earlier one instead of narrowing it.
  rs->PutFilter(u"TABLE_NAME LIKE 'B*' OR (TABLE_NAME = 'T' AND TABLE_SCHEMA <> 'S')");
  EXPECT_EQ(rs->GetRecordCount(), 1);
  rs->PutFilter(adFilterNone);
  EXPECT_GT(rs->GetRecordCount(), 3);
  // A comparison without a right-hand value is refused when the filter is set.
  EXPECT_THROW(rs->PutFilter(u"TABLE_NAME = "), Error);
}

TEST_F(AdoTest, ConnectionStatesAndErrors) {
  EXPECT_EQ(conn_->GetState(), adStateOpen);
  // A statement without a result still returns a recordset object, but a closed one.
  auto closed = conn_->Execute(u"CREATE TABLE \"S\".\"X\" (\"A\" INTEGER NULL)", nullptr, 0);
  ASSERT_TRUE(closed);
  EXPECT_EQ(closed->GetState(), adStateClosed);
  Variant affected;
  conn_->Execute(u"INSERT INTO \"S\".\"X\" (\"A\") VALUES (1),(2)", &affected, 0);
  EXPECT_EQ(affected.ToInt32(), 2);
  try {
    conn_->Execute(u"SELECT * FROM \"S\".\"NOPE\"", nullptr, 0);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrInCommand);
    // The description carries both the DB2 message number and the SQLSTATE.
    EXPECT_NE(e.Description().find(u"SQL0204N"), std::u16string::npos);
    EXPECT_NE(e.Description().find(u"SQLSTATE=42704"), std::u16string::npos);
  }

  // One connection object is used for both failed opens: an unknown provider, then an unknown
  // database. It must end up closed, and a closed connection refuses to execute.
  auto other = Connection::Create();
  try {
    other->Open(u"Provider=SQLOLEDB.1;Data Source=x;", u"u", u"p", -1);
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrProviderNotFound);
  }
  try {
    other->Open(EngineConnectionString(u"NODB", u"S"), u"u", u"p", -1);
    FAIL();
  } catch (const Error& e) {
    EXPECT_NE(e.Description().find(u"SQL1013N"), std::u16string::npos);
  }
  EXPECT_EQ(other->GetState(), adStateClosed);
  EXPECT_THROW(other->Execute(u"SELECT 1"), Error);

  conn_->Close();
  EXPECT_EQ(conn_->GetState(), adStateClosed);
  EXPECT_THROW(conn_->Execute(u"SELECT 1"), Error);
}

// A query is read as it is asked for, so the server may refuse it only then: here the table
// went away under another connection after this one had read it. The refusal is an ADO error.
TEST_F(RecordsetTest, QueryRefusedWhileItIsReadFailsAsAnAdoError) {
  // ID 2 exists once, so the first run counts 1. The same text is run again after the rename.
  const std::u16string query = u"SELECT count(*) AS N FROM (SELECT \"ID\" FROM \"S\".\"T\" WHERE \"ID\"=2)";
  EXPECT_EQ(Open(query)->GetFields()->GetItem(0)->GetValue().ToInt32(), 1);
  auto other = Connection::Create();
  // A second connection to the same database does the rename, so conn_ does not carry out the
  // change itself.
  other->Open(EngineConnectionString(u"TESTDB", u"S"), u"db2admin", u"secret", -1);
  other->Execute(u"RENAME TABLE \"S\".\"T\" TO \"GONE\"", nullptr, 0);
  try {
    // The error has to come out of Open itself; returning a recordset already fails the test.
    Open(query);
    FAIL() << "the query of a renamed table was read";
  } catch (const Error& e) {
    EXPECT_EQ(e.HResult(), kErrInCommand);
    EXPECT_NE(e.Description().find(u"SQL0204N"), std::u16string::npos) << nr::ToUtf8(e.Description());
  }
}

}  // namespace
}  // namespace ado::testing
