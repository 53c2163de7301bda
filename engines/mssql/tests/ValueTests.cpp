// Values written through the MS SQL Server stand-in's recordsets come back as they went in:
// binary bytes (also empty ones), one by one and in bulk, and in the diff statements.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/text/Text.h"
#include "engines/mssql/live/NRMSSQLEngine.h"
#include "engines/mssql/live/NRMSSQLQuery.h"
#include "engines/mssql/live/NRMSSQLRecordset.h"
#include "engines/mssql/live/NRMSSQLTable.h"
#include "engines/mssql/live/NRMSSQLTableSet.h"
#include "standins/mssql/api/MsServer.h"
#include "standins/mssql/tests/TestServer.h"

namespace {

// Checks that binary, text and numeric values written through recordsets or T-SQL text come back
// unchanged or in the column's own precision. MsValues gives the tests a Bytes database, one
// connection and the Blobs table; tests needing other columns create further tables there. A
// single row goes through AddNew, SetFieldValue and Update; a bulk send calls AddBulk per row
// buffer, then SetBulkRows and one Update. Readers call GetNextRecordset after Create, before
// fetching fields. Bytes returns an empty vector for a null pointer or missing data, so telling
// null from empty takes a separate IsNULL check.
std::vector<std::uint8_t> Bytes(const CNRVariant* v) {
  std::uint32_t length = 0;
  const std::uint8_t* data = v ? v->GetRawData(length) : nullptr;
  return data ? std::vector<std::uint8_t>(data, data + length) : std::vector<std::uint8_t>();
}

class MsValues : public ::testing::Test {
 protected:
  void SetUp() override {
    info_.SetHostName(u"values");
    // Connects before the database name is set, because NewDB has yet to create Bytes; conn_ is
    // created after the name is in place.
    CNRMSSQLDatabaseConnection server;
    server.Create(&info_);
    server.NewDB(u"Bytes");
    info_.SetDatabaseName(u"Bytes");
    conn_.Create(&info_);
    conn_.RunSQL(
        u"CREATE TABLE [dbo].[Blobs] ([ID] int NOT NULL PRIMARY KEY, [Bin] binary(4) NULL, [VarBin] varbinary(16) NULL, "
        u"[Max] varbinary(max) NULL, [Img] image NULL, [Cash] money NULL, [Small] smallmoney NULL)");
    tables_.Create(&conn_);
    table_.Create(&tables_, u"Blobs", u"dbo", 0);
  }

  // Every row read back, in key order.
  std::vector<std::vector<CNRVariant>> ReadAll() {
    CNRMSSQLRecordset rs;
    rs.Create(&table_, nullptr, 1);
    // One call without a page size is enough for the few rows these tests write.
    rs.GetNextRecordset(&table_, nullptr, 0);
    std::vector<std::vector<CNRVariant>> rows;
    for (rs.MoveFirst(); !rs.GetEOF(); rs.MoveNext()) {
      rows.emplace_back();
      // Values are copied out because rs and its current row are gone once the function returns.
      for (int k = 0; k < rs.GetFieldCount(); ++k) rows.back().push_back(*rs.GetFieldValue(k));
    }
    return rows;
  }

  // Members are destroyed in reverse order, so the table goes before its table set, that before
  // the connection, and the data root last. Keep this order when adding members.
  nr::mssql::test::TempDataRoot root_;
  CNRMSSQLDatabaseConnectionInfo info_;
  CNRMSSQLDatabaseConnection conn_;
  CNRMSSQLTableSet tables_;
  CNRMSSQLTable table_;
};

// Four bytes, the full length of the binary(4) column, so the server's zero padding cannot change
// the comparison.
const std::vector<std::uint8_t> kZeroes{0, 0, 0, 0};
// Zero bytes at the start and in the middle would cut the value short if it were handled as a C
// string, and bytes from 0x80 up would suffer from a text conversion.
const std::vector<std::uint8_t> kMixed{0x00, 0xFF, 0x41, 0x00, 0x80, 0x7F};

CNRVariant Binary(const std::vector<std::uint8_t>& bytes) {
  // An empty vector's data() may be null, which could pass for a null value, so an empty binary
  // gets a real address with length 0.
  static const std::uint8_t kNone = 0;
  return CNRVariant(bytes.empty() ? &kNone : bytes.data(), static_cast<std::uint32_t>(bytes.size()), dtBinary);
}

}  // namespace

