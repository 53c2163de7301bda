// The operation driver: start, step sequence, finish, and the stop, counter, progress and
// error services that every step and worker thread uses.

#include "core/copy/NRCoreCopy.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "core/factory/NRCoreTexts.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"

namespace {

// std::tm counts years from 1900 and months from 0, hence the two corrections: tm_year 125 and
// tm_mon 0 give January 2025.
CNRDateTime LocalDateTime(std::chrono::system_clock::time_point when) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
  std::tm local{};
  localtime_r(&seconds, &local);
  return CNRDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                     local.tm_sec);
}

// Gives the caller its own copy in the derived type, since Clone hands back the base type. Null
// comes back for a null object and also when the copy is not a T; OperationStart later treats
// either as a missing argument.
template <typename T>
std::unique_ptr<T> CloneAs(T* object) {
  if (!object) return nullptr;
  std::unique_ptr<CNRObjectInfo> copy(object->Clone(0));
  auto* typed = dynamic_cast<T*>(copy.get());
  if (!typed) return nullptr;
  // Ownership moves only after the cast succeeded; until then `copy` still deletes the clone, so a
  // failed cast leaks nothing.
  copy.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

CNRCoreCopy::CNRCoreCopy(NRWindowHandle owner) : m_hOwner(owner), m_Clock([] { return std::chrono::system_clock::now(); }) {}

CNRCoreCopy::~CNRCoreCopy() {
  // Engine objects before the connections they were opened on.
  m_pActionRecordsetSrc.reset();
  // Each history table goes before the table set it was opened on, and the slot caches follow the
  // same order: recordsets, tables, table sets.
  m_pActionRecordsetDst.reset();
  m_pHistoryTableSrc.reset();
  m_pHistoryTableSetSrc.reset();
  m_pHistoryTableDst.reset();
  m_pHistoryTableSetDst.reset();
  for (auto& slot : m_mapRecordsetDst) slot.clear();
  for (auto& slot : m_mapTableSrc) slot.clear();
  for (auto& slot : m_mapTableDst) slot.clear();
  for (auto& slot : m_mapTableSetSrc) slot.clear();
  for (auto& slot : m_mapTableSetDst) slot.clear();
  m_pConnectionSrc.reset();
  m_pConnectionDst.reset();
  for (auto& connection : m_ConnectionsSrc) connection.reset();
  for (auto& connection : m_ConnectionsDst) connection.reset();
}

// Exceptions from the step sequence end here as orFailed, and the finish report and elapsed time
// follow on success and failure alike. Cloning and directory creation lie before the try block, so
// an exception there reaches the caller.
OperationResult CNRCoreCopy::OperationStart(CNRDatabaseConnectionInfo* sourceConnection,
                                            CNRDatabaseConnectionInfo* destinationConnection,
                                            CNRDatabaseInfo* destinationDatabase, CNRDatabaseInfo* sourceDatabase,
                                            ProgressCallback progress, MessageCallback errorText,
                                            MessageCallback operationText, MessageCallback logText) {
  const auto started = Now();
  m_StartTime = LocalDateTime(started);
  // A stop requested before this point is forgotten; only one that arrives later ends the run.
  m_nStopRequest = 0;

  m_pDatabaseInfoDst.reset();
  m_pDatabaseInfoSrc.reset();
  m_pConnectionInfoSrc.reset();
  m_pConnectionInfoDst.reset();

  // The steps work on these clones and may change them, as Copy does with the operation mode; the
  // caller's descriptions stay as they were.
  m_pDatabaseInfoSrc = CloneAs(sourceDatabase);
  m_pDatabaseInfoDst = CloneAs(destinationDatabase);
  if (sourceConnection) m_pConnectionInfoSrc.reset(sourceConnection->Clone());
  if (destinationConnection) m_pConnectionInfoDst.reset(destinationConnection->Clone());

  m_pProgressCallback = progress;
  m_pErrorCallback = errorText;
  m_pOperationCallback = operationText;
  m_pLogCallback = logText;

  // The description's thread count sizes the connection and cache arrays: keep it inside them.
  m_nThreadsCount = m_pDatabaseInfoDst ? std::clamp<int>(m_pDatabaseInfoDst->GetThreadsCount(), 1, kMaxThreads) : 1;
  m_nChunkTable = m_pDatabaseInfoDst ? m_pDatabaseInfoDst->GetChunkTable() : 0;

  if (m_pDatabaseInfoDst && !m_pDatabaseInfoDst->GetDiffDirectory().empty()) {
    std::error_code ignored;
    // With the error_code overload a directory that cannot be created does not throw, so the
    // operation goes on without it.
    std::filesystem::create_directories(nr::ToUtf8(m_pDatabaseInfoDst->GetDiffDirectory()), ignored);
  }

  // The time goes into file names: no '/' or ':'.
  m_strStartTime = nr::Format(u"%.2d.%.2d.%.2d %.2d.%.2d.%.2d", m_StartTime.GetMonth(), m_StartTime.GetDay(),
                              m_StartTime.GetYear() % 100, m_StartTime.GetHour(), m_StartTime.GetMinute(),
                              m_StartTime.GetSecond());

  OperationResult result = orSuccess;
  try {
    // Checked inside the try block so that a missing argument takes the ordinary failure path, and
    // before CopyStart, which dereferences both connection descriptions.
    if (!m_pDatabaseInfoDst || !m_pDatabaseInfoSrc || !m_pConnectionInfoSrc || !m_pConnectionInfoDst)
      throw std::invalid_argument("missing operation argument");
    CopyStart();
    result = Copy();
  } catch (...) {
    WriteError(nrcore::DiagnosticText(116));
    // An exception skips the disconnect that Copy does on its own ways out, so it is made up for
    // here.
    CopyDisconnect();
    result = orFailed;
  }
  CopyFinish(result);
  WriteOperation(u"Total time elapsed - " + ElapsedText(started));
  return result;
}

// Only raises the flag and returns at once; the operation ends when a step next polls it.
void CNRCoreCopy::OperationStop() { SetStopRequest(1); }

std::u16string CNRCoreCopy::GetPathStoreForm() { return m_strPathStoreForm; }

int CNRCoreCopy::GetStopRequest() { return m_nStopRequest; }

void CNRCoreCopy::SetStopRequest(int stop) { m_nStopRequest = stop; }

void CNRCoreCopy::AddCountInsertedDst(int n) { m_nInsertedDst += n; }

// A text held for the refused-row passes goes no further here. Otherwise the callback runs under
// m_ProgressLock, which is not recursive: an error callback must not call the progress services of
// this object, or it would deadlock.
void CNRCoreCopy::WriteError(std::u16string text) {
  if (HoldErrorOnThisThread(text)) return;
  std::lock_guard lock(m_ProgressLock);
  if (m_pErrorCallback) m_pErrorCallback(text);
}

// Takes no lock, unlike WriteError, so threads may enter the operation callback together.
void CNRCoreCopy::WriteOperation(std::u16string text) {
  if (m_pOperationCallback) m_pOperationCallback(text);
}

void CNRCoreCopy::SetProgressTotalRange(int low, int high) {
  std::lock_guard lock(m_ProgressLock);
  m_nTotalLow = low;
  m_nTotalHigh = high;
}

CNRCoreCopy::ProgressRange CNRCoreCopy::GetProgressTotalRange() {
  std::lock_guard lock(m_ProgressLock);
  return {m_nTotalLow, m_nTotalHigh};
}

void CNRCoreCopy::SetProgressOperationRange(int low, int high) {
  std::lock_guard lock(m_ProgressLock);
  m_nOperationLow = low;
  m_nOperationHigh = high;
}

// Maps a step's percent into the operation range and that result into the total range, both in
// whole numbers. With ranges 0-50 and 10-95, 50 percent gives operation 25 and total 85 * 25 / 100
// + 10 = 31. Nothing is clamped: a percent above 100 leaves the range.
void CNRCoreCopy::SetProgressOperation(int percent) {
  int operation = 0;
  int total = 0;
  {
    std::lock_guard lock(m_ProgressLock);
    m_nOperationPercent = (m_nOperationHigh - m_nOperationLow) * percent / 100 + m_nOperationLow;
    m_nTotalPercent = (m_nTotalHigh - m_nTotalLow) * m_nOperationPercent / 100 + m_nTotalLow;
    operation = m_nOperationPercent;
    total = m_nTotalPercent;
  }
  // Copies: another thread may report while the callback runs.
  if (m_pProgressCallback) m_pProgressCallback(operation, total);
}

void CNRCoreCopy::SetProgressOperation() {
  int next = 0;
  {
    std::lock_guard lock(m_ProgressLock);
    next = m_nOperationPercent + 1;
  }
  // Called after the lock is released, because the overload takes the same mutex again.
  SetProgressOperation(next);
}

void CNRCoreCopy::SetClock(Clock clock) { m_Clock = std::move(clock); }

void CNRCoreCopy::SetThreadStartPause(std::chrono::milliseconds pause) { m_ThreadStartPause = pause; }

std::chrono::system_clock::time_point CNRCoreCopy::Now() const { return m_Clock(); }

void CNRCoreCopy::PauseBeforeThreadStart(std::optional<std::chrono::steady_clock::time_point>& lastStart) {
  // The wait counts from the previous start, not from now: with a pause of 300 ms and 200 ms
  // already gone, it sleeps about 100 ms. The first start of a pool has no previous one and does
  // not wait.
  if (lastStart && m_ThreadStartPause.count() > 0) std::this_thread::sleep_until(*lastStart + m_ThreadStartPause);
  lastStart = std::chrono::steady_clock::now();
}

// Hours are not wrapped into days: 3725 seconds give 01:02:05, 90000 seconds give 25:00:00.
std::u16string CNRCoreCopy::ElapsedText(std::chrono::system_clock::time_point since) const {
  // The system clock may be set back during a run; a negative span then counts as zero.
  const auto seconds = std::max<long long>(
      0, std::chrono::duration_cast<std::chrono::seconds>(Now() - since).count());
  return nr::Format(u"%.2d:%.2d:%.2d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

// Slot 3, for example, reads entry 2 of the extra connections. A slot outside 0..15, or one whose
// connection is not open, gives null.
CNRDatabaseConnection* CNRCoreCopy::GetConnectionSrc(int slot) {
  if (slot == 0) return m_pConnectionSrc.get();
  return slot > 0 && slot < kMaxThreads ? m_ConnectionsSrc[static_cast<std::size_t>(slot - 1)].get() : nullptr;
}

CNRDatabaseConnection* CNRCoreCopy::GetConnectionDst(int slot) {
  if (slot == 0) return m_pConnectionDst.get();
  return slot > 0 && slot < kMaxThreads ? m_ConnectionsDst[static_cast<std::size_t>(slot - 1)].get() : nullptr;
}

DBTypes CNRCoreCopy::GetKindSrc() {
  return m_pConnectionInfoSrc ? m_pConnectionInfoSrc->GetDBType() : static_cast<DBTypes>(0);
}

DBTypes CNRCoreCopy::GetKindDst() {
  return m_pConnectionInfoDst ? m_pConnectionInfoDst->GetDBType() : static_cast<DBTypes>(0);
}

// Needs both connection descriptions, so it may run only after the argument check in
// OperationStart.
void CNRCoreCopy::CopyStart() {
  int operation = 0;
  int total = 0;
  {
    std::lock_guard lock(m_ProgressLock);
    m_nTotalPercent = m_nOperationPercent = 0;
  }
  if (m_pProgressCallback) m_pProgressCallback(operation, total);
  WriteOperation(LoadCoreString(150));
  WriteOperation(LoadCoreString(170) + m_pConnectionInfoSrc->GetDatabaseConnectionInfo() + u"\r\n");
  WriteOperation(LoadCoreString(171) + m_pConnectionInfoDst->GetDatabaseConnectionInfo() + u"\r\n");
}

// Sets both percents back to 0 whatever the result, then sends the closing text that belongs to
// it.
void CNRCoreCopy::CopyFinish(OperationResult result) {
  int operation = 0;
  int total = 0;
  {
    std::lock_guard lock(m_ProgressLock);
    m_nTotalPercent = m_nOperationPercent = 0;
  }
  if (m_pProgressCallback) m_pProgressCallback(operation, total);
  switch (result) {
    case orSuccess: WriteOperation(LoadCoreString(151)); break;
    case orFailed: WriteOperation(LoadCoreString(152)); break;
    case orCompletedWithErrors: WriteOperation(LoadCoreString(154)); break;
    case orAbortedByUser: WriteOperation(LoadCoreString(153)); break;
    default: WriteOperation(std::u16string()); break;
  }
}

OperationResult CNRCoreCopy::Copy() {
  // Connections are closed on every way out once the connect step ran.
  auto disconnectAnd = [this](OperationResult result) {
    // A failed disconnect turns any result into orFailed, even an abort by the user.
    return CopyDisconnect() != orSuccess ? orFailed : result;
  };
  auto stopped = [this] { return m_nStopRequest.load() != 0; };

  m_pDatabaseInfoDst->SetOperationMode(2);

  SetProgressTotalRange(0, 5);
  // Any result but success counts as failure here, and no disconnect is needed because CopyConnect
  // has not run yet.
  if (CopyCreateDatabase() != orSuccess) return orFailed;
  if (stopped()) return orAbortedByUser;

  SetProgressTotalRange(5, 10);
  OperationResult step = CopyConnect();
  // Connecting with errors ends the run as well, whereas the table and view steps may end with
  // errors and let the run go on. An abort is not tested here: the stop flag on the next line
  // catches it.
  if (step == orFailed || step == orCompletedWithErrors) return disconnectAnd(step);
  if (stopped()) return disconnectAnd(orAbortedByUser);

  if (m_pDatabaseInfoDst->GetWithTriggers()) {
    SetProgressTotalRange(10, 15);
    step = CreateHistoryStoreEx();
    if (step == orFailed || step == orCompletedWithErrors) return disconnectAnd(step);
    if (stopped()) return disconnectAnd(orAbortedByUser);
    SetProgressTotalRange(15, 95);
  } else {
    SetProgressTotalRange(10, 95);
  }

  OperationResult result = orSuccess;
  step = CopyTablesThreadEx();
  if (step == orFailed) return disconnectAnd(orFailed);
  // Remembered rather than returned: later steps still run, and their success does not clear it.
  if (step == orCompletedWithErrors) result = orCompletedWithErrors;
  // A stop outranks errors noted so far: the operation then reports an abort, not completion with
  // errors.
  if (stopped()) return disconnectAnd(orAbortedByUser);

  // Functions and views report at the end of the table phase's range: the range of its last
  // table would take the overall progress back.
  SetProgressTotalRange(95, 95);
  // Functions serve the views: they are written once when at least one view is.
  const auto& views = m_pDatabaseInfoDst->m_Queries;
  if (std::any_of(views.begin(), views.end(), [](CNRQueryInfo* view) { return view && view->GetSelected(); }))
    CopyFunctions();
  step = CopyQuerys();
  if (step == orFailed) return disconnectAnd(orFailed);
  if (step == orCompletedWithErrors) result = orCompletedWithErrors;
  if (stopped()) return disconnectAnd(orAbortedByUser);

  SetProgressTotalRange(95, 100);
  // No stop check follows this last step, so a request that arrives during it does not by itself
  // change the result.
  step = CopyVisualDataBase();
  if (step == orFailed) return disconnectAnd(orFailed);
  if (step == orCompletedWithErrors) result = orCompletedWithErrors;

  return disconnectAnd(result);
}
