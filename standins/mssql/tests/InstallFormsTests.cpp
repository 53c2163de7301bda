// Forms published install scripts use, as the server takes or refuses them: the older
// compatibility views with their columns and values, ALTER DATABASE ... SET, a trailing comma
// in CREATE TABLE, views over names the database lacks, errors in the server's words, and
// expressions nested deeper than the store reads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "standins/mssql/store/MsSession.h"
#include "standins/mssql/tests/DatabaseTest.h"

namespace nr::mssql {
namespace {

class InstallForms : public test::DatabaseTest {
 protected:
  std::string One(std::u16string_view query) {
    auto rows = Rows(query);
    return rows.size() == 1 ? rows[0] : "<" + std::to_string(rows.size()) + " rows>";
  }
  void MakeOrderTables() {
    s.Run(u"CREATE TABLE Customers (Id int NOT NULL CONSTRAINT PK_Customers PRIMARY KEY, Code char(3) NOT NULL "
          u"CONSTRAINT UQ_Customers_Code UNIQUE)\n"
          u"CREATE TABLE [Order Lines] (Id int NOT NULL CONSTRAINT PK_Lines PRIMARY KEY NONCLUSTERED, "
          u"CustomerId int NULL CONSTRAINT FK_Lines_Customers REFERENCES Customers (Id), "
          u"Quantity int NOT NULL CONSTRAINT DF_Lines_Quantity DEFAULT 1 CONSTRAINT CK_Lines_Quantity CHECK (Quantity > 0))\n"
          u"CREATE INDEX IX_Lines_Customer ON [Order Lines] (CustomerId, Quantity)\n"
          u"CREATE VIEW [Customer Codes] AS SELECT Id, Code FROM Customers");
  }
};

// (5) sysobjects lists every object with the server's columns: the id OBJECT_ID gives, the
// char(2) codes, the schema, the parent, and the kind in the low bits of sysstat.
TEST_F(InstallForms, SysobjectsGivesTheServersColumnsForEveryObject) {
  MakeOrderTables();
  struct Case {
    const char16_t* name;
    const char* row;  // xtype|type|uid|parent|sysstat & 0xf
  } cases[] = {
      {u"Customers", "U |U |1|0|3"},
      {u"Order Lines", "U |U |1|0|3"},
      {u"Customer Codes", "V |V |1|0|2"},
      {u"PK_Customers", "PK|K |1|Customers|9"},
      {u"UQ_Customers_Code", "UQ|K |1|Customers|9"},
      {u"PK_Lines", "PK|K |1|Order Lines|9"},
      {u"FK_Lines_Customers", "F |F |1|Order Lines|11"},
      {u"CK_Lines_Quantity", "C |C |1|Order Lines|10"},
      {u"DF_Lines_Quantity", "D |D |1|Order Lines|6"},
  };
  for (const auto& c : cases) {
    const std::u16string name = BracketName(c.name);
    EXPECT_EQ(One(u"SELECT o.xtype, o.type, o.uid, COALESCE(OBJECT_NAME(o.parent_obj), '0'), o.sysstat & 0xf FROM "
                  u"sysobjects o WHERE o.id = OBJECT_ID('dbo." + name + u"') AND o.name = '" + c.name + u"'"),
              c.row)
        << nr::ToUtf8(c.name);
  }
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sysobjects"), std::to_string(std::size(cases)));
  // Every column of the server's view, in its order; codes compare as the server compares them.
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM master.dbo.sysobjects WHERE xtype = 'u' AND type = N'U ' AND crdate IS NOT NULL "
                u"AND refdate = crdate AND info = 0 AND status = 0 AND base_schema_ver = 0 AND replinfo = 0 AND ftcatid = 0 "
                u"AND schema_ver = 0 AND stats_schema_ver = 0 AND userstat = 0 AND indexdel = 0 AND version = 0 AND deltrig = 0 "
                u"AND instrig = 0 AND updtrig = 0 AND seltrig = 0 AND category = 0 AND cache = 0"),
            "2");
  // The guards of the scripts of that era drop only an object of the kind they name.
  s.Run(u"if exists (select * from sysobjects where id = object_id('dbo.Customer Codes') and sysstat & 0xf = 4)\n"
        u"  drop procedure \"dbo\".\"Customer Codes\"\n"
        u"if exists (select * from dbo.sysobjects where id = object_id('dbo.Order Lines') and sysstat & 0xf = 2)\n"
        u"  drop view \"dbo\".\"Order Lines\"\n"
        u"if exists (select * from sysobjects where id = object_id(N'[dbo].[Customer Codes]') and OBJECTPROPERTY(id, "
        u"N'IsView') = 1 and sysstat & 0xf = 2)\n"
        u"  drop view \"dbo\".\"Customer Codes\"\n"
        u"if exists (select * from sysobjects where id = object_id('dbo.Order Lines') and sysstat & 0xf = 3)\n"
        u"  drop table \"dbo\".\"Order Lines\"");
  EXPECT_EQ(Rows(u"SELECT name FROM sysobjects WHERE sysstat & 0x0F = 3 OR xtype = 'V' ORDER BY name"),
            std::vector<std::string>{"Customers"});
}

