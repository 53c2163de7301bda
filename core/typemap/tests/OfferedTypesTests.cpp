// The types offered for a column and for a type name: the lists the panes fill their
// combo boxes from.

#include <gtest/gtest.h>

#include "TypeMapTestSupport.h"

using namespace typemap_test;

namespace {

// One column and the list expected for it. The stored class is given apart from the type text
// because the list depends on both.
struct ColumnCase {
  std::string engine;
  std::u16string type;
  DataTypes storedClass;
  // True calls LoadSafeMap, which keeps to the column's own category; false calls LoadMap, which
  // can add other categories.
  bool safe;
  // Names in map order, joined by commas, with separators kept; empty when nothing is offered.
  std::u16string offered;
};

// The class has to be set before the load, since the list is worked out from it during the call. A
// new mapping for each case keeps earlier columns from affecting the list.
void ExpectOffered(const ColumnCase& c) {
  auto mapping = MakeMapping(c.engine);
  TestField field(c.type);
  field.SetStoredDataType(c.storedClass);
  auto names = c.safe ? mapping->LoadSafeMap(&field) : mapping->LoadMap(&field);
  EXPECT_EQ(Joined(names), c.offered)
      << c.engine << " " << nr::ToUtf8(c.type) << (c.safe ? " safe" : "");
}

}  // namespace

// INT on MSSQL shows both kinds of list. LoadMap takes rows of categories 2, 3 and 1 and skips the
// date rows of category 5, including the separator filed with them; LoadSafeMap takes category 3
// alone. A binary column gets only category 1 even from LoadMap. DB2 date and time columns are
// offered nothing, in either letter case.
TEST(OfferedTypes, ColumnsOfMSSQLAndDB2) {
  const ColumnCase cases[] = {
      {"MSSQL", u"INT", dtNumber, false,
       u"UNIQUEIDENTIFIER,CHAR,NCHAR,VARCHAR,VARCHAR(MAX),NVARCHAR,NVARCHAR(MAX),NTEXT,TEXT,"
       u"SEPARATOR,TINYINT,SMALLINT,INT,BIGINT,BIT,SEPARATOR,FLOAT,REAL,SEPARATOR,DECIMAL,"
       u"NUMERIC,SEPARATOR,SMALLMONEY,MONEY,SEPARATOR,BINARY,VARBINARY,VARBINARY(MAX),"
       u"SQL_VARIANT,IMAGE,VARCHAR(MAX)"},
      {"MSSQL", u"INT", dtNumber, true,
       u"TINYINT,SMALLINT,INT,BIGINT,BIT,SEPARATOR,FLOAT,REAL,SEPARATOR,DECIMAL,NUMERIC,"
       u"SEPARATOR,SMALLMONEY,MONEY,SEPARATOR"},
      {"MSSQL", u"DATETIME", dtDateTime, false,
       u"UNIQUEIDENTIFIER,CHAR,NCHAR,VARCHAR,VARCHAR(MAX),NVARCHAR,NVARCHAR(MAX),NTEXT,TEXT,"
       u"SEPARATOR,DATETIME,DATE,TIME,DATETIME2,DATETIME2(3),SEPARATOR,BINARY,VARBINARY,"
       u"VARBINARY(MAX),SQL_VARIANT,IMAGE,VARCHAR(MAX)"},
      {"MSSQL", u"SQL_VARIANT", dtBinary, false,
       u"BINARY,VARBINARY,VARBINARY(MAX),SQL_VARIANT,VARCHAR(MAX)"},
      {"MSSQL", u"geometry", dtText, false, u""},
      {"DB2", u"INTEGER", dtNumber, false,
       u"CHAR,VARCHAR,GRAPHIC,VARGRAPHIC,SMALLINT,INTEGER,REAL,FLOAT,DECFLOAT,DOUBLE,DECIMAL,"
       u"NUMERIC,BIGINT,BLOB,VARCHAR FOR BIT DATA,DBCLOB"},
      {"DB2", u"BLOB", dtBinary, true, u"BLOB,VARCHAR FOR BIT DATA"},
      {"DB2", u"TIMESTAMP", dtDateTime, false, u""},
      {"DB2", u"Date", dtDateTime, true, u""},
      {"DB2", u"TIME", dtDateTime, false, u""},
      {"DB2", u"VARCHAR", dtNone, false,
       u"CHAR,VARCHAR,GRAPHIC,VARGRAPHIC,SMALLINT,INTEGER,REAL,FLOAT,DECFLOAT,DOUBLE,DECIMAL,"
       u"NUMERIC,BIGINT,DATE,TIME,TIMESTAMP,BLOB,VARCHAR FOR BIT DATA,DBCLOB"},
  };
  for (const auto& c : cases) ExpectOffered(c);
}

