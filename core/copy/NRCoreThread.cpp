// Worker threads of the copy engine.

#include "core/copy/NRCoreThread.h"

#include <system_error>

#include "core/copy/NRCoreCopy.h"

// Runs one piece of copy or deletion work on its own thread and keeps its result for the pool.
// Start launches ThreadProc, which calls the virtual Run, stores what it returns and then sets the
// finished event that Wait watches. A derived class calls Stop in its own destructor, because Run
// uses its fields and the base destructor comes too late for that.
std::atomic<int> CNRCoreThread::s_nFailStarts{0};

CNRCoreThread::CNRCoreThread() = default;

// A copy is a new piece of work: its own events, no thread, no result.
CNRCoreThread::CNRCoreThread(const CNRCoreThread&) : CNRCoreThread() {}

CNRCoreThread& CNRCoreThread::operator=(const CNRCoreThread&) { return *this; }

CNRCoreThread::~CNRCoreThread() { Stop(); }

// Threads that are not joinable share the same default id, so two idle objects would match without
// the joinable tests.
bool CNRCoreThread::IsEqual(const CNRCoreThread& other) const {
  return m_Thread.joinable() && other.m_Thread.joinable() && m_Thread.get_id() == other.m_Thread.get_id();
}

int CNRCoreThread::Run(void*) { return m_nResult.load(); }

void CNRCoreThread::FailNextStarts(int count) { s_nFailStarts = count; }

void CNRCoreThread::Join() {
  if (m_Thread.joinable()) m_Thread.join();
}

int CNRCoreThread::Start() {
  // Assigning to a std::thread that is still joinable would terminate the process.
  Join();  // the previous run of this object, if any
  m_Started.Reset();
  m_Finished.Reset();
  try {
    int failing = s_nFailStarts.load();
    // A failed exchange reloads `failing`, so the loop ends above 0 only for a start that took one
    // count: after FailNextStarts(2), two starts fail and the third runs.
    while (failing > 0 && !s_nFailStarts.compare_exchange_weak(failing, failing - 1)) {
    }
    if (failing > 0) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    m_Thread = std::thread(&CNRCoreThread::ThreadProc, this);
  } catch (const std::system_error&) {
    m_Started.Set();
    m_Finished.Set();  // nothing runs: whoever waits must not wait forever
    return 0;
  }
  m_Started.Wait();
  return 1;
}

void CNRCoreThread::ThreadProc(CNRCoreThread* self) {
  self->m_Started.Set();
  int result = 1;
  try {
    result = self->Run(self);
  } catch (...) {
    // An exception leaving a thread function would end the process, so it becomes result 1.
    result = 1;
  }
  // Stored before the event is set, so a woken waiter reads this run's result.
  self->m_nResult = result;
  self->m_Finished.Set();
}

int CNRCoreThread::Wait(std::uint32_t milliseconds) {
  if (!m_Thread.joinable()) return kWaitEnded;
  return m_Finished.Wait(milliseconds) ? kWaitEnded : kWaitTimeout;
}

void CNRCoreThread::Stop() {
  // Raised before the join so that a Run reading the flag can see it, and lowered afterwards for
  // the next Start.
  SetStopFlag(1);
  Join();
  SetStopFlag(0);
}

int CNRCoreThread::GetStopFlag() {
  std::lock_guard lock(m_Lock);
  return m_nStopFlag;
}

void CNRCoreThread::SetStopFlag(int stop) {
  std::lock_guard lock(m_Lock);
  m_nStopFlag = stop;
}

CNRCopyTableDataThread::CNRCopyTableDataThread(CNRCoreCopy* engine, CNRTableInfo* table, int slot)
    : m_pEngine(engine), m_pTable(table), m_nSlot(slot) {}

CNRCopyTableDataThread::CNRCopyTableDataThread(CNRCoreCopy* engine, CNRTableInfo* table, int slot,
                                               std::int32_t offset, int count, std::u16string orderBy)
    : m_pEngine(engine),
      m_pTable(table),
      m_nSlot(slot),
      m_nChunk(1),
      m_nOffset(offset),
      m_nCount(count),
      m_strOrderBy(std::move(orderBy)) {}

// The thread must end before the fields it reads go.
CNRCopyTableDataThread::~CNRCopyTableDataThread() { Stop(); }

int CNRCopyTableDataThread::Run(void*) {
  // The destructor marks the table on return and on a throw, in both cases before ThreadProc sets
  // the finished event.
  struct MarkFinished {
    CNRTableInfo* table;
    ~MarkFinished() {
      if (table) table->SetFinished(1);
    }
  } finished{m_pTable};
  return m_pEngine->CopyTableData(m_pTable, m_nSlot, m_nChunk, m_nOffset, m_nCount, m_strOrderBy);
}

CNRDropTableDataThread::CNRDropTableDataThread(CNRCoreCopy* engine, CNRTableInfo* table, int slot)
    : m_pEngine(engine), m_pTable(table), m_nSlot(slot) {}

CNRDropTableDataThread::~CNRDropTableDataThread() { Stop(); }

int CNRDropTableDataThread::Run(void*) {
  struct MarkFinished {
    CNRTableInfo* table;
    ~MarkFinished() {
      if (table) table->SetFinished(1);
    }
  } finished{m_pTable};
  return m_pEngine->DropTableData(m_pTable, m_nSlot);
}