// (5) The other compatibility views: sysindexes, systypes and sysdatabases with the server's values.
TEST_F(InstallForms, OlderIndexTypeAndDatabaseViewsGiveTheServersValues) {
  MakeOrderTables();
  s.Run(u"EXEC sp_addtype 'code', 'nvarchar(12)', 'NOT NULL'");
  EXPECT_EQ(Rows(u"SELECT name, OBJECT_NAME(id), status, keycnt, groupid FROM sysindexes ORDER BY name"),
            (std::vector<std::string>{"IX_Lines_Customer|Order Lines|0|2|1", "PK_Customers|Customers|2066|1|1",
                                      "PK_Lines|Order Lines|2050|1|1", "UQ_Customers_Code|Customers|4098|1|1"}));
  EXPECT_EQ(Rows(u"SELECT name, xtype, xusertype, length, uid, variable, allownulls FROM systypes WHERE name IN "
                 u"('int', 'nvarchar', 'sysname', 'code', 'decimal') ORDER BY name"),
            (std::vector<std::string>{"code|231|257|24|1|1|0", "decimal|106|106|17|4|0|1", "int|56|56|4|4|0|1",
                                      "nvarchar|231|231|8000|4|1|1", "sysname|231|231|256|4|1|1"}));
  EXPECT_EQ(Rows(u"SELECT name, status & 512, cmptlevel, version, filename LIKE '%D.sqlite' FROM master..sysdatabases"),
            std::vector<std::string>{"D|0|160|957|1"});
}

// (6) ALTER DATABASE ... SET: the options of a full server are taken without effect, each
// checked for its form; the database must exist.
TEST_F(InstallForms, AlterDatabaseSetTakesTheServersOptions) {
  struct Case {
    const char16_t* statement;
    const char* error;  // "" when it runs
  } cases[] = {
      {u"ALTER DATABASE [D] SET RECOVERY SIMPLE WITH NO_WAIT", ""},
      {u"ALTER DATABASE D SET COMPATIBILITY_LEVEL = 150", ""},
      {u"ALTER DATABASE D SET ANSI_NULL_DEFAULT OFF\nALTER DATABASE D SET ANSI_NULLS ON\nALTER DATABASE D SET "
       u"ARITHABORT OFF\nALTER DATABASE D SET QUOTED_IDENTIFIER OFF",
       ""},
      {u"ALTER DATABASE D SET PAGE_VERIFY CHECKSUM, AUTO_SHRINK OFF, AUTO_CLOSE OFF", ""},
      {u"ALTER DATABASE D SET SINGLE_USER WITH ROLLBACK IMMEDIATE\nALTER DATABASE D SET MULTI_USER", ""},
      {u"ALTER DATABASE D SET READ_COMMITTED_SNAPSHOT ON WITH ROLLBACK AFTER 5 SECONDS", ""},
      {u"ALTER DATABASE D SET TARGET_RECOVERY_TIME = 60 SECONDS", ""},
      {u"ALTER DATABASE D SET QUERY_STORE = ON (OPERATION_MODE = READ_WRITE), DELAYED_DURABILITY = DISABLED", ""},
      {u"ALTER DATABASE D SET FILESTREAM (NON_TRANSACTED_ACCESS = OFF)", ""},
      {u"ALTER DATABASE CURRENT SET READ_WRITE", ""},
      {u"ALTER DATABASE SCOPED CONFIGURATION SET MAXDOP = 0", ""},
      {u"ALTER DATABASE D MODIFY FILE (NAME = N'D', SIZE = 8192KB)", ""},
      {u"ALTER DATABASE D COLLATE SQL_Latin1_General_CP1_CI_AS", ""},
      {u"ALTER DATABASE D COLLATE Latin1_General_BIN",
       "50045: ALTER DATABASE ... COLLATE is not supported by this server: it takes SET options, file changes and the "
       "server's own collation."},
      {u"ALTER DATABASE D SET READ_ONLY",
       "50045: ALTER DATABASE SET READ_ONLY is not supported by this server: its databases are always online and "
       "writable unless set OFFLINE."},
      {u"ALTER DATABASE D SET RECOVERY SOMETIMES", "102: Incorrect syntax near 'SOMETIMES'."},
      {u"ALTER DATABASE D SET NO_SUCH_OPTION ON", "102: Incorrect syntax near 'NO_SUCH_OPTION'."},
      {u"ALTER DATABASE D SET ANSI_NULLS MAYBE", "102: Incorrect syntax near 'MAYBE'."},
      {u"ALTER DATABASE D SET RECOVERY SIMPLE WITH ROLLBACK LATER", "102: Incorrect syntax near 'LATER'."},
      {u"ALTER DATABASE D SET COMPATIBILITY_LEVEL = 80",
       "15048: Valid values of the database compatibility level are 100, 110, 120, 130, 140, 150, or 160."},
      {u"ALTER DATABASE Nowhere SET RECOVERY SIMPLE",
       "5011: User does not have permission to alter database 'Nowhere', the database does not exist, or the database "
       "is not in a state that allows access checks."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.statement), c.error) << nr::ToUtf8(c.statement);
  EXPECT_EQ(One(u"SELECT DB_NAME()"), "D");
}

