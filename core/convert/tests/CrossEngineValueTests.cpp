// Extreme values of every type carried between the engines as the copy engine carries them:
// MS SQL Server -> DB2, Azure SQL -> DB2, DB2 -> MS SQL Server, and what came from MS SQL
// Server back again. Each column names the type it becomes and every value it arrives as;
// where either differs from the source, `why` says what the type change does to it.

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/tests/CrossEngineSupport.h"
#include "engines/NRException.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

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
  // Converted back to MS SQL Server (MS SQL Server columns only): the type and the values that
  // arrive there; empty: the source's type or values.
  const char16_t* backType = nullptr;
  std::vector<std::string> back = {};
  const char* whyBack = nullptr;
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

// The binary form of a text (given in UTF-8): its UTF-16 units, little-endian.
std::string HexOf(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "0x";
  for (char16_t unit : nr::FromUtf8(text))
    for (int b : {unit & 0xFF, unit >> 8}) out += {hex[b >> 4], hex[b & 15]};
  return out;
}

// MS SQL Server (and Azure SQL) columns as they arrive in DB2, and back in MS SQL Server.
std::vector<Column> MsToDb2Columns() {
  const std::string longY = Repeat("y", 100000), longE = Repeat("\xC3\xA9", 50000);
  return {
      {u"ID", u"int NOT NULL PRIMARY KEY", u"BIGINT", {"1", "2", "3"}, {}, "INT widens to BIGINT", u"bigint"},
      {u"TinyC", u"tinyint", u"SMALLINT", {"0", "255", kNull}, {}, nullptr, u"int", {}, "SMALLINT widens to INT"},
      {u"BitC", u"bit", u"SMALLINT", {"0", "1", kNull}, {}, "a bit is the number 0 or 1", u"int"},
      {u"SmallC", u"smallint", u"SMALLINT", {"-32768", "32767", kNull}, {}, nullptr, u"int"},
      {u"IntC", u"int", u"BIGINT", {"-2147483648", "2147483647", kNull}, {}, nullptr, u"bigint"},
      {u"BigC", u"bigint", u"BIGINT", {"-9223372036854775808", "9223372036854775807", kNull}, {}, nullptr},
      {u"FloatC", u"float", u"DOUBLE", {"-1.7976931348623157e+308", "2.2250738585072014e-308", "0"}, {}, nullptr},
      {u"RealC", u"real", u"REAL", {"-3.4028235e+38", "1.1754944e-38", kNull}, {}, nullptr},
      {u"Dec31", u"decimal(31,10)", u"DECIMAL(31,10)",
       {"-999999999999999999999.9999999999", "0.0000000001", kNull}, {}, nullptr},
      // DB2 holds 31 digits: a wider column is narrowed to 31, and a value that does not fit is refused.
      {u"Dec38", u"decimal(38,0)", u"DECIMAL(31)", {"-9999999999999999999999999999999", "1", kNull}, {},
       "DECIMAL(38) narrows to DB2's 31 digits", u"decimal(31,0)"},
      {u"NumC", u"numeric(31,31)", u"DECIMAL(31,31)",
       {"-0.9999999999999999999999999999999", "0.0000000000000000000000000000000", kNull}, {},
       "DB2 names NUMERIC as DECIMAL", u"decimal(31,31)"},
      {u"SmallMoneyC", u"smallmoney", u"DECIMAL(10,4)", {"-214748.3648", "214748.3647", kNull}, {}, nullptr,
       u"decimal(10,4)"},
      {u"MoneyC", u"money", u"DECIMAL(19,4)", {"-922337203685477.5808", "922337203685477.5807", "22.5000"}, {},
       nullptr, u"decimal(19,4)"},
      {u"DateC", u"date", u"DATE", {"0001-01-01", "9999-12-31", kNull},
       {"0001-01-01 00:00:00", "9999-12-31 00:00:00", kNull}, "DB2 hands out a DATE as a date-time at midnight",
       u"datetime", {"0001-01-01 00:00:00", "9999-12-31 00:00:00", kNull},
       "DATE comes back as DATETIME, which the server holds from the year 1753 on"},
      {u"DateTimeC", u"datetime", u"TIMESTAMP", {"1753-01-01 00:00:00.000", "9999-12-31 23:59:59.997", kNull},
       {"1753-01-01 00:00:00.000000", "9999-12-31 23:59:59.997000", kNull}, "TIMESTAMP reads with 6 fractional digits",
       u"datetime2(6)", {"1753-01-01 00:00:00.000000", "9999-12-31 23:59:59.997000", kNull}},
      {u"SmallDateTimeC", u"smalldatetime", u"TIMESTAMP", {"1900-01-01 00:00:00", "2079-06-06 23:59:00", kNull},
       {"1900-01-01 00:00:00.000000", "2079-06-06 23:59:00.000000", kNull}, "TIMESTAMP reads with 6 fractional digits",
       u"datetime2(6)", {"1900-01-01 00:00:00.000000", "2079-06-06 23:59:00.000000", kNull}},
      {u"DateTime2C", u"datetime2(7)", u"TIMESTAMP(7)", {"0001-01-01 00:00:00.0000000", "9999-12-31 23:59:59.9999999",
       kNull}, {}, "DATETIME2 becomes TIMESTAMP with its 7 digits"},
      {u"OffsetC", u"datetimeoffset(7)", u"TIMESTAMP(7)",
       {"0001-01-01 00:00:00.0000000 +14:00", "9999-12-31 23:59:59.9999999 -14:00", kNull},
       {"0001-01-01 00:00:00.0000000", "9999-12-31 23:59:59.9999999", kNull},
       "DATETIMEOFFSET becomes TIMESTAMP: the clock time, as a cast to DATETIME2 keeps it, without the offset",
       u"datetime2(7)", {"0001-01-01 00:00:00.0000000", "9999-12-31 23:59:59.9999999", kNull}},
      {u"TimeC", u"time(7)", u"TIME", {"00:00:00.0000000", "23:59:59.9999999", kNull}, {"00:00:00", "23:59:59", kNull},
       "DB2's TIME holds whole seconds", u"time(0)", {"00:00:00", "23:59:59", kNull}},
      // char(n) and nchar(n) hold their values padded to n, as the server keeps them.
      {u"CharC", u"char(10)", u"VARCHAR(10)", {"          ", "abcdefghij", kNull}, {}, "CHAR becomes VARCHAR",
       u"varchar(10)"},
      {u"NCharC", u"nchar(10)", u"VARGRAPHIC(10)", {"          ", "\xF0\x9F\x98\x80\xE2\x82\xAC       ", kNull}, {},
       "NCHAR becomes VARGRAPHIC", u"varchar(10)", {}, "VARGRAPHIC comes back as VARCHAR"},
      {u"VarcharC", u"varchar(8000)", u"VARCHAR(8000)", {"", Repeat("x", 8000), kEdgy}, {}, nullptr},
      {u"NVarcharC", u"nvarchar(4000)", u"VARGRAPHIC(4000)", {"", Repeat("\xE2\x82\xAC", 4000), kAstral}, {}, nullptr,
       u"varchar(4000)", {}, "VARGRAPHIC comes back as VARCHAR"},
      // Character large objects come back as IMAGE: the text arrives as its UTF-16LE units.
      {u"VarcharMaxC", u"varchar(max)", u"CLOB(2147483647)", {"", longY, kEdgy}, {}, nullptr, u"image",
       {"0x", HexOf(longY), HexOf(kEdgy)}, "CLOB comes back as IMAGE"},
      {u"NVarcharMaxC", u"nvarchar(max)", u"DBCLOB(1073741823)", {"", longE, kAstral}, {}, nullptr, u"image",
       {"0x", HexOf(longE), HexOf(kAstral)}, "DBCLOB comes back as IMAGE"},
      {u"TextC", u"text", u"CLOB(2147483647)", {"", "text", kNull}, {}, nullptr, u"image", {"0x", HexOf("text"), kNull},
       "CLOB comes back as IMAGE"},
      {u"NTextC", u"ntext", u"DBCLOB(1073741823)", {"", kAstral, kNull}, {}, nullptr, u"image",
       {"0x", HexOf(kAstral), kNull}, "DBCLOB comes back as IMAGE"},
      {u"XmlC", u"xml", u"CLOB(2147483647)", {"<a b=\"1\">&amp;</a>", "<r/>", kNull}, {}, "XML travels as its text",
       u"image", {HexOf("<a b=\"1\">&amp;</a>"), HexOf("<r/>"), kNull}, "CLOB comes back as IMAGE"},
      {u"GuidC", u"uniqueidentifier", u"VARCHAR(38)",
       {"00000000-0000-0000-0000-000000000000", "FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF", kNull}, {},
       "a GUID travels as its text", u"varchar(38)"},
      {u"ImageC", u"image", u"BLOB(2147483647)", {"0x", kEveryByte, kNull}, {}, nullptr},
      // Bytes kept as bytes: CHAR and VARCHAR FOR BIT DATA, which DB2 reads back as its binary strings.
      {u"BinaryC", u"binary(4)", u"BINARY(4)", {"0x00000000", "0xFF00FF00", kNull}, {},
       "BINARY becomes CHAR(4) FOR BIT DATA"},
      {u"VarbinaryC", u"varbinary(16)", u"VARBINARY(16)", {"0x", "0x00FF00FF00FF00FF00FF00FF00FF00FF", "0x00"}, {},
       "VARBINARY becomes VARCHAR(16) FOR BIT DATA"},
      {u"VarbinaryMaxC", u"varbinary(max)", u"BLOB(2147483647)", {"0x", kEveryByte, "0x00"}, {}, nullptr, u"image", {},
       "BLOB comes back as IMAGE"},
  };
}

