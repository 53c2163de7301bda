// DB2 DDL as the engine sends it: what is accepted, what DB2 rejects, and table
// rebuilds that keep rows, indexes and keys.

#include "standins/db2/tests/TestDatabase.h"

namespace db2::testing {
namespace {

// Sends DDL statements to a small parent table and checks either the SQL code they fail with or
// what the rows and the catalog hold afterwards. The fixture creates that table with its primary
// key before each test, and tests add child tables, indexes and identity columns as they need
// them. ErrorOf gives 0 for a statement that ran, so it serves for refusals and for acceptance.
// Statements within a test build on each other, so their order matters: many expectations depend
// on a row, key or counter left by an earlier line.
class DdlTest : public TestDatabase {
 protected:
  void SetUp() override {
    TestDatabase::SetUp();
    // The nullability matters to the tests: NAME can carry a UNIQUE constraint, while the nullable
    // C is refused one with -542.
    Run(u"CREATE TABLE \"S\".\"P\" (\"ID\" INTEGER NOT NULL,\"NAME\" VARCHAR(10) NOT NULL,\"AMT\" DECIMAL(10,2) NULL,\"C\" VARCHAR(20) NULL)");
    Run(u"ALTER TABLE \"S\".\"P\" ADD CONSTRAINT \"PK_P\" PRIMARY KEY (\"ID\")");
  }
};

TEST_F(DdlTest, RejectsWhatDb2Rejects) {
  // The cases share one database and rely on each statement being refused. If one CREATE of X were
  // accepted, the later ones would report -601 for an existing table instead of their own code.
  struct Case {
    const char16_t* sql;
    int code;
  } cases[] = {
      {u"CREATE TABLE \"S\".\"X\" (\"A\" FOO NULL)", -204},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" DECIMAL(32,0) NULL)", -604},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" DECIMAL(5,6) NULL)", -604},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" VARCHAR(32673) NULL)", -604},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" CHARACTER(255) NULL)", -604},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" VARCHAR NULL)", -604},
      {u"CREATE TABLE \"S\".\"P\" (\"A\" INTEGER NULL)", -601},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" INTEGER NULL,\"A\" INTEGER NULL)", -612},
      {u"CREATE TABLE \"S\".\"X\" (\"A\" VARCHAR(3) NULL DEFAULT 'abcd')", -574},
      {u"CREATE TABLE \"SYSCAT\".\"X\" (\"A\" INTEGER NULL)", -553},
      {u"ALTER TABLE \"S\".\"P\" ADD \"NAME\" INTEGER NULL", -612},
      {u"ALTER TABLE \"S\".\"P\" ADD \"N2\" INTEGER NOT NULL", -193},
      {u"ALTER TABLE \"S\".\"P\" ADD CONSTRAINT \"PK2\" PRIMARY KEY (\"NAME\")", -624},
      {u"ALTER TABLE \"S\".\"P\"  ADD CONSTRAINT  \"UQ\" UNIQUE (\"C\")", -542},
      {u"ALTER TABLE \"S\".\"P\"  ADD CONSTRAINT  \"PK_P\" UNIQUE (\"NAME\")", -601},
      {u"ALTER TABLE \"S\".\"P\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"C\") REFERENCES \"P\" (\"ID\" ) ON DELETE CASCADE ON UPDATE CASCADE", -104},
      {u"ALTER TABLE \"S\".\"P\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"C\") REFERENCES \"P\" (\"ID\" ) ON DELETE CASCADE ON UPDATE SET NULL", -104},
      {u"ALTER TABLE \"S\".\"P\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"ID\") REFERENCES \"NOPE\" (\"ID\") ON UPDATE NO ACTION ON DELETE NO ACTION", -204},
      {u"ALTER TABLE \"S\".\"P\" ADD CONSTRAINT \"F\" FOREIGN KEY (\"ID\") REFERENCES \"P\" (\"NAME\") ON UPDATE NO ACTION ON DELETE NO ACTION", -573},
      {u"ALTER TABLE \"S\".\"P\" ALTER AMT SET DATA TYPE VARCHAR(10)", -190},
      {u"ALTER TABLE \"S\".\"P\" ALTER NOPE SET  NOT NULL", -205},
      {u"ALTER TABLE \"S\".\"P\" DROP CONSTRAINT \"NOPE\"", -204},
      {u"ALTER TABLE \"S\".\"NOPE\" DROP \"A\"", -204},
      {u"DROP INDEX \"S\".\"PK_P\"", -669},
      {u"DROP INDEX \"S\".\"NOPE\"", -204},
      {u"DROP TABLE \"S\".\"NOPE\"", -204},
      {u"CREATE INDEX \"PK_P\" ON \"S\".\"P\" (\"NAME\")", -601},
      // Names differing from a table's only in case are other, undefined names.
      {u"INSERT INTO \"S\".\"p\" (\"ID\",\"NAME\") VALUES (9,'z')", -204},
      {u"UPDATE \"S\".\"p\" SET \"NAME\" = 'q'", -204},
      {u"DELETE FROM \"s\".\"P\"", -204},
  };
  // Several cases sit just past a limit: DECIMAL goes to 31 digits, VARCHAR to 32672, and a scale
  // may not exceed its precision. ON UPDATE CASCADE and ON UPDATE SET NULL are syntax errors,
  // since DB2 knows only NO ACTION and RESTRICT there.
  for (const Case& c : cases) EXPECT_EQ(ErrorOf(c.sql), c.code) << nr::ToUtf8(c.sql);

  std::u16string longName(129, u'N');
  EXPECT_EQ(ErrorOf(u"CREATE TABLE \"S\".\"" + longName + u"\" (\"A\" INTEGER NULL)"), -107);
  // Dropping one letter leaves 128, the longest name taken.
  EXPECT_EQ(ErrorOf(u"CREATE TABLE \"S\".\"" + longName.substr(1) + u"\" (\"A\" INTEGER NULL)"), 0);
}

