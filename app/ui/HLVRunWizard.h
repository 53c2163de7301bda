#pragma once
// The interactive start: the main window over the application's settings and runner, with
// message boxes shown as Qt boxes.

#include <memory>

#include "app/runner/HLVCopyRunner.h"
#include "app/ui/CHLVWizard.h"
#include "platform/ui/MessageBox.h"

class CHalvardApp;

// The frame's view of the copy runner: starts and stops runs, and brings the end of a run
// back to the frame's thread.
class CHLVRunnerLink : public CHLVRunControl, public CHLVRunWindow {
 public:
  explicit CHLVRunnerLink(CHLVCopyRunner& runner) : m_Runner(runner) {}
  void StartRun(CHLVWizard* wizard, CHLVWizardStep* executionPage) override;
  bool IsRunning() const override { return m_Runner.IsRunning() != 0; }
  void Stop() override { m_Runner.Stop(); }
  void OnRunEnded() override;

 private:
  CHLVCopyRunner& m_Runner;
  CHLVWizard* m_pWizard = nullptr;
};

// Message boxes as Qt boxes; a box asked from another thread is shown on the window thread
// while the asking thread waits for the answer.
class HLVQtMessageBoxes : public nr::MessageBoxHandler {
 public:
  int Show(const std::u16string& text, const std::u16string& caption, unsigned flags) override;
};

// Defined for the program's start-up: runs the wizard; returns the exit code.
int HLVRunWizard(CHalvardApp& app, int argc, char** argv);
// Defined for the program's start-up: one box of its own (/?, /Uninstall) in a window.
int HLVShowStartupBox(int argc, char** argv, const std::u16string& text, const std::u16string& caption,
                      unsigned flags);
