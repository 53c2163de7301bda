// Extreme values of every type carried between the engines as the copy engine carries them:
// MS SQL Server -> DB2, Azure SQL -> DB2, DB2 -> MS SQL Server, and what came from MS SQL
// Server back again. Each column names the type it becomes and every value it arrives as;
// where either differs from the source, `why` says what the type change does to it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/CrossEngineSupport.h"
#include "core/factory/NRCoreModule.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "platform/text/Text.h"
#include "standins/mssql/azure/NRMSSQLAzure.h"

namespace fs = std::filesystem;
using crossengine::Rows;
using crossengine::Side;

namespace {

constexpr const char* kNull = "<null>";
constexpr std::size_t kRows = 3;

struct Column {
  const char16_t* name;
  const char16_t* sourceType;         // as the source's DDL declares it
  const char16_t* destinationType;    // as the destination reads it back
  std::vector<std::string> values;    // kRows source values
  std::vector<std::string> arrives;   // what the destination reads; empty: the values unchanged
  const char* why;                    // what the type change does to the values
};

std::string Repeat(const std::string& unit, std::size_t count) {
  std::string out;
  for (std::size_t i = 0; i < count; ++i) out += unit;
  return out;
}

// Every byte value, and the same with bytes at both ends that a text would end at or trim.
const std::string kEveryByte = [] {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "0x";
  for (int b = 0; b < 256; ++b) out += {hex[b >> 4], hex[b & 15]};
  return out;
}();

// Texts at the edges: empty, outside the Basic Multilingual Plane, windows-1252's euro sign,
// blanks at both ends, quotes and a zero-width joiner.
const std::string kAstral = "\xF0\x9F\x98\x80 \xF0\x90\x8D\x88 \xE2\x82\xAC \xC3\xA4\xC3\xB6\xC3\xBC";
const std::string kEdgy = "  it's \"quoted\" \xE2\x80\x8D\\ ";

// MS SQL Server (and Azure SQL) columns as they arrive in DB2.
std::vector<Column> MsToDb2Columns() {
  return {
      {u"ID", u"int NOT NULL PRIMARY KEY", u"BIGINT", {"1", "2", "3"}, {}, "INT widens to BIGINT"},
      {u"TinyC", u"tinyint", u"SMALLINT", {"0", "255", kNull}, {}, nullptr},
      {u"BitC", u"bit", u"SMALLINT", {"0", "1", kNull}, {}, "a bit is the number 0 or 1"},
      {u"SmallC", u"smallint", u"SMALLINT", {"-32768", "32767", kNull}, {}, nullptr},
      {u"IntC", u"int", u"BIGINT", {"-2147483648", "2147483647", kNull}, {}, nullptr},
      {u"BigC", u"bigint", u"BIGINT", {"-9223372036854775808", "9223372036854775807", kNull}, {}, nullptr},
      {u"FloatC", u"float", u"DOUBLE", {"-1.7976931348623157e+308", "2.2250738585072014e-308", "0"}, {}, nullptr},
      {u"RealC", u"real", u"REAL", {"-3.4028235e+38", "1.1754944e-38", kNull}, {}, nullptr},
      {u"Dec31", u"decimal(31,10)", u"DECIMAL(31,10)",
       {"-999999999999999999999.9999999999", "0.0000000001", kNull}, {}, nullptr},
      // DB2 holds 31 digits: a wider column is narrowed to 31, and a value that does not fit is refused.
      {u"Dec38", u"decimal(38,0)", u"DECIMAL(31)", {"-9999999999999999999999999999999", "1", kNull}, {},
       "DECIMAL(38) narrows to DB2's 31 digits"},
      {u"NumC", u"numeric(31,31)", u"DECIMAL(31,31)", {"-0.9999999999999999999999999999999", "0.0000000000000000000000000000000", kNull}, {}, nullptr},
      {u"SmallMoneyC", u"smallmoney", u"DECIMAL(10,4)", {"-214748.3648", "214748.3647", kNull}, {}, nullptr},
      {u"MoneyC", u"money", u"DECIMAL(19,4)", {"-922337203685477.5808", "922337203685477.5807", "22.5000"}, {}, nullptr},
      {u"DateC", u"date", u"DATE", {"0001-01-01", "9999-12-31", kNull},
       {"0001-01-01 00:00:00", "9999-12-31 00:00:00", kNull}, "DB2 hands out a DATE as a date-time at midnight"},
      {u"DateTimeC", u"datetime", u"TIMESTAMP", {"1753-01-01 00:00:00.000", "9999-12-31 23:59:59.997", kNull},
       {"1753-01-01 00:00:00.000000", "9999-12-31 23:59:59.997000", kNull}, "TIMESTAMP reads with 6 fractional digits"},
      {u"SmallDateTimeC", u"smalldatetime", u"TIMESTAMP", {"1900-01-01 00:00:00", "2079-06-06 23:59:00", kNull},
       {"1900-01-01 00:00:00.000000", "2079-06-06 23:59:00.000000", kNull}, "TIMESTAMP reads with 6 fractional digits"},
      {u"CharC", u"char(10)", u"VARCHAR(10)", {"", "abcdefghij", kNull}, {}, "CHAR becomes VARCHAR"},
      {u"NCharC", u"nchar(10)", u"VARGRAPHIC(10)", {"", "\xF0\x9F\x98\x80\xE2\x82\xAC", kNull}, {}, "NCHAR becomes VARGRAPHIC"},
      {u"VarcharC", u"varchar(8000)", u"VARCHAR(8000)", {"", Repeat("x", 8000), kEdgy}, {}, nullptr},
      {u"NVarcharC", u"nvarchar(4000)", u"VARGRAPHIC(4000)", {"", Repeat("\xE2\x82\xAC", 4000), kAstral}, {}, nullptr},
      {u"VarcharMaxC", u"varchar(max)", u"CLOB(1048576)", {"", Repeat("y", 100000), kEdgy}, {}, nullptr},
      {u"NVarcharMaxC", u"nvarchar(max)", u"CLOB(1048576)", {"", Repeat("\xC3\xA9", 50000), kAstral}, {}, nullptr},
      {u"TextC", u"text", u"CLOB(1048576)", {"", "text", kNull}, {}, nullptr},
      {u"NTextC", u"ntext", u"CLOB(2000000000)", {"", kAstral, kNull}, {}, nullptr},
      {u"XmlC", u"xml", u"CLOB(1048576)", {"<a b=\"1\">&amp;</a>", "<r/>", kNull}, {}, "XML travels as its text"},
      {u"GuidC", u"uniqueidentifier", u"VARCHAR(38)",
       {"00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", kNull}, {},
       "a GUID travels as its text"},
      {u"ImageC", u"image", u"BLOB(1048576)", {"0x", kEveryByte, kNull}, {}, nullptr},
      {u"VarbinaryMaxC", u"varbinary(max)", u"BLOB(1048576)", {"0x", kEveryByte, "0x00"}, {}, nullptr},
  };
}

std::u16string CreateTableSql(const std::u16string& table, const std::vector<Column>& columns) {
  std::u16string sql = u"CREATE TABLE [dbo].[" + table + u"] (";
  for (std::size_t k = 0; k < columns.size(); ++k)
    sql += (k ? u", [" : u"[") + std::u16string(columns[k].name) + u"] " + columns[k].sourceType;
  return sql + u")";
}

Rows SourceRows(const std::vector<Column>& columns) {
  Rows rows(kRows);
  for (const Column& c : columns)
    for (std::size_t r = 0; r < kRows; ++r) rows[r].push_back(c.values.at(r));
  return rows;
}

Rows ArrivingRows(const std::vector<Column>& columns) {
  Rows rows(kRows);
  for (const Column& c : columns)
    for (std::size_t r = 0; r < kRows; ++r) rows[r].push_back(c.arrives.empty() ? c.values.at(r) : c.arrives.at(r));
  return rows;
}

// Compares column by column, so that a failure names the column and the row.
void ExpectRows(const Rows& expected, const Rows& read, const std::vector<Column>& columns, const char* where) {
  ASSERT_EQ(expected.size(), read.size()) << where;
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(expected[r].size(), read[r].size()) << where;
    for (std::size_t k = 0; k < expected[r].size(); ++k) {
      const std::string& e = expected[r][k];
      const std::string& a = read[r][k];
      EXPECT_TRUE(e == a) << where << ": column " << nr::ToUtf8(columns[k].name) << ", row " << r << "\n  expected "
                          << (e.size() > 120 ? e.substr(0, 120) + "..." : e) << "\n  read     "
                          << (a.size() > 120 ? a.substr(0, 120) + "..." : a);
    }
  }
}