// Large objects: 2G (DBCLOB 1G) is the largest size, one below the product as DB2 reads it,
// and each column takes a value of its size and refuses one unit more (SQL0302N).
TEST_F(DdlTest, LargeObjectSizesAreTakenAndHeld) {
  struct Case {
    const char16_t* type;
    int code;                 // of the CREATE TABLE
    // Type name and length as Rows joins them. It stays empty for a refused type, where it is not
    // read.
    const char* declared;     // the type the catalog keeps
  } cases[] = {
      {u"BLOB(2G)", 0, "BLOB|2147483647"},
      {u"CLOB(2G)", 0, "CLOB|2147483647"},
      {u"DBCLOB(1G)", 0, "DBCLOB|1073741823"},
      {u"BLOB(2147483647)", 0, "BLOB|2147483647"},
      {u"DBCLOB(1073741823)", 0, "DBCLOB|1073741823"},
      {u"BLOB", 0, "BLOB|1048576"},
      {u"CLOB(3M)", 0, "CLOB|3145728"},
      {u"BLOB(2147483648)", -604, ""},
      {u"CLOB(3G)", -604, ""},
      {u"DBCLOB(2G)", -604, ""},
      {u"DBCLOB(1073741824)", -604, ""},
  };
  // 2G is 2147483648 and is kept as 2147483647, yet the same number written out in digits is
  // refused. Smaller sizes are not reduced: 3M is kept as 3 * 1048576 = 3145728.
  for (const Case& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.type));
    EXPECT_EQ(ErrorOf(u"CREATE TABLE \"S\".\"L\" (\"V\" " + std::u16string(c.type) + u" NULL)"), c.code);
    // A refused CREATE leaves no table to look up or drop.
    if (c.code) continue;
    EXPECT_EQ(Rows(u"SELECT TYPENAME, LENGTH FROM SYSCAT.COLUMNS WHERE TABNAME = 'L'"),
              c.declared);
    // The next case creates a table of the same name.
    Run(u"DROP TABLE \"S\".\"L\"");
  }

  // 1K is 1024 units, small enough to write a value at the limit as a literal.
  Run(u"CREATE TABLE \"S\".\"L\" (\"B\" BLOB(1K) NULL, \"C\" CLOB(1K) NULL, \"D\" DBCLOB(1K) NULL)");
  // This local type hides the database's Value class for the rest of the test.
  struct Value {
    const char16_t* column;
    // Two hex digits make one byte, so 2048 of them are the 1024 bytes that fit and 2050 are one
    // byte too many. The DBCLOB text uses a non-ASCII letter to show that its size counts
    // characters and not encoded bytes.
    std::u16string fits, tooLong;  // SQL literals
  } values[] = {
      {u"B", u"X'" + std::u16string(2048, u'A') + u"'", u"X'" + std::u16string(2050, u'A') + u"'"},
      {u"C", u"'" + std::u16string(1024, u'c') + u"'", u"'" + std::u16string(1025, u'c') + u"'"},
      {u"D", u"'" + std::u16string(1024, u'\u00E9') + u"'", u"'" + std::u16string(1025, u'\u00E9') + u"'"},
  };
  for (const Value& v : values) {
    SCOPED_TRACE(nr::ToUtf8(v.column));
    // Names a single column, leaving the other two NULL, so an error can only come from the one
    // under test.
    const std::u16string insert = u"INSERT INTO \"S\".\"L\" (\"" + std::u16string(v.column) + u"\") VALUES (";
    EXPECT_EQ(ErrorOf(insert + v.fits + u")"), 0);
    EXPECT_EQ(ErrorOf(insert + v.tooLong + u")"), -302);
  }
}