// (6) OFFLINE takes the database out of use until ONLINE; DROP removes it either way, so
// that the re-install batch of a published script replaces the database a first run made.
TEST_F(InstallForms, OfflineAndOnlineDoWhatTheyMean) {
  s.Run(u"CREATE TABLE t (a int)\nINSERT INTO t VALUES (1)\nUSE master");
  s.Run(u"ALTER DATABASE [D] SET OFFLINE WITH ROLLBACK IMMEDIATE");
  EXPECT_EQ(One(u"SELECT name, state, state_desc FROM sys.databases"), "D|6|OFFLINE");
  EXPECT_EQ(One(u"SELECT status & 512 FROM sysdatabases WHERE name = 'D'"), "512");
  EXPECT_EQ(ErrorOf(u"USE D"), "942: Database 'D' cannot be opened because it is offline.");
  EXPECT_THROW(MsSession(u"host", u"D"), MsStoreError);
  s.Run(u"ALTER DATABASE [D] SET ONLINE");
  EXPECT_EQ(One(u"SELECT name, state, state_desc FROM sys.databases"), "D|0|ONLINE");
  s.Run(u"USE D");
  EXPECT_EQ(One(u"SELECT a FROM t"), "1");
  // Set offline from inside, the session leaves it.
  s.Run(u"ALTER DATABASE CURRENT SET OFFLINE");
  EXPECT_EQ(One(u"SELECT DB_NAME()"), "master");
  s.Run(u"IF EXISTS (SELECT name FROM master.dbo.sysdatabases WHERE name = N'D')\nBEGIN\n"
        u"  ALTER DATABASE [D] SET OFFLINE WITH ROLLBACK IMMEDIATE;\n  ALTER DATABASE [D] SET ONLINE;\n"
        u"  DROP DATABASE [D];\nEND");
  EXPECT_FALSE(s.ExistDatabase(u"D"));
  s.Run(u"CREATE DATABASE D");
  s.Run(u"USE D");
  EXPECT_EQ(ErrorOf(u"SELECT a FROM t"), "208: Invalid object name 't'.");
  // Dropped while offline, it leaves missing_col a new database of its name would find.
  s.Run(u"USE master\nALTER DATABASE D SET OFFLINE\nDROP DATABASE D\nCREATE DATABASE D\nUSE D");
  EXPECT_EQ(One(u"SELECT state_desc FROM sys.databases WHERE name = 'D'"), "ONLINE");
  // DROP DATABASE IF EXISTS drops one that is there and passes over one that is not.
  s.Run(u"USE master\nDROP DATABASE IF EXISTS Nowhere\nDROP DATABASE IF EXISTS [D]");
  EXPECT_FALSE(s.ExistDatabase(u"D"));
  EXPECT_EQ(ErrorOf(u"DROP DATABASE D"),
            "3701: Cannot drop the database 'D', because it does not exist or you do not have permission.");
}

