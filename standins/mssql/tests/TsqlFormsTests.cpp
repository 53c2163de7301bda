// T-SQL as install scripts write it: batches without ';', existence guards, the server's
// INSERT forms, type names and literals, per-table index names and errors in the
// server's words.

#include <gtest/gtest.h>

#include <regex>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsAssign.h"
#include "standins/mssql/store/MsBatch.h"
#include "standins/mssql/store/MsLike.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/TestServer.h"

namespace nr::mssql {
namespace {

// Condenses a script to the first two significant tokens of each unit from SplitStatements, joined
// by '|', so that statement boundaries can be compared as one string. Token text comes without its
// quotes: PRINT 'x' gives "PRINT x". A unit without a significant token would make at(0) throw and
// fail the test.
std::string FirstWords(std::u16string_view script) {
  std::string out;
  for (const auto& unit : SplitStatements(script)) {
    auto sig = Significant(unit);
    if (!out.empty()) out += "|";
    out += nr::ToUtf8(sig.at(0).text);
    // A unit such as ELSE, BEGIN or COMMIT can consist of a single token.
    if (sig.size() > 1) out += " " + nr::ToUtf8(sig[1].text);
  }
  return out;
}

// Words that open a statement also occur inside one, so the splitter must go by context. INSERT
// INTO t SELECT stays one unit, as does a foreign key with ON DELETE SET NULL ON UPDATE CASCADE.
// The END of a CASE closes no block. An IF condition is a unit apart from the statement it guards,
// and a procedure takes in everything up to the next GO.
TEST(TsqlBatch, StatementsEndWhereTheNextOneBegins) {
  struct Case {
    std::u16string_view script;
    const char* units;
  } cases[] = {
      {u"CREATE TABLE t (a int)\nINSERT t VALUES (1)\nINSERT INTO t SELECT a FROM t\nUPDATE t SET a = 2\nSELECT * FROM t",
       "CREATE TABLE|INSERT t|INSERT INTO|UPDATE t|SELECT *"},
      {u"ALTER TABLE t DROP CONSTRAINT x\nALTER TABLE t ALTER COLUMN a int NOT NULL\nALTER TABLE t ADD CONSTRAINT f "
       u"FOREIGN KEY (a) REFERENCES p (a) ON DELETE SET NULL ON UPDATE CASCADE\nDROP TABLE t",
       "ALTER TABLE|ALTER TABLE|ALTER TABLE|DROP TABLE"},
      {u"IF OBJECT_ID('t') IS NOT NULL DROP TABLE t\nELSE BEGIN PRINT 'x' SET NOCOUNT ON END",
       "IF OBJECT_ID|DROP TABLE|ELSE|BEGIN|PRINT x|SET NOCOUNT|END"},
      {u"if exists (select * from sysobjects where name = 't') drop table t\ngo\ncreate view v as select a from t "
       u"union select a from t\nGO",
       "if exists|drop table|create view"},
      {u"SELECT CASE WHEN a = 1 THEN 2 END FROM t\nBEGIN TRANSACTION\nCOMMIT", "SELECT CASE|BEGIN TRANSACTION|COMMIT"},
      {u"SET IDENTITY_INSERT t ON\nINSERT t (a) VALUES (1)\nSET IDENTITY_INSERT t OFF", "SET IDENTITY_INSERT|INSERT t|SET IDENTITY_INSERT"},
      {u"CREATE PROCEDURE p AS\nBEGIN\nSELECT 1\nUPDATE t SET a = 1\nEND\nGO\nSELECT 2", "CREATE PROCEDURE|SELECT 2"},
      {u"SELECT 1 FROM t\nPRAGMA foreign_keys = OFF", "SELECT 1|PRAGMA foreign_keys"},
  };
  for (const auto& c : cases) EXPECT_EQ(FirstWords(c.script), c.units) << nr::ToUtf8(c.script);
}

TEST(TsqlBatch, BatchesSplitOnGoLinesWithTheirLines) {
  // The text mixes both line endings and both cases of GO. The GO inside the string and the one in
  // the comment must not split, GO 2 still yields a single batch, and the closing go adds no empty
  // one.
  auto batches = SplitBatches(u"CREATE TABLE t (a int)\r\nGO\r\n-- GO in a comment\r\nINSERT t VALUES ('\nGO\n')\nGO 2\n\nSELECT 1\ngo");
  ASSERT_EQ(batches.size(), 3u);
  EXPECT_EQ(batches[0].firstLine, 1);
  EXPECT_EQ(batches[1].firstLine, 3);
  EXPECT_NE(batches[1].text.find(u"'\nGO\n'"), std::u16string::npos);
  EXPECT_EQ(batches[2].firstLine, 8);
  EXPECT_EQ(nr::Trim(batches[2].text), u"SELECT 1");
}

// Letter ranges ignore case, so [A-Z]% matches abc. A bracketed underscore is a plain character,
// and [ab-d] mixes the single letter a with the range b to d, which covers c. An unclosed bracket
// stands for itself. For %x%y against axxbxy the matcher has to try more than the first x or y it
// meets.
TEST(TsqlLike, CharacterClassesAsTheServerReadsThem) {
  struct Case {
    const char16_t* pattern;
    const char16_t* text;
    bool matches;
  } cases[] = {
      {u"[0-9][0-9][0-9][0-9][0-9]", u"12345", true}, {u"[0-9][0-9][0-9][0-9][0-9]", u"1234a", false},
      {u"[A-Z]%", u"abc", true},                     {u"[^A-Z]%", u"abc", false},
      {u"%[_]%", u"a_b", true},                      {u"%[_]%", u"ab", false},
      {u"a_c", u"ABC", true},                        {u"%x%y", u"axxbxy", true},
      {u"[ab-d]", u"c", true},                       {u"[", u"[", true},
      {u"50!%", u"50%", true},                       {u"", u"", true},
  };
  // The last argument is the escape character, with 0 for none. Only the pattern 50!% uses one:
  // the '!' turns the percent sign into a literal, so it matches 50%. The string_view makes this a
  // comparison of contents rather than of pointers.
  for (const auto& c : cases)
    EXPECT_EQ(LikeMatches(c.pattern, c.text, c.pattern == std::u16string_view(u"50!%") ? u'!' : 0), c.matches)
        << nr::ToUtf8(c.pattern) << " ~ " << nr::ToUtf8(c.text);
}

TEST(TsqlDates, LiteralsReadAsTheServerReadsThem) {
  // The error number tells two failures apart. 241 means the text does not read as a date, as with
  // 13/13/1996, where neither number can be a month. 242 means the parts were read but name no
  // value of the type: 30 February, a datetime in 1700, which is before its first year 1753, or a
  // smalldatetime after 6 June 2079. The unseparated form 19970101 reads the same under any
  // format.
  struct Case {
    const char16_t* text;
    const char16_t* type;
    const char16_t* format;
    const char16_t* stored;  // empty: refused
    int error;
  } cases[] = {
      {u"7/4/1996", u"datetime", u"mdy", u"1996-07-04 00:00:00", 0},
      {u"7/4/1996", u"datetime", u"dmy", u"1996-04-07 00:00:00", 0},
      {u"19970101", u"datetime", u"dmy", u"1997-01-01 00:00:00", 0},
      {u"1997-01-01 10:00:00", u"datetime", u"mdy", u"1997-01-01 10:00:00", 0},
      {u"1997-01-02", u"datetime", u"dmy", u"1997-02-01 00:00:00", 0},  // datetime reads it year, day, month
      {u"1997-01-02", u"date", u"dmy", u"1997-01-02", 0},                // the newer types never do
      {u"2024-02-29T23:59:59.997", u"datetime", u"mdy", u"2024-02-29 23:59:59.997", 0},
      {u"Jul 4 1996 2:30PM", u"datetime", u"mdy", u"1996-07-04 14:30:00", 0},
      {u"4 July, 1996", u"date", u"mdy", u"", 241},
      {u"4 July 1996", u"date", u"mdy", u"1996-07-04", 0},
      {u"12/31/99", u"smalldatetime", u"mdy", u"1999-12-31 00:00:00", 0},
      {u"10:15:30.1234567", u"time", u"mdy", u"10:15:30.1234567", 0},
      {u"2001-02-03 04:05:06 +02:00", u"datetimeoffset", u"mdy", u"2001-02-03 04:05:06 +02:00", 0},
      {u"13/13/1996", u"datetime", u"mdy", u"", 241},
      {u"2/30/1996", u"datetime", u"mdy", u"", 242},
      {u"1/1/1700", u"datetime", u"mdy", u"", 242},
      {u"1/1/1700", u"datetime2", u"mdy", u"1700-01-01 00:00:00", 0},
      {u"6/7/2079", u"smalldatetime", u"mdy", u"", 242},
      {u"yesterday", u"date", u"mdy", u"", 241},
      {u"", u"date", u"mdy", u"", 241},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(std::u16string(c.text) + u" as " + c.type + u" under " + c.format));
    // A nonzero number means StoredDateText must throw, and the stored text of that case is then
    // not looked at.
    if (c.error) {
      try {
        StoredDateText(c.text, c.type, c.format);
        ADD_FAILURE() << "accepted";
      } catch (const MsStoreError& e) {
        EXPECT_EQ(e.Number(), c.error);
      }
    } else {
      EXPECT_EQ(nr::ToUtf8(StoredDateText(c.text, c.type, c.format)), nr::ToUtf8(c.stored));
    }
  }
}

// Each test gets a fresh fixture object, and with it an empty data root and a new database D, so
// tests can reuse table names.
class TsqlSession : public ::testing::Test {
 protected:
  void SetUp() override {
    s.CreateDatabase(u"D");
    s.UseDatabase(u"D");
  }
  // Returns the first column of the first row as text. EXPECT_FALSE records a missing row without
  // stopping, so an empty text is returned rather than indexing into nothing. A NULL also reads as
  // empty text.
  std::u16string One(std::u16string_view query) {
    auto r = s.Run(query);
    EXPECT_FALSE(r.rows.empty()) << nr::ToUtf8(query);
    return r.rows.empty() ? std::u16string() : r.rows[0][0].AsText();
  }
  // The error text a script gets; empty when it ran.
  std::u16string ErrorOf(std::u16string_view script) {
    // Only MsStoreError is turned into text; another exception type would leave the helper and
    // fail the test.
    try {
      s.Run(script);
    } catch (const MsStoreError& e) {
      return e.Message();
    }
    return {};
  }