TEST_F(DdlTest, MessagesCarrySqlCodeAndState) {
  try {
    Run(u"CREATE TABLE \"S\".\"X\" (\"A\" DECIMAL(32,0) NULL)");
    // Reached only if the statement did not throw.
    FAIL();
  } catch (const Db2Error& e) {
    std::string text = nr::ToUtf8(e.Message());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(text.rfind("SQL0604N  ", 0), 0u) << text;
    EXPECT_NE(text.find("SQLSTATE=42611"), std::string::npos) << text;
    EXPECT_EQ(e.SqlState(), "42611");
  }
}

TEST_F(DdlTest, LossyTypeChangeKeepsTableUnchanged) {
  Run(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\",\"AMT\") VALUES (1,'abcdefgh',12.25)");
  // Whether a narrower type is accepted depends on the stored values: the eight letters do not fit
  // in 5, but VARCHAR(8) is taken below although the column was declared with 10.
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" ALTER NAME SET DATA TYPE VARCHAR(5)"), -190);
  // 12.25 would lose its last digit here, and its whole fraction as a SMALLINT in the next
  // statement.
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" ALTER AMT SET DATA TYPE DECIMAL(10,1)"), -190);
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" ALTER AMT SET DATA TYPE SMALLINT"), -190);
  EXPECT_EQ(Rows(u"SELECT \"NAME\",\"AMT\" FROM \"S\".\"P\""), "abcdefgh|12.25");
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" ALTER NAME SET DATA TYPE VARCHAR(8)"), 0);
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" ALTER AMT SET DATA TYPE DECIMAL(20,4)"), 0);
  // The wider scale shows in the value read back, 12.2500, while the amount is the same.
  EXPECT_EQ(Rows(u"SELECT \"NAME\",\"AMT\" FROM \"S\".\"P\""), "abcdefgh|12.2500");
}

