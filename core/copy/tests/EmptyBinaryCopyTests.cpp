// An empty binary value is a value on every path a row takes: read, inserted one by one and in
// bulk, compared, updated to and from NULL, found by a key of 0x and deleted by it, in both
// directions between the engines.

#include "core/copy/tests/RowTestSupport.h"

using namespace rowtest;

namespace {

const char16_t* const kMSSQLTable =
    u"CREATE TABLE [Bin] ([K] varbinary(8) NOT NULL PRIMARY KEY, [V] varbinary(16) NULL, [I] image NULL)";
const char16_t* const kDB2Table =
    u"CREATE TABLE BIN (K VARCHAR(8) FOR BIT DATA NOT NULL PRIMARY KEY, V VARCHAR(16) FOR BIT DATA, I BLOB(1K))";

using Bytes = std::vector<std::uint8_t>;
using Cell = std::optional<Bytes>;  // none: NULL

struct Row {
  Bytes key;
  Cell v, i;
};

// The rows before and after the change: empty values, NULLs and a zero byte in each column.
const std::vector<Row> kRows = {{{}, Bytes{}, Bytes{}}, {{0x00}, std::nullopt, std::nullopt}, {{0x01}, Bytes{0x00}, Bytes{}}};
const std::vector<Row> kChanged = {{{}, std::nullopt, Bytes{0x00}}, {{0x00}, Bytes{}, Bytes{}}, {{0x02}, Bytes{}, std::nullopt}};

std::u16string Literal(const Cell& cell, bool db2) {
  if (!cell) return u"NULL";
  std::u16string hex;
  for (std::uint8_t b : *cell) hex += nr::Format(u"%.2X", static_cast<unsigned>(b));
  return db2 ? u"X'" + hex + u"'" : u"0x" + hex;
}

// The rows put into a side as they are: DB2 through bound values, MS SQL Server in T-SQL.
void Fill(const Side& side, const std::vector<Row>& rows) {
  if (side.kind == dbDB2) {
    auto session = db2::Connect(side.root, side.database, u"APP");
    session->Execute(u"DELETE FROM BIN");
    auto insert = session->Prepare(u"INSERT INTO BIN VALUES (?, ?, ?)");
    auto value = [](const Cell& cell) { return cell ? db2::Value::Blob(*cell) : db2::Value::Null(); };
    for (const Row& row : rows) {
      insert->ClearBindings();
      insert->Bind(0, db2::Value::Blob(row.key));
      insert->Bind(1, value(row.v));
      insert->Bind(2, value(row.i));
      insert->Execute();
    }
    return;
  }
  std::u16string sql = u"DELETE FROM [Bin]";
  for (const Row& row : rows)
    sql += u";INSERT INTO [Bin] VALUES (" + Literal(row.key, false) + u", " + Literal(row.v, false) + u", " +
           Literal(row.i, false) + u")";
  side.Sql(sql);
}

struct Direction {
  const char* name;
  DBTypes source, destination;
};
void PrintTo(const Direction& direction, std::ostream* out) { *out << direction.name; }

class EmptyBinaryCopy : public RowFixture, public testing::WithParamInterface<Direction> {
 protected:
  void SetUp() override {
    RowFixture::SetUp();
    source = MakeSide(GetParam().source, u"SRCDB");
    destination = MakeSide(GetParam().destination, u"DSTDB");
    source.Sql(source.kind == dbDB2 ? kDB2Table : kMSSQLTable);
    table = source.kind == dbDB2 ? u"BIN" : u"Bin";
  }
  void TearDown() override {
    source = Side();
    destination = Side();
    RowFixture::TearDown();
  }

  void ExpectSame(const char* step) {
    const Rows expected = ReadRows(source.params.get(), table);
    EXPECT_EQ(ReadRows(destination.params.get(), table), expected) << step << ", source:\n" << Show(expected);
  }
  static bool Reported(const std::u16string& text) {
    return std::find(Record::operations.begin(), Record::operations.end(), text) != Record::operations.end();
  }

  Side source, destination;
  std::u16string table;
};

TEST_P(EmptyBinaryCopy, EmptyValuesStayValuesAndNullsStayNull) {
  Fill(source, kRows);
  // What the source reads is what was put in: an empty value is no NULL there either.
  ASSERT_EQ(ReadRows(source.params.get(), table),
            (Rows{{"0x", "0x", "0x"}, {"0x00", "NULL", "NULL"}, {"0x01", "0x00", "0x"}}));

  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  ExpectSame("first copy");
  // Compared again, nothing differs: the key 0x finds its row.
  Record::Reset();
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  EXPECT_TRUE(Reported(u" Inserted: 0 Updated: 0")) << Record::Dump();
  ExpectSame("second run");

  // Empty values become NULL and the other way round; the row keyed 0x01 goes, 0x02 comes.
  Fill(source, kChanged);
  Record::Reset();
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  EXPECT_TRUE(Reported(u" Inserted: 1 Updated: 2")) << Record::Dump();
  ExpectSame("changed");
  Record::Reset();
  ASSERT_EQ(Run(source, destination), orSuccess) << Record::Errors();
  EXPECT_TRUE(Reported(u" Inserted: 0 Updated: 0")) << Record::Dump();

  // Re-created and written in bulk.
  Options bulk;
  bulk.overwrite = 1;
  bulk.bulk = 1;
  ASSERT_EQ(Run(source, destination, bulk), orSuccess) << Record::Errors();
  ExpectSame("bulk");
}

INSTANTIATE_TEST_SUITE_P(Directions, EmptyBinaryCopy,
                         testing::Values(Direction{"MSSQLToDB2", dbMSSQL, dbDB2}, Direction{"DB2ToMSSQL", dbDB2, dbMSSQL},
                                         Direction{"MSSQLToMSSQL", dbMSSQL, dbMSSQL},
                                         Direction{"AzureToDB2", dbMSSQLAzure, dbDB2},
                                         Direction{"DB2ToAzure", dbDB2, dbMSSQLAzure}),
                         [](const testing::TestParamInfo<Direction>& info) { return std::string(info.param.name); });

}  // namespace
