// What each engine's map holds, seen through the lists and look-ups the panes use.

#include <gtest/gtest.h>

#include <algorithm>

#include "TypeMapTestSupport.h"

using namespace typemap_test;

// The counts leave out separators: Firebird has 15 rows, three of them separators, which gives 12.
// For MSSQL the version text removes one row, 33 becoming 32.
TEST(MapRows, CompleteMapOfEveryEngine) {
  struct Case {
    std::string engine;
    std::u16string version;
    std::size_t names;
    std::u16string first;
    std::u16string last;
  } cases[] = {
      {"MSSQL", u"", 33, u"UNIQUEIDENTIFIER", u"VARCHAR(MAX)"},
      {"MSSQL", u"Microsoft SQL Server 2000", 32, u"UNIQUEIDENTIFIER", u"VARCHAR(MAX)"},
      {"DB2", u"", 20, u"CHAR", u"DBCLOB"},
      {"MySQL", u"", 36, u"BOOL", u"VARCHAR"},
      {"AccessDAO", u"", 21, u"CHAR", u"LONGBINARY"},
      {"PostgreSQL", u"", 54, u"CHAR", u"BOOLEAN"},
      {"FoxPro", u"", 14, u"C", u"L"},
      {"SQLite", u"", 18, u"CHAR", u"CLOB"},
      {"Firebird", u"", 12, u"CHAR", u"BLOB"},
      {"Oracle", u"", 23, u"ROWID", u"BFILE"},
  };
  for (const auto& c : cases) {
    auto mapping = MakeMapping(c.engine, c.version);
    auto names = mapping->GetCompleteMap();
    SCOPED_TRACE(c.engine);
    // Stops the test on a wrong size, so front and back below are not called on an empty list.
    ASSERT_EQ(names.size(), c.names);
    EXPECT_EQ(names.front(), c.first);
    EXPECT_EQ(names.back(), c.last);
    EXPECT_EQ(std::count(names.begin(), names.end(), u"SEPARATOR"), 0);
  }
}

TEST(MapRows, CompleteMapListsTwiceNamedTypesTwice) {
  auto db2 = MakeMapping("DB2")->GetCompleteMap();
  // The whole text is compared, so a moved, missing or doubled row shows up here.
  EXPECT_EQ(Joined(db2),
            u"CHAR,VARCHAR,GRAPHIC,VARGRAPHIC,SMALLINT,INTEGER,REAL,FLOAT,DECFLOAT,DOUBLE,DECIMAL,"
            u"NUMERIC,BIGINT,DATE,TIME,TIMESTAMP,BLOB,CLOB,VARCHAR FOR BIT DATA,DBCLOB");
  auto mssql = MakeMapping("MSSQL")->GetCompleteMap();
  // One is the category 2 row and the other the category 1 row at the end of the table.
  EXPECT_EQ(std::count(mssql.begin(), mssql.end(), u"VARCHAR(MAX)"), 2);
}