// These cases show refusals at work on top of the category choice. MySQL's TIME loses DATE and
// YEAR but gets BIT from category 4, as LoadMap takes in that category for a date column too.
// FoxPro's D is left with C, V, D and T because all its types of categories 1 and 4 are refused.
TEST(OfferedTypes, ColumnsOfTheOtherEngines) {
  const ColumnCase cases[] = {
      {"MySQL", u"TIME", dtDateTime, false,
       u"BIT,CHAR,VARCHAR,TINYBLOB,TINYTEXT,BLOB,TEXT,MEDIUMBLOB,MEDIUMTEXT,LONGBLOB,LONGTEXT,"
       u"SEPARATOR,TIME,DATETIME,TIMESTAMP,TIME(3),DATETIME(3),TIMESTAMP(3),TIME(6),"
       u"DATETIME(6),TIMESTAMP(6),MEDIUMBLOB,LONGBLOB,BLOB,VARCHAR"},
      {"MySQL", u"BOOL", dtBoolean, true, u"BIT"},
      {"AccessDAO", u"DOUBLE", dtNumber, false,
       u"CHAR,TEXT,MEMO,GUID,SEPARATOR,BIT,SEPARATOR,COUNTER,BYTE,SHORT,LONG,INTEGER,SINGLE,"
       u"DOUBLE,CURRENCY,SEPARATOR,SEPARATOR"},
      {"AccessDAO", u"BLOB", dtBinary, false, u""},
      {"FoxPro", u"D", dtDateTime, false, u"C,V,D,T"},
      {"FoxPro", u"N", dtNumber, true, u"SEPARATOR,B,F,N,I,Y,SEPARATOR,SEPARATOR,SEPARATOR"},
      {"Oracle", u"INTERVAL YEAR TO MONTH", dtDateTime, false, u"INTERVAL YEAR TO MONTH"},
      {"Oracle", u"INTERVAL DAY TO SECOND", dtDateTime, true, u"INTERVAL DAY TO SECOND"},
      {"Oracle", u"BFILE", dtBinary, false, u"RAW,LONG RAW,BLOB,BFILE"},
      {"Oracle", u"BLOB", dtBinary, false, u"RAW,LONG RAW,BLOB"},
      {"Oracle", u"bfile", dtBinary, false, u"RAW,LONG RAW,BLOB"},
      {"Oracle", u"ROWID", dtText, true, u"ROWID,CHAR,NCHAR,VARCHAR2,NVARCHAR2,LONG,CLOB,NCLOB"},
      {"Oracle", u"UROWID", dtText, true, u"CHAR,NCHAR,UROWID,VARCHAR2,NVARCHAR2,LONG,CLOB,NCLOB"},
      {"PostgreSQL", u"GEOMETRY", dtText, false, u""},
      {"PostgreSQL", u"INTEGER", dtNumber, true,
       u"BIGINT,INTEGER,SMALLINT,TINYINT,SEPARATOR,NUMERIC,REAL,DOUBLE PRECISION,MONEY,"
       u"SEPARATOR,SERIAL,BIGSERIAL,BOOLEAN"},
      {"PostgreSQL", u"BYTEA", dtBinary, false, u"BYTEA,TEXT"},
      {"SQLite", u"BOOLEAN", dtBoolean, true, u"BOOLEAN,BIT,SEPARATOR"},
      {"SQLite", u"BLOB", dtBinary, false, u"BLOB,CLOB"},
      {"Firebird", u"BLOB", dtBinary, false, u""},
      {"Firebird", u"INT", dtNumber, false,
       u"CHAR,VARCHAR,SEPARATOR,SMALLINT,INT,BIGINT,DECIMAL,FLOAT,NUMERIC,SEPARATOR,BLOB"},
  };
  for (const auto& c : cases) ExpectOffered(c);
}