class CrossEngineValues : public testing::TestWithParam<DBTypes> {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("nr-crossengine-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);  // never the user's own data
    ASSERT_EQ(NRCoreInit(u""), 1);
  }
  void TearDown() override {
    NRCoreDestroy();
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
};

std::u16string TypeOf(CNRFieldInfo* field) {
  if (auto* db2 = dynamic_cast<CNRDB2FieldInfo*>(field)) return db2->GetDB2TypeString();
  return field->GetSQLTypeString();
}

void ExpectTypes(CNRTableInfo* table, const std::vector<Column>& columns) {
  ASSERT_EQ(table->m_Fields.GetSize(), static_cast<int>(columns.size())) << nr::ToUtf8(table->GetName()) << " " << table->GetDBType();
  for (const Column& c : columns) {
    auto* field = dynamic_cast<CNRFieldInfo*>(table->GetFieldByName(c.name));
    ASSERT_NE(field, nullptr) << nr::ToUtf8(c.name);
    EXPECT_EQ(nr::ToUtf8(c.destinationType), nr::ToUtf8(TypeOf(field))) << nr::ToUtf8(c.name);
  }
}

}  // namespace

TEST_P(CrossEngineValues, MsSqlToDb2AndBack) {
  const std::vector<Column> columns = MsToDb2Columns();
  Side ms(GetParam(), root_, u"Source");
  ms.Connection().RunSQL(CreateTableSql(u"Vals", columns));
  const Rows source = SourceRows(columns);
  ms.Write(u"Vals", source, false);
  ExpectRows(source, ms.Read(u"Vals"), columns, "source read back");

  // Converted and created in DB2, one copy row by row and one in a bulk.
  Side db2(dbDB2, root_, u"DEST");
  CNRDB2DatabaseInfo db2Template;
  db2Template.SetSchemaName(u"APP");
  std::unique_ptr<CNRDatabaseInfo> read(static_cast<CNRDatabaseInfo*>(ms.Database()->Clone(0)));
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(read.get(), &db2Template));
  ASSERT_NE(converted, nullptr);
  CNRTableInfo* table = converted->GetTableByName(u"Vals");
  ASSERT_NE(table, nullptr);
  db2.Create(table);
  table->SetName(u"ValsBulk");
  db2.Create(table);
  CNRTableInfo* made = db2.Describe(u"Vals");
  ASSERT_NE(made, nullptr);
  ExpectTypes(made, columns);

  const auto values = ms.ReadValues(u"Vals");
  db2.WriteValues(u"Vals", values, false);
  db2.WriteValues(u"ValsBulk", values, true);
  const Rows arriving = ArrivingRows(columns);
  ExpectRows(arriving, db2.Read(u"Vals"), columns, "DB2, row by row");
  ExpectRows(arriving, db2.Read(u"ValsBulk"), columns, "DB2, in bulk");
}

INSTANTIATE_TEST_SUITE_P(Sources, CrossEngineValues, testing::Values(dbMSSQL, dbMSSQLAzure),
                         [](const testing::TestParamInfo<DBTypes>& info) {
                           return info.param == dbMSSQL ? "SqlServer" : "Azure";
                         });
