// The verdict on a type change: the column is judged against its state before the first edit.

#include <gtest/gtest.h>

#include "TypeMapTestSupport.h"
#include "engines/mssql/model/NRMSSQLModel.h"

using namespace typemap_test;

// Runs each row as one edit in the pane: load the column, choose a type, perhaps type a length,
// then compare the verdict. The verdicts are not symmetric: on MSSQL, NUMERIC 18 to DECIMAL 18 is
// narrower while the way back is correct, and DECIMAL 10 to itself is narrower too. Length counts
// across types as well: DB2 VARCHAR 20 to VARGRAPHIC is correct with 20 and narrower with 19.
TEST(Verdict, ChangesOfTypeAndLength) {
  // An empty typed length means the pane asks for the verdict without typing one.
  struct Case {
    std::string engine;
    std::u16string firstType;
    // -1 stands for a column without a length.
    std::int32_t firstLength;
    // With 1, the chosen type must be able to carry the identity: an MSSQL INT may become BIGINT,
    // but MONEY gives nrteIdentityLost.
    int autoIncrement;
    std::u16string chosen;
    std::u16string typedLength;
    // Findings can combine: DB2 CHAR 10 to DECIMAL 12 is only another value class, while DECIMAL 5
    // is also shorter.
    NRTypeErrors verdict;
  } cases[] = {
      {"MSSQL", u"NUMERIC", 18, 0, u"DECIMAL", u"18", nrteTypeNarrower},
      {"MSSQL", u"DECIMAL", 18, 0, u"NUMERIC", u"18", nrteCorrect},
      {"MSSQL", u"INT", -1, 1, u"MONEY", u"", nrteIdentityLost},
      {"MSSQL", u"INT", -1, 1, u"BIGINT", u"", nrteCorrect},
      {"MSSQL", u"DECIMAL", 10, 0, u"DECIMAL", u"10", nrteTypeNarrower},
      {"MSSQL", u"IMAGE", -1, 0, u"VARBINARY(MAX)", u"", nrteCorrect},
      {"MSSQL", u"VARBINARY(MAX)", -1, 0, u"VARBINARY", u"", nrteTypeNarrower},
      {"DB2", u"INTEGER", -1, 0, u"SMALLINT", u"", nrteTypeNarrower},
      {"DB2", u"INTEGER", -1, 1, u"BIGINT", u"", nrteCorrect},
      {"DB2", u"INTEGER", -1, 1, u"DECIMAL", u"", nrteIdentityLost},
      {"DB2", u"INTEGER", -1, 0, u"VARCHAR", u"11", nrteCorrect},
      {"DB2", u"BLOB", 1000, 0, u"VARCHAR FOR BIT DATA", u"1000", nrteTypeNarrower},
      {"DB2", u"VARCHAR", 20, 0, u"VARGRAPHIC", u"20", nrteCorrect},
      {"DB2", u"VARCHAR", 20, 0, u"VARGRAPHIC", u"19", nrteTypeNarrower},
      {"DB2", u"VARCHAR", 20, 0, u"VARCHAR", u"25", nrteCorrect},
      {"DB2", u"VARCHAR", 20, 0, u"INTEGER", u"", nrteOtherValueClass},
      {"DB2", u"CHAR", 10, 1, u"REAL", u"", nrteOtherValueClassIdentityLost},
      {"DB2", u"CHAR", 10, 0, u"DECIMAL", u"5", nrteOtherValueClassShorter},
      {"DB2", u"CHAR", 10, 0, u"DECIMAL", u"12", nrteOtherValueClass},
      {"DB2", u"TIMESTAMP", -1, 0, u"DATE", u"", nrteTypeNarrower},
      {"DB2", u"GEOMETRY", -1, 0, u"VARCHAR", u"10", nrteCorrect},
      {"MySQL", u"BIGINT", -1, 1, u"INT", u"", nrteTypeNarrower},
      {"MySQL", u"INT", -1, 1, u"DOUBLE", u"10", nrteIdentityLost},
      {"PostgreSQL", u"INTEGER", -1, 0, u"BIGINT", u"", nrteCorrect},
      {"PostgreSQL", u"BIGINT", -1, 0, u"SERIAL", u"", nrteTypeNarrower},
      {"SQLite", u"INT", -1, 0, u"BOOLEAN", u"", nrteOtherValueClass},
      {"Firebird", u"BIGINT", -1, 0, u"INT", u"", nrteCorrect},
      {"Oracle", u"VARCHAR2", 100, 0, u"CHAR", u"100", nrteTypeNarrower},
      {"AccessDAO", u"DOUBLE", 20, 0, u"SINGLE", u"", nrteTypeNarrower},
      {"FoxPro", u"N", 10, 0, u"I", u"", nrteTypeNarrower},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine + " " + nr::ToUtf8(c.firstType) + " to " + nr::ToUtf8(c.chosen));
    // A new mapping for each row, because a mapping remembers the first state of the columns it
    // has loaded.
    auto mapping = MakeMapping(c.engine);
    TestField field(c.firstType, c.firstLength, c.autoIncrement);
    // Starts from a value that no row expects, so a mapping that writes no verdict fails even
    // where nrteCorrect is due.
    field.SetCorrect(static_cast<NRTypeErrors>(999));
    // Must come before CreateType, which finds the column by its ID and needs the first state to
    // judge against.
    mapping->LoadMap(&field);
    mapping->CreateType(field.GetID(), c.chosen);
    if (c.typedLength.empty()) {
      mapping->GetErrors();
    } else {
      // No GetErrors call follows, so this also checks that typing a length judges the column by
      // itself.
      mapping->UpdateLength(c.typedLength);
    }
    EXPECT_EQ(field.GetCorrect(), c.verdict);
  }
}

