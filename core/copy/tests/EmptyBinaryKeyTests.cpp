// An empty binary value is a value: a change record whose key is 0x finds its row (never the
// rows whose key is NULL), is carried out and leaves the change log, in both directions of a
// synchronization through the change logs.

#include "core/copy/tests/HistorySyncSupport.h"

using namespace historytest;

namespace {

// A binary primary key, and a unique binary key that may be NULL, next to binary values.
const std::u16string kBinaryTables =
    u"CREATE TABLE [Blobs] ([K] varbinary(16) NOT NULL PRIMARY KEY, [V] varbinary(16) NULL);"
    u"CREATE TABLE [Tags] ([Id] int NOT NULL, [T] varbinary(16) NULL, [V] nvarchar(20) NULL);"
    u"CREATE UNIQUE INDEX [UX_Tags_T] ON [Tags] ([T])";

struct Step {
  const char* name;
  const char16_t* sql;
};

// Every change a key of 0x can take part in, one after the other, each carried out by its own run.
const Step kSteps[] = {
    {"insert rows keyed 0x and NULL",
     u"INSERT INTO [Blobs] VALUES (0x, 0x01); INSERT INTO [Blobs] VALUES (0x01, 0x);"
     u"INSERT INTO [Tags] VALUES (1, 0x, N'empty'); INSERT INTO [Tags] VALUES (2, NULL, N'null')"},
    {"update the row keyed 0x", u"UPDATE [Blobs] SET [V] = NULL WHERE [K] = 0x; UPDATE [Tags] SET [V] = N'e2' WHERE [T] = 0x"},
    {"update the row keyed NULL", u"UPDATE [Tags] SET [V] = N'n2' WHERE [T] IS NULL"},
    {"empty a value", u"UPDATE [Blobs] SET [V] = 0x WHERE [K] = 0x"},
    {"change key 0x to 0x02", u"UPDATE [Blobs] SET [K] = 0x02 WHERE [K] = 0x; UPDATE [Tags] SET [T] = 0x02 WHERE [T] = 0x"},
    {"change key 0x01 to 0x", u"UPDATE [Blobs] SET [K] = 0x WHERE [K] = 0x01; UPDATE [Tags] SET [T] = 0x WHERE [T] IS NULL"},
    {"delete the row keyed 0x", u"DELETE FROM [Blobs] WHERE [K] = 0x; DELETE FROM [Tags] WHERE [T] = 0x"},
    {"insert 0x again", u"INSERT INTO [Blobs] VALUES (0x, NULL); INSERT INTO [Tags] VALUES (3, 0x, NULL)"},
};

struct Direction {
  const char* name;
  DBTypes destination;
  bool bidirectional;  // the changes are made on the destination and carried back
};
void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class EmptyBinaryKey : public HistoryFixture, public testing::WithParamInterface<Direction> {};

TEST_P(EmptyBinaryKey, ChangesOfRowsKeyedByAnEmptyValueAreCarriedOut) {
  Side source = MakeSide(dbMSSQL, u"Src");
  Side destination = MakeSide(GetParam().destination, u"Dst");
  Sql(source, kBinaryTables);
  const bool back = GetParam().bidirectional;
  ASSERT_EQ(RunHistory(source, destination, back), orSuccess) << rowtest::Record::Dump();
  const Side& changed = back ? destination : source;
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    Sql(changed, step.sql);
    ASSERT_EQ(RunHistory(source, destination, back), orSuccess) << rowtest::Record::Dump();
    EXPECT_TRUE(rowtest::Record::errors.empty()) << rowtest::Record::Errors();
    for (const char16_t* table : {u"Blobs", u"Tags"}) {
      const Rows expected = rowtest::ReadRows(changed.params.get(), table);
      EXPECT_EQ(rowtest::ReadRows((back ? source : destination).params.get(), table), expected)
          << nr::ToUtf8(table) << ":\n" << rowtest::Show(expected);
    }
    EXPECT_EQ(HistoryRecords(source), std::vector<std::string>()) << ShowRecords(HistoryRecords(source));
    EXPECT_EQ(HistoryRecords(destination), std::vector<std::string>()) << ShowRecords(HistoryRecords(destination));
  }
  // The empty key and the NULL key are two rows to the end.
  const Rows tags = rowtest::ReadRows(source.params.get(), u"Tags");
  EXPECT_EQ(tags, (Rows{{"1", "0x02", "e2"}, {"3", "0x", "NULL"}}));
}

INSTANTIATE_TEST_SUITE_P(Directions, EmptyBinaryKey,
                         testing::Values(Direction{"ToMSSQL", dbMSSQL, false}, Direction{"ToAzure", dbMSSQLAzure, false},
                                         Direction{"BackFromMSSQL", dbMSSQL, true}),
                         [](const testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
