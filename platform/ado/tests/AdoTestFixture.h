/*
 * Gives each test a database of its own in a randomly named directory, with one open connection to
 * it. SetUp creates the database and connects. Tests then run SQL through Exec, open recordsets
 * through Open and read the current row through Value, all on that shared connection. TearDown
 * drops the connection and then deletes the directory.
 */
#pragma once
// An embedded DB2 database in a temporary data root, reached through ADO with the
// connection string the DB2 engine builds.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include "platform/ado/AdoError.h"
#include "platform/ado/Command.h"
#include "platform/ado/Connection.h"
#include "platform/ado/Recordset.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "standins/db2/Server.h"

namespace ado::testing {

// Both names are pasted in unescaped, so a semicolon in either would begin another property.
inline std::u16string EngineConnectionString(std::u16string_view database, std::u16string_view schema) {
  return u"\t\t\t\t\t\t Provider=IBMDADB2.DB2COPY1;\t\t\t\t\t\t Data Source=" + std::u16string(database) +
         u";\t\t\t\t\t\t Location=localhost:50000;\t\t\t\t\t\t CurrentSchema=" + std::u16string(schema) + u";\t\t\t\t\t\t ";
}

class AdoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = std::filesystem::temp_directory_path() / ("nr-ado-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(root_);
    // Set before the connection opens; the variable belongs to the whole process, so each test
    // overwrites the previous one's root.
    setenv("NR_DATA_ROOT", root_.c_str(), 1);
    db2::CreateDatabase(root_, u"TESTDB");
    conn_ = Connection::Create();
    conn_->PutCursorLocation(adUseClient);
    conn_->Open(EngineConnectionString(u"TESTDB", u"S"), u"db2admin", u"secret", -1);
  }
  void TearDown() override {
    // The fixture's hold on the connection goes first, before the database files under root_ are
    // deleted.
    conn_.reset();
    std::error_code ec;
    // With an error code a failed removal does not throw out of TearDown.
    std::filesystem::remove_all(root_, ec);
  }

  void Exec(std::u16string_view sql) { conn_->Execute(std::u16string(sql), nullptr, 0); }
  std::shared_ptr<Recordset> Open(std::u16string_view sql) {
    auto rs = Recordset::Create();
    rs->PutCursorLocation(adUseClient);
    rs->Open(std::u16string(sql), conn_, adOpenKeyset, adLockOptimistic, adCmdText);
    return rs;
  }
  static Variant Value(const std::shared_ptr<Recordset>& rs, std::u16string_view name) { return rs->GetFields()->GetItem(name)->GetValue(); }

  std::filesystem::path root_;
  std::shared_ptr<Connection> conn_;
};

}  // namespace ado::testing
