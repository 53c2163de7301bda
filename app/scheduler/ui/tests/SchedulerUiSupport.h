#pragma once
// The offscreen application of the scheduler's window tests, scripted message boxes, and a
// manager over a private task store.

#include <QApplication>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/scheduler/SchedulerManager.h"
#include "platform/ui/MessageBox.h"

namespace scheduler_ui_test {

class ScriptedBoxes : public nr::MessageBoxHandler {
 public:
  int Show(const std::u16string& text, const std::u16string& caption, unsigned flags) override {
    texts.push_back(text);
    if (answers.empty()) return nr::DefaultAnswer(flags);
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::vector<std::u16string> texts;
  std::deque<int> answers;
};

// A private store, boxes that answer from a script, for one test.
class SchedulerUiFixture {
 public:
  SchedulerUiFixture();
  ~SchedulerUiFixture();
  std::filesystem::path folder;
  std::time_t now = 1'800'000'000;
  std::unique_ptr<CSchedulerManager> owned;
  CSchedulerManager* manager = nullptr;
  std::shared_ptr<ScriptedBoxes> boxes = std::make_shared<ScriptedBoxes>();

 private:
  std::shared_ptr<nr::MessageBoxHandler> previous_;
};

// Runs `act` on the next modal dialog, from inside its modal loop.
void WhenModal(std::function<void(QWidget* dialog)> act);
// Processes events until `done` holds or the time runs out.
bool WaitFor(const std::function<bool()>& done, int milliseconds = 60000);

}  // namespace scheduler_ui_test
