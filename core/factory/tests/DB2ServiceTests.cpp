// The structure service against the DB2 engine through the real class factory.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>

#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreInfo.h"
#include "core/factory/tests/FakeWaitWindow.h"
#include "core/factory/tests/Watchdog.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"

namespace fs = std::filesystem;
using factorytest::FakeWaitWindow;

namespace {

// Fixture with an empty data folder. No database is created in it, so every question about
// MISSINGDB must fail inside the real engine and not in a fake.
class DB2ServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() / ("nrcore-db2-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
    setenv("NR_DATA_ROOT", root_.c_str(), 1);  // never the user's own data
    ASSERT_EQ(NRCoreInit(u""), 1);
    params_.reset(static_cast<CNRDB2DatabaseConnectionInfo*>(g_ClassFactory.CreateDatabaseConnectionInfo(dbDB2)));
    params_->SetHostName(u"localhost");
    params_->SetDatabaseName(u"MISSINGDB");
    params_->SetSchema(u"APP");
  }
  void TearDown() override {
    NRCoreDestroy();
    // This overload throws when the folder cannot be removed, so a failed clean-up is reported.
    fs::remove_all(root_);
  }

  fs::path root_;
  std::unique_ptr<CNRDB2DatabaseConnectionInfo> params_;
};

}  // namespace

TEST_F(DB2ServiceTest, EngineErrorsReachTheAskerBehindEveryKindOfWindow) {
  // OpensLate is left out because nothing in this test sets `openGate`, and its modal loop would
  // wait forever.
  for (auto mode : {FakeWaitWindow::Mode::Normal, FakeWaitWindow::Mode::NeverOpens,
                    FakeWaitWindow::Mode::ClosesEarly}) {
    SCOPED_TRACE(static_cast<int>(mode));
    CNRCoreInfo service;
    FakeWaitWindow window(mode);
    // Starts at -1 so that a question that never returned differs from the expected answer 0.
    int checked = -1;
    CNRDatabaseInfo* structure = nullptr;
    CNRCoreInfo::NameList* schemas = nullptr;
    factorytest::RunWithWatchdog("DB2 questions", [&] {
      checked = service.CheckConnection(params_.get(), 0, &window);
      // The error number belongs to the latest question, so it is read after each one, before the
      // next can replace it.
      EXPECT_NE(service.GetLastErrorNumber(), 0);
      EXPECT_FALSE(service.GetLastErrorString().empty());
      structure = service.GetDatabaseStructure(params_.get(), 0, 0, &window, 0);
      EXPECT_NE(service.GetLastErrorNumber(), 0);
      schemas = service.GetSchemaList(params_.get(), 0, &window);
      EXPECT_NE(service.GetLastErrorNumber(), 0);
    });
    EXPECT_EQ(checked, 0);
    EXPECT_EQ(structure, nullptr);
    EXPECT_EQ(schemas, nullptr);
  }
}
