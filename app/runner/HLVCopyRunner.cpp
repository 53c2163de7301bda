/*
 * Carries out one copy or synchronization on a worker thread. StartRun claims the run flag,
 * publishes the runner in g_active and starts RunThreadProc, which opens the log, links to the
 * console in session mode, runs the engine and reports the end. The engine's callbacks carry no
 * object, so they find the runner through g_active. m_LogLock keeps log lines apart from the
 * opening and closing of the file.
 */
#include "app/runner/HLVCopyRunner.h"

#include <filesystem>

#include "app/settings/HLVClock.h"
#include "app/settings/HLVSettings.h"
#include "platform/files/PrivateFolder.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

std::atomic<CHLVCopyRunner*> g_active{nullptr};

}  // namespace

CHLVCopyRunner::CHLVCopyRunner(CHLVSettings& settings)
    : m_Settings(settings), m_StartThread([](std::function<void()> work) { return std::thread(std::move(work)); }) {}

CHLVCopyRunner::~CHLVCopyRunner() {
  // The worker uses the members, so it must end before they go.
  WaitForRun();
  CHLVCopyRunner* self = this;
  // Clears g_active only if it still points here; another runner that has taken its place stays
  // reachable.
  g_active.compare_exchange_strong(self, nullptr);
}

void CHLVCopyRunner::WaitForRun() {
  if (m_Thread.joinable()) m_Thread.join();
}

std::u16string CHLVCopyRunner::MakeRunLogName(std::time_t start, const std::u16string& sessionName) {
  std::u16string name = sessionName;
  for (char16_t& c : name)
    if (c < 0x20 || std::u16string_view(u"/\\:*?\"<>|").find(c) != std::u16string_view::npos) c = u'_';
  return nr::Format(u"%s_%s.log", HLVFormatLocalTime(start, "%Y-%m-%d %H.%M.%S"), name);
}

void CHLVCopyRunner::StartRun(CHLVRunWindow* window, CHLVRunPage* page) {
  if (m_bRunning.exchange(true)) return;  // one run at a time; a second start does nothing
  WaitForRun();                           // the last run's thread has ended; release it
  m_pWindow = window;
  m_pPage = page;
  m_bStopRequested = false;
  // Set before the thread starts, since the callbacks drop reports while this is null.
  g_active = this;
  try {
    m_Thread = m_StartThread([this] { RunThreadProc(); });
  } catch (const std::exception&) {
    // No worker: the run ends here, as failed, and whoever waits for its end is told.
    EndRun(orFailed);
  }
}

void CHLVCopyRunner::Stop() {
  // Flag first: if the engine clears its own request while starting, RepeatEarlyStop still finds
  // this one.
  m_bStopRequested = true;
  m_Engine.OperationStop();
}

// The engine clears its stop request when the operation starts; a request that came before
// (the console's "<STOP>" right after the pipe link opened) is passed on at its first report.
void CHLVCopyRunner::RepeatEarlyStop() {
  if (m_bStopRequested) m_Engine.OperationStop();
}

void CHLVCopyRunner::EndRun(int result) {
  // The result goes first, so whoever sees IsRunning() turn 0 reads this run's result.
  m_nResult = result;
  m_bRunning = false;
  if (m_pWindow) m_pWindow->OnRunEnded();
}

int CHLVCopyRunner::RunThreadProc() {
  const bool sessionMode = m_bSessionMode;
  int result = orFailed;
  {
    // Held only for the opening: the callbacks take the same lock, so keeping it through
    // OperationStart would block them.
    std::lock_guard<std::mutex> guard(m_LogLock);
    const std::filesystem::path folder(nr::ToUtf8(m_Settings.m_strLoggerDirectory));
    m_bLogOpen = 0;
    if (nr::MakePrivateFolder(folder)) {
      const std::u16string name = m_Settings.m_bLogSavedEachCommit
                                      ? MakeRunLogName(HLVNow(), m_Settings.m_strSessionName)
                                      : m_Settings.m_strLogFileName;
      m_strLogFile = m_Settings.m_strLoggerDirectory + name;
      m_bLogOpen = m_RunLog.Open(nr::ToUtf8(m_strLogFile)) ? 1 : 0;
    }
  }
  try {
    if (sessionMode) m_PipeLink.Open([this] { Stop(); });
    result = m_Engine.OperationStart(m_Settings.m_pSourceConnectionInfo, m_Settings.m_pDestinationConnectionInfo,
                                     m_Settings.m_pTargetStructure, m_Settings.m_pSourceStructure, &OnProgress,
                                     &OnErrorText, &OnOperationText, &OnLogText);
    if (result == orSuccess) {
      // After a success, a connection with a non-zero tag has its triggers version stored and the
      // tag cleared, so the next run doesn't store it again unless it is tagged anew; a failed run
      // keeps the tag.
      for (CNRDatabaseConnectionInfo* info : {m_Settings.m_pSourceConnectionInfo, m_Settings.m_pDestinationConnectionInfo})
        if (info && info->GetTag() != 0) {
          CHLVSettings::WriteModifiedTriggers(info->GetDBType(), info->GetTriggersVersion());
          info->SetTag(0);
        }
    }
    if (sessionMode) m_PipeLink.Close();
  } catch (...) {
    // An exception leaving a thread's function would end the whole process, so it becomes a failed
    // run instead.
    result = orFailed;
  }
  {
    std::lock_guard<std::mutex> guard(m_LogLock);
    m_RunLog.Close();
    m_bLogOpen = 0;
  }
  EndRun(result);
  return result;
}

// The page gets the text as passed, then the caller's string itself is stamped for the log. The
// page is called with m_LogLock held, so it must not log from AppendLog.
void CHLVCopyRunner::WriteLogLine(std::u16string& text) {
  std::lock_guard<std::mutex> guard(m_LogLock);
  if (m_pPage) m_pPage->AppendLog(text);
  text = u"[" + HLVNowText() + u"]: " + text;
  // A log that can't be written loses the line; the run goes on.
  if (m_bLogOpen) m_RunLog.WriteLine(text);
  else if (!m_strLogFile.empty()) CHLVRunLog::AppendLine(nr::ToUtf8(m_strLogFile), text);
}

void CHLVCopyRunner::OnProgress(int& operationPercent, int& totalPercent) {
  CHLVCopyRunner* runner = g_active;
  if (!runner) return;
  runner->RepeatEarlyStop();
  if (runner->m_pPage) runner->m_pPage->SetProgress(operationPercent, totalPercent);
  runner->m_PipeLink.SetProgress(totalPercent);
}

void CHLVCopyRunner::OnErrorText(std::u16string& text) {
  CHLVCopyRunner* runner = g_active;
  if (!runner) return;
  runner->m_PipeLink.SetError(text);
  std::u16string line = u"-- " + text;
  runner->WriteLogLine(line);
}

void CHLVCopyRunner::OnOperationText(std::u16string& text) {
  CHLVCopyRunner* runner = g_active;
  if (!runner) return;
  runner->RepeatEarlyStop();
  runner->m_PipeLink.SetOperation(text);
  // A copy, because WriteLogLine changes its argument and the engine's text must stay as it is.
  std::u16string line = text;
  runner->WriteLogLine(line);
}

void CHLVCopyRunner::OnLogText(std::u16string& text) {
  CHLVCopyRunner* runner = g_active;
  if (!runner) return;
  std::lock_guard<std::mutex> guard(runner->m_LogLock);
  if (!runner->m_bLogOpen) return;
  runner->m_RunLog.WriteLine(u"[" + HLVNowText() + u"]: " + text);
}