TEST(Verdict, AlwaysAgainstTheStateBeforeTheFirstEdit) {
  auto mapping = MakeMapping("DB2");
  TestField field(u"VARCHAR", 20);
  mapping->LoadMap(&field);
  mapping->CreateType(field.GetID(), u"VARCHAR");
  mapping->UpdateLength(u"10");
  EXPECT_EQ(field.GetCorrect(), nrteTypeNarrower);
  // Shown again after the edit: the first copy stays the base.
  mapping->LoadSafeMap(&field);
  mapping->CreateType(field.GetID(), u"VARCHAR");
  // 15 is longer than the edited 10 but shorter than the first 20, so only a base still at 20
  // gives nrteTypeNarrower.
  mapping->UpdateLength(u"15");
  EXPECT_EQ(field.GetCorrect(), nrteTypeNarrower);
  mapping->UpdateLength(u"20");
  EXPECT_EQ(field.GetCorrect(), nrteCorrect);
  // Forgotten, the column's present state becomes its new first state.
  mapping->DeleteType(field.GetID());
  // The column was left at 20 by the last edit, so that is the new base and 15 is narrower again.
  mapping->LoadMap(&field);
  mapping->CreateType(field.GetID(), u"VARCHAR");
  mapping->UpdateLength(u"15");
  EXPECT_EQ(field.GetCorrect(), nrteTypeNarrower);
}

