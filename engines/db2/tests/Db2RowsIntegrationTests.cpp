// Rows of every DB2 type written and read through the engine's recordset against the
// embedded server: one by one, in bulk, paged, filtered, edited and deleted.
#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Db2ServerFixture.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2Recordset.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "model/NRVariant.h"
#include "platform/text/Text.h"

namespace {

using db2test::ErrorOf;

std::vector<std::uint8_t> EveryByte() {
  std::vector<std::uint8_t> bytes(256);
  for (int i = 0; i < 256; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(255 - i);
  return bytes;
}

const std::u16string kScripts = u"Ünïcødé — 日本語 Ωμέγα Кириллица עברית 😀";

// One column: its type, the value written and what reading it gives back.
struct Case {
  std::u16string column, type;
  int length, scale;
  CNRVariant written;
  std::u16string read;  // text read back; for binary the bytes are compared with the written ones
  DataTypes readType;
};

std::vector<Case> Cases() {
  const auto bytes = EveryByte();
  return {
      {u"C_SMALL", u"SMALLINT", 0, 0, CNRVariant(u"-32768", dtNumber), u"-32768", dtNumber},
      {u"C_INT", u"INTEGER", 0, 0, CNRVariant(u"2147483647", dtNumber), u"2147483647", dtNumber},
      {u"C_BIG", u"BIGINT", 0, 0, CNRVariant(u"-9223372036854775808", dtNumber), u"-9223372036854775808", dtNumber},
      {u"C_DEC", u"DECIMAL", 31, 8, CNRVariant(u"-12345678901234567890123.12345678", dtNumber),
       u"-12345678901234567890123.12345678", dtNumber},
      {u"C_DEC0", u"DECIMAL", 31, 0, CNRVariant(u"9999999999999999999999999999999", dtNumber),
       u"9999999999999999999999999999999", dtNumber},
      {u"C_REAL", u"REAL", 0, 0, CNRVariant(u"1.5", dtNumber), u"1.5", dtNumber},
      {u"C_DOUBLE", u"DOUBLE", 0, 0, CNRVariant(u"-2.2250738585072014e-308", dtNumber), u"-2.2250738585072014e-308",
       dtNumber},
      {u"C_DECFLOAT", u"DECFLOAT", 34, 0, CNRVariant(u"1234567890.0123456789", dtNumber), u"1234567890.0123456789",
       dtNumber},
      {u"C_CHAR", u"CHAR", 10, 0, CNRVariant(u"it's", dtText), u"it's      ", dtText},
      {u"C_VARCHAR", u"VARCHAR", 200, 0, CNRVariant(u"a\"b'c\td\r\n" + kScripts, dtText), u"a\"b'c\td\r\n" + kScripts,
       dtText},
      {u"C_CLOB", u"CLOB", 100000, 0, CNRVariant(u"long text " + kScripts, dtText), u"long text " + kScripts, dtText},
      {u"C_GRAPHIC", u"GRAPHIC", 6, 0, CNRVariant(u"日本語", dtText), u"日本語   ", dtText},
      {u"C_VARGRAPHIC", u"VARGRAPHIC", 100, 0, CNRVariant(kScripts, dtText), kScripts, dtText},
      {u"C_DBCLOB", u"DBCLOB", 1000, 0, CNRVariant(kScripts + kScripts, dtText), kScripts + kScripts, dtText},
      {u"C_BLOB", u"BLOB", 1000, 0, CNRVariant(bytes.data(), 256, dtBinary), u"", dtBinary},
      {u"C_DATE", u"DATE", 0, 0, CNRVariant(u"2024-02-29 00:00:00", dtDateTime), u"2024-02-29 00:00:00", dtDateTime},
      {u"C_TIME", u"TIME", 0, 0, CNRVariant(u"23:59:58.250000", dtText), u"23:59:58", dtText},
      {u"C_STAMP", u"TIMESTAMP", 0, 0, CNRVariant(u"2021-03-04 05:06:07.123456", dtText), u"2021-03-04 05:06:07.123456",
       dtText},
      {u"C_XML", u"XML", 0, 0, CNRVariant(u"<a b=\"1\">Ωμέγα</a>", dtText), u"<a b=\"1\">Ωμέγα</a>", dtText},
  };
}

class Rows : public db2test::Db2Server {
 protected:
  // A table with an identity key and one column per case.
  void CreateTable() {
    CNRDB2TableInfo table;
    table.SetName(u"ALLTYPES");
    auto add = [&](const std::u16string& name, const std::u16string& type, int length, int scale, int nullable,
                   int identity) {
      auto* field = new CNRDB2FieldInfo;
      field->SetName(name);
      field->SetSQLType(type);
      field->SetSQLLength(length);
      field->SetSQLScale(scale);
      field->SetNULLable(nullable);
      field->SetAutoIncrement(identity);
      field->SetTable(&table);
      table.m_Fields.Add(field);
    };
    add(u"ID", u"INTEGER", 0, 0, 0, 1);
    for (const Case& c : cases_) add(c.column, c.type, c.length, c.scale, 1, 0);
    auto* key = new CNRDB2IndexInfo;
    key->SetName(u"PK_ALLTYPES");
    key->SetPrimaryKey(1);
    key->m_IndexFields.Add(new CNRDB2IndexFieldInfo(table.m_Fields[0]->GetID(), 1, 0, 0));
    key->SetTable(&table);
    table.m_Indexes.Add(key);
    DB2_OK(tables_.AddTableEx(&table, 1));
    Reread();
    ASSERT_NE(live_.Create(tables_, u"ALLTYPES"), nullptr);
  }

  std::unique_ptr<CNRDB2Recordset> Open(CNRDB2FilterInfo* filter = nullptr) {
    auto rows = std::make_unique<CNRDB2Recordset>(0);
    rows->Create(live_, filter, 1);
    return rows;
  }

  // Checks every case column of the current row.
  void ExpectRow(CNRDB2Recordset& rows) {
    for (std::size_t i = 0; i < cases_.size(); ++i) {
      const Case& c = cases_[i];
      SCOPED_TRACE(nr::ToUtf8(c.column));
      CNRVariant* value = rows.GetFieldValue(static_cast<int>(i) + 1);
      ASSERT_NE(value, nullptr);
      ASSERT_FALSE(value->IsNULL());
      EXPECT_EQ(value->GetType(), c.readType);
      if (c.readType == dtBinary) {
        std::uint32_t length = 0, expected = 0;
        const std::uint8_t* data = value->GetRawData(length);
        const std::uint8_t* want = c.written.GetRawData(expected);
        EXPECT_EQ(std::vector<std::uint8_t>(data, data + length), std::vector<std::uint8_t>(want, want + expected));
      } else {
        EXPECT_EQ(nr::ToUtf8(value->GetWideString()), nr::ToUtf8(c.read));
      }
    }
  }

  std::vector<Case> cases_ = Cases();
  CNRDB2Table live_;
};

TEST_F(Rows, EveryTypeWrittenOneByOneReadsBackExactly) {
  CreateTable();
  auto rows = Open();
  for (int n = 0; n < 2; ++n) {
    DB2_OK(rows->AddNew());
    for (std::size_t i = 0; i < cases_.size(); ++i) {
      CNRVariant value = cases_[i].written;
      ASSERT_EQ(rows->SetFieldValue(static_cast<int>(i) + 1, &value), 1);
    }
    DB2_OK(rows->Update(1));
  }
  rows = Open();
  EXPECT_EQ(rows->GetRecordCount(), 2);
  ASSERT_EQ(rows->GetEOF(), 0);
  EXPECT_EQ(std::u16string(rows->GetFieldValue(0)->GetWideString()), u"1");  // generated by the identity
  ExpectRow(*rows);
  rows->MoveNext();
  ExpectRow(*rows);
  rows->MoveNext();
  EXPECT_EQ(rows->GetEOF(), 1);
}

TEST_F(Rows, BulkRowsPagedFilteredEditedAndDeleted) {
  CreateTable();
  auto rows = Open();
  // 250 rows in bulks of 100, 100 and 50; each row numbers itself in C_INT.
  std::vector<std::vector<CNRVariant>> buffers(250, std::vector<CNRVariant>(cases_.size() + 1));
  for (std::size_t start = 0; start < buffers.size(); start += 100) {
    CNRRecordset::BulkRows bulk;
    for (std::size_t k = start; k < std::min<std::size_t>(start + 100, buffers.size()); ++k) {
      auto& row = buffers[k];
      rows->AddBulk(row.data());
      for (std::size_t i = 0; i < cases_.size(); ++i) row[i + 1] = cases_[i].written;
      row[2] = CNRVariant(nr::ToText(static_cast<std::int64_t>(k)), dtNumber);
      rows->SetFieldValue(2, &row[2]);
      bulk.push_back(row.data());
    }
    rows->SetBulkRows(bulk);
    DB2_OK(rows->Update(1));
  }
  CNRDB2TableInfo* info = static_cast<CNRDB2TableInfo*>(live_.GetTableInfo());
  EXPECT_EQ(connection_.GetRecordsCountTable(info, drDestination, nullptr), 250);

  // Every value of a bulk row reads back exactly; C_INT is the row's own number.
  cases_[1].read = u"7";
  CNRDB2FilterInfo seventh;
  CNRVariant seven(u"7", dtNumber);
  seventh.m_Items.Add(new CNRDB2FilterItemInfo(u"C_INT", fcEqual, &seven, fjAnd));
  rows = Open(&seventh);
  ASSERT_EQ(rows->GetRecordCount(), 1);
  ExpectRow(*rows);

  // Pages of 40 over the filtered rows C_INT >= 100: 150 rows in four pages.
  CNRDB2FilterInfo upper;
  CNRVariant hundred(u"100", dtNumber);
  upper.m_Items.Add(new CNRDB2FilterItemInfo(u"C_INT", fcGreaterOrEqual, &hundred, fjAnd));
  EXPECT_EQ(connection_.GetRecordsCountTable(info, drDestination, &upper), 150);
  rows = Open(&upper);
  EXPECT_EQ(rows->GetRecordCount(), 150);
  rows->SetQuantizationParameters(40);
  std::vector<int> pageSizes;
  std::int64_t seen = 0;
  for (int page = 0; page < 5; ++page) {
    DB2_OK(rows->GetNextRecordset(&live_, &upper, 1));
    int n = 0;
    for (; !rows->GetEOF(); rows->MoveNext(), ++n) seen += nr::ParseInt(rows->GetFieldValue(2)->GetWideString()).value_or(-1000000);
    pageSizes.push_back(n);
  }
  EXPECT_EQ(pageSizes, (std::vector<int>{40, 40, 40, 30, 0}));
  EXPECT_EQ(seen, (100 + 249) * 150 / 2);

  // Edit: new values of several types; delete: one row.
  rows = Open(&seventh);
  ASSERT_EQ(rows->Edit(), 1);
  CNRVariant text(u"édité ✓", dtText), number(u"-0.00000001", dtNumber), empty(u"", dtText), none;
  rows->SetFieldValue(10, &text);   // C_VARCHAR
  rows->SetFieldValue(4, &number);  // C_DEC
  rows->SetFieldValue(13, &empty);  // C_VARGRAPHIC: an empty text stays empty
  rows->SetFieldValue(8, &none);    // C_DECFLOAT
  DB2_OK(rows->Update(1));
  rows = Open(&seventh);
  ASSERT_EQ(rows->GetRecordCount(), 1);
  EXPECT_EQ(std::u16string(rows->GetFieldValue(10)->GetWideString()), u"édité ✓");
  EXPECT_EQ(std::u16string(rows->GetFieldValue(4)->GetWideString()), u"-0.00000001");
  EXPECT_EQ(std::u16string(rows->GetFieldValue(13)->GetWideString()), u"");
  EXPECT_TRUE(rows->GetFieldValue(8)->IsNULL());
  // The columns the edit did not change are written back unchanged.
  for (int position : {1, 2, 3, 5, 6, 7, 9, 11, 12, 14, 16, 17, 18, 19}) {
    const Case& c = cases_[static_cast<std::size_t>(position) - 1];
    SCOPED_TRACE(nr::ToUtf8(c.column));
    EXPECT_EQ(nr::ToUtf8(rows->GetFieldValue(position)->GetWideString()), nr::ToUtf8(c.read));
  }
  std::uint32_t length = 0;  // C_BLOB, written back unchanged by the edit
  const std::uint8_t* blob = rows->GetFieldValue(15)->GetRawData(length);
  EXPECT_EQ(std::vector<std::uint8_t>(blob, blob + length), EveryByte());
  DB2_OK(rows->DeleteRecord());
  EXPECT_EQ(connection_.GetRecordsCountTable(info, drDestination, &seventh), 0);
  EXPECT_EQ(connection_.GetRecordsCountTable(info, drDestination, nullptr), 249);

  // A filter whose only content is its own SELECT counts through that text.
  CNRDB2FilterInfo free;
  free.SetUseSQLQuery(1);
  free.SetSQLQuery(u"select * from \"APP\".\"ALLTYPES\" where \"C_INT\" < 10");
  EXPECT_EQ(connection_.GetRecordsCountTable(info, drDestination, &free), 9);

  EXPECT_EQ(tables_.TruncateTable(u"ALLTYPES"), 1);
  EXPECT_EQ(connection_.GetRecordsCountTable(info, drDestination, nullptr), 0);
}

TEST_F(Rows, NullsAndNotNullColumns) {
  CreateTable();
  auto rows = Open();
  DB2_OK(rows->AddNew());
  DB2_OK(rows->Update(1));  // every column left null
  rows = Open();
  ASSERT_EQ(rows->GetRecordCount(), 1);
  for (std::size_t i = 0; i < cases_.size(); ++i) {
    SCOPED_TRACE(nr::ToUtf8(cases_[i].column));
    CNRVariant* value = rows->GetFieldValue(static_cast<int>(i) + 1);
    EXPECT_TRUE(value->IsNULL());  // a null BLOB too: an empty value would differ from it
  }
}

TEST_F(Rows, BinaryValuesBeginningWithAZeroByteKeepTheirBytes) {
  CreateTable();
  const std::size_t blob = 15;  // C_BLOB, after ID
  ASSERT_EQ(cases_[blob - 1].column, u"C_BLOB");
  const std::vector<std::uint8_t> bytes{0, 1, 0, 2, 0xFF};
  CNRVariant value(bytes.data(), static_cast<std::uint32_t>(bytes.size()), dtBinary);
  auto rows = Open();
  DB2_OK(rows->AddNew());
  rows->SetFieldValue(static_cast<int>(blob), &value);
  DB2_OK(rows->Update(1));
  std::vector<CNRVariant> row(cases_.size() + 1);
  rows->AddBulk(row.data());
  row[blob] = value;
  rows->SetFieldValue(static_cast<int>(blob), &value);
  rows->SetBulkRows({row.data()});
  DB2_OK(rows->Update(1));

  rows = Open();
  ASSERT_EQ(rows->GetRecordCount(), 2);
  for (; !rows->GetEOF(); rows->MoveNext()) {
    std::uint32_t length = 0;
    const std::uint8_t* data = rows->GetFieldValue(static_cast<int>(blob))->GetRawData(length);
    EXPECT_EQ(std::vector<std::uint8_t>(data, data + length), bytes);
  }
}

// An edit writes what it is given: a timestamp of a late year with all its microseconds (a date
// double would round them) and an empty binary value (not NULL).
TEST_F(Rows, EditKeepsLateTimestampsAndEmptyBinaries) {
  CreateTable();
  auto position = [&](const char16_t* column) {
    for (std::size_t i = 0; i < cases_.size(); ++i)
      if (cases_[i].column == column) return static_cast<int>(i) + 1;
    ADD_FAILURE() << nr::ToUtf8(column);
    return 0;
  };
  const int stamp = position(u"C_STAMP"), blob = position(u"C_BLOB");
  auto rows = Open();
  DB2_OK(rows->AddNew());
  DB2_OK(rows->Update(1));
  for (const char16_t* moment : {u"3793-12-10 11:49:03.025143", u"9999-12-31 23:59:59.999999"}) {
    SCOPED_TRACE(nr::ToUtf8(moment));
    rows = Open();
    ASSERT_EQ(rows->Edit(), 1);
    const std::uint8_t none = 0;
    CNRVariant late(moment, dtDateTime), empty(&none, 0, dtBinary);
    rows->SetFieldValue(stamp, &late);
    rows->SetFieldValue(blob, &empty);
    DB2_OK(rows->Update(1));
    rows = Open();
    EXPECT_EQ(nr::ToUtf8(rows->GetFieldValue(stamp)->GetWideString()), nr::ToUtf8(moment));
    EXPECT_FALSE(rows->GetFieldValue(blob)->IsNULL());
    EXPECT_EQ(rows->GetFieldValue(blob)->GetLength(), 0u);
  }
}

// Dates a script wrote into a DATE column as timestamp texts read back through the engine as
// the dates they hold, over the whole year range; dates the engine writes with a time of day,
// row by row or in bulk, keep their dates too, and a query finds them all by DATE(...).
TEST_F(Rows, DatesWrittenAsTimestampTextsReadBackAsDates) {
  CreateTable();
  int date = 0;
  for (std::size_t i = 0; i < cases_.size(); ++i)
    if (cases_[i].column == u"C_DATE") date = static_cast<int>(i) + 1;
  ASSERT_NE(date, 0);
  struct DateCase {
    const char16_t* written;
    const char16_t* read;
  };
  const DateCase bySql[] = {{u"1962-02-18 00:00:00", u"1962-02-18 00:00:00"},
                            {u"2021-01-01 13:45:00", u"2021-01-01 00:00:00"},
                            {u"0001-01-01 00:00:00", u"0001-01-01 00:00:00"},
                            {u"9999-12-31 23:59:59.999999", u"9999-12-31 00:00:00"}};
  const DateCase byEngine[] = {{u"1962-02-18 13:45:00", u"1962-02-18 00:00:00"},
                               {u"0001-01-01 00:00:01", u"0001-01-01 00:00:00"},
                               {u"9999-12-31 23:59:59", u"9999-12-31 00:00:00"}};
  auto server = db2::Connect(root_, u"TESTDB", u"APP");
  const std::u16string table = live_.GetDB2TableName();
  for (const DateCase& c : bySql)
    server->Execute(u"INSERT INTO " + table + u" (\"C_DATE\") VALUES ('" + std::u16string(c.written) + u"')");
  // The engine writes them row by row, then all in one bulk.
  auto rows = Open();
  for (const DateCase& c : byEngine) {
    DB2_OK(rows->AddNew());
    CNRVariant value(c.written, dtDateTime);
    ASSERT_EQ(rows->SetFieldValue(date, &value), 1);
    DB2_OK(rows->Update(1));
  }
  std::vector<std::vector<CNRVariant>> buffers(std::size(byEngine), std::vector<CNRVariant>(cases_.size() + 1));
  CNRRecordset::BulkRows bulk;
  for (std::size_t k = 0; k < buffers.size(); ++k) {
    rows->AddBulk(buffers[k].data());
    buffers[k][static_cast<std::size_t>(date)] = CNRVariant(byEngine[k].written, dtDateTime);
    rows->SetFieldValue(date, &buffers[k][static_cast<std::size_t>(date)]);
    bulk.push_back(buffers[k].data());
  }
  rows->SetBulkRows(bulk);
  DB2_OK(rows->Update(1));
  rows = Open();
  for (const DateCase* c : {&bySql[0], &bySql[1], &bySql[2], &bySql[3], &byEngine[0], &byEngine[1], &byEngine[2], &byEngine[0],
                            &byEngine[1], &byEngine[2]}) {
    SCOPED_TRACE(nr::ToUtf8(c->written));
    ASSERT_EQ(rows->GetEOF(), 0);
    CNRVariant* value = rows->GetFieldValue(date);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->GetType(), dtDateTime);
    EXPECT_EQ(nr::ToUtf8(value->GetWideString()), nr::ToUtf8(c->read));
    rows->MoveNext();
  }
  for (const char16_t* day : {u"1962-02-18", u"0001-01-01", u"9999-12-31"}) {
    db2::Result found = server->Execute(u"SELECT COUNT(*) FROM " + table + u" WHERE \"C_DATE\" = DATE('" + day + u"')");
    EXPECT_EQ(found.rows.At(0, 0).AsInteger(), 3) << nr::ToUtf8(day);
  }
}

TEST_F(Rows, AFailedReopenLeavesTheRecordsetClosed) {
  CreateTable();
  auto rows = Open();
  DB2_OK(rows->AddNew());
  DB2_OK(rows->Update(1));
  rows = Open();
  ASSERT_EQ(rows->GetRecordCount(), 1);
  ASSERT_EQ(rows->GetEOF(), 0);
  DB2_OK(tables_.RemoveTable(u"ALLTYPES", 1));
  EXPECT_NE(ErrorOf([&] { rows->Create(live_, nullptr, 1); }), u"(no error)");
  EXPECT_EQ(rows->GetRecordCount(), 1);  // kept from the last successful open
  EXPECT_NE(ErrorOf([&] { rows->GetEOF(); }), u"(no error)");  // no stale rows to read
}

}  // namespace