// DB2 columns as they arrive in MS SQL Server.
std::vector<Column> Db2ToMsColumns() {
  return {
      {u"ID", u"INTEGER NOT NULL PRIMARY KEY", u"bigint", {"1", "2", "3"}, {}, "INTEGER widens to BIGINT"},
      {u"SMALLC", u"SMALLINT", u"int", {"-32768", "32767", kNull}, {}, "SMALLINT widens to INT"},
      {u"INTC", u"INTEGER", u"bigint", {"-2147483648", "2147483647", kNull}, {}, nullptr},
      {u"BIGC", u"BIGINT", u"bigint", {"-9223372036854775808", "9223372036854775807", kNull}, {}, nullptr},
      {u"DECC", u"DECIMAL(31,10)", u"decimal(31,10)", {"-999999999999999999999.9999999999", "0.0000000001", kNull}, {},
       nullptr},
      {u"NUMC", u"NUMERIC(31,0)", u"decimal(31,0)", {"-9999999999999999999999999999999", "9999999999999999999999999999999",
       kNull}, {}, nullptr},
      {u"DFC", u"DECFLOAT(34)", u"float", {"0.1", "1234567890123456789012345678901234", kNull},
       {"0.1", "1.2345678901234568e+33", kNull}, "DECFLOAT becomes FLOAT: 17 significant digits"},
      {u"REALC", u"REAL", u"real", {"-3.4028235e+38", "1.1754944e-38", kNull}, {}, nullptr},
      {u"DBLC", u"DOUBLE", u"float", {"-1.7976931348623157e+308", "2.2250738585072014e-308", kNull}, {}, nullptr},
      {u"DATEC", u"DATE", u"datetime", {"1753-01-01 00:00:00", "9999-12-31 00:00:00", kNull}, {},
       "DATE becomes DATETIME, which the server holds from the year 1753 on"},
      {u"TIMEC", u"TIME", u"time(0)", {"00:00:00", "23:59:59", kNull}, {}, nullptr},
      {u"TS7C", u"TIMESTAMP(7)", u"datetime2(7)", {"0001-01-01 00:00:00.0000000", "9999-12-31 23:59:59.9999999",
       kNull}, {}, nullptr},
      {u"BITC", u"CHAR(4) FOR BIT DATA", u"binary(4)", {"0x00000000", "0xFF00FF00", kNull}, {}, nullptr},
      {u"VBITC", u"VARCHAR(16) FOR BIT DATA", u"varbinary(16)", {"0x", "0x00FF00FF00FF00FF00FF00FF00FF00FF", kNull}, {},
       nullptr},
      {u"TSC", u"TIMESTAMP", u"datetime2(6)", {"0001-01-01 00:00:00.000000", "9999-12-31 23:59:59.999999", kNull}, {},
       nullptr},
      {u"CHARC", u"CHARACTER(10)", u"char(10)", {"          ", "abcdefghij", kNull}, {}, nullptr},
      {u"VCC", u"VARCHAR(8000)", u"varchar(8000)", {"", Repeat("x", 8000), kEdgy}, {}, nullptr},
      {u"LONGVCC", u"VARCHAR(32672)", u"varchar(max)", {"", Repeat("\xC3\xA9", 32672), kAstral}, {},
       "longer than 8000: VARCHAR(MAX)"},
      {u"GRC", u"GRAPHIC(10)", u"char(10)", {"          ", "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"
       "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", kNull}, {}, "GRAPHIC becomes CHAR"},
      {u"VGC", u"VARGRAPHIC(16336)", u"varchar(max)", {"", Repeat("\xE2\x82\xAC", 16336), kAstral}, {},
       "VARGRAPHIC becomes VARCHAR, longer than 8000: VARCHAR(MAX)"},
      {u"CLOBC", u"CLOB(1M)", u"image", {"", kEdgy, kNull}, {"0x", HexOf(kEdgy), kNull},
       "CLOB becomes IMAGE: the text arrives as its UTF-16LE units"},
      {u"DBCLOBC", u"DBCLOB(1000)", u"image", {"", kAstral, kNull}, {"0x", HexOf(kAstral), kNull},
       "DBCLOB becomes IMAGE: the text arrives as its UTF-16LE units"},
      {u"BLOBC", u"BLOB(1M)", u"image", {"0x", kEveryByte, kNull}, {}, nullptr},
      {u"XMLC", u"XML", u"xml", {"<r a=\"&amp;\"/>", "<r/>", kNull}, {}, nullptr},
  };
}

