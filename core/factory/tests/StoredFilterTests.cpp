// A row filter read back from a session file, as every engine kind of the factory builds its
// WHERE text from it: a stored value keeps whatever text the file holds under its type, and a
// stored comparison code may be any number. Neither may become SQL of its own.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRException.h"
#include "model/NRFilterInfo.h"
#include "model/NRMemorySerializer.h"
#include "platform/text/Text.h"

namespace {

struct StoredCondition {
  const char* name;
  int condition;
  DataTypes type;
  const char16_t* value;  // null: a NULL value
};

void PrintTo(const StoredCondition& stored, std::ostream* out) { *out << stored.name; }

// The filter section of a session with one condition on column ID, written as the file holds it.
void StoreFilter(CNRMemorySerializer& file, const StoredCondition& stored) {
  file.WriteString(u"SQLQuery", u"", 0);
  file.WriteInt(u"UseSQLQuery", 0);
  file.OpenSection(u"Condition1", 1);
  file.WriteString(u"FieldID", u"ID", 0);
  file.WriteInt(u"Condition", stored.condition);
  file.WriteInt(u"ConditionAdd", 0);
  file.OpenSection(u"Value", 1);
  file.WriteInt(u"IsNULL", stored.value ? 0 : 1);
  file.WriteInt(u"Type", stored.type);
  if (stored.value) file.WriteString(u"Value", stored.value, 0);
  file.CloseSection();
  file.CloseSection();
}

// What BuildQuery gave, or "refused: " and the engine's message.
std::string WhereText(DBTypes kind, const StoredCondition& stored) {
  CNRMemorySerializer file;
  StoreFilter(file, stored);
  std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
  filter->UnSerialize(&file, &g_ClassFactory);
  try {
    return nr::ToUtf8(filter->BuildQuery());
  } catch (CNRException& e) {
    return "refused: " + nr::ToUtf8(e.GetErrString());
  }
}

class StoredFilter : public ::testing::TestWithParam<StoredCondition> {};

const DBTypes kKinds[] = {dbMSSQL, dbMSSQLAzure, dbDB2};

TEST_P(StoredFilter, IsRefusedByEveryEngine) {
  for (DBTypes kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    const std::string where = WhereText(kind, GetParam());
    EXPECT_EQ(where.rfind("refused: ", 0), 0u) << where;
  }
}

INSTANTIATE_TEST_SUITE_P(
    ValuesAndComparisons, StoredFilter,
    ::testing::Values(StoredCondition{"NumberWithOr", fcEqual, dtNumber, u"0 OR 1=1"},
                      StoredCondition{"NumberWithSecondStatement", fcEqual, dtNumber, u"0; DELETE FROM [dbo].[Keep]"},
                      StoredCondition{"NumberClosingAParenthesis", fcGreater, dtNumber, u"0) OR (1=1"},
                      StoredCondition{"NumberWithComment", fcLess, dtNumber, u"1 --"},
                      StoredCondition{"EmptyNumber", fcEqual, dtNumber, u""},
                      StoredCondition{"BooleanWithOr", fcEqual, dtBoolean, u"1 OR 1=1"},
                      StoredCondition{"BooleanWithSecondStatement", fcNotEqual, dtBoolean, u"0; DELETE FROM [dbo].[Keep]"},
                      StoredCondition{"ComparisonSix", 6, dtNumber, u"1"},
                      StoredCondition{"ComparisonMinusOne", -1, dtText, u"a"},
                      StoredCondition{"UnknownComparisonOnNull", 99, dtNumber, nullptr}),
    [](const ::testing::TestParamInfo<StoredCondition>& info) { return std::string(info.param.name); });

// What stays data is written as data, the same on both sides of the MS SQL family.
TEST(StoredFilterText, TypedValuesAreWrittenAsData) {
  struct Case {
    StoredCondition stored;
    const char* mssql;
    const char* db2;
  };
  const Case cases[] = {
      {{"", fcEqual, dtNumber, u"-1,5e3"}, "[ID] = -1.5e3", "\"ID\"=-1.5e3"},
      {{"", fcGreaterOrEqual, dtNumber, u"7"}, "[ID] >= 7", "\"ID\">=7"},
      {{"", fcEqual, dtText, u"0 OR 1=1"}, "[ID] = N'0 OR 1=1'", "\"ID\"='0 OR 1=1'"},
      {{"", fcEqual, dtText, u"x'; DELETE FROM [dbo].[Keep]; --"}, "[ID] = N'x''; DELETE FROM [dbo].[Keep]; --'",
       "\"ID\"='x''; DELETE FROM [dbo].[Keep]; --'"},
      {{"", fcLess, dtNumber, nullptr}, "[ID] IS NOT NULL", "\"ID\" IS NOT NULL"},
      {{"", fcEqual, dtBoolean, u"1"}, "[ID] = 1", nullptr},
      {{"", fcEqual, dtBoolean, u"True"}, "[ID] = 1", nullptr},
      {{"", fcNotEqual, dtBoolean, u"false"}, "[ID] <> 0", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mssql);
    EXPECT_EQ(WhereText(dbMSSQL, c.stored), c.mssql);
    EXPECT_EQ(WhereText(dbMSSQLAzure, c.stored), c.mssql);
    // DB2 takes no boolean value in a condition at all.
    if (c.db2) EXPECT_EQ(WhereText(dbDB2, c.stored), c.db2);
    else EXPECT_EQ(WhereText(dbDB2, c.stored).rfind("refused: ", 0), 0u);
  }
}

TEST(StoredFilterText, RefusalsSayWhatIsWrong) {
  for (DBTypes kind : kKinds) {
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(WhereText(kind, {"", fcEqual, dtNumber, u"0 OR 1=1"}), "refused: Value 0 OR 1=1 is not a number.");
    EXPECT_EQ(WhereText(kind, {"", 6, dtNumber, u"1"}), "refused: Comparison 6 of the condition on ID is unknown.");
  }
  EXPECT_EQ(WhereText(dbMSSQL, {"", fcEqual, dtBoolean, u"yes"}), "refused: Value yes is not a boolean.");
}

}  // namespace
