// What choosing a type does to the column under edit, per engine.

#include <gtest/gtest.h>

#include "TypeMapTestSupport.h"

using namespace typemap_test;

namespace {

// One set of column attributes, used both to set a column up and to state what it must look like
// afterwards. The two flags hold 0 or 1.
struct Column {
  std::u16string type;
  std::int32_t length;
  std::int32_t scale;
  int autoIncrement;
  int nullable;
};

}  // namespace

// Each row runs in a mapping of its own. From MSSQL DECIMAL(10,2) with auto-increment to MONEY,
// the length becomes -1, the scale 0 and the flag 0, as the MONEY row allows no auto-increment;
// from INT to NUMERIC the flag stays 1, because that row does allow it.
TEST(CreateType, AdaptsTheColumnToTheChosenType) {
  // The column under edit starts as its first state, then its NULL-ability is changed to 0,
  // so a result of 1 shows that the first state's value was taken over.
  struct Case {
    std::string engine;
    Column first;
    std::u16string chosen;
    // False stands for a null result. That does not mean an untouched column: DB2 refuses GEOMETRY
    // but the type text still changes to it, while an empty name leaves the text as it was.
    bool returned;
    Column after;
  } cases[] = {
      {"DB2", {u"INTEGER", 4, 0, 1, 1}, u"BIGINT", true, {u"BIGINT", 4, 0, 1, 1}},
      {"DB2", {u"INTEGER", 4, 0, 1, 1}, u"DECIMAL", true, {u"DECIMAL", 4, 0, 0, 1}},
      {"DB2", {u"INTEGER", 4, 0, 1, 1}, u"REAL", true, {u"REAL", -1, 0, 0, 1}},
      {"DB2", {u"DECIMAL", 10, 2, 0, 1}, u"decimal", true, {u"decimal", 10, 2, 0, 1}},
      {"DB2", {u"INTEGER", 4, 0, 0, 1}, u"GEOMETRY", false, {u"GEOMETRY", 4, 0, 0, 0}},
      {"DB2", {u"INTEGER", 4, 0, 0, 1}, u"", false, {u"INTEGER", 4, 0, 0, 0}},
      {"MSSQL", {u"DECIMAL", 10, 2, 1, 1}, u"MONEY", true, {u"MONEY", -1, 0, 0, 1}},
      {"MSSQL", {u"INT", -1, 0, 1, 1}, u"NUMERIC", true, {u"NUMERIC", -1, 0, 1, 1}},
      {"SQLite", {u"INT", -1, 0, 1, 1}, u"BIT", true, {u"BIT", -1, 0, 0, 1}},
      {"Firebird", {u"INT", -1, 0, 1, 1}, u"DECIMAL", true, {u"DECIMAL", -1, 0, 1, 1}},
      {"Oracle", {u"NUMBER", 10, 0, 0, 1}, u"BLOB", true, {u"BLOB", -1, 0, 0, 1}},
      {"Oracle", {u"NUMBER", 10, 0, 0, 1}, u"blob", true, {u"blob", -1, 0, 0, 1}},
      // MySQL and FoxPro take any name and leave the identity flag alone.
      {"MySQL", {u"INT", 11, 0, 1, 1}, u"TINYTEXT", true, {u"TINYTEXT", 0, 0, 1, 1}},
      {"MySQL", {u"INT", 11, 0, 1, 1}, u"GEOMETRY", true, {u"GEOMETRY", 11, 0, 1, 1}},
      {"MySQL", {u"INT", 11, 0, 1, 1}, u"", false, {u"INT", 11, 0, 1, 0}},
      {"FoxPro", {u"N", 10, 2, 0, 1}, u"M", true, {u"M", 0, 2, 0, 1}},
      // Access has no scale, and leaves identity and NULL-ability alone.
      {"AccessDAO", {u"DOUBLE", 20, 2, 1, 1}, u"CURRENCY", true, {u"CURRENCY", 0, 2, 1, 0}},
      {"AccessDAO", {u"DOUBLE", 20, 0, 0, 1}, u"MEMO", true, {u"MEMO", 0, 0, 0, 0}},
      {"AccessDAO", {u"DOUBLE", 20, 0, 0, 1}, u"MONEY", false, {u"MONEY", 20, 0, 0, 0}},
      {"PostgreSQL", {u"NUMERIC", 10, 2, 1, 1}, u"MONEY", true, {u"MONEY", 0, 0, 1, 1}},
      {"PostgreSQL", {u"INTEGER", -1, 0, 1, 1}, u"GEOMETRY", true, {u"GEOMETRY", -1, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.engine + " to " + nr::ToUtf8(c.chosen));
    auto mapping = MakeMapping(c.engine);
    TestField field(c.first.type, c.first.length, c.first.autoIncrement, c.first.nullable);
    field.SetSQLScale(c.first.scale);
    // Hands the field to the mapping, which keeps its state as of now. It has to follow the
    // setters above and precede the NULL-ability change, or the two states could not be told
    // apart.
    mapping->LoadMap(&field);
    field.SetNULLable(0);
    CNRFieldInfo* result = mapping->CreateType(field.GetID(), c.chosen);
    // Success returns the very field that was loaded, not a copy.
    EXPECT_EQ(result, c.returned ? &field : nullptr);
    EXPECT_EQ(field.GetSQLType(), c.after.type);
    EXPECT_EQ(field.GetSQLLength(), c.after.length);
    EXPECT_EQ(field.GetSQLScale(), c.after.scale);
    EXPECT_EQ(field.GetAutoIncrement(), c.after.autoIncrement);
    EXPECT_EQ(field.GetNULLable(), c.after.nullable);
  }
}

// PostgreSQL returns the column that was registered under an empty ID; the other engines give
// null.
TEST(CreateType, AnEmptyIDIsRefusedByEveryEngineButPostgreSQL) {
  for (std::string engine : {"MSSQL", "DB2", "MySQL", "AccessDAO", "PostgreSQL", "FoxPro",
                             "SQLite", "Firebird", "Oracle"}) {
    auto mapping = MakeMapping(engine);
    TestField field(u"CHAR", 10);
    field.SetID(u"");
    mapping->SetOriginalFieldInfo(&field);
    CNRFieldInfo* result = mapping->CreateType(u"", u"VARCHAR");
    EXPECT_EQ(result, engine == "PostgreSQL" ? &field : nullptr) << engine;
  }
}

TEST(CreateType, AnIDWithoutAKeptFirstStateChangesNothing) {
  auto mapping = MakeMapping("DB2");
  TestField shownFirst(u"INTEGER", 4, 1, 0);
  mapping->LoadMap(&shownFirst);
  ASSERT_NE(mapping->CreateType(shownFirst.GetID(), u"BIGINT"), nullptr);

  TestField other(u"VARCHAR", 20, 0, 1);
  mapping->SetOriginalFieldInfo(&other);
  // Drops the kept first state while the column stays the one under edit, which is the situation
  // the test needs.
  mapping->DeleteType(other.GetID());
  // Set by hand as a marker: if UpdateLength or GetErrors judged the column against some other
  // state, this value could change.
  other.SetCorrect(nrteTypeNarrower);
  // The first column's state must not shape this one, nor judge it later.
  EXPECT_EQ(mapping->CreateType(other.GetID(), u"SMALLINT"), nullptr);
  EXPECT_EQ(other.GetSQLType(), u"VARCHAR");
  EXPECT_EQ(other.GetAutoIncrement(), 0);
  EXPECT_EQ(other.GetNULLable(), 1);
  // The length is still written, 20 becoming 5, though no verdict follows.
  mapping->UpdateLength(u"5");
  EXPECT_EQ(other.GetSQLLength(), 5);
  EXPECT_EQ(other.GetCorrect(), nrteTypeNarrower);
  mapping->GetErrors();
  EXPECT_EQ(other.GetCorrect(), nrteTypeNarrower);
}