// CREATE TABLE in MS SQL Server's brackets or DB2's double quotes.
std::u16string CreateTableSql(const std::u16string& table, const std::vector<Column>& columns, bool db2) {
  const std::u16string open = db2 ? u"\"" : u"[", close = db2 ? u"\"" : u"]";
  std::u16string sql = u"CREATE TABLE " + open + (db2 ? u"APP" : u"dbo") + close + u"." + open + table + close + u" (";
  for (std::size_t k = 0; k < columns.size(); ++k)
    sql += (k ? u", " : u"") + open + columns[k].name + close + u" " + columns[k].sourceType;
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

// The columns as they come back in MS SQL Server: the back types and values where given.
std::vector<Column> BackColumns(const std::vector<Column>& columns) {
  std::vector<Column> back;
  for (const Column& c : columns) {
    Column b = c;
    b.destinationType = c.backType ? c.backType : c.sourceType;
    b.arrives = c.back;
    back.push_back(b);
  }
  return back;
}

bool IsReal(const char16_t* type) {
  if (!type) return false;
  std::string name = nr::ToUtf8(type);
  for (char& ch : name) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return name == "real";
}
bool IsReal(const Column& c) { return IsReal(c.sourceType) || IsReal(c.destinationType) || IsReal(c.backType); }

// Two texts of one value: a REAL holds a single, which the engines write in different lengths
// (its shortest text, or the exact double it widens to), so it compares as the single it is.
bool SameValue(const std::string& e, const std::string& a, bool single) {
  if (e == a) return true;
  if (!single || e == kNull || a == kNull) return false;
  char* endE = nullptr;
  char* endA = nullptr;
  const float fe = std::strtof(e.c_str(), &endE);
  const float fa = std::strtof(a.c_str(), &endA);
  return *endE == '\0' && *endA == '\0' && fe == fa;
}

// Compares column by column, so that a failure names the column and the row.
void ExpectRows(const Rows& expected, const Rows& read, const std::vector<Column>& columns, const char* where) {
  ASSERT_EQ(expected.size(), read.size()) << where;
  for (std::size_t r = 0; r < expected.size(); ++r) {
    ASSERT_EQ(expected[r].size(), read[r].size()) << where;
    for (std::size_t k = 0; k < expected[r].size(); ++k) {
      const std::string& e = expected[r][k];
      const std::string& a = read[r][k];
      EXPECT_TRUE(SameValue(e, a, IsReal(columns[k]))) << where << ": column " << nr::ToUtf8(columns[k].name) << ", row " << r << "\n  expected "
                          << (e.size() > 120 ? e.substr(0, 120) + "..." : e) << "\n  read     "
                          << (a.size() > 120 ? a.substr(0, 120) + "..." : a);
    }
  }
}

class CrossEngineTest : public crossengine::CoreTest {
 protected:
  // The table made in the MS SQL Server family (kind), filled and read back, carried to DB2
  // and from there back to the same kind.
  void ToDb2AndBack(DBTypes kind, const std::u16string& table, const std::vector<Column>& columns);
  // The table made in DB2, filled and read back, carried to MS SQL Server.
  void FromDb2(const std::u16string& table, const std::vector<Column>& columns);
};

class CrossEngineValues : public CrossEngineTest, public testing::WithParamInterface<DBTypes> {};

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

// The table of the source read through its engine, converted, created in the destination
// (once more as table + "Bulk") and written there row by row and in one bulk.
void Carry(Side& from, Side& to, const std::u16string& name, const std::vector<Column>& columns) {
  std::unique_ptr<CNRDatabaseInfo> destination(g_ClassFactory.CreateDatabaseInfo(to.Kind()));
  destination->SetSchemaName(to.Kind() == dbDB2 ? u"APP" : u"dbo");
  std::unique_ptr<CNRDatabaseInfo> read(static_cast<CNRDatabaseInfo*>(from.Database()->Clone(0)));
  std::unique_ptr<CNRDatabaseInfo> converted(CNRCoreConvertDatabase::Convert(read.get(), destination.get()));
  ASSERT_NE(converted, nullptr);
  CNRTableInfo* table = converted->GetTableByName(name);
  ASSERT_NE(table, nullptr);
  to.Create(table);
  table->SetName(name + u"Bulk");
  to.Create(table);
  CNRTableInfo* made = to.Describe(name);
  ASSERT_NE(made, nullptr);
  ExpectTypes(made, columns);

  const auto values = from.ReadValues(name);
  to.WriteValues(name, values, false);
  to.WriteValues(name + u"Bulk", values, true);
  const Rows arriving = ArrivingRows(columns);
  ExpectRows(arriving, to.Read(name), columns, "row by row");
  ExpectRows(arriving, to.Read(name + u"Bulk"), columns, "in bulk");
}

void CrossEngineTest::ToDb2AndBack(DBTypes kind, const std::u16string& table, const std::vector<Column>& columns) {
  Side ms(kind, root_, u"Source");
  ms.Connection().RunSQL(CreateTableSql(table, columns, false));
  const Rows source = SourceRows(columns);
  ms.Write(table, source, false);
  ExpectRows(source, ms.Read(table), columns, "source read back");

  Side db2(dbDB2, root_, u"DEST");
  {
    SCOPED_TRACE("to DB2");
    Carry(ms, db2, table, columns);
  }
  // What came from MS SQL Server goes back: the original types and values where the maps allow.
  SCOPED_TRACE("back from DB2");
  Side back(kind, root_, u"Back");
  Carry(db2, back, table, BackColumns(columns));
}

void CrossEngineTest::FromDb2(const std::u16string& table, const std::vector<Column>& columns) {
  Side db2(dbDB2, root_, u"SOURCE");
  db2::Connect(root_, u"SOURCE", u"APP")->Execute(CreateTableSql(table, columns, true));
  const Rows source = SourceRows(columns);
  db2.Write(table, source, false);
  ExpectRows(source, db2.Read(table), columns, "source read back");
  Side ms(dbMSSQL, root_, u"Dest");
  Carry(db2, ms, table, columns);
}

TEST_P(CrossEngineValues, MsSqlToDb2AndBack) { ToDb2AndBack(GetParam(), u"Vals", MsToDb2Columns()); }

INSTANTIATE_TEST_SUITE_P(Sources, CrossEngineValues, testing::Values(dbMSSQL, dbMSSQLAzure),
                         [](const testing::TestParamInfo<DBTypes>& info) {
                           return info.param == dbMSSQL ? "SqlServer" : "Azure";
                         });

TEST_F(CrossEngineTest, Db2ToMsSql) { FromDb2(u"VALS", Db2ToMsColumns()); }

// Large objects of several megabytes, far above DB2's default size of 1 MB, arrive whole:
// pictures byte for byte, texts character for character, MS SQL Server -> DB2 -> MS SQL
// Server and DB2 -> MS SQL Server. The third row is one byte (one unit) above 1 MB.
std::string LargeBytes(std::size_t size, unsigned seed) {
  static const char* hex = "0123456789ABCDEF";
  std::mt19937 random(seed);
  std::string out = "0x";
  out.reserve(2 + 2 * size);
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned b = random() & 255;
    out += {hex[b >> 4], hex[b & 15]};
  }
  return out;
}