// A column's new type keeps an empty binary value empty and a NULL NULL.
TEST_F(DdlTest, TypeChangeKeepsEmptyBinaryApartFromNull) {
  Run(u"CREATE TABLE \"S\".\"B\" (\"ID\" INTEGER NOT NULL,\"V\" VARCHAR(4) FOR BIT DATA NULL)");
  auto insert = session_->Prepare(u"INSERT INTO \"S\".\"B\" VALUES (?,?)");
  // The single zero byte stands beside the empty value to show that it is neither dropped nor read
  // as an end of data.
  const std::pair<int, Value> rows[] = {{1, Value::Blob({})}, {2, Value::Null()}, {3, Value::Blob({0x00})}};
  for (const auto& [id, value] : rows) {
    insert->Bind(0, Value::Integer(id));
    insert->Bind(1, value);
    insert->Execute();
  }
  // The second change starts from the result of the first, so the values go through two rewrites.
  for (const char16_t* type : {u"VARCHAR(8) FOR BIT DATA", u"BLOB(1K)"}) {
    Run(u"ALTER TABLE \"S\".\"B\" ALTER \"V\" SET DATA TYPE " + std::u16string(type));
    Result read = Run(u"SELECT \"V\" FROM \"S\".\"B\" ORDER BY \"ID\"");
    // Stops the test here if rows are missing, since the reads below index them directly.
    ASSERT_EQ(read.rows.RowCount(), 3u);
    // The kind is checked as well as the emptiness, because a NULL in place of the empty value is
    // the mistake this test looks for.
    EXPECT_EQ(read.rows.At(0, 0).kind(), Value::Kind::Blob) << nr::ToUtf8(type);
    EXPECT_TRUE(read.rows.At(0, 0).AsBlob().empty()) << nr::ToUtf8(type);
    EXPECT_EQ(read.rows.At(1, 0).kind(), Value::Kind::Null) << nr::ToUtf8(type);
    EXPECT_EQ(read.rows.At(2, 0).AsBlob(), Bytes({0x00})) << nr::ToUtf8(type);
  }
}

// A column's new type rewrites its values: a text keeps every unit, the two noncharacters and
// surrogates without their partner included, whether it came in bound or as a literal.
TEST_F(DdlTest, TypeChangeKeepsEveryUnitOfATextColumn) {
  const std::u16string odd = u"\xD83D|\xDE00|\uFFFE\uFFFF";
  auto insert = session_->Prepare(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\",\"C\") VALUES (?,'x',?)");
  insert->Bind(0, Value::Integer(1));
  insert->Bind(1, Value::Text(odd));
  insert->Execute();
  // The same text arrives as part of the SQL this time, so it also has to survive the reading of
  // the statement.
  Run(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\",\"C\") VALUES (2,'y','" + odd + u"')");
  Run(u"ALTER TABLE \"S\".\"P\" ALTER C SET DATA TYPE VARCHAR(40)");
  Result rows = Run(u"SELECT \"C\" FROM \"S\".\"P\" ORDER BY \"ID\"");
  ASSERT_EQ(rows.rows.RowCount(), 2u);
  // Compared as UTF-16 units, since a conversion to UTF-8 for printing could hide a replaced unit.
  EXPECT_EQ(rows.rows.At(0, 0).AsText(), odd);
  EXPECT_EQ(rows.rows.At(1, 0).AsText(), odd);
}