// Across the single row and the bulk rows, VarBin, Max and Img each receive both mixed bytes and
// an empty value, so every variable-length column is tried with both.
TEST_F(MsValues, BinaryBytesSurviveOneByOneAndInBulk) {
  CNRMSSQLRecordset rs;
  rs.Create(&table_, nullptr, 1);
  CNRVariant id(std::u16string(u"1"), dtNumber), zeroes = Binary(kZeroes), mixed = Binary(kMixed), empty = Binary({});
  rs.AddNew();
  rs.SetFieldValue(0, &id);
  rs.SetFieldValue(1, &zeroes);
  rs.SetFieldValue(2, &mixed);
  rs.SetFieldValue(3, &empty);
  rs.SetFieldValue(4, &mixed);
  rs.Update(1);
  // The insert statement spells binary as hex digits: the bytes 00 FF 41 00 80 7F become
  // 0x00FF4100807F.
  EXPECT_NE(rs.getDiffQuery(qtInsert).find(u"0x00FF4100807F"), std::u16string::npos) << nr::ToUtf8(rs.getDiffQuery(qtInsert));

  // Seven values per row, one for each column of Blobs. The row list holds raw pointers into these
  // vectors, so they are sized up front and must stay in place until Update.
  std::vector<std::vector<CNRVariant>> buffers(2, std::vector<CNRVariant>(7));
  CNRRecordset::BulkRows rows;
  for (int r = 0; r < 2; ++r) {
    rs.AddBulk(buffers[r].data());
    CNRVariant key(2 + r, dtNumber);
    for (auto [k, v] : {std::pair{0, &key}, {1, &zeroes}, {2, &empty}, {3, &mixed}, {4, &empty}}) {
      rs.SetFieldValue(k, v);
      // The row's buffer is filled next to the field call, since SetBulkRows is handed the
      // buffers; positions 5 and 6 stay as constructed.
      buffers[r][k] = *v;
    }
    rows.push_back(buffers[r].data());
  }
  rs.SetBulkRows(rows);
  rs.Update(1);

  auto read = ReadAll();
  // One row written singly plus two in bulk, with keys 1, 2 and 3, so read[0] is the single row.
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(Bytes(&read[0][1]), kZeroes);
  EXPECT_EQ(Bytes(&read[0][2]), kMixed);
  EXPECT_FALSE(read[0][3].IsNULL());  // an empty value is not a null
  EXPECT_EQ(Bytes(&read[0][3]), std::vector<std::uint8_t>());
  EXPECT_EQ(Bytes(&read[0][4]), kMixed);
  for (int r = 1; r < 3; ++r) {
    EXPECT_EQ(Bytes(&read[r][1]), kZeroes);
    EXPECT_FALSE(read[r][2].IsNULL());
    EXPECT_EQ(Bytes(&read[r][3]), kMixed);
    EXPECT_FALSE(read[r][4].IsNULL());
    EXPECT_TRUE(read[r][5].IsNULL());  // not given: the column's default
  }
}

// A text written into a binary column takes one form, plain ASCII or not: its UTF-16 units,
// little-endian, as a text value's own bytes are.
TEST_F(MsValues, TextWrittenIntoABinaryColumnKeepsItsUtf16Units) {
  // Plain ASCII, a euro sign with a surrogate pair, an unpaired surrogate with U+FFFF, and an
  // empty text. A detour through UTF-8 could not carry the unpaired surrogate faithfully.
  const std::u16string texts[] = {u"plain", u"\u20ac \U0001F600", u"\xD83D|\uFFFF", u""};
  CNRMSSQLRecordset rs;
  rs.Create(&table_, nullptr, 1);
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    // Keys run from 1 in the order of texts, so row i read back in key order belongs to texts[i].
    CNRVariant id(nr::ToText(static_cast<std::int64_t>(i + 1)), dtNumber), text(texts[i], dtText);
    rs.AddNew();
    rs.SetFieldValue(0, &id);
    rs.SetFieldValue(3, &text);
    rs.Update(1);
    if (i == 0) {  // the change text writes the same bytes
      // Each letter takes two bytes, low byte first: p is 70 00, l is 6C 00, and so on to n as 6E
      // 00.
      EXPECT_NE(rs.getDiffQuery(qtInsert).find(u"0x70006C00610069006E00"), std::u16string::npos)
          << nr::ToUtf8(rs.getDiffQuery(qtInsert));
    }
  }
  auto read = ReadAll();
  ASSERT_EQ(read.size(), std::size(texts));
  for (std::size_t i = 0; i < std::size(texts); ++i) {
    std::vector<std::uint8_t> units;
    for (char16_t unit : texts[i]) {
      // The expected bytes are built by hand, low byte first: U+20AC gives AC, then 20.
      units.push_back(static_cast<std::uint8_t>(unit & 0xFF));
      units.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    EXPECT_FALSE(read[i][3].IsNULL()) << i;
    EXPECT_EQ(Bytes(&read[i][3]), units) << i;
  }
}

