// Every failure the server reports reaches the caller as the engine's error, numbered and
// with the server's own message.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Db2ServerFixture.h"
#include "engines/db2/live/NRDB2DatabaseInfo.h"
#include "engines/db2/live/NRDB2LiveObjects.h"
#include "engines/db2/live/NRDB2Recordset.h"
#include "engines/db2/live/NRDB2Table.h"
#include "engines/db2/model/NRDB2FieldInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "engines/db2/model/NRDB2IndexInfo.h"
#include "platform/text/Text.h"

namespace {

using db2test::ErrorOf;

// Gives each test a fresh description of table T, created on the server with a NOT NULL number ID
// as primary key and a nullable NAME of at most five characters. These limits are what the failing
// cases run into.
class Errors : public db2test::Db2Server {
 protected:
  void SetUp() override {
    Db2Server::SetUp();
    table_.SetName(u"T");
    // ID must be added first: the key below takes its column from m_Fields[0], and Insert
    // addresses ID as field 0 and NAME as field 1.
    AddField(u"ID", u"INTEGER", 0, 0);
    AddField(u"NAME", u"VARCHAR", 5, 1);
    auto* key = new CNRDB2IndexInfo;
    key->SetName(u"PK_T");
    key->SetPrimaryKey(1);
    key->m_IndexFields.Add(new CNRDB2IndexFieldInfo(table_.m_Fields[0]->GetID(), 1, 0, 0));
    key->SetTable(&table_);
    table_.m_Indexes.Add(key);
    // The description must be complete, key included, before the table is created from it; live_
    // can open T only afterwards.
    DB2_OK(tables_.AddTableEx(&table_, 1));
    Reread();
    live_.Create(tables_, u"T");
  }
  void AddField(const std::u16string& name, const std::u16string& type, int length, int nullable) {
    auto* field = new CNRDB2FieldInfo;
    field->SetName(name);
    field->SetSQLType(type);
    field->SetSQLLength(length);
    field->SetNULLable(nullable);
    field->SetTable(&table_);
    table_.m_Fields.Add(field);
  }
  void Insert(CNRDB2Recordset& rows, const std::u16string& id, const std::u16string& name) {
    rows.AddNew();
    // Both values stay alive until Update has run, as they are destroyed only when Insert returns.
    CNRVariant a(id, dtNumber), b(name, dtText);
    rows.SetFieldValue(0, &a);
    rows.SetFieldValue(1, &b);
    rows.Update(1);
  }

  // Declared before live_, so it is destroyed after it.
  CNRDB2TableInfo table_;
  CNRDB2Table live_;
};

TEST_F(Errors, ServerFailuresBecomeEngineErrorsWithTheServersMessage) {
  CNRDB2Recordset rows(0);
  rows.Create(live_, nullptr, 1);
  // This row must exist before the cases run: the duplicate key cases collide with its ID 1, and
  // the edit case needs a row to change.
  DB2_OK(Insert(rows, u"1", u"one"));
  // Lives outside the case's lambda because the recordset is handed pointers into it, and rows is
  // used again after that case.
  std::vector<CNRVariant> bulkRow(2);
  struct Case {
    const char* what;
    std::function<void()> call;
    std::u16string code;  // the server's message number the text starts with
  };
  // The cases run in this order on one table and mostly one recordset, so each also depends on the
  // earlier failures leaving both usable. Each insert breaks one limit only: "again" fits the five
  // characters, so just its key fails, while "much too long" has 13 characters under the unused ID
  // 2.
  const std::vector<Case> cases = {
      {"duplicate key, one row", [&] { Insert(rows, u"1", u"again"); }, u"SQL0803N"},
      {"value too long", [&] { Insert(rows, u"2", u"much too long"); }, u"SQL0302N"},
      {"duplicate key, bulk",
       [&] {
         rows.AddBulk(bulkRow.data());
         bulkRow[0] = CNRVariant(u"1", dtNumber);
         bulkRow[1] = CNRVariant(u"x", dtText);
         rows.SetBulkRows({bulkRow.data()});
         rows.Update(1);
       },
       u"SQL0803N"},
      {"table exists", [&] { tables_.AddTableEx(&table_, 1); }, u"SQL0601N"},
      {"drop a missing table", [&] { tables_.RemoveTable(u"MISSING", 1); }, u"SQL0204N"},
      {"drop a missing column", [&] { live_.RemoveField(u"MISSING", 1); }, u"SQL0205N"},
      {"drop a missing key", [&] { live_.RemoveForeignKey(u"MISSING", 1); }, u"SQL0204N"},
      {"count a missing table",
       [&] {
         // A description that was never created on the server, so the failure arises when its rows
         // are counted.
         CNRDB2TableInfo missing;
         missing.SetName(u"MISSING");
         connection_.GetRecordsCountTable(&missing, drDestination, nullptr);
       },
       u"SQL0204N"},
      {"free SQL that is not SQL",
       [&] {
         CNRDB2FilterInfo filter;
         filter.SetUseSQLQuery(1);
         filter.SetSQLQuery(u"select * from nowhere at all");
         connection_.GetRecordsCountTable(&table_, drDestination, &filter);
       },
       u"SQL0"},
      {"edit to a NOT NULL violation",
       [&] {
         CNRDB2Recordset edit(0);
         edit.Create(live_, nullptr, 1);
         edit.Edit();
         CNRVariant none;
         // A variant without a value stands for null, which the ID column refuses.
         edit.SetFieldValue(0, &none);
         edit.Update(1);
       },
       u"SQL0407N"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::u16string text = ErrorOf(c.call);
    // rfind with position 0 matches only at the start, so 0 means the text begins with the code; a
    // code further inside it would not pass.
    EXPECT_EQ(text.rfind(c.code, 0), 0u) << nr::ToUtf8(text);
  }
  // The failed inserts left the prepared statements ready for the next row.
  DB2_OK(Insert(rows, u"3", u"three"));
  // Rows 1 and 3 remain. A higher count would mean that a failed insert had left its row behind.
  EXPECT_EQ(connection_.GetRecordsCountTable(&table_, drDestination, nullptr), 2);
}

TEST_F(Errors, ConnectingToAMissingDatabaseFails) {
  // Copied from the fixture's settings, so the database name is the only thing that differs from a
  // working connection.
  CNRDB2DatabaseConnectionInfo info(info_);
  info.SetDatabaseName(u"NOSUCHDB");
  CNRDB2DatabaseConnection connection;
  const std::u16string text = ErrorOf([&] { connection.Create(info); });
  // Only the prefix is compared, so any numbered server message passes.
  EXPECT_EQ(text.rfind(u"SQL", 0), 0u) << nr::ToUtf8(text);
  // A failed Create must not leave connection information behind, or the object would look
  // connected.
  EXPECT_EQ(connection.GetDatabaseConnectionInfo(), nullptr);
}

}  // namespace