TEST_F(DdlTest, RebuildKeepsRowsIndexesAndKeys) {
  Run(u"ALTER TABLE \"S\".\"P\"  ADD CONSTRAINT  \"UQ_NAME\" UNIQUE (\"NAME\")");
  Run(u"CREATE INDEX \"IX_C\" ON \"S\".\"P\" (\"C\")");
  Run(u"CREATE TABLE \"S\".\"CH\" (\"ID\" INTEGER NOT NULL,\"PID\" INTEGER NULL)");
  // Makes P a parent table, so the rebuilds below have to keep a key that another table holds on
  // it.
  Run(u"ALTER TABLE \"S\".\"CH\" ADD CONSTRAINT \"FK_CH\" FOREIGN KEY (\"PID\") REFERENCES \"P\" (\"ID\") ON UPDATE NO ACTION ON DELETE CASCADE");
  // Row 2 has no C on purpose: it makes the first attempt at NOT NULL fail.
  Run(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\",\"C\") VALUES (1,'a','x'),(2,'b',NULL)");
  Run(u"INSERT INTO \"S\".\"CH\" (\"ID\",\"PID\") VALUES (10,1),(20,2)");

  // The engine's ALTER of one column: three clauses in one statement, names unquoted.
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" ALTER C SET DATA TYPE VARCHAR(40) ALTER C SET  NOT NULL"), -407);  // row 2 holds null
  // With the last null gone, the same change to NOT NULL can go through.
  Run(u"UPDATE \"S\".\"P\" SET \"C\" = 'y' WHERE \"ID\" = 2");
  Run(u"ALTER TABLE \"S\".\"P\" ALTER C SET DATA TYPE VARCHAR(40) ALTER C SET  NOT NULL ALTER C SET DEFAULT 'abc'");
  Run(u"ALTER TABLE \"S\".\"P\" ADD \"D\" TIMESTAMP NULL DEFAULT CURRENT TIMESTAMP");

  EXPECT_EQ(Rows(u"SELECT \"ID\",\"NAME\",\"C\" FROM \"S\".\"P\" ORDER BY ID ASC"), "1|a|x\n2|b|y");
  // The default is kept as SQL text, quotes included, and N says that the column no longer takes
  // nulls.
  EXPECT_EQ(Rows(u"SELECT COLNAME, TYPENAME, LENGTH, \"DEFAULT\", NULLS FROM SYSCAT.COLUMNS WHERE TABNAME = 'P' AND COLNAME = 'C'"),
            "C|VARCHAR|40|'abc'|N");
  // A plus sign marks an ascending column. The rule is P for the primary key, U for unique and D
  // for an index that allows duplicates.
  EXPECT_EQ(Rows(u"SELECT NAME, COLNAMES, UNIQUERULE FROM SYSIBM.SYSINDEXES WHERE TBNAME = 'P'"),
            "PK_P|+ID|P\nUQ_NAME|+NAME|U\nIX_C|+C|D");
  // Keys still hold after the rebuild, in both directions.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\") VALUES (3,'a')"), -803);
  // The child's key still looks up its parent in the rebuilt table, where 99 does not exist.
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"CH\" (\"ID\",\"PID\") VALUES (30,99)"), -530);
  // ON DELETE CASCADE takes child row 10 along, which leaves row 20 of parent 2.
  Run(u"DELETE FROM \"S\".\"P\" WHERE \"ID\" = 1");
  EXPECT_EQ(Rows(u"SELECT \"ID\" FROM \"S\".\"CH\""), "20");
  // A column added with a default fills the existing rows.
  EXPECT_EQ(Rows(u"SELECT count(*) FROM \"S\".\"P\" WHERE \"D\" IS NOT NULL"), "1");
  // New rows take the default.
  Run(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\") VALUES (4,'d')");
  EXPECT_EQ(Rows(u"SELECT \"C\" FROM \"S\".\"P\" WHERE \"ID\" = 4"), "abc");
}

TEST_F(DdlTest, DroppingKeysAndColumns) {
  Run(u"CREATE TABLE \"S\".\"CH\" (\"ID\" INTEGER NOT NULL,\"PID\" INTEGER NULL)");
  // RESTRICT on both actions, so that the parent row and table stay locked in place while the key
  // exists.
  Run(u"ALTER TABLE \"S\".\"CH\" ADD CONSTRAINT \"FK_CH\" FOREIGN KEY (\"PID\") REFERENCES \"P\" (\"ID\") ON UPDATE RESTRICT ON DELETE RESTRICT");
  Run(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\") VALUES (1,'a')");
  Run(u"INSERT INTO \"S\".\"CH\" (\"ID\",\"PID\") VALUES (1,1)");
  // While the foreign key exists, the parent row cannot be deleted, the table cannot be renamed
  // and the key's column cannot be dropped, each with its own code.
  EXPECT_EQ(ErrorOf(u"DELETE FROM \"S\".\"P\""), -532);
  EXPECT_EQ(ErrorOf(u"RENAME TABLE \"S\".\"P\" TO \"Q\""), -750);
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" DROP \"ID\""), -478);
  // Dropping the parent key drops the foreign keys that refer to it.
  Run(u"ALTER TABLE \"S\".\"P\" DROP PRIMARY KEY");
  EXPECT_EQ(Rows(u"SELECT count(*) FROM SYSCAT.\"REFERENCES\""), "0");
  // The same DELETE that gave -532 now runs, although the child row still holds the value 1.
  Run(u"DELETE FROM \"S\".\"P\"");
  Run(u"ALTER TABLE \"S\".\"P\" DROP \"C\"");
  // The remaining columns keep their order after the drop.
  EXPECT_EQ(Rows(u"SELECT COLNAME FROM SYSCAT.COLUMNS WHERE TABNAME = 'P' ORDER BY COLNO"), "ID\nNAME\nAMT");
  // The key is already gone, so a second drop has nothing to remove.
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"P\" DROP PRIMARY KEY"), -539);
  Run(u"DROP TABLE \"S\".\"P\"");
  EXPECT_EQ(Rows(u"SELECT count(*) FROM SYSCAT.COLUMNS WHERE TABNAME = 'P'"), "0");
}