namespace {

// Each one-row INSERT writes the columns its row sets: an identity value given after a row that
// left it out is kept, and a CURRENT DATE default is left to the server.
TEST_F(Rows, EachRowInsertWritesTheColumnsItsRowSets) {
  CNRDB2TableInfo table;
  table.SetName(u"STAMPED");
  auto add = [&](const char16_t* name, const char16_t* type, int identity, const char16_t* defaultText) {
    auto* field = new CNRDB2FieldInfo;
    field->SetName(name);
    field->SetSQLType(type);
    field->SetNULLable(identity ? 0 : 1);
    field->SetAutoIncrement(identity);
    if (defaultText) field->SetDefault(defaultText, u"");
    field->SetTable(&table);
    table.m_Fields.Add(field);
  };
  add(u"ID", u"INTEGER", 1, nullptr);
  add(u"MADE", u"DATE", 0, u"CURRENT DATE");
  add(u"NOTE", u"VARCHAR", 0, nullptr);
  static_cast<CNRDB2FieldInfo*>(table.m_Fields[2])->SetSQLLength(10);
  DB2_OK(tables_.AddTableEx(&table, 1));
  Reread();
  ASSERT_NE(live_.Create(tables_, u"STAMPED"), nullptr);

  auto rows = Open();
  CNRVariant first(u"first", dtText), second(u"second", dtText), id(u"100", dtNumber), day(u"2020-02-02", dtDateTime);
  DB2_OK(rows->AddNew());  // the identity and the date left to the server
  rows->SetFieldValue(2, &first);
  DB2_OK(rows->Update(1));
  DB2_OK(rows->AddNew());  // both given
  rows->SetFieldValue(0, &id);
  rows->SetFieldValue(1, &day);
  rows->SetFieldValue(2, &second);
  DB2_OK(rows->Update(1));

  rows = Open();
  ASSERT_EQ(rows->GetRecordCount(), 2);
  EXPECT_EQ(std::u16string(rows->GetFieldValue(0)->GetWideString()), u"1");
  EXPECT_FALSE(rows->GetFieldValue(1)->IsNULL());  // the server's date
  rows->MoveNext();
  EXPECT_EQ(std::u16string(rows->GetFieldValue(0)->GetWideString()), u"100");
  EXPECT_EQ(std::u16string(rows->GetFieldValue(1)->GetWideString()), u"2020-02-02 00:00:00");
  EXPECT_EQ(std::u16string(rows->GetFieldValue(2)->GetWideString()), u"second");
}

// DB2 numbers rows from the identity's own counter, which the values written into the column do
// not move: a recordset that wrote such values restarts the identity after the table's largest
// value once it leaves the table, one by one and in bulk; at the type's end it leaves it be.
TEST_F(Rows, IdentityGoesOnAfterTheValuesARecordsetWrote) {
  CNRDB2TableInfo table;
  table.SetName(u"NUMBERED");
  auto add = [&](const char16_t* name, const char16_t* type, int identity) {
    auto* field = new CNRDB2FieldInfo;
    field->SetName(name);
    field->SetSQLType(type);
    field->SetSQLLength(identity ? 0 : 10);
    field->SetNULLable(identity ? 0 : 1);
    field->SetAutoIncrement(identity);
    field->SetTable(&table);
    table.m_Fields.Add(field);
  };
  add(u"ID", u"INTEGER", 1);
  add(u"NOTE", u"VARCHAR", 0);
  auto* key = new CNRDB2IndexInfo;
  key->SetName(u"PK_NUMBERED");
  key->SetPrimaryKey(1);
  key->m_IndexFields.Add(new CNRDB2IndexFieldInfo(table.m_Fields[0]->GetID(), 1, 0, 0));
  key->SetTable(&table);
  table.m_Indexes.Add(key);
  DB2_OK(tables_.AddTableEx(&table, 1));
  Reread();
  ASSERT_NE(live_.Create(tables_, u"NUMBERED"), nullptr);

  auto insert = [&](CNRDB2Recordset& rows, const char16_t* id, const char16_t* note) {
    CNRVariant key(id ? id : u"", dtNumber), text(note, dtText);
    rows.AddNew();
    if (id) rows.SetFieldValue(0, &key);
    rows.SetFieldValue(1, &text);
    rows.Update(1);
  };
  auto idOf = [&](const char16_t* note) {
    auto rows = Open();
    for (; !rows->GetEOF(); rows->MoveNext())
      if (std::u16string(rows->GetFieldValue(1)->GetWideString()) == note)
        return std::u16string(rows->GetFieldValue(0)->GetWideString());
    return std::u16string();
  };

  auto rows = Open();
  insert(*rows, u"-5", u"neg");
  insert(*rows, u"100", u"copied");
  rows.reset();
  rows = Open();
  insert(*rows, nullptr, u"later");
  EXPECT_EQ(idOf(u"later"), u"101");

  // In bulk, up to one below the type's end: the next row takes the last number.
  std::vector<std::vector<CNRVariant>> bulk = {{CNRVariant(u"2147483640", dtNumber), CNRVariant(u"b1", dtText)},
                                               {CNRVariant(u"2147483646", dtNumber), CNRVariant(u"b2", dtText)}};
  CNRRecordset::BulkRows pointers;
  for (auto& row : bulk) {
    std::vector<CNRVariant> values = row;
    rows->AddBulk(row.data());
    row = values;
    pointers.push_back(row.data());
  }
  rows->SetBulkRows(pointers);
  DB2_OK(rows->Update(1));
  rows.reset();
  rows = Open();
  insert(*rows, nullptr, u"last");
  EXPECT_EQ(idOf(u"last"), u"2147483647");
  rows.reset();
  // Nothing is left above the largest value: leaving the table, the recordset lets the identity be.
  rows = Open();
  insert(*rows, u"-10", u"low");
  EXPECT_NO_THROW(rows.reset());
  EXPECT_EQ(idOf(u"low"), u"-10");
}

}  // namespace