// The look-up ignores letter case and gives the earliest match. So varchar(max) yields the row
// with category 2 and rank 2, not the later one with rank 11, and MySQL's BIT yields category 4
// although category 3 has a BIT row too.
TEST(MapRows, LookUpGivesTheFirstRowOfAName) {
  struct Case {
    std::string engine;
    std::u16string name;
    _FIELDTYPESMAP row;
  } cases[] = {
      {"MSSQL", u"varchar(max)", {u"VARCHAR(MAX)", 2, 2, -1, -1, -1, 0, 0, 0}},
      {"MSSQL", u"NUMERIC", {u"NUMERIC", 3, 17, 18, -1, -1, 1, 1, 1}},
      {"MSSQL", u"BINARY", {u"BINARY", 1, 9, -1, -1, -1, 0, 0, 1}},
      {"DB2", u"VarChar", {u"VARCHAR", 2, 2, 1, 1, 32000, 0, 0, 1}},
      {"DB2", u"CLOB", {u"CLOB", 1, 3, 2147483647, 0, 2147483647, 0, 0, 0}},
      {"DB2", u"DBCLOB", {u"DBCLOB", 2, 3, 1073741823, 1, 1073741823, 0, 0, 0}},
      {"DB2", u"TIMESTAMP", {u"TIMESTAMP", 5, 10, 6, 6, 12, 0, 0, 1}},
      {"MySQL", u"BIT", {u"BIT", 4, 2, 1, 1, 64, 1, 1, 1}},
      {"MySQL", u"BLOB", {u"BLOB", 2, 2, -1, -1, -1, 0, 0, 0}},
      {"PostgreSQL", u"TEXT", {u"TEXT", 2, 4, -1, -1, -1, 0, 0, 1}},
      {"PostgreSQL", u"BOOLEAN", {u"BOOLEAN", 3, 1, -1, -1, -1, 0, 0, 1}},
      {"PostgreSQL", u"\"unknown\"", {u"\"UNKNOWN\"", 2, 50, -1, -1, -1, 0, 0, 0}},
      {"AccessDAO", u"DOUBLE", {u"DOUBLE", 3, 8, 20, 1, 30, 0, 0, 1}},
      {"FoxPro", u"n", {u"N", 3, 8, 5, 1, 20, 0, 1, 1}},
      {"SQLite", u"NUMERIC", {u"NUMERIC", 3, 17, 1, 1, 4000, 0, 0, 1}},
      {"Firebird", u"DECIMAL", {u"DECIMAL", 3, 4, 5, 1, 18, 1, 0, 1}},
      {"Oracle", u"TIMESTAMP WITH TIME ZONE", {u"TIMESTAMP WITH TIME ZONE", 5, 2, 6, 0, 9, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto mapping = MakeMapping(c.engine);
    const _FIELDTYPESMAP* row = mapping->GetTypeFromMap(c.name);
    SCOPED_TRACE(c.engine + " " + nr::ToUtf8(c.name));
    // A missing row must end the test here, as the lines below read through the pointer.
    ASSERT_NE(row, nullptr);
    // Made into strings so that the text is compared and not the address.
    EXPECT_EQ(std::u16string(row->szName), std::u16string(c.row.szName));
    EXPECT_EQ(row->nCategory, c.row.nCategory);
    EXPECT_EQ(row->nRank, c.row.nRank);
    EXPECT_EQ(row->nDefaultLength, c.row.nDefaultLength);
    EXPECT_EQ(row->nMinLength, c.row.nMinLength);
    EXPECT_EQ(row->nMaxLength, c.row.nMaxLength);
    EXPECT_EQ(row->bAutoIncrement, c.row.bAutoIncrement);
    EXPECT_EQ(row->nFlag1, c.row.nFlag1);
    EXPECT_EQ(row->nFlag2, c.row.nFlag2);
  }
}

TEST(MapRows, UnknownNamesHaveNoRow) {
  auto mapping = MakeMapping("DB2");
  EXPECT_EQ(mapping->GetTypeFromMap(u"GEOMETRY"), nullptr);
  EXPECT_EQ(mapping->GetTypeFromMap(u""), nullptr);
  // The mapping is a temporary that dies with the statement, so the pointer is only tested for
  // null and not read through.
  EXPECT_EQ(MakeMapping("MSSQL", u"SQL Server 2000 SP4")->GetTypeFromMap(u"VARBINARY(MAX)"),
            nullptr);
  EXPECT_NE(MakeMapping("MSSQL", u"SQL Server 2005")->GetTypeFromMap(u"VARBINARY(MAX)"), nullptr);
}

// The MySQL limit follows text order: 5.0.30 is longer than 5.0.3 and therefore greater, and
// 5.1.30 is greater at its second number, so both give 15000; equal or empty text gives 255.
TEST(MapRows, VersionDecidesTheRowsWhenTheMapIsBuilt) {
  struct Case {
    std::u16string version;
    std::int32_t varcharMax;
  } cases[] = {
      {u"", 255}, {u"5.0.3", 255}, {u"5.0.2", 255}, {u"10.4.8", 255},
      {u"5.0.30", 15000}, {u"5.1.30", 15000}, {u"5.5.62", 15000}, {u"8.0.11", 15000},
  };
  for (const auto& c : cases) {
    auto mapping = MakeMapping("MySQL", c.version);
    EXPECT_EQ(mapping->GetTypeFromMap(u"VARCHAR")->nMaxLength, c.varcharMax)
        << nr::ToUtf8(c.version);
  }
  auto mapping = MakeMapping("MySQL", u"5.5.62");
  // Built from 4.1, the map would have given 255; setting it afterwards leaves the 15000 row in
  // place.
  mapping->SetDBMSVersion(u"4.1");
  EXPECT_EQ(mapping->GetTypeFromMap(u"VARCHAR")->nMaxLength, 15000);
  auto mssql = MakeMapping("MSSQL");
  mssql->SetDBMSVersion(u"2000");
  // A map built for 2000 would hold 32 names.
  EXPECT_EQ(mssql->GetCompleteMap().size(), 33u);
}