TEST_F(DdlTest, EngineStatementsForColumnsIndexesAndConstraints) {
  // The quoted names keep their lower-case letters, which is what the unquoted Name in the next
  // ALTER has to be matched with.
  Run(u"CREATE TABLE \"S\".\"M\" (\"id\" INTEGER NOT NULL,\"Name\" VARCHAR(10) NULL DEFAULT 'x')");
  // A nullable column: the engine sets the default to NULL; unquoted names find mixed-case columns.
  Run(u"ALTER TABLE \"S\".\"M\" ALTER Name SET DATA TYPE VARCHAR(30) ALTER Name SET  DEFAULT NULL");
  // The catalog shows an explicit DEFAULT NULL as the keyword, as DB2 does.
  EXPECT_EQ(Rows(u"SELECT LENGTH, \"DEFAULT\" FROM SYSCAT.COLUMNS WHERE TABNAME = 'M' AND COLNAME = 'Name'"), "30|NULL");
  Run(u"ALTER TABLE \"S\".\"M\" ADD CONSTRAINT \"PK_M\" PRIMARY KEY (\"id\")");
  // A UNIQUE constraint over the primary key's own column is accepted.
  Run(u"ALTER TABLE \"S\".\"M\"  ADD CONSTRAINT  \"UQ_M\" UNIQUE (\"id\")");
  Run(u"CREATE INDEX \"IX_M\" ON \"S\".\"M\" (\"Name\")");
  // NOT NULL is possible on an added column because the default gives existing rows a value.
  // Without one the statement fails with -193, as in the list of rejections.
  Run(u"ALTER TABLE \"S\".\"M\" ADD \"EXTRA\" DECIMAL(5,2) NOT NULL DEFAULT 0");
  // A plain index is dropped by its own name. The indexes behind the two keys go when their
  // constraints are dropped, so the count below must reach 0.
  Run(u"DROP INDEX \"S\".\"IX_M\"");
  Run(u"ALTER TABLE \"S\".\"M\" DROP CONSTRAINT \"UQ_M\"");
  Run(u"ALTER TABLE \"S\".\"M\" DROP PRIMARY KEY");
  Run(u"ALTER TABLE \"S\".\"M\" DROP \"EXTRA\"");
  EXPECT_EQ(Rows(u"SELECT count(*) FROM SYSIBM.SYSINDEXES WHERE TBNAME = 'M'"), "0");
  EXPECT_EQ(Rows(u"SELECT COLNAME FROM SYSCAT.COLUMNS WHERE TABNAME = 'M' ORDER BY COLNO"), "id\nName");
}

// The catalog tells a column without a default (null), one declared DEFAULT NULL (the keyword)
// and one whose default is the text NULL (a quoted literal) apart; inserting without them
// gives NULL, NULL and the four letters.
TEST_F(DdlTest, NullDefaultIsTheKeywordAndTheTextNullALiteral) {
  // NUM repeats the keyword on a number column, to show that it does not depend on a text type.
  Run(u"CREATE TABLE \"S\".\"D\" (\"ID\" INTEGER NOT NULL,\"NONE\" VARCHAR(10) NULL,\"NUL\" VARCHAR(10) NULL DEFAULT NULL,"
      u"\"TXT\" VARCHAR(10) NULL DEFAULT 'NULL',\"NUM\" INTEGER NULL DEFAULT NULL)");
  // Columns are numbered from 0, so COLNO > 0 leaves out ID.
  EXPECT_EQ(Rows(u"SELECT COLNAME, \"DEFAULT\" FROM SYSCAT.COLUMNS WHERE TABNAME = 'D' AND COLNO > 0 ORDER BY COLNO"),
            "NONE|<null>\nNUL|NULL\nTXT|'NULL'\nNUM|NULL");
  Run(u"INSERT INTO \"S\".\"D\" (\"ID\") VALUES (1)");
  EXPECT_EQ(Rows(u"SELECT \"NONE\", \"NUL\", \"TXT\", \"NUM\" FROM \"S\".\"D\""), "<null>|<null>|NULL|<null>");
}

