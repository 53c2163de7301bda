// The structure service against the MS SQL Server and Azure SQL stand-ins through the real
// class factory.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/tests/FakeWaitWindow.h"
#include "core/factory/tests/Watchdog.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "platform/text/Text.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace fs = std::filesystem;
using factorytest::FakeWaitWindow;

namespace {

// Fixture run once for each database kind in the list at the end. It starts from an empty data
// folder, so the database the parameters name does not exist until a test creates it.
class MSSQLServiceTest : public ::testing::TestWithParam<DBTypes> {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("nrcore-mssql-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);  // never the user's own data
    ASSERT_EQ(NRCoreInit(u""), 1);
    // Both kinds are handled through the one parameter class; the cast is unchecked and relies on
    // the factory making that class or one derived from it.
    params_.reset(static_cast<CNRMSSQLDatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(GetParam())));
    params_->SetHostName(u"srv");
    // The bracket in the name tests quoting: in a quoted identifier a closing bracket has to be
    // doubled, so this name is written [Sales]]Db].
    params_->SetDatabaseName(u"Sales]Db");
    params_->SetSchema(u"dbo");
  }
  void TearDown() override {
    NRCoreDestroy();
    fs::remove_all(root_);
  }

  bool Contains(const CNRCoreInfo::NameList* names, const std::u16string& name) {
    // A null list counts as not containing the name, so a failed list question fails an
    // EXPECT_TRUE instead of crashing.
    return names && std::find(names->begin(), names->end(), name) != names->end();
  }

  fs::path root_;
  std::unique_ptr<CNRMSSQLDatabaseConnectionInfo> params_;
};

}  // namespace

TEST_P(MSSQLServiceTest, EveryQuestionSucceedsAgainstTheStandIn) {
  CNRCoreInfo service;
  FakeWaitWindow window(FakeWaitWindow::Mode::Normal);
  factorytest::RunWithWatchdog("MS SQL questions", [&] {
    // The steps build on each other: this check must fail first, since the creation that follows
    // would make it succeed.
    EXPECT_EQ(service.CheckConnection(params_.get(), 0, &window), 0);  // no such database yet
    EXPECT_NE(service.GetLastErrorNumber(), 0);

    // Creation connects to the server without the database and makes it when missing.
    ASSERT_EQ(service.CheckCreation(params_.get(), 0, &window), 1) << nr::ToUtf8(service.GetLastErrorString());
    // Asking again finds the database in place and must still report success.
    EXPECT_EQ(service.CheckCreation(params_.get(), 0, &window), 1);
    EXPECT_EQ(service.CheckConnection(params_.get(), 0, &window), 1);

    // The service only asks questions, so the tables and the schema are made over a direct
    // connection from the factory.
    std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params_.get()));
    ASSERT_NE(connection, nullptr);
    connection->RunSQL(u"CREATE TABLE [dbo].[Orders] ([ID] int IDENTITY(1,1) NOT NULL PRIMARY KEY, [Note] nvarchar(20) NULL)");
    // Sent as a call of its own because CREATE SCHEMA must be the first statement in its batch.
    connection->RunSQL(u"CREATE SCHEMA [audit]");
    connection->RunSQL(u"CREATE TABLE [audit].[Log] ([ID] int NOT NULL)");
    connection.reset();

    CNRDatabaseInfo* structure = service.GetDatabaseStructure(params_.get(), 0, 0, &window, 0);
    ASSERT_NE(structure, nullptr) << nr::ToUtf8(service.GetLastErrorString());
    // Tells the two kinds apart: the structure has to carry the kind asked for, not one shared by
    // both.
    EXPECT_EQ(structure->GetDBType(), GetParam());
    CNRTableInfo* orders = structure->GetTableByName(u"Orders");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->m_Fields.size(), 2u);

    const CNRCoreInfo::NameList* databases = service.GetDatabaseList(params_.get(), 0, &window);
    EXPECT_TRUE(Contains(databases, u"Sales]Db"));
    // The system database is left out of the list. A null list would pass here too, but then the
    // check before it fails.
    EXPECT_FALSE(Contains(databases, u"master"));

    const CNRCoreInfo::NameList* schemas = service.GetSchemaList(params_.get(), 0, &window);
    EXPECT_TRUE(Contains(schemas, u"dbo"));
    EXPECT_TRUE(Contains(schemas, u"audit"));
  });
}

INSTANTIATE_TEST_SUITE_P(Kinds, MSSQLServiceTest, ::testing::Values(dbMSSQL, dbMSSQLAzure));