// Printable ASCII with line breaks, quotes and a backslash, as a code-page text holds it.
std::string LargeText(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  static const std::string kChars = "abcXYZ 0189'\"\\\r\n\t<>&;,.";
  std::string out(size, ' ');
  for (char& c : out) c = kChars[random() % kChars.size()];
  return out;
}

// Unicode text of `units` UTF-16 units: one-, two-, three- and four-byte UTF-8 forms.
std::string LargeUnicode(std::size_t units) {
  static const std::string kUnit = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";  // a é € 😀: 5 units
  std::string out;
  for (std::size_t i = 0; i < units / 5; ++i) out += kUnit;
  return out + std::string(units % 5, 'z');
}

constexpr std::size_t kMiB = 1048576;

// A 3 MB and a 1.5 MB value of each kind (a picture, a code-page text, a Unicode text), and
// one just above 1 MB in each of the other source types of the same large objects.
std::vector<Column> LargeMsColumns() {
  const std::string pic3 = LargeBytes(3 * kMiB, 1), pic15 = LargeBytes(3 * kMiB / 2, 2), picEdge = LargeBytes(kMiB + 1, 3);
  const std::string text3 = LargeText(3 * kMiB, 4), text15 = LargeText(3 * kMiB / 2, 5), textEdge = LargeText(kMiB + 1, 6);
  const std::string wide3 = LargeUnicode(3 * kMiB / 2), wide12 = LargeUnicode(1200000), wideEdge = LargeUnicode(kMiB + 1);
  return {
      {u"ID", u"int NOT NULL PRIMARY KEY", u"BIGINT", {"1", "2", "3"}, {}, nullptr, u"bigint"},
      {u"Picture", u"image", u"BLOB(2147483647)", {pic3, pic15, kNull}, {}, nullptr},
      {u"Data", u"varbinary(max)", u"BLOB(2147483647)", {kNull, "0x", picEdge}, {}, nullptr, u"image"},
      {u"Body", u"text", u"CLOB(2147483647)", {text3, text15, kNull}, {}, nullptr, u"image",
       {HexOf(text3), HexOf(text15), kNull}, "CLOB comes back as IMAGE"},
      {u"Doc", u"varchar(max)", u"CLOB(2147483647)", {textEdge, kNull, ""}, {}, nullptr, u"image",
       {HexOf(textEdge), kNull, "0x"}, "CLOB comes back as IMAGE"},
      {u"Wide", u"nvarchar(max)", u"DBCLOB(1073741823)", {wide3, kNull, wide12}, {}, nullptr, u"image",
       {HexOf(wide3), kNull, HexOf(wide12)}, "DBCLOB comes back as IMAGE"},
      {u"Note", u"ntext", u"DBCLOB(1073741823)", {"", wideEdge, kNull}, {}, nullptr, u"image",
       {"0x", HexOf(wideEdge), kNull}, "DBCLOB comes back as IMAGE"},
  };
}

