// The structure service and the class factory against a DB2 database of the embedded server.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/tests/FakeWaitWindow.h"
#include "core/factory/tests/Watchdog.h"
#include "engines/NRException.h"
#include "engines/NRRecordset.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "engines/db2/model/NRDB2FilterInfo.h"
#include "model/NRDatabaseInfo.h"
#include "model/NRTableInfo.h"
#include "model/NRVariant.h"
#include "standins/db2/Server.h"

namespace fs = std::filesystem;
using factorytest::FakeWaitWindow;

namespace {

// Fixture that builds a real database in a folder of its own, with one table of three rows, then
// starts the core and describes the connection to it. Every test gets a fresh database, so one may
// drop the table without harm to the next.
class DB2ServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    // Two random numbers in the name keep test processes that run at the same time out of each
    // other's folders.
    root_ = fs::temp_directory_path() / ("nrcore-db2server-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);  // never the user's own data
    db2::CreateDatabase(root_, u"SAMPLE");
    auto session = db2::Connect(root_, u"SAMPLE", u"APP");
    session->Execute(u"CREATE TABLE APP.ORDERS (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20))");
    session->Execute(u"INSERT INTO APP.ORDERS VALUES (1, 'one'), (2, 'two'), (3, 'three')");
    // Ends the session that filled the table before the core starts and makes connections of its
    // own.
    session.reset();
    // A fatal failure here ends SetUp with `params_` still null. GoogleTest then skips the test
    // body but still runs TearDown.
    ASSERT_EQ(NRCoreInit(u""), 1);
    // The cast is unchecked and relies on the factory making this very class for dbDB2.
    params_.reset(static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2)));
    params_->SetHostName(u"localhost");
    params_->SetDatabaseName(u"SAMPLE");
    params_->SetUserName(u"db2admin");
    params_->SetUserPass(u"secret");
    // The table was created in APP, but the schema is given in lower case. The tests still expect
    // to find ORDERS, so the name has to match whatever its case.
    params_->SetSchema(u"app");
  }
  void TearDown() override {
    NRCoreDestroy();
    std::error_code ignored;
    // The overload with an error code does not throw for a file that cannot be removed, so a
    // failed clean-up does not fail the test.
    fs::remove_all(root_, ignored);
  }

  fs::path root_;
  std::unique_ptr<CNRDB2DatabaseConnectionInfo> params_;
};

TEST_F(DB2ServerTest, EveryQuestionSucceedsBehindTheWaitWindow) {
  CNRCoreInfo service;
  // One window serves all the questions below; its modal loop resets the close event each time it
  // is entered.
  FakeWaitWindow window(FakeWaitWindow::Mode::Normal);
  factorytest::RunWithWatchdog("DB2 questions", [&] {
    EXPECT_EQ(service.CheckConnection(params_.get(), 0, &window), 1);
    EXPECT_EQ(service.GetLastErrorNumber(), 0);
    EXPECT_EQ(service.CheckCreation(params_.get(), 0, &window), 1);
    EXPECT_EQ(service.GetLastErrorNumber(), 0);

    CNRDatabaseInfo* structure = service.GetDatabaseStructure(params_.get(), 0, 0, &window, 0);
    // A fatal assertion inside the lambda leaves only the lambda, which is enough here because
    // nothing follows the watchdog call.
    ASSERT_NE(structure, nullptr);
    EXPECT_EQ(service.GetLastErrorNumber(), 0);
    ASSERT_EQ(structure->GetTableCount(), 1);
    CNRTableInfo* orders = structure->GetTableByName(u"ORDERS");
    ASSERT_NE(orders, nullptr);
    EXPECT_EQ(orders->m_Fields.GetSize(), 2);
    // The script creates no index itself; the one counted here comes from the primary key on ID.
    EXPECT_EQ(orders->m_Indexes.GetSize(), 1);

    CNRCoreInfo::NameList* schemas = service.GetSchemaList(params_.get(), 0, &window);
    ASSERT_NE(schemas, nullptr);
    EXPECT_NE(std::find(schemas->begin(), schemas->end(), u"APP"), schemas->end());

    // DB2 offers no list of databases: the answer is an empty list, not a failure.
    CNRCoreInfo::NameList* databases = service.GetDatabaseList(params_.get(), 0, &window);
    ASSERT_NE(databases, nullptr);
    EXPECT_TRUE(databases->empty());
    EXPECT_EQ(service.GetLastErrorNumber(), 0);
  });
}

TEST_F(DB2ServerTest, RecordsetsOfTheFactoryReadTheTableWithTheFilter) {
  // The declaration order matters: locals are destroyed in reverse, so recordsets go first, then
  // the table, the table set and finally the connection they were built on.
  std::unique_ptr<CNRDatabaseConnection> connection(g_ClassFactory.CreateDatabaseConnection(params_.get()));
  ASSERT_NE(connection, nullptr);
  std::unique_ptr<CNRTableSet> tables(g_ClassFactory.CreateTableSet(connection.get(), dbDB2));
  ASSERT_NE(tables, nullptr);
  std::unique_ptr<CNRTable> table(g_ClassFactory.CreateTable(u"ORDERS", tables.get(), dbDB2));
  ASSERT_NE(table, nullptr);

  std::unique_ptr<CNRRecordset> all(g_ClassFactory.CreateRecordset(table.get(), dbDB2, nullptr, 1, 0, 0, u""));
  ASSERT_NE(all, nullptr);
  EXPECT_EQ(all->GetRecordCount(), 3);
  EXPECT_EQ(all->GetFieldCount(), 2);
  // Field indexes start at 0, so 1 is NOTE. The recordset stands on the first row without being
  // moved, which gives 'one'.
  EXPECT_EQ(std::u16string(all->GetFieldValue(1)->GetWideString()), u"one");

  CNRDB2FilterInfo filter;
  CNRVariant two(u"2", dtNumber);
  // The condition is ID >= 2. Of the rows 1, 2 and 3 it keeps 2 and 3, hence the count of two.
  filter.m_Items.Add(new CNRDB2FilterItemInfo(u"ID", fcGreaterOrEqual, &two, fjAnd));
  std::unique_ptr<CNRRecordset> some(g_ClassFactory.CreateRecordset(table.get(), dbDB2, &filter, 1, 0, 0, u""));
  ASSERT_NE(some, nullptr);
  EXPECT_EQ(some->GetRecordCount(), 2);

  // Other kinds build nothing; an engine failure while opening leaves nothing behind.
  EXPECT_EQ(g_ClassFactory.CreateRecordset(table.get(), static_cast<DBTypes>(3), nullptr, 1, 0, 0, u""), nullptr);
  // The table goes from the database while the `table` object stays, so the next recordset names
  // something that no longer exists and its opening has to fail.
  tables->RemoveTable(u"ORDERS", 1);
  try {
    std::unique_ptr<CNRRecordset> gone(g_ClassFactory.CreateRecordset(table.get(), dbDB2, nullptr, 1, 0, 0, u""));
    // Reached only when nothing was thrown. The handler takes CNRException alone, so an exception
    // of an unrelated type would leave the test and fail it.
    ADD_FAILURE() << "a recordset over a dropped table";
  } catch (CNRException& e) {
    EXPECT_NE(e.GetErrNumber(), 0);
    EXPECT_FALSE(e.GetErrString().empty());
  }
}

}  // namespace