// Leading spaces and a sign are accepted, reading stops at the first other character, text without
// digits gives 0, and values beyond 32 bits are clamped to the nearest limit.
TEST(Verdict, TypedLengthAndScaleAreReadAsLeadingIntegers) {
  struct Case {
    std::u16string text;
    // The lowest value is written as a subtraction in the table because 2147483648 does not fit a
    // 32-bit int before the minus is applied.
    std::int32_t value;
  } cases[] = {
      {u"12", 12},   {u"  12abc", 12}, {u"abc", 0},          {u"-5", -5}, {u"+7", 7},
      {u"", 0},      {u"3.9", 3},      {u"99999999999", 2147483647}, {u"-99999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    auto mapping = MakeMapping("DB2");
    // DECIMAL has both a length and a scale, so one column can check both updates. Negative values
    // are stored as typed.
    TestField field(u"DECIMAL", 10);
    mapping->LoadMap(&field);
    mapping->CreateType(field.GetID(), u"DECIMAL");
    mapping->UpdateLength(c.text);
    mapping->UpdateScale(c.text);
    EXPECT_EQ(field.GetSQLLength(), c.value) << nr::ToUtf8(c.text);
    EXPECT_EQ(field.GetSQLScale(), c.value) << nr::ToUtf8(c.text);
  }
}

TEST(Verdict, ATypeWithoutLengthKeepsItsLengthButIsJudgedAgain) {
  auto mapping = MakeMapping("DB2");
  TestField field(u"INTEGER", -1, 1);
  mapping->LoadMap(&field);
  mapping->CreateType(field.GetID(), u"REAL");
  // Overwrites the verdict of the type change, so the nrteIdentityLost expected below can only
  // come from UpdateLength. The same reset is repeated before UpdateScale.
  field.SetCorrect(nrteCorrect);
  mapping->UpdateLength(u"50");
  EXPECT_EQ(field.GetSQLLength(), -1);
  EXPECT_EQ(field.GetCorrect(), nrteIdentityLost);
  // A type without scale keeps its scale, and is judged too.
  field.SetCorrect(nrteCorrect);
  mapping->UpdateScale(u"3");
  EXPECT_EQ(field.GetSQLScale(), 0);
  EXPECT_EQ(field.GetCorrect(), nrteIdentityLost);
}

// Unlike the DB2 mapping above, this one neither stores the typed scale nor judges the column
// again.
TEST(Verdict, AccessScaleChangesNothing) {
  auto mapping = MakeMapping("AccessDAO");
  TestField field(u"DOUBLE", 20);
  // Differs from both the default 0 and the typed 4, so either kind of overwrite would show.
  field.SetSQLScale(2);
  mapping->LoadMap(&field);
  mapping->CreateType(field.GetID(), u"SINGLE");
  // DOUBLE 20 to SINGLE is narrower for this engine, so a new judgement would replace this value.
  field.SetCorrect(nrteCorrect);
  mapping->UpdateScale(u"4");
  EXPECT_EQ(field.GetSQLScale(), 2);
  EXPECT_EQ(field.GetCorrect(), nrteCorrect);
}

// The first part mostly checks that the calls return without a crash on an empty mapping; only
// CreateType has a result to compare, and it is null.
TEST(Verdict, NothingHappensBeforeAColumnIsGiven) {
  for (std::string engine : {"MSSQL", "DB2", "MySQL", "AccessDAO", "PostgreSQL", "FoxPro",
                             "SQLite", "Firebird", "Oracle"}) {
    auto mapping = MakeMapping(engine);
    mapping->GetErrors();
    mapping->UpdateLength(u"10");
    mapping->UpdateScale(u"2");
    EXPECT_EQ(mapping->CreateType(u"{00000000-0000-0000-0000-000000000000}", u"CHAR"), nullptr);
    mapping->DeleteType(u"no such column");
  }
  // Given, but no type chosen yet: the typed length lands, the verdict stays.
  auto mapping = MakeMapping("DB2");
  TestField field(u"VARCHAR", 20);
  // The column has no auto increment, so this verdict would not survive if either call below
  // judged it.
  field.SetCorrect(nrteIdentityLost);
  mapping->SetOriginalFieldInfo(&field);
  mapping->UpdateLength(u"5");
  mapping->GetErrors();
  EXPECT_EQ(field.GetSQLLength(), 5);
  EXPECT_EQ(field.GetCorrect(), nrteIdentityLost);
}

TEST(Verdict, DeleteTypeWithAnUnknownIDKeepsTheCurrentState) {
  auto mapping = MakeMapping("DB2");
  TestField field(u"VARCHAR", 20);
  mapping->LoadMap(&field);
  mapping->CreateType(field.GetID(), u"VARCHAR");
  // The text matches no loaded column, so the base of 20 stays and 10 is still judged narrower.
  mapping->DeleteType(u"VARCHAR");  // a type name, as the field pane passes it
  mapping->UpdateLength(u"10");
  EXPECT_EQ(field.GetCorrect(), nrteTypeNarrower);
  // Deleting the current first state leaves nothing to judge against.
  mapping->DeleteType(field.GetID());
  // Against the old base 30 would be correct, so the unchanged verdict shows that no judgement
  // took place.
  mapping->UpdateLength(u"30");
  EXPECT_EQ(field.GetCorrect(), nrteTypeNarrower);
}

// The MS SQL Server map offers (MAX) forms as types of their own; a column of that engine keeps
// the offered name, so it is judged by that type's row and not by the bounded type's.
TEST(Verdict, MSSQLColumnsKeepTheOfferedTypeName) {
  struct Case {
    const char16_t* firstType;
    DataTypes firstClass;
    const char16_t* chosen;
    NRTypeErrors verdict;
  } cases[] = {
      {u"IMAGE", dtBinary, u"VARBINARY(MAX)", nrteCorrect},
      {u"TEXT", dtText, u"VARCHAR(MAX)", nrteCorrect},
      {u"NTEXT", dtText, u"NVARCHAR(MAX)", nrteCorrect},
      {u"VARCHAR(MAX)", dtText, u"TEXT", nrteCorrect},
      {u"VARCHAR(MAX)", dtText, u"VARCHAR", nrteTypeNarrower},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.firstType) + " to " + nr::ToUtf8(c.chosen));
    auto mapping = MakeMapping("MSSQL");
    // Uses the engine's own column class in place of TestField, since the test is about how that
    // class keeps its type name. Its type and class are set by hand before LoadMap takes the first
    // state.
    CNRMSSQLFieldInfo field;
    field.SetSQLType(c.firstType);
    field.SetTypeName(c.firstType);
    field.SetStoredDataType(c.firstClass);
    mapping->LoadMap(&field);
    // The column is changed in place and the same pointer comes back. The test stops here on
    // failure, as the later checks would judge an unchanged column.
    ASSERT_EQ(mapping->CreateType(field.GetID(), c.chosen), &field);
    EXPECT_EQ(nr::ToUtf8(field.GetSQLType()), nr::ToUtf8(c.chosen));
    mapping->GetErrors();
    EXPECT_EQ(field.GetCorrect(), c.verdict);
  }
}
