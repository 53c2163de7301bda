#pragma once
// Runs the current session's copy or synchronization on a worker thread and hands the
// operation's reports to their audiences: the execution page (progress and log view), the
// run log file, and in an unattended run the console program through the status pipe.
//
// The run log: with LogSavedEachCommit off, the log folder's shared file (default
// Tavrel.log), started afresh by every run; with it on, one file per run named
// "<YYYY-MM-DD HH.MM.SS>_<session>.log". Each line is "[YYYY-MM-DD HH:MM:SS]: text" in
// UTF-8, errors with "-- " before the text. The file is reopened in append mode for every
// line, so each line is on disk as soon as it is written.
//
// One run at a time in the process: the engine's callbacks are plain functions, and they
// reach the runner whose run is active.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "app/runner/HLVPipeLink.h"
#include "app/runner/HLVRunLog.h"
#include "core/copy/HLVStdioFile.h"
#include "core/copy/NRCoreCopy.h"

class CHLVSettings;

// The execution page as the runner sees it; called from the engine's threads.
class CHLVRunPage {
 public:
  virtual void SetProgress(int& operationPercent, int& totalPercent) = 0;
  virtual void AppendLog(const std::u16string& text) = 0;

 protected:
  ~CHLVRunPage() = default;
};

// The window told that a run has ended (the wizard): called on the runner's thread, which
// waits until it returns.
class CHLVRunWindow {
 public:
  virtual void OnRunEnded() = 0;

 protected:
  ~CHLVRunWindow() = default;
};

class CHLVCopyRunner {
 public:
  // Starts a thread running the procedure; tests replace it to see a failed start.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  explicit CHLVCopyRunner(CHLVSettings& settings);
  ~CHLVCopyRunner();
  CHLVCopyRunner(const CHLVCopyRunner&) = delete;
  CHLVCopyRunner& operator=(const CHLVCopyRunner&) = delete;

  // Starts a run unless one is running. A thread that cannot be started ends the run at once
  // with result 1, and the window is told.
  void StartRun(CHLVRunWindow* window, CHLVRunPage* page);
  void Stop();
  int IsRunning() const { return m_bRunning ? 1 : 0; }
  // Waits until the worker of the last run has ended (the unattended run blocks here).
  void WaitForRun();
  int GetResult() const { return m_nResult; }
  void SetResult(int result) { m_nResult = result; }

  // Set by the application in an unattended run: the run then opens the pipe link.
  void SetSessionMode(bool sessionMode) { m_bSessionMode = sessionMode; }
  const std::u16string& GetLogFile() const { return m_strLogFile; }
  CNRCoreCopy& GetEngine() { return m_Engine; }
  void SetThreadStarter(ThreadStarter starter) { m_StartThread = std::move(starter); }

  // The file name of a per-run log: the start time and the session name with every
  // character that can't stand in a file name replaced.
  static std::u16string MakeRunLogName(std::time_t start, const std::u16string& sessionName);

  // The engine's callbacks; they work on the active runner.
  static void OnProgress(int& operationPercent, int& totalPercent);
  static void OnErrorText(std::u16string& text);
  static void OnOperationText(std::u16string& text);
  static void OnLogText(std::u16string& text);

  // Shows the text on the page and adds its stamped line to the log.
  void WriteLogLine(std::u16string& text);

 private:
  int RunThreadProc();
  void RepeatEarlyStop();
  void EndRun(int result);

  CHLVSettings& m_Settings;
  CHLVRunWindow* m_pWindow = nullptr;
  CHLVRunPage* m_pPage = nullptr;
  std::atomic<bool> m_bRunning{false};
  std::atomic<bool> m_bSessionMode{false};
  std::atomic<bool> m_bStopRequested{false};
  int m_bLogOpen = 0;
  std::atomic<int> m_nResult{1};
  std::u16string m_strLogFile;
  std::thread m_Thread;
  ThreadStarter m_StartThread;
  std::mutex m_LogLock;  // the page's log, the log file and m_bLogOpen
  CNRCoreCopy m_Engine;
  CHLVRunLog m_RunLog;
  CHLVPipeLink m_PipeLink;
};
