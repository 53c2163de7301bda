// What trigger synchronization relies on from the MS SQL Server stand-in, point by point: the
// records its triggers keep per change, the recordset's reading, deleting and editing rules,
// re-runs over new filters, counts, and names and values that need quoting.

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/copy/NRCoreKeyFragment.h"
#include "core/copy/tests/HistorySyncSupport.h"
#include "engines/NRTableSet.h"

using namespace historytest;

namespace {

// Opens the stand-in's engine objects on one table of a side.
struct Live {
  std::unique_ptr<CNRDatabaseConnection> connection;
  std::unique_ptr<CNRTableSet> tables;
  std::unique_ptr<CNRTable> table;
  DBTypes kind;

  Live(const Side& side, const std::u16string& name) : kind(side.kind) {
    connection.reset(g_ClassFactory.CreateDatabaseConnection(side.params.get()));
    tables.reset(g_ClassFactory.CreateTableSet(connection.get(), kind));
    table.reset(g_ClassFactory.CreateTable(name, tables.get(), kind));
  }
  ~Live() {
    table.reset();
    tables.reset();
  }
  std::unique_ptr<CNRRecordset> Open(CNRFilterInfo* filter = nullptr, int count = 0, std::int32_t offset = 0) {
    std::unique_ptr<CNRRecordset> rows(
        g_ClassFactory.CreateRecordset(table.get(), kind, filter, 0, offset, count, count ? u"[id] ASC" : u""));
    if (!count) rows->GetNextRecordset(table.get(), filter, 0);
    return rows;
  }
  std::unique_ptr<CNRFilterInfo> Equal(const std::u16string& column, const std::u16string& value) {
    std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
    const CNRVariant text(value, dtText);
    item->Set(column, fcEqual, &text, fjAnd);
    filter->m_Items.Add(std::move(item));
    return filter;
  }
};

std::string Ids(CNRRecordset& rows) {
  std::string ids;
  for (rows.MoveFirst(); !rows.GetEOF(); rows.MoveNext()) ids += nr::ToUtf8(rows.GetFieldValue(0)->GetWideString()) + ",";
  return ids;
}

class StandInContract : public HistoryFixture {
 protected:
  void SetUp() override {
    HistoryFixture::SetUp();
    side_ = MakeSide(dbMSSQL, u"Db");
    Sql(side_, u"CREATE TABLE t (id int PRIMARY KEY, v nvarchar(20))");
    for (int i = 1; i <= 6; ++i) Sql(side_, nr::Format(u"INSERT INTO t VALUES (%d, N'v%d')", i, i));
  }
  Side side_;
};

TEST_F(StandInContract, FieldValueIsTheSameOnEveryCall) {
  Live live(side_, u"t");
  auto rows = live.Open();
  const std::u16string first = rows->GetFieldValue(1)->GetWideString();
  rows->GetFieldValue(0);
  rows->GetFieldValue(u"v");
  EXPECT_EQ(std::u16string(rows->GetFieldValue(1)->GetWideString()), first);
  EXPECT_EQ(std::u16string(rows->GetFieldValue(u"v")->GetWideString()), first);
}

TEST_F(StandInContract, MoveNextAfterDeleteLandsOnTheNextRow) {
  Live live(side_, u"t");
  auto rows = live.Open();
  std::string visited;
  for (rows->MoveFirst(); !rows->GetEOF(); rows->MoveNext()) {
    const std::string id = nr::ToUtf8(rows->GetFieldValue(0)->GetWideString());
    visited += id + ",";
    if (id == "2" || id == "3" || id == "6") rows->DeleteRecord();
  }
  EXPECT_EQ(visited, "1,2,3,4,5,6,");
  EXPECT_EQ(Ids(*live.Open()), "1,4,5,");
}

TEST_F(StandInContract, AnEditFindsItsRowByTheKeyBeforeTheEdit) {
  Live live(side_, u"t");
  auto filter = live.Equal(u"id", u"4");
  auto rows = live.Open(filter.get());
  rows->Edit();
  CNRVariant id(std::u16string(u"40"), dtNumber), value(std::u16string(u"changed"), dtText);
  rows->SetFieldValue(0, &id);
  rows->SetFieldValue(1, &value);
  rows->Update(1);
  nr::mssql::MsSession session(side_.host, side_.database);
  auto result = session.Run(u"SELECT id, v FROM t WHERE id IN (4, 40)");
  ASSERT_EQ(result.rows.size(), 1u);
  EXPECT_EQ(result.rows[0][0].AsText(), u"40");
  EXPECT_EQ(result.rows[0][1].AsText(), u"changed");
}

TEST_F(StandInContract, ReRunsStartAtTheFirstRowAndRefreshRecounts) {
  Live live(side_, u"t");
  std::unique_ptr<CNRRecordset> rows(g_ClassFactory.CreateRecordset(live.table.get(), live.kind, nullptr, 0, 0, 0, u""));
  EXPECT_EQ(rows->GetRecordCount(), 6);
  rows->SetQuantizationParameters(2);
  rows->GetNextRecordset(live.table.get(), nullptr, 0);
  rows->GetNextRecordset(live.table.get(), nullptr, 0);  // the second page
  auto filter = live.Equal(u"v", u"v5");
  rows->GetNextRecordset(live.table.get(), filter.get(), 0);
  ASSERT_FALSE(rows->GetEOF());
  EXPECT_EQ(std::u16string(rows->GetFieldValue(0)->GetWideString()), u"5");
  rows->RefreshRecordset();
  EXPECT_EQ(rows->GetRecordCount(), 1);
  Sql(side_, u"DELETE FROM t WHERE id = 5");
  rows->RefreshRecordset();
  EXPECT_EQ(rows->GetRecordCount(), 0);

  // A range counts the rows within it.
  EXPECT_EQ(live.Open(nullptr, 3, 1)->GetRecordCount(), 3);
  EXPECT_EQ(live.Open(nullptr, 10, 3)->GetRecordCount(), 2);
  EXPECT_EQ(live.Open(nullptr, 4, 9)->GetRecordCount(), 0);
}

// Changes of one row and the record the change log then holds for it.
struct RecordCase {
  const char* name;
  std::vector<std::u16string> statements;
  std::vector<std::string> records;  // pk_date_src | pk_date_dest | record_state
};

void PrintTo(const RecordCase& c, std::ostream* out) { *out << c.name; }

class TriggerRecords : public HistoryFixture, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(TriggerRecords, OneRecordPerLinkWithStateAndFragments) {
  Side master = MakeSide(dbMSSQL, u"M");
  Side other = MakeSide(dbMSSQL, u"O");
  Sql(master, u"CREATE TABLE [we]]ird 'table] ([k ]]ey] nvarchar(20) NOT NULL PRIMARY KEY, [v] int)");
  Sql(master, u"INSERT INTO [we]]ird 'table] VALUES (N'a&b', 1), (N'c', 7)");
  auto structure = ReadStructure(master.params.get());
  auto target = Target(structure.get(), dbMSSQL);
  rowtest::RowFixture::Configure(*target, rowtest::Options());
  target->SetWithTriggers(1);
  target->SetCleanHistoryAfterUse(1);
  CNRCoreCopy copy;
  ASSERT_EQ(copy.OperationStart(master.params.get(), other.params.get(), target.get(), structure.get(),
                                &rowtest::Record::Progress, &rowtest::Record::Error, &rowtest::Record::Operation,
                                &rowtest::Record::Log),
            orSuccess)
      << rowtest::Record::Dump();
  for (const auto& statement : GetParam().statements) Sql(master, statement);
  std::vector<std::string> records;
  for (const auto& record : HistoryRecords(master)) records.push_back(record.substr(record.find(" | ") + 3));
  EXPECT_EQ(records, GetParam().records);
}

std::string Element(const std::u16string& value) {
  return nr::ToUtf8(nr::keyfragment::WriteElement(u"k ]ey", &value));
}
std::string Record(const std::u16string& now, const std::u16string& before, int state) {
  return Element(now) + " | " + Element(before) + " | " + std::to_string(state);
}

std::u16string Move(const std::u16string& from, const std::u16string& to) {
  return u"UPDATE [we]]ird 'table] SET [k ]]ey] = N'" + to + u"' WHERE [k ]]ey] = N'" + from + u"'";
}
std::u16string Remove(const std::u16string& key) {
  return u"DELETE FROM [we]]ird 'table] WHERE [k ]]ey] = N'" + key + u"'";
}

const std::u16string kUpdate = u"UPDATE [we]]ird 'table] SET [v] = 2 WHERE [k ]]ey] = N'a&b'";
const std::u16string kRename = Move(u"a&b", u"<x y>");
const std::u16string kInsert = u"INSERT INTO [we]]ird 'table] VALUES (N'it''s _5_5_5_', 3)";
const std::u16string kDelete = Remove(u"a&b");
const std::u16string kReinsert = u"INSERT INTO [we]]ird 'table] VALUES (N'a&b', 9)";

// The rows "a&b" and "c" are known to the other database; every record can be carried out on
// its own, in any order, also when a key moves onto a key that another record still links.
const RecordCase kRecordCases[] = {
    {"Insert", {kInsert}, {Record(u"it's _5_5_5_", u"it's _5_5_5_", 1)}},
    {"Update", {kUpdate}, {Record(u"a&b", u"a&b", 2)}},
    {"KeyChangeLinksTheOldKey", {kRename}, {Record(u"<x y>", u"a&b", 2)}},
    {"KeyChangeThenUpdateKeepsTheLink", {kRename, u"UPDATE [we]]ird 'table] SET [v] = 5 WHERE [v] = 1"},
     {Record(u"<x y>", u"a&b", 2)}},
    {"KeyChangedAndBack", {kRename, Move(u"<x y>", u"a&b")}, {Record(u"a&b", u"a&b", 2)}},
    {"Delete", {kDelete}, {Record(u"a&b", u"a&b", 3)}},
    {"KeyChangeThenDeleteDeletesTheLinkedRow", {kRename, Remove(u"<x y>")}, {Record(u"a&b", u"a&b", 3)}},
    {"DeleteThenInsertAgainIsAnUpdate", {kDelete, kReinsert}, {Record(u"a&b", u"a&b", 2)}},
    {"InsertThenUpdateStaysAnInsert",
     {kInsert, u"UPDATE [we]]ird 'table] SET [v] = 4 WHERE [v] = 3"},
     {Record(u"it's _5_5_5_", u"it's _5_5_5_", 1)}},
    {"InsertThenDelete", {kInsert, Remove(u"it''s _5_5_5_")}, {Record(u"it's _5_5_5_", u"it's _5_5_5_", 3)}},
    {"KeyChangeOntoADeletedKey",
     {kDelete, Move(u"c", u"a&b")},
     {Record(u"a&b", u"a&b", 2), Record(u"c", u"c", 3)}},
    {"InsertOfAKeyThatMovedAway", {kRename, kReinsert}, {Record(u"<x y>", u"<x y>", 1), Record(u"a&b", u"a&b", 2)}},
    {"KeyChangeOntoAKeyThatMovedAway",
     {kRename, Move(u"c", u"a&b")},
     {Record(u"<x y>", u"<x y>", 1), Record(u"a&b", u"a&b", 2), Record(u"c", u"c", 3)}},
    {"KeysSwappedOverAThirdKey",
     {Move(u"a&b", u"t"), Move(u"c", u"a&b"), Move(u"t", u"c")},
     {Record(u"a&b", u"a&b", 2), Record(u"c", u"c", 2), Record(u"t", u"t", 3)}},
    {"MovedRowMovedOnAgain",
     {kRename, Move(u"c", u"a&b"), Move(u"<x y>", u"z")},
     {Record(u"a&b", u"a&b", 2), Record(u"c", u"c", 3), Record(u"z", u"<x y>", 1)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TriggerRecords, ::testing::ValuesIn(kRecordCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
