#pragma once
// Shared by the window tests: the offscreen application, message boxes that answer from a
// script, and a watch on the addresses the program opens.

#include <QApplication>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/MessageBox.h"

namespace uitest {

// Records every box; answers with the next scripted answer, else the box's default button.
class ScriptedBoxes : public nr::MessageBoxHandler {
 public:
  struct Box {
    std::u16string text, caption;
    unsigned flags;
  };
  int Show(const std::u16string& text, const std::u16string& caption, unsigned flags) override {
    boxes.push_back({text, caption, flags});
    if (answers.empty()) return nr::DefaultAnswer(flags);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<Box> boxes;
  std::deque<int> answers;
};

// Installs scripted boxes and a URL watch for one test; restores both at the end.
class UiFixtureState {
 public:
  UiFixtureState();
  ~UiFixtureState();
  std::shared_ptr<ScriptedBoxes> boxes = std::make_shared<ScriptedBoxes>();
  QStringList openedUrls;
  bool urlOpens = true;

 private:
  std::shared_ptr<nr::MessageBoxHandler> previous_;
};

// Runs `act` once the next modal dialog is up, from inside its modal loop.
void WhenModal(std::function<void(QWidget* dialog)> act);

// Processes events until `done` holds or the time runs out.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 60000);

}  // namespace uitest

namespace uitest {

// A private world for one test: settings, user data and the embedded servers' data in one
// temporary folder. The servers: DB2 databases SAMPLE (schema APP, one table) and TARGET
// (empty), and MS SQL Server host "demohost" with the demo database "Demo"
// (schema dbo) and an empty schema "empty". The core library is started for the test.
class StandinServers {
 public:
  StandinServers();
  ~StandinServers();
  const std::string& Root() const { return root_; }
  std::string Db2Root() const { return root_ + "/NR_DATA_ROOT"; }

 private:
  std::string root_;
};

}  // namespace uitest