  // Declaration order matters: root must be built first so that the data root is set when the
  // session opens, and destroyed last so that the folder outlives the session.
  test::TempDataRoot root;
  MsSession s{u"host", u""};
};

TEST_F(TsqlSession, InsertFormsOfTheServer) {
  // No statement ends in a semicolon. The script also uses quoted and bracketed type names, INSERT
  // without INTO, a money literal with a dollar sign, and dates in two notations that have to be
  // converted before they are stored.
  s.Run(u"CREATE TABLE \"Items\" (\"ItemID\" \"int\" IDENTITY (5, 5) NOT NULL, \"Name\" [nvarchar] (20) NOT NULL,"
        u" \"Price\" money NULL, \"Added\" datetime NULL)\n"
        u"INSERT \"Items\" VALUES (N'tea', $19.99, '7/4/1996')\n"
        u"INSERT INTO Items VALUES ('jam', 2, '19970101')\n"
        u"SET IDENTITY_INSERT Items ON\n"
        u"INSERT Items (ItemID, Name) VALUES (100, 'salt')\n"
        u"SET IDENTITY_INSERT Items OFF\n"
        u"INSERT Items (Name) SELECT 'sugar'\n"
        u"UPDATE Items SET Added = '12/24/1999 6:00PM' WHERE Name = 'salt'");
  // Identity starts at 5 and steps by 5: tea gets 5 and jam 10. The explicit 100 for salt moves
  // the counter, so sugar gets 105. Price is read as text with four decimals, turning 19.99 into
  // 19.9900.
  auto r = s.Run(u"SELECT ItemID, Name, nr_dec_text(Price, 4), Added FROM Items ORDER BY ItemID");
  ASSERT_EQ(r.rows.size(), 4u);
  EXPECT_EQ(r.rows[0][0].integer, 5);
  EXPECT_EQ(r.rows[0][2].AsText(), u"19.9900");
  EXPECT_EQ(r.rows[0][3].AsText(), u"1996-07-04 00:00:00");
  EXPECT_EQ(r.rows[1][0].integer, 10);
  EXPECT_EQ(r.rows[1][3].AsText(), u"1997-01-01 00:00:00");
  EXPECT_EQ(r.rows[2][0].integer, 100);
  EXPECT_EQ(r.rows[2][3].AsText(), u"1999-12-24 18:00:00");
  EXPECT_EQ(r.rows[3][0].integer, 105);
  // Under the month-first order in force here, 31 would have to be the month, so the text is
  // refused. After SET DATEFORMAT dmy the same text is 31 December.
  EXPECT_EQ(ErrorOf(u"INSERT Items (Name, Added) VALUES ('x', '31/12/1999')"),
            u"Conversion failed when converting date and/or time from character string.");
  s.Run(u"SET DATEFORMAT dmy\nINSERT Items (Name, Added) VALUES ('x', '31/12/1999')");
  EXPECT_EQ(One(u"SELECT Added FROM Items WHERE Name = 'x'"), u"1999-12-31 00:00:00");
}

TEST_F(TsqlSession, ExistenceGuardsAndControlFlow) {
  // The guard spans two lines and ends without a separator, so the DROP that follows must be
  // recognised as the guarded statement and the CREATE after it as unconditional.
  const std::u16string guarded =
      u"if exists (select * from dbo.sysobjects where id = object_id(N'[dbo].[Order Lines]') and "
      u"OBJECTPROPERTY(id, N'IsUserTable') = 1)\ndrop table [dbo].[Order Lines]\n"
      u"CREATE TABLE [dbo].[Order Lines] ([id] int NOT NULL CONSTRAINT [PK_Order_Lines] PRIMARY KEY)\n";
  s.Run(guarded);
  s.Run(u"INSERT [Order Lines] VALUES (1)");
  s.Run(guarded);  // the guard drops the table, so the script runs again
  // The row inserted between the two runs is gone, which shows that the second run dropped the
  // table and built it again.
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM [Order Lines]"), u"0");
  // OBJECT_ID accepts a name with a space and no brackets, narrowed here to user tables by 'U'.
  s.Run(u"IF OBJECT_ID('dbo.Order Lines', 'U') IS NOT NULL DROP TABLE [dbo].[Order Lines]");
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES"), u"0");
  s.Run(u"DROP TABLE IF EXISTS [dbo].[Order Lines]");
  // Without IF EXISTS, the same DROP of a missing table has to report an error.
  EXPECT_NE(ErrorOf(u"DROP TABLE [dbo].[Order Lines]"), u"");
  s.Run(u"IF NOT EXISTS (SELECT * FROM sys.objects WHERE name = 'x') BEGIN\n CREATE TABLE x (a int)\n INSERT x VALUES (1)\n"
        u"END ELSE INSERT x VALUES (2)");
  // The same script again: x now exists, so the whole BEGIN block is skipped and ELSE inserts 2.
  // With the 1 from the first run the sum is 3; running both branches or neither would give
  // another total.
  s.Run(u"IF NOT EXISTS (SELECT * FROM sys.objects WHERE name = 'x') BEGIN\n CREATE TABLE x (a int)\n INSERT x VALUES (1)\n"
        u"END ELSE INSERT x VALUES (2)");
  EXPECT_EQ(One(u"SELECT SUM(a) FROM x"), u"3");
  // x is a table, so asking for a view of that name gives NULL, which One returns as empty text.
  EXPECT_EQ(One(u"SELECT OBJECT_ID('x', 'V')"), u"");
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sys.tables WHERE object_id = OBJECT_ID('dbo.x')"), u"1");
}

TEST_F(TsqlSession, IndexNamesBelongToTheirTable) {
  // SQLite keeps tables and indexes of a database in one namespace, so two indexes called
  // PostalCode, or an index and a table both called Region, would collide there under their plain
  // names. The store must keep them apart and still show the given names in sys.indexes.
  s.Run(u"CREATE TABLE Customers (Id int NOT NULL PRIMARY KEY, PostalCode nvarchar(10) NULL, Region nvarchar(15) NULL)\n"
        u"CREATE TABLE Suppliers (Id int NOT NULL PRIMARY KEY, PostalCode nvarchar(10) NULL)\n"
        u"CREATE INDEX PostalCode ON Customers (PostalCode)\n"
        u"CREATE INDEX PostalCode ON dbo.Suppliers (PostalCode)\n"
        u"CREATE INDEX Region ON Customers (Region)\n"
        u"CREATE TABLE Region (RegionID int NOT NULL)");
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sys.indexes WHERE name = 'PostalCode'"), u"2");
  // Within one table the name must stay unique, even when the new index covers another column.
  EXPECT_EQ(ErrorOf(u"CREATE INDEX PostalCode ON Customers (Region)"),
            u"The operation failed because an index or statistics with name 'PostalCode' already exists on table 'Customers'.");
  // Both notations are accepted, table.index and index ON table. The third drop finds nothing left
  // and passes because of IF EXISTS.
  s.Run(u"DROP INDEX Customers.PostalCode");
  s.Run(u"DROP INDEX PostalCode ON dbo.Suppliers");
  s.Run(u"DROP INDEX IF EXISTS PostalCode ON Suppliers");
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sys.indexes WHERE name = 'PostalCode'"), u"0");
  EXPECT_EQ(ErrorOf(u"DROP INDEX Suppliers.PostalCode"),
            u"Cannot drop the index 'Suppliers.PostalCode', because it does not exist or you do not have permission.");
  // Dropping the PostalCode indexes leaves the one that shares its name with the table Region.
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sys.indexes WHERE name = 'Region'"), u"1");
}

TEST_F(TsqlSession, TypesAsTheServerReadsThem) {
  // A user type can carry its own nullability. Code takes NOT NULL from code_t, while Postal is
  // declared NULL, which overrides the NOT NULL of postal_t. Rating and the last columns use
  // synonyms and multi-word names that must resolve to plain types.
  s.Run(u"EXEC sp_addtype N'code_t', N'nchar(5)', N'not null'\n"
        u"EXEC sp_addtype phone_t, 'varchar(24)', 'NULL'\n"
        u"CREATE TYPE [dbo].[postal_t] FROM [nvarchar](10) NOT NULL\n"
        u"CREATE TABLE T ([Code] code_t, [Phone] [phone_t], [Postal] postal_t NULL, [Rating] dec(4,2),"
        u" [Id] \"int\" IDENTITY (1, 1), [Name] [nchar] (10), [Wide] national character varying(30), [F] double precision)");
  // Reads the declarations as SQLite holds them, so the test sees the resolved type and not the
  // alias the script used.
  auto r = s.Run(u"SELECT name, type, \"notnull\" FROM pragma_table_xinfo('T', 'dbo') ORDER BY cid");
  ASSERT_EQ(r.rows.size(), 8u);
  const char* expected[][2] = {{"nchar(5)", "1"}, {"varchar(24)", "0"}, {"nvarchar(10)", "0"}, {"decimal(4,2)", "0"},
                               {"int identity(1,1)", "0"}, {"nchar (10)", "0"}, {"nvarchar(30)", "0"}, {"float", "0"}};
  for (std::size_t k = 0; k < 8; ++k) {
    std::u16string type = r.rows[k][1].text;
    // Some stored declarations carry this extra word in front of the type; it is removed so that
    // the comparison sees the type alone.
    nr::ReplaceAll(type, u"nr_exact_char ", u"");
    EXPECT_EQ(nr::ToUtf8(type), expected[k][0]) << k;
    EXPECT_EQ(nr::ToUtf8(r.rows[k][2].AsText()), expected[k][1]) << k;
  }
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM systypes WHERE name IN ('code_t', 'phone_t', 'postal_t')"), u"3");
  EXPECT_EQ(ErrorOf(u"EXEC sp_addtype code_t, 'int'"), u"There is already an object named 'code_t' in the database.");
  s.Run(u"EXEC sp_droptype 'phone_t'\nDROP TYPE IF EXISTS phone_t\nDROP TYPE postal_t");
  // phone_t and postal_t were dropped, and the second drop of phone_t passed because of IF EXISTS,
  // so only code_t is left.
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sys.types WHERE is_user_defined = 1"), u"1");
  EXPECT_NE(ErrorOf(u"CREATE TABLE U (a notatype)"), u"");
}

TEST_F(TsqlSession, ChecksViewsAndConversions) {
  // Constraints are declared both on columns and on the table, then switched off and on again. The
  // inserts below only fail as expected if the checks and the foreign key are in force after that.
  s.Run(u"CREATE TABLE P (Id int NOT NULL CONSTRAINT PK_P PRIMARY KEY, Zip nvarchar(10) NULL,"
        u" Price money NOT NULL CONSTRAINT DF_P_Price DEFAULT (0) CONSTRAINT CK_P_Price CHECK (Price >= 0),"
        u" CONSTRAINT CK_P_Zip CHECK (Zip LIKE '[0-9][0-9][0-9][0-9][0-9]' OR Zip LIKE '[A-Z][0-9][A-Z] [0-9][A-Z][0-9]'))\n"
        u"CREATE TABLE C (Id int NOT NULL, PId int NOT NULL CONSTRAINT FK_C_P REFERENCES P (Id))\n"
        u"ALTER TABLE P NOCHECK CONSTRAINT ALL\n"
        u"ALTER TABLE P CHECK CONSTRAINT ALL\n"
        u"ALTER TABLE C WITH CHECK CHECK CONSTRAINT FK_C_P\n"
        u"INSERT P VALUES (1, '12345', $10.25)\nINSERT P VALUES (2, 'K1A 0B1', 3)");
  // Four digits match neither the five-digit pattern nor the letter and digit one.
  EXPECT_EQ(ErrorOf(u"INSERT P VALUES (3, '1234', 1)"),
            u"The INSERT statement conflicted with the CHECK constraint \"CK_P_Zip\". The conflict occurred in database "
            u"\"D\", table \"dbo.P\".");
  // Zip is left out and therefore NULL. A check fails only on false, not on unknown, so CK_P_Zip
  // lets the row through and the negative price is what gets reported.
  EXPECT_EQ(ErrorOf(u"INSERT P (Id, Price) VALUES (3, -1)"),
            u"The INSERT statement conflicted with the CHECK constraint \"CK_P_Price\". The conflict occurred in database "
            u"\"D\", table \"dbo.P\".");
  // The omitted price takes its default 0, which satisfies Price >= 0, so the duplicate key is the
  // only conflict.
  EXPECT_EQ(ErrorOf(u"INSERT P (Id) VALUES (1)"),
            u"Violation of PRIMARY KEY constraint 'PK_P'. Cannot insert duplicate key in object 'dbo.P'.");
  EXPECT_EQ(ErrorOf(u"INSERT P (Id, Price) VALUES (NULL, 1)"),
            u"Cannot insert the value NULL into column 'Id', table 'D.dbo.P'; column does not allow nulls. INSERT fails.");
  EXPECT_EQ(ErrorOf(u"INSERT C VALUES (1, 9)"),
            u"The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_C_P\". The conflict occurred in "
            u"database \"D\", table \"dbo.P\", column 'Id'.");
  s.Run(u"INSERT C VALUES (1, 1)");
  // Deleting the parent reports the conflict from the other side: the message names the
  // referencing table C and its column PId, where the failed insert named P and Id.
  EXPECT_EQ(ErrorOf(u"DELETE FROM P WHERE Id = 1"),
            u"The DELETE statement conflicted with the REFERENCE constraint \"FK_C_P\". The conflict occurred in "
            u"database \"D\", table \"dbo.C\", column 'PId'.");
  EXPECT_EQ(ErrorOf(u"ALTER TABLE P NOCHECK CONSTRAINT CK_None"), u"Constraint 'CK_None' does not exist.");
  // An unnamed check after a named default fails under the name the server made for it, not the default's.
  s.Run(u"CREATE TABLE Q (Qty int NOT NULL CONSTRAINT DF_Q_Qty DEFAULT (1) CHECK (Qty > 0))");
  // The generated name ends in eight hexadecimal digits that the test cannot know, so a pattern
  // stands in for them; regex_match still demands that the rest of the message agree in full.
  EXPECT_TRUE(std::regex_match(nr::ToUtf8(ErrorOf(u"INSERT Q VALUES (0)")),
                               std::regex("The INSERT statement conflicted with the CHECK constraint \"CK__Q__Qty__[0-9A-F]{8}\"\\. "
                                          "The conflict occurred in database \"D\", table \"dbo\\.Q\"\\.")))
      << nr::ToUtf8(ErrorOf(u"INSERT Q VALUES (0)"));
  EXPECT_EQ(ErrorOf(u"SELECT nosuch FROM P"), u"Invalid column name 'nosuch'.");
  // The view mixes conversions to money and to text, one of them with a style argument. For the
  // first row 10.25 * 1.1 is 11.275, and money shows four decimals, hence 11.2750.
  s.Run(u"CREATE VIEW [Price List] AS SELECT Id, CONVERT(money, Price * 1.1) AS Gross, CAST(Id AS nvarchar(10)) AS Label,"
        u" CONVERT(varchar(10), Zip, 1) AS Zip FROM P");
  auto r = s.Run(u"SELECT Gross, Label, Zip FROM [Price List] ORDER BY Id");
  ASSERT_EQ(r.rows.size(), 2u);
  EXPECT_EQ(r.rows[0][0].AsText(), u"11.2750");
  EXPECT_EQ(r.rows[0][1].AsText(), u"1");
  EXPECT_EQ(r.rows[1][2].AsText(), u"K1A 0B1");
}

TEST_F(TsqlSession, ProceduresAndTriggersOfTheUserAreRefusedClearly) {
  s.Run(u"CREATE TABLE t (a int)");
  // The bodies contain statements that would be valid alone. The whole definition must be refused
  // rather than its header skipped and its body run.
  for (const char16_t* script : {u"CREATE PROCEDURE p AS SELECT 1", u"create proc p as begin select 1 end",
                                 u"CREATE TRIGGER tr ON t FOR INSERT AS UPDATE t SET a = 1",
                                 u"CREATE OR ALTER FUNCTION f() RETURNS int AS BEGIN RETURN 1 END"}) {
    const std::u16string error = ErrorOf(script);
    EXPECT_NE(error.find(u"is not supported by this server"), std::u16string::npos) << nr::ToUtf8(script);
  }
  // Looks in SQLite's own catalogue to confirm that the refused trigger was not created after all.
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM [dbo].[sqlite_master] WHERE type = 'trigger' AND name = 'tr'"), u"0");
}

}  // namespace
}  // namespace nr::mssql