TEST_F(MsValues, MoneyColumnsReportTheServersPrecisionAndScale) {
  CNRTableInfo* info = table_.GetTableInfo();
  // For money, GetSQLLength is expected to be the precision in decimal digits, not the storage
  // size in bytes: 19 digits for money, whose limit 922337203685477.5807 has 15 before the point
  // and 4 after, and 10 for smallmoney.
  for (auto [name, precision] : {std::pair{u"Cash", 19}, {u"Small", 10}}) {
    auto* field = dynamic_cast<CNRFieldInfo*>(info->GetFieldByName(name));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->GetSQLLength(), precision) << nr::ToUtf8(name);
    EXPECT_EQ(field->GetSQLScale(), 4) << nr::ToUtf8(name);
  }
}

TEST_F(MsValues, DiffStatementsKeepLongNegativeNumbersWhole) {
  conn_.RunSQL(u"CREATE TABLE [dbo].[Sums] ([ID] int NOT NULL PRIMARY KEY, [Big] decimal(38,0) NULL, "
               u"[Cash] money NULL, [Frac] decimal(38,37) NULL)");
  CNRMSSQLTable sums;
  sums.Create(&tables_, u"Sums", u"dbo", 0);
  // Each value uses the full digits of its column: 38 digits before the point, the lowest money
  // value, and 37 digits after the point. A double keeps about 17 digits, so any pass through one
  // would show.
  const std::u16string values[] = {u"-99999999999999999999999999999999999999", u"-922337203685477.5808",
                                   u"-9.9999999999999999999999999999999999999"};
  CNRMSSQLRecordset rs;
  rs.Create(&sums, nullptr, 1);
  rs.AddNew();
  CNRVariant id(std::u16string(u"1"), dtNumber);
  rs.SetFieldValue(0, &id);
  for (int k = 0; k < 3; ++k) {
    CNRVariant v(values[k], dtNumber);
    rs.SetFieldValue(k + 1, &v);
  }
  rs.Update(1);
  // Both statements are taken as text first and run afterwards. The delete has to go first: the
  // row from Update still holds ID 1, and the insert would break the primary key.
  const std::u16string insert = rs.getDiffQuery(qtInsert), remove = rs.getDiffQuery(qtDelete);
  ASSERT_EQ(conn_.RunSQL(remove), 1);
  ASSERT_EQ(conn_.RunSQL(insert), 1) << nr::ToUtf8(insert);
  // The same numbers in a WHERE clause and a SET list find and change the row.
  ASSERT_EQ(conn_.RunSQL(u"UPDATE [dbo].[Sums] SET [Cash] = -922337203685477.5807 WHERE [Big] = " + values[0]), 1);

  CNRMSSQLRecordset back;
  back.Create(&sums, nullptr, 1);
  back.GetNextRecordset(&sums, nullptr, 0);
  ASSERT_FALSE(back.GetEOF());
  // The row read here was put in by the diff insert, so these checks cover the statement's
  // literals and not just the recordset's own write.
  EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(1)->GetWideString()), nr::ToUtf8(values[0]));
  EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(2)->GetWideString()), "-922337203685477.5807");
  EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(3)->GetWideString()), nr::ToUtf8(values[2]));
}

