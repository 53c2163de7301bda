/*
 * Gives the window tests one QApplication for the whole run and, for each fixture, a private task
 * folder, a settable clock and scripted message boxes. WhenModal must be called before the action
 * that opens a dialog, since that action blocks in the modal loop where the timer then fires.
 */
#include "app/scheduler/ui/tests/SchedulerUiSupport.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace scheduler_ui_test {
namespace {

class QtEnvironment : public testing::Environment {
 public:
  void SetUp() override {
    // Qt reads the platform name while QApplication is constructed, so it is set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    app_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { app_.reset(); }

 private:
  // QApplication keeps references to argc and argv, so they are members that outlive it.
  int argc_ = 1;
  char name_[16] = "scheduler_ui";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> app_;
};

[[maybe_unused]] testing::Environment* const kQt = testing::AddGlobalTestEnvironment(new QtEnvironment);

}  // namespace

SchedulerUiFixture::SchedulerUiFixture() {
  folder = std::filesystem::temp_directory_path() /
           ("nr-scheduler-ui-" + std::to_string(::getpid()) + "-" + std::to_string(std::rand()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  // The clock reads `now` at each call, so a test can move time later; the manager must not
  // outlive this fixture.
  owned = std::make_unique<CSchedulerManager>(folder / "tasks", [this] { return now; });
  manager = owned.get();
  previous_ = nr::SetMessageBoxHandler(boxes);
}

SchedulerUiFixture::~SchedulerUiFixture() {
  nr::SetMessageBoxHandler(previous_);
  std::filesystem::remove_all(folder);
}

void WhenModal(std::function<void(QWidget* dialog)> act) {
  auto* timer = new QTimer;
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, act = std::move(act)] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      // Stopped before `act`, which may run events itself and would otherwise be entered again.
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
    QApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

}  // namespace scheduler_ui_test
