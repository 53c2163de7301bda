#pragma once
// The engine over the real ADO link against the embedded DB2 server: a fresh database in a
// temporary data root per test, reached the way the copy engine reaches it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "EngineErrorText.h"
#include "engines/db2/live/NRDB2DatabaseConnection.h"
#include "engines/db2/live/NRDB2TableSet.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "standins/db2/Server.h"

namespace db2test {

class Db2Server : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = std::filesystem::temp_directory_path() /
            ("nr-db2engine-" + std::to_string(random()) + std::to_string(random()));
    std::filesystem::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);
    db2::CreateDatabase(root_, u"TESTDB");
    info_.SetHostName(u"localhost");
    info_.SetDatabaseName(u"TESTDB");
    info_.SetUserName(u"db2admin");
    info_.SetUserPass(u"secret");
    info_.SetSchema(u"app");
    connection_.Create(info_);
    tables_.Create(connection_);
  }
  void TearDown() override {
    connection_.Close();
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }

  // The table set again, after tables were added or removed.
  void Reread() { tables_.Create(connection_); }

  std::filesystem::path root_;
  CNRDB2DatabaseConnectionInfo info_{u"DB2COPY1"};
  CNRDB2DatabaseConnection connection_;
  CNRDB2TableSet tables_;
};

}  // namespace db2test