// Bulk sends bind texts where they lie and read numbers without the general conversion, and
// reads decode short stored texts themselves: every way gives what the store's own
// conversions give (the texts as a plain query reads them back) and the values as written.
TEST_F(MsValues, BulkTextsAndNumbersComeBackAsTheStoreConvertsThem) {
  conn_.RunSQL(u"CREATE TABLE [dbo].[Mix] ([ID] int NOT NULL PRIMARY KEY, [Txt] nvarchar(max) NULL, [Num] float NULL, "
               u"[Cnt] bigint NULL, [Dec] decimal(12,3) NULL)");
  CNRMSSQLTable mix;
  mix.Create(&tables_, u"Mix", u"dbo", 0);
  const std::u16string longText(300, u'\u00e9');
  // The first four members go to Txt, Num, Cnt and Dec; the *_back members are the texts expected
  // from those number columns. Txt has none because it must come back equal to text.
  struct Case {
    std::u16string text, number, count, exact;
    const char* number_back;  // as the recordset reads the float column back
    const char* count_back;
    const char* exact_back;
  };
  // Spaces around a number are dropped and a decimal comma is accepted, so " 2,5 " in
  // decimal(12,3) returns as 2.500. Texts that are no number, such as abc and 12x, are expected
  // back as given. Floats are expected in the shorter notation: 100000 as 1e+05, but 1000 as it
  // is. 4503599627370495.5 lies just below 2^52, the last range where a double can hold a half.
  const std::vector<Case> cases = {
      {u"plain", u"1.5", u"42", u"1.25", "1.5", "42", "1.250"},
      {u"Zürich — ünïcødé 😀", u" 12 ", u"+7", u" 2,5 ", "12", "7", "2.500"},
      {u"", u"1,5", u"-9223372036854775808", u"-0.001", "1.5", "-9223372036854775808", "-0.001"},
      {u"a\uFFFFb\uFFFE", u"1e3", u"9223372036854775807", u"123456789.123", "1000", "9223372036854775807",
       "123456789.123"},
      {longText, u"abc", u"12x", u"7", "abc", "12x", "7.000"},
      // surrogates without their partner, and U+FFFE in a text too long for a short buffer
      {u"high \xD83D, low \xDE00, the wrong way \xDE00\xD83D, at the end \xD83D", u"2", u"8", u"8", "2", "8", "8.000"},
      {longText + u"\uFFFE\xDBFF", u"3", u"9", u"9", "3", "9", "9.000"},
      {u"\u0800\uFDD0\U0010FFFF", u"-0", u"0", u"0", "0", "0", "0.000"},
      // ASCII runs (read eight bytes at a time) ending at each place of a word and at a text's end
      {u"12345678", u"100000", u"1", u"1", "1e+05", "1", "1.000"},
      {u"customer 12345 Zürich", u"-12345.125", u"2", u"2", "-12345.125", "2", "2.000"},
      {u"1234567ü89abcdefgh€", u"0.1", u"3", u"3", "0.1", "3", "3.000"},
      {u"abcdefghijklmno😀pqrstuvwxyz", u"123456789012.75", u"4", u"4", "123456789012.75", "4", "4.000"},
      {std::u16string(255, u'x'), u"1e16", u"5", u"5", "1e+16", "5", "5.000"},
      {std::u16string(250, u'y') + u"é", u"4503599627370495.5", u"6", u"6", "4503599627370495.5", "6", "6.000"},
  };
  CNRMSSQLRecordset rs;
  rs.Create(&mix, nullptr, 1);
  std::vector<std::vector<CNRVariant>> buffers(cases.size(), std::vector<CNRVariant>(5));
  CNRRecordset::BulkRows rows;
  for (std::size_t r = 0; r < cases.size(); ++r) {
    rs.AddBulk(buffers[r].data());
    // The ID is the case's index, so both reads below, ordered by key, line up with cases.
    const CNRVariant values[] = {CNRVariant(static_cast<int>(r), dtNumber), CNRVariant(cases[r].text, dtText),
                                 CNRVariant(cases[r].number, dtNumber), CNRVariant(cases[r].count, dtNumber),
                                 CNRVariant(cases[r].exact, dtNumber)};
    for (int k = 0; k < 5; ++k) {
      CNRVariant value = values[k];
      rs.SetFieldValue(k, &value);
      buffers[r][static_cast<std::size_t>(k)] = value;
    }
    rows.push_back(buffers[r].data());
  }
  rs.SetBulkRows(rows);
  rs.Update(1);

  // This reads the same texts without a recordset, giving a second result to hold the recordset's
  // own decoding against.
  const auto plain = conn_.Execute(u"SELECT [Txt] FROM [dbo].[Mix] ORDER BY [ID]");
  CNRMSSQLRecordset back;
  back.Create(&mix, nullptr, 1);
  back.GetNextRecordset(&mix, nullptr, 0);
  for (std::size_t r = 0; r < cases.size(); ++r, back.MoveNext()) {
    SCOPED_TRACE(r);
    ASSERT_FALSE(back.GetEOF());
    EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(1)->GetWideString()), nr::ToUtf8(plain.rows.at(r).at(0).AsText()));
    // Compared as UTF-16 units as well, so that unpaired surrogates are checked themselves and not
    // their UTF-8 conversion.
    EXPECT_EQ(std::u16string(back.GetFieldValue(1)->GetWideString()), cases[r].text);
    EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(2)->GetWideString()), cases[r].number_back);
    EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(3)->GetWideString()), cases[r].count_back);
    EXPECT_EQ(nr::ToUtf8(back.GetFieldValue(4)->GetWideString()), cases[r].exact_back);
  }
}