// (7) One comma may close the list of a table's columns and constraints, as the server lets it.
TEST_F(InstallForms, ATrailingCommaClosesTheTableList) {
  struct Case {
    const char16_t* statement;
    const char* error;
  } cases[] = {
      {u"CREATE TABLE film_text (film_id smallint NOT NULL, title varchar(255) NOT NULL, description text, "
       u"PRIMARY KEY NONCLUSTERED (film_id),)",
       ""},
      {u"CREATE TABLE [dbo].[b] ([a] int NOT NULL,\n  CONSTRAINT [PK_b] PRIMARY KEY CLUSTERED ([a] ASC),\n)\n"
       u"CREATE TABLE c (a int NULL /* last */ , )",
       ""},
      {u"CREATE TABLE d (a int,,)", "102: Incorrect syntax near ','."},
      {u"CREATE TABLE e (,)", "102: Incorrect syntax near ','."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.statement), c.error) << nr::ToUtf8(c.statement);
  EXPECT_EQ(Rows(u"SELECT name FROM sys.indexes WHERE is_primary_key = 1 AND object_id = OBJECT_ID('b')"),
            std::vector<std::string>{"PK_b"});
  EXPECT_EQ(One(u"SELECT COUNT(*) FROM sys.key_constraints WHERE parent_object_id = OBJECT_ID('film_text')"), "1");
  EXPECT_EQ(ErrorOf(u"INSERT INTO film_text VALUES (1, 'a', NULL)\nINSERT INTO film_text VALUES (1, 'b', NULL)").substr(0, 5),
            "2627:");
  EXPECT_EQ(Rows(u"SELECT name FROM sys.tables ORDER BY name"), (std::vector<std::string>{"b", "c", "film_text"}));
}

// (8) A view over a table or column the database lacks is refused and not kept; a view broken
// later breaks no catalog view.
TEST_F(InstallForms, ViewsOverMissingNamesAreRefusedAndBreakNoCatalog) {
  s.Run(u"CREATE TABLE [dbo].[T] ([ID] int NOT NULL, [Name] nvarchar(10) NULL)");
  struct Case {
    const char16_t* view;
    const char* error;
  } cases[] = {
      {u"CREATE VIEW [dbo].[V1] AS SELECT t.[ID] FROM [dbo].[T] t INNER JOIN [dbo].[Missing] m ON m.[ID] = t.[ID]",
       "208: Invalid object name 'dbo.Missing'."},
      {u"CREATE VIEW V2 AS SELECT * FROM Missing", "208: Invalid object name 'dbo.Missing'."},
      {u"CREATE VIEW V3 AS SELECT ID FROM T WHERE ID IN (SELECT ID FROM Missing)", "208: Invalid object name 'dbo.Missing'."},
      {u"CREATE VIEW V4 AS SELECT t.Missing_col FROM T t", "207: Invalid column name 'Missing_col'."},
      {u"CREATE VIEW V5 AS SELECT t.ID, u.Name FROM T t LEFT JOIN T u ON u.ID = t.ID", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.view), c.error) << nr::ToUtf8(c.view);
  EXPECT_EQ(Rows(u"SELECT name FROM sys.views"), std::vector<std::string>{"V5"});
  // The table under a view dropped: the view stays listed and fails only where it is read.
  s.Run(u"CREATE TABLE U (ID int NOT NULL CONSTRAINT DF_U DEFAULT 0)\nCREATE VIEW VU AS SELECT ID FROM U\nDROP TABLE U");
  const std::pair<const char16_t*, std::vector<std::string>> catalogs[] = {
      {u"SELECT name FROM sys.tables", {"T"}},
      {u"SELECT name FROM sys.views ORDER BY name", {"V5", "VU"}},
      {u"SELECT name FROM sys.default_constraints", {}},
      {u"SELECT name FROM sysobjects WHERE xtype = 'V' ORDER BY name", {"V5", "VU"}},
      {u"SELECT TABLE_NAME, COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS ORDER BY TABLE_NAME, ORDINAL_POSITION",
       {"T|ID", "T|Name", "V5|ID", "V5|Name"}},
      {u"SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES ORDER BY TABLE_NAME", {"T", "V5", "VU"}},
  };
  for (const auto& [query, rows] : catalogs) EXPECT_EQ(Rows(query), rows) << nr::ToUtf8(query);
  EXPECT_EQ(ErrorOf(u"SELECT * FROM VU").substr(0, 4), "208:");
}