TEST_F(DdlTest, ForeignKeyOverOrphanRowsIsRefused) {
  Run(u"CREATE TABLE \"S\".\"CH\" (\"ID\" INTEGER NOT NULL,\"PID\" INTEGER NULL)");
  Run(u"INSERT INTO \"S\".\"P\" (\"ID\",\"NAME\") VALUES (1,'a')");
  // Row 20 points to parent 5, which does not exist.
  Run(u"INSERT INTO \"S\".\"CH\" (\"ID\",\"PID\") VALUES (10,1),(20,5)");
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"CH\" ADD CONSTRAINT \"FK_CH\" FOREIGN KEY (\"PID\") REFERENCES \"P\" (\"ID\") ON UPDATE NO ACTION ON DELETE NO ACTION"), -667);
  // The refused ALTER must leave no key in the catalog, and the orphan row must still be there as
  // it was.
  EXPECT_EQ(Rows(u"SELECT count(*) FROM SYSCAT.\"REFERENCES\""), "0");
  EXPECT_EQ(Rows(u"SELECT \"ID\",\"PID\" FROM \"S\".\"CH\" ORDER BY 1"), "10|1\n20|5");
  // A NULL in the foreign key needs no parent, so this is enough for the same ALTER to succeed.
  Run(u"UPDATE \"S\".\"CH\" SET \"PID\" = NULL WHERE \"ID\" = 20");
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"CH\" ADD CONSTRAINT \"FK_CH\" FOREIGN KEY (\"PID\") REFERENCES \"P\" (\"ID\") ON UPDATE NO ACTION ON DELETE NO ACTION"), 0);
}

TEST_F(DdlTest, IdentityColumnsGenerateValues) {
  Run(u"CREATE TABLE \"S\".\"I\" (\"ID\" BIGINT NOT NULL GENERATED BY DEFAULT AS IDENTITY,\"V\" VARCHAR(5) NULL)");
  Run(u"INSERT INTO \"S\".\"I\" (\"V\") VALUES ('a'),('b')");
  // BY DEFAULT lets a row bring its own number; the identity fills in only where none is given.
  Run(u"INSERT INTO \"S\".\"I\" (\"ID\",\"V\") VALUES (100,'c')");
  Run(u"INSERT INTO \"S\".\"I\" (\"V\") VALUES ('d')");
  // An explicit value does not move the identity on: it goes on from its own counter.
  EXPECT_EQ(Rows(u"SELECT \"ID\",\"V\" FROM \"S\".\"I\" ORDER BY 1"), "1|a\n2|b\n3|d\n100|c");
  // A table can have one identity column at most.
  EXPECT_EQ(ErrorOf(u"CREATE TABLE \"S\".\"J\" (\"A\" INTEGER GENERATED BY DEFAULT AS IDENTITY,\"B\" INTEGER GENERATED BY DEFAULT AS IDENTITY)"), -372);
}