// Exact numeric literals of up to 38 digits in T-SQL text stay exact in every place a value is
// written or compared: an insert, a SET list and a WHERE clause, with a sign and with a scale.
TEST_F(MsValues, LongExactLiteralsInTextStayExact) {
  struct Case {
    const char16_t* type;
    const char16_t* literal;
    const char16_t* near;  // one unit away in the last digit
  };
  const Case cases[] = {
      {u"decimal(38,0)", u"99999999999999999999999999999999999999", u"99999999999999999999999999999999999998"},
      {u"decimal(38,0)", u"-99999999999999999999999999999999999999", u"-99999999999999999999999999999999999998"},
      {u"decimal(38,10)", u"1234567890123456789012345678.0123456789", u"1234567890123456789012345678.0123456788"},
      {u"decimal(38,10)", u"-9999999999999999999999999999.9999999999", u"-9999999999999999999999999999.9999999998"},
      {u"decimal(38,37)", u"-9.9999999999999999999999999999999999999", u"-9.9999999999999999999999999999999999998"},
      {u"numeric(38,38)", u"0.12345678901234567890123456789012345678", u"0.12345678901234567890123456789012345679"},
      {u"decimal(20,2)", u"123456789012345678.91", u"123456789012345678.92"},
      {u"bigint", u"-9223372036854775808", u"-9223372036854775807"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(nr::ToUtf8(c.literal));
    // Each case gets its own table, N1 to N8, because the column type differs.
    const std::u16string table = u"[dbo].[N" + nr::ToText(static_cast<std::int64_t>(++n)) + u"]";
    const std::u16string literal = c.literal, near = c.near;
    conn_.RunSQL(u"CREATE TABLE " + table + u" ([ID] int NOT NULL PRIMARY KEY, [A] " + c.type + u" NULL, [B] " +
                 c.type + u" NULL, [Found] int NULL)");
    conn_.RunSQL(u"INSERT INTO " + table + u" ([ID], [A]) VALUES (1, " + literal + u")");
    // If the comparison lost digits and missed the row, [B] and [Found] would stay null and the
    // checks below would fail.
    conn_.RunSQL(u"UPDATE " + table + u" SET [B] = " + literal + u", [Found] = 1 WHERE [A] = " + literal);
    // This must match nothing. Were the literals rounded to doubles, the 38 nines and their
    // neighbour ending in 8 would be equal and [Found] would turn 2; it also turns 2 if [B] was
    // stored differently from the literal.
    conn_.RunSQL(u"UPDATE " + table + u" SET [Found] = 2 WHERE [A] = " + near + u" OR [B] <> " + literal);
    CNRMSSQLRecordsetQuery read;
    read.Create(&conn_, u"SELECT [A], [B], [Found] FROM " + table, 0);
    ASSERT_EQ(read.GetRecordCount(), 1);
    // The literals are written with as many decimals as the column's scale, so the texts can be
    // compared directly.
    EXPECT_EQ(nr::ToUtf8(read.GetFieldValue(0)->GetWideString()), nr::ToUtf8(literal));
    EXPECT_EQ(nr::ToUtf8(read.GetFieldValue(1)->GetWideString()), nr::ToUtf8(literal));
    EXPECT_EQ(nr::ToUtf8(read.GetFieldValue(2)->GetWideString()), "1");
  }
}

// A REAL holds a single whichever way the engine writes it (one row, in bulk, by an update),
// FLOAT a double; NaN and infinities, which no column of the server holds, are refused.
TEST_F(MsValues, RealsAreWrittenAsSinglesAndNaNIsRefused) {
  conn_.RunSQL(u"CREATE TABLE [dbo].[Reals] ([ID] int NOT NULL PRIMARY KEY, [R] real NULL, [F] float NULL)");
  CNRMSSQLTable reals;
  reals.Create(&tables_, u"Reals", u"dbo", 0);
  CNRMSSQLRecordset rs;
  rs.Create(&reals, nullptr, 1);
  // Fills the row that AddNew or AddBulk has just started, so one of them must come first.
  auto set = [&](int id, const char16_t* real, const char16_t* wide) {
    CNRVariant key(id, dtNumber), r(std::u16string(real), dtNumber), f(std::u16string(wide), dtNumber);
    rs.SetFieldValue(0, &key);
    rs.SetFieldValue(1, &r);
    rs.SetFieldValue(2, &f);
  };
  rs.AddNew();
  set(1, u"0.15000000000000002", u"0.15000000000000002");
  rs.Update(1);
  std::vector<std::vector<CNRVariant>> buffers(2, std::vector<CNRVariant>(3));
  CNRRecordset::BulkRows rows;
  // 16777217 is 2^24 + 1, the first whole number a single cannot hold; it becomes 16777216 in R
  // and stays whole in F.
  const char16_t* bulk[] = {u"16777217", u"0.3333333333333333"};
  for (int r = 0; r < 2; ++r) {
    rs.AddBulk(buffers[r].data());
    set(2 + r, bulk[r], bulk[r]);
    buffers[r] = {CNRVariant(2 + r, dtNumber), CNRVariant(std::u16string(bulk[r]), dtNumber),
                  CNRVariant(std::u16string(bulk[r]), dtNumber)};
    // The pointer is taken after the buffer has been assigned, so it refers to the values to be
    // sent.
    rows.push_back(buffers[r].data());
  }
  rs.SetBulkRows(rows);
  rs.Update(1);

  // The cast widens the stored value and .real reads it as a double, with no number text in
  // between, so a REAL that kept double precision would be noticed.
  auto stored = [&](int id, const char16_t* column) {
    return conn_.Session().Run(u"SELECT CAST([" + std::u16string(column) + u"] AS float) FROM [dbo].[Reals] WHERE [ID] = " +
                               nr::ToText(std::int64_t{id}))
        .rows.at(0)
        .at(0)
        .real;
  };
  // 0.15000000000000002 is the double next to 0.15. As a single it rounds to 0.15f, which differs
  // from it once widened, while F must return it exactly.
  EXPECT_EQ(stored(1, u"R"), static_cast<double>(0.15f));
  EXPECT_EQ(stored(1, u"F"), 0.15000000000000002);
  EXPECT_EQ(stored(2, u"R"), 16777216.0);
  EXPECT_EQ(stored(2, u"F"), 16777217.0);
  EXPECT_EQ(stored(3, u"R"), static_cast<double>(static_cast<float>(1.0 / 3)));

  // An update of the row read back.
  CNRMSSQLRecordset edit;
  edit.Create(&reals, nullptr, 1);
  // Rows come in key order, so the current row is ID 1, the one checked after the update.
  edit.GetNextRecordset(&reals, nullptr, 0);
  ASSERT_FALSE(edit.GetEOF());
  edit.Edit();
  CNRVariant third(std::u16string(u"0.3333333333333333"), dtNumber);
  edit.SetFieldValue(1, &third);
  edit.Update(1);
  EXPECT_EQ(stored(1, u"R"), static_cast<double>(static_cast<float>(1.0 / 3)));

  // What no column holds is refused, one row or in bulk, REAL or FLOAT.
  for (const char16_t* bad : {u"NaN", u"Infinity", u"-inf", u"1e39"}) {
    for (int column : {1, 2}) {
      // A single ends near 3.4e38, so 1e39 is out of range for R, while a double reaches about
      // 1.8e308.
      if (column == 2 && std::u16string(bad) == u"1e39") continue;  // a FLOAT holds it
      rs.AddNew();
      // Every attempt reuses key 9, and rs goes on being used after each refused Update.
      CNRVariant key(9, dtNumber), value(std::u16string(bad), dtNumber);
      rs.SetFieldValue(0, &key);
      rs.SetFieldValue(column, &value);
      EXPECT_THROW(rs.Update(1), CNRException) << nr::ToUtf8(bad) << " " << column;
    }
  }
  // A refused row must leave nothing behind, not even its key with a null in the column.
  EXPECT_EQ(conn_.Session().Run(u"SELECT COUNT(*) FROM [dbo].[Reals] WHERE [ID] = 9").rows.at(0).at(0).integer, 0);
}