std::vector<Column> LargeDb2Columns() {
  const std::string pic3 = LargeBytes(3 * kMiB, 7), text3 = LargeText(3 * kMiB, 8), wide3 = LargeUnicode(3 * kMiB / 2);
  return {
      {u"ID", u"INTEGER NOT NULL PRIMARY KEY", u"bigint", {"1", "2", "3"}, {}, nullptr},
      {u"PICTURE", u"BLOB(2G)", u"image", {pic3, "0x", kNull}, {}, nullptr},
      {u"SIZED", u"BLOB(5M)", u"image", {kNull, pic3, "0x00"}, {}, nullptr},
      {u"BODY", u"CLOB(2G)", u"image", {text3, "", kNull}, {HexOf(text3), "0x", kNull}, "CLOB becomes IMAGE"},
      {u"WIDE", u"DBCLOB(1G)", u"image", {kNull, wide3, ""}, {kNull, HexOf(wide3), "0x"}, "DBCLOB becomes IMAGE"},
  };
}

// Azure SQL shares the engine and the conversion with MS SQL Server: one of them carries the
// large values (the suite above covers both for every type).
TEST_F(CrossEngineTest, LargeObjectsArriveWholeInDb2AndBack) { ToDb2AndBack(dbMSSQL, u"Large", LargeMsColumns()); }

TEST_F(CrossEngineTest, Db2LargeObjectsArriveWholeInMsSql) { FromDb2(u"LARGE", LargeDb2Columns()); }

// A column that is not a DB2 field is reported, and no table is left behind.
TEST_F(CrossEngineTest, Db2RefusesATableWithAColumnItCannotWrite) {
  Side db2(dbDB2, root_, u"MIXED");
  CNRDB2TableInfo table;
  table.SetName(u"MIXED");
  auto* id = new CNRDB2FieldInfo;
  id->SetName(u"ID");
  id->SetSQLType(u"INTEGER");
  table.m_Fields.Add(id);
  auto* other = new CNRMSSQLFieldInfo;
  other->SetName(u"OTHER");
  other->SetSQLType(u"int");
  table.m_Fields.Add(other);
  try {
    db2.Create(&table);
    ADD_FAILURE() << "the table was made without its column";
  } catch (CNRException& e) {
    EXPECT_NE(e.GetErrString().find(u"OTHER"), std::u16string::npos) << nr::ToUtf8(e.GetErrString());
  }
  EXPECT_EQ(db2.Database()->GetTableByName(u"MIXED"), nullptr);
}