// As DB2 does: the identity numbers rows from its own counter whatever values were written
// into the column, a number a key already holds is refused as a duplicate, and RESTART WITH
// sets the counter (a rebuild of the table keeps it).
TEST_F(DdlTest, IdentityCountsOnItsOwnUntilRestarted) {
  Run(u"CREATE TABLE \"S\".\"K\" (\"ID\" BIGINT NOT NULL GENERATED BY DEFAULT AS IDENTITY,\"V\" VARCHAR(5) NULL,"
      u" PRIMARY KEY (\"ID\"))");
  // The last number is one below the largest BIGINT. An identity that continued from the highest
  // value would pick a free number next, so the duplicate error below proves that it counts from
  // 1.
  Run(u"INSERT INTO \"S\".\"K\" (\"ID\",\"V\") VALUES (1,'a'),(2,'b'),(9223372036854775806,'max')");
  EXPECT_EQ(ErrorOf(u"INSERT INTO \"S\".\"K\" (\"V\") VALUES ('c')"), -803);
  EXPECT_EQ(Rows(u"SELECT count(*) FROM \"S\".\"K\""), "3");

  // 3 is the first number that no row holds.
  Run(u"ALTER TABLE \"S\".\"K\" ALTER COLUMN \"ID\" RESTART WITH 3");
  Run(u"INSERT INTO \"S\".\"K\" (\"V\") VALUES ('c')");
  // The largest BIGINT is itself a number the identity can give.
  Run(u"ALTER TABLE \"S\".\"K\" ALTER COLUMN \"ID\" RESTART WITH 9223372036854775807");
  Run(u"INSERT INTO \"S\".\"K\" (\"V\") VALUES ('top')");
  // The restart value is not used before the rebuild that follows, so the row numbered -5 shows
  // that the rebuild carried the counter over.
  Run(u"ALTER TABLE \"S\".\"K\" ALTER COLUMN \"ID\" RESTART WITH -5");
  Run(u"ALTER TABLE \"S\".\"K\" ADD COLUMN \"W\" INTEGER");  // rebuilds the table
  Run(u"INSERT INTO \"S\".\"K\" (\"V\") VALUES ('neg')");
  EXPECT_EQ(Rows(u"SELECT \"ID\",\"V\" FROM \"S\".\"K\" ORDER BY 1"),
            "-5|neg\n1|a\n2|b\n3|c\n9223372036854775806|max\n9223372036854775807|top");
  // V is no identity column, so there is no counter to set.
  EXPECT_EQ(ErrorOf(u"ALTER TABLE \"S\".\"K\" ALTER COLUMN \"V\" RESTART WITH 1"), -190);
}

TEST_F(DdlTest, IdentityTakesItsStartAndStep) {
  // A negative step counts downwards: the first two rows get -10 and -15.
  Run(u"CREATE TABLE \"S\".\"N\" (\"ID\" INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY (START WITH -10, INCREMENT BY -5,"
      u" NO CYCLE),\"V\" VARCHAR(5) NULL)");
  Run(u"INSERT INTO \"S\".\"N\" (\"V\") VALUES ('a'),('b')");
  Run(u"RENAME TABLE \"S\".\"N\" TO \"M\"");
  // The counter follows the table to its new name, so this row gets -20 and does not start again
  // at -10.
  Run(u"INSERT INTO \"S\".\"M\" (\"V\") VALUES ('c')");
  // Without WITH the counter goes back to the declared start. The column has no key, so a second
  // -10 is allowed.
  Run(u"ALTER TABLE \"S\".\"M\" ALTER COLUMN \"ID\" RESTART");
  Run(u"INSERT INTO \"S\".\"M\" (\"V\") VALUES ('d')");
  EXPECT_EQ(Rows(u"SELECT \"ID\",\"V\" FROM \"S\".\"M\" ORDER BY \"V\""), "-10|a\n-15|b\n-20|c\n-10|d");
  // The column's type bounds what it takes, written or numbered.
  EXPECT_NE(ErrorOf(u"INSERT INTO \"S\".\"M\" (\"ID\",\"V\") VALUES (2147483648,'e')"), 0);
  Run(u"DROP TABLE \"S\".\"M\"");
  // The table has the name of the dropped one but none of its counter: numbering begins at 1, the
  // default start.
  Run(u"CREATE TABLE \"S\".\"M\" (\"ID\" INTEGER NOT NULL GENERATED BY DEFAULT AS IDENTITY,\"V\" VARCHAR(5) NULL)");
  Run(u"INSERT INTO \"S\".\"M\" (\"V\") VALUES ('new')");
  EXPECT_EQ(Rows(u"SELECT \"ID\" FROM \"S\".\"M\""), "1");
}

}  // namespace
}  // namespace db2::testing
