/*
 * Runs the interactive program: HLVRunWizard installs the Qt message boxes, shows the main window
 * modally, waits for any run still going and then puts the former box handler back. CHLVRunnerLink
 * passes the frame's requests to the copy runner and the end of a run back to the frame. Boxes
 * asked for on other threads are shown on the application's thread.
 */
#include "app/ui/HLVRunWizard.h"

#include <QApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QThread>
#include <cstdlib>

#include "app/startup/HalvardApp.h"
#include "app/ui/CHLVStepExecution.h"
#include "app/ui/CHalvardDlg.h"
#include "app/ui/HLVResources.h"

void CHLVRunnerLink::StartRun(CHLVWizard* wizard, CHLVWizardStep* executionPage) {
  // Stored before the run starts, because the run's end may be reported from another thread and is
  // passed on only if the frame is known.
  m_pWizard = wizard;
  m_Runner.StartRun(this, dynamic_cast<CHLVStepExecution*>(executionPage));
}

void CHLVRunnerLink::OnRunEnded() {
  if (m_pWizard) m_pWizard->RunFinished();  // queued to the frame's thread; returns at once
}

namespace {

int ShowOnThisThread(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  QMessageBox box;
  box.setWindowTitle(hlv::ToQ(caption));
  box.setText(hlv::ToQ(text));
  // The icon sits in the second group of four bits and the button set in the lowest four, so each
  // is masked out before comparing.
  switch (flags & 0xF0) {
    case nr::kMbIconError: box.setIcon(QMessageBox::Critical); break;
    case nr::kMbIconQuestion: box.setIcon(QMessageBox::Question); break;
    case nr::kMbIconWarning: box.setIcon(QMessageBox::Warning); break;
    case nr::kMbIconInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int answer;
  };
  std::vector<Choice> choices;
  switch (flags & 0xF) {
    case nr::kMbOkCancel: choices = {{QMessageBox::Ok, nr::kIdOk}, {QMessageBox::Cancel, nr::kIdCancel}}; break;
    case nr::kMbYesNoCancel:
      choices = {{QMessageBox::Yes, nr::kIdYes}, {QMessageBox::No, nr::kIdNo}, {QMessageBox::Cancel, nr::kIdCancel}};
      break;
    case nr::kMbYesNo: choices = {{QMessageBox::Yes, nr::kIdYes}, {QMessageBox::No, nr::kIdNo}}; break;
    default: choices = {{QMessageBox::Ok, nr::kIdOk}}; break;
  }
  for (const Choice& choice : choices) box.addButton(choice.button);
  const int defaultAnswer = nr::DefaultAnswer(flags);
  // The default is matched by answer, so it takes effect only if that button is in the chosen set.
  for (const Choice& choice : choices) {
    if (choice.answer == defaultAnswer) box.setDefaultButton(choice.button);
  }
  const auto pressed = static_cast<QMessageBox::StandardButton>(box.exec());
  for (const Choice& choice : choices) {
    if (choice.button == pressed) return choice.answer;
  }
  // Closed without a button: Cancel where there is one, else the default.
  return (flags & 0xF) == nr::kMbOkCancel || (flags & 0xF) == nr::kMbYesNoCancel ? nr::kIdCancel : defaultAnswer;
}

}  // namespace

int HLVQtMessageBoxes::Show(const std::u16string& text, const std::u16string& caption, unsigned flags) {
  QCoreApplication* app = QCoreApplication::instance();
  // A blocking queued call to the thread's own loop would deadlock, so the window thread shows the
  // box directly.
  if (!app || QThread::currentThread() == app->thread()) return ShowOnThisThread(text, caption, flags);
  // This answer stands if the call can't be delivered. Capturing locals by reference works because
  // this thread waits until the box is answered.
  int answer = nr::DefaultAnswer(flags);
  QMetaObject::invokeMethod(
      app, [&] { answer = ShowOnThisThread(text, caption, flags); }, Qt::BlockingQueuedConnection);
  return answer;
}

int HLVShowStartupBox(int argc, char** argv, const std::u16string& text, const std::u16string& caption,
                      unsigned flags) {
  std::unique_ptr<QApplication> qt;
  // Qt allows one application object, so one is made only if none exists; it lives until the box
  // has been answered.
  if (!QApplication::instance()) qt = std::make_unique<QApplication>(argc, argv);
  return HLVQtMessageBoxes().Show(text, caption, flags);
}

int HLVRunWizard(CHalvardApp& app, int argc, char** argv) {
  // The start-up runs the wizard only where there is a display (or a platform the user chose).
  std::unique_ptr<QApplication> qt;
  // Declared before the window and the link, so it is destroyed after both.
  if (!QApplication::instance()) qt = std::make_unique<QApplication>(argc, argv);
  const auto previous = nr::SetMessageBoxHandler(std::make_shared<HLVQtMessageBoxes>());
  {
    // Declared before the dialog, which keeps a pointer to it and must go first.
    CHLVRunnerLink link(app.m_CopyRunner);
    CHalvardDlg dialog(nullptr, &app.m_Settings, &link);
    dialog.DoModal();
    // Waits inside this block because OnRunEnded needs the link and the dialog's frame, which are
    // both destroyed at its end.
    app.m_CopyRunner.WaitForRun();  // never leave a run behind the window
  }
  nr::SetMessageBoxHandler(previous);
  return 0;
}
