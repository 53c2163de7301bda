/*
 * Provides what the window tests share: one offscreen QApplication for the whole run, and per-test
 * states that their destructors undo. googletest starts the application before the first test.
 * UiFixtureState diverts message boxes and opened addresses into its members, WhenModal acts on a
 * dialog from a timer running in its modal loop, and WaitFor pumps events while it polls.
 * StandinServers fills a temporary folder with databases and starts the core on it.
 */
#include "app/ui/tests/UiTestSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>

#include "app/ui/HLVResources.h"

namespace uitest {
namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Has to precede the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  // QApplication keeps references to argc and argv, so they are members that outlive it.
  int argc_ = 1;
  char name_[9] = "ui_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const g_qt = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

UiFixtureState::UiFixtureState() {
  previous_ = nr::SetMessageBoxHandler(boxes);
  hlv::SetUrlOpener([this](const QString& address) {
    openedUrls.push_back(address);
    return urlOpens;
  });
}

UiFixtureState::~UiFixtureState() {
  nr::SetMessageBoxHandler(previous_);
  hlv::SetUrlOpener({});
}

void WhenModal(std::function<void(QWidget* dialog)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before acting, so that an event loop run by the action cannot fire it twice.
      timer->stop();
      timer->deleteLater();
      act(modal);
    }
  });
  timer->start();
}

bool WaitFor(const std::function<bool()>& done, int milliseconds) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > milliseconds) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(2);
  }
  return true;
}

}  // namespace uitest

#include <cstdlib>
#include <filesystem>
#include <random>

#include "core/factory/NRCoreModule.h"
#include "standins/db2/Server.h"
#include "standins/mssql/store/MsDemo.h"
#include "standins/mssql/store/MsSession.h"

namespace uitest {

StandinServers::StandinServers() {
  std::random_device random;
  root_ = (std::filesystem::temp_directory_path() / ("tavrel-ui-" + std::to_string(random()) + std::to_string(random())))
              .string();
  std::filesystem::create_directories(root_);
  // Never the user's own data, settings or sessions.
  for (const char* name : {"NR_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) {
    const auto folder = std::filesystem::path(root_) / name;
    std::filesystem::create_directories(folder);
    // Set before the core starts below, so that it finds the private folders.
    setenv(name, folder.c_str(), 1);
  }
  const auto db2Root = std::filesystem::path(root_) / "NR_DATA_ROOT";
  db2::CreateDatabase(db2Root, u"SAMPLE");
  db2::CreateDatabase(db2Root, u"TARGET");
  {
    auto session = db2::Connect(db2Root, u"SAMPLE", u"APP");
    session->Execute(u"CREATE TABLE APP.NOTES (ID INTEGER NOT NULL PRIMARY KEY, NOTE VARCHAR(20))");
  }
  {
    nr::mssql::MsSession demo(u"demohost", u"");
    demo.CreateDatabase(u"Demo");
    demo.UseDatabase(u"Demo");
    nr::mssql::CreateDemoSchema(demo);
    demo.Run(u"CREATE SCHEMA empty");
  }
  NRCoreInit(u"");
}

StandinServers::~StandinServers() {
  // The core stops while its folders and variables still exist. The error code keeps a failed
  // removal from throwing out of the destructor.
  NRCoreDestroy();
  for (const char* name : {"NR_DATA_ROOT", "XDG_CONFIG_HOME", "XDG_DATA_HOME"}) unsetenv(name);
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

}  // namespace uitest