// Lists made from a name contain no separators and stay within one category. LoadMap also leaves
// out the named type itself, while LoadSafeMap keeps it unless the engine refuses it: DB2 VARCHAR
// is missing from the first and present in the second. Oracle's DAY TO SECOND interval thus yields
// itself from LoadSafeMap and nothing from LoadMap.
TEST(OfferedTypes, TypeNames) {
  struct Case {
    std::string engine;
    std::u16string type;
    bool safe;
    std::u16string offered;
  } cases[] = {
      // A VARCHAR is text only: bytes are VARCHAR FOR BIT DATA.
      {"DB2", u"varchar", false, u"CHAR,GRAPHIC,VARGRAPHIC,DBCLOB"},
      {"DB2", u"VARCHAR", true, u"CHAR,VARCHAR,GRAPHIC,VARGRAPHIC,DBCLOB"},
      {"DB2", u"CLOB", false, u"BLOB,VARCHAR FOR BIT DATA"},
      {"DB2", u"DATE", true, u""},
      {"DB2", u"DATE", false, u""},
      {"DB2", u"GEOMETRY", false, u""},
      {"DB2", u"GEOMETRY", true, u""},
      {"MSSQL", u"DATETIME", true, u"DATETIME,DATE,TIME,DATETIME2,DATETIME2(3)"},
      {"MSSQL", u"DATETIME", false, u"DATE,TIME,DATETIME2,DATETIME2(3)"},
      {"MSSQL", u"MONEY", false,
       u"TINYINT,SMALLINT,INT,BIGINT,BIT,FLOAT,REAL,DECIMAL,NUMERIC,SMALLMONEY"},
      {"MySQL", u"BIT", false,
       u"TINYINT,SMALLINT,MEDIUMINT,INT,BIGINT,FLOAT,DOUBLE,DECIMAL"},
      {"MySQL", u"BOOL", true, u"BIT"},
      {"PostgreSQL", u"BIT", true,
       u"CHAR,VARCHAR,BPCHAR,TEXT,CITEXT,JSON,JSONB,CIDR,INET,MACADDR,REFCURSOR"},
      {"Oracle", u"INTERVAL DAY TO SECOND", true, u"INTERVAL DAY TO SECOND"},
      {"Oracle", u"INTERVAL DAY TO SECOND", false, u""},
      {"FoxPro", u"M", true, u""},
  };
  for (const auto& c : cases) {
    auto mapping = MakeMapping(c.engine);
    auto names = c.safe ? mapping->LoadSafeMap(c.type) : mapping->LoadMap(c.type);
    EXPECT_EQ(Joined(names), c.offered)
        << c.engine << " " << nr::ToUtf8(c.type) << (c.safe ? " safe" : "");
  }
}

TEST(OfferedTypes, ListEntriesPointAtTheRowsNames) {
  auto mapping = MakeMapping("MSSQL");
  TestField field(u"INT");
  // Nine text rows and a separator come before TINYINT, which puts it at index 10.
  auto names = mapping->LoadMap(&field);
  // The overload for a name drops other categories and separators, so TINYINT comes first.
  auto again = mapping->LoadMap(u"INT");
  ASSERT_FALSE(names.empty());
  ASSERT_FALSE(again.empty());
  // The same constant text, so a pane may keep the pointers while the mapping lives.
  EXPECT_EQ(names[10], mapping->GetTypeFromMap(u"TINYINT")->szName);
  EXPECT_EQ(again[0], mapping->GetTypeFromMap(u"TINYINT")->szName);
}

TEST(OfferedTypes, AColumnOfUnknownClassIsOfferedEveryCategory) {
  auto mapping = MakeMapping("SQLite");
  TestField field(u"XML");
  field.SetStoredDataType(dtNone);
  // All 22 rows of the table: 18 names and four separators.
  EXPECT_EQ(mapping->LoadMap(&field).size(), 22u);
  // Without a known class there is no own category to keep to, so the list is empty, as it is for
  // a null column.
  EXPECT_TRUE(mapping->LoadSafeMap(&field).empty());
  EXPECT_TRUE(mapping->LoadMap(nullptr).empty());
}