// (9) Errors the store meets are told in the server's numbers and words, wherever they arise:
// in a statement, in an IF's condition, in a query a reader prepares.
TEST_F(InstallForms, StoreErrorsAreToldInTheServersWords) {
  s.Run(u"CREATE TABLE t (a int NULL, b nvarchar(5) NULL)\nCREATE TABLE u (a int NULL)");
  struct Case {
    const char16_t* script;
    const char* error;
  } cases[] = {
      {u"SELECT missing_col FROM t", "207: Invalid column name 'missing_col'."},
      {u"SELECT x.missing_col FROM t x", "207: Invalid column name 'missing_col'."},
      {u"IF EXISTS (SELECT * FROM sysobjects WHERE missing_col = 1) PRINT 'x'", "207: Invalid column name 'missing_col'."},
      {u"IF EXISTS (SELECT * FROM nowhere) PRINT 'x'", "208: Invalid object name 'nowhere'."},
      {u"SELECT * FROM nowhere", "208: Invalid object name 'nowhere'."},
      {u"SELECT a FROM t, u", "209: Ambiguous column name 'a'."},
      {u"SELECT a FROM t WHERE a IN (SELECT a, b FROM t)",
       "116: Only one expression can be specified in the select list when the subquery is not introduced with EXISTS."},
      {u"SELECT a FROM t UNION SELECT a, b FROM t",
       "205: All queries combined using a UNION, INTERSECT or EXCEPT operator must have an equal number of expressions "
       "in their target lists."},
      {u"SELECT a FROM t WHERE a =", "102: Incorrect syntax near '='."},
      {u"SELECT a FROM FROM t", "156: Incorrect syntax near the keyword 'FROM'."},
      {u"SELECT a FROM t WHERE a = 1 ?", "102: Incorrect syntax near '?'."},
      {u"INSERT INTO t (zz) VALUES (1)", "207: Invalid column name 'zz'."},
      {u"UPDATE t SET zz = 1", "207: Invalid column name 'zz'."},
      {u"SELECT a, b FROM t ORDER BY 1, 3",
       "108: The ORDER BY position number 3 is out of range of the number of items in the select list."},
      {u"SELECT (1, 2)", "102: Incorrect syntax near ','."},
      {u"DROP TABLE nowhere", "3701: Cannot drop the table 'nowhere', because it does not exist or you do not have permission."},
      {u"DROP VIEW nowhere", "3701: Cannot drop the view 'nowhere', because it does not exist or you do not have permission."},
      {u"COMMIT TRANSACTION", "3902: The COMMIT TRANSACTION request has no corresponding BEGIN TRANSACTION."},
      {u"ROLLBACK", "3903: The ROLLBACK TRANSACTION request has no corresponding BEGIN TRANSACTION."},
      {u"ALTER DATABASE", "102: Incorrect syntax near 'DATABASE'."},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(c.script), c.error) << nr::ToUtf8(c.script);
  try {
    s.PrepareQuery(u"SELECT missing_col FROM t");
    ADD_FAILURE();
  } catch (const MsStoreError& e) {
    EXPECT_EQ(e.Number(), 207);
    EXPECT_EQ(e.Message(), u"Invalid column name 'missing_col'.");
  }
}

// (10) Parentheses nested deeper than the store reads are refused with the server's 191, the
// deepest at once, before any rewriting walks them; what the store reads runs.
TEST_F(InstallForms, DeepNestingIsRefusedWithTheServersError) {
  const std::string kDeep = "191: Some part of your SQL statement is nested too deeply. Rewrite the query or break it "
                            "up into smaller queries.";
  auto nested = [](std::size_t depth, bool closed) {
    return u"SELECT " + std::u16string(depth, u'(') + u"1" + (closed ? std::u16string(depth, u')') : u"");
  };
  struct Case {
    std::size_t depth;
    bool closed;
    std::string error;
  } cases[] = {
      {40, true, ""}, {150, true, kDeep}, {999, true, kDeep}, {1001, true, kDeep},
      {16000, false, kDeep}, {100000, false, kDeep}, {4000, true, kDeep},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorOf(nested(c.depth, c.closed)), c.error) << c.depth;
  EXPECT_EQ(One(nested(40, true)), "1");
  // As deep inside a condition, a view and a reader's query.
  EXPECT_EQ(ErrorOf(u"IF " + std::u16string(2000, u'(') + u"1 = 1" + std::u16string(2000, u')') + u" PRINT 'x'"), kDeep);
  EXPECT_EQ(ErrorOf(u"CREATE VIEW v AS " + nested(500, true)), kDeep);
  EXPECT_THROW(s.PrepareQuery(nested(5000, false)), MsStoreError);
  // Many groups side by side are no nesting, nor is a long chain of '+', whichever it joins.
  std::u16string wide = u"SELECT 0", texts = u"SELECT LEN('ab'", mixed = u"SELECT '1' + '2'";
  for (int k = 0; k < 500; ++k) wide += u" + (1)";
  for (int k = 0; k < 400; ++k) texts += u" + N'ab'";
  for (int k = 0; k < 300; ++k) mixed += u" + 1";
  EXPECT_EQ(One(wide), "500");
  EXPECT_EQ(One(texts + u")"), "802");
  EXPECT_EQ(One(mixed), "312");
}

}  // namespace
}  // namespace nr::mssql
