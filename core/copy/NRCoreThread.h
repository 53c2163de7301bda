#pragma once
// The worker threads of the copy engine's parallel passes: one object per piece of work (a
// table, a chunk of a table, or the deletion pass of a table), held by value in the pool's
// lists.
//
// Protocol: Start returns once the new thread runs; the thread records the work's result and
// then sets its finished event, which is what the pool waits on (never a poll). A copy of an
// object has its own events, no thread and a result of 0, so an object is started only once it
// sits in its list. The destructor waits for a thread still running.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "core/factory/NRCoreModule.h"
#include "platform/thread/Event.h"

class CNRCoreCopy;
class CNRTableInfo;

class NRCORE_EXPORT CNRCoreThread {
 public:
  static constexpr int kWaitEnded = 0;
  static constexpr int kWaitTimeout = 258;

  CNRCoreThread();
  CNRCoreThread(const CNRCoreThread& other);
  CNRCoreThread& operator=(const CNRCoreThread& other);
  virtual ~CNRCoreThread();

  virtual bool IsEqual(const CNRCoreThread& other) const;
  // The work; the base records nothing and gives the stored result.
  virtual int Run(void* argument);

  // 1 once the new thread runs; 0 when no thread could be made (the object then reads as ended).
  int Start();
  // kWaitEnded when the thread has ended (or none was started), kWaitTimeout while it runs.
  int Wait(std::uint32_t milliseconds);
  // Waits without limit for the thread; the work itself is stopped through the operation.
  void Stop();
  int GetResult() const { return m_nResult.load(); }
  // Set when the work has ended; what a pool waits on.
  nr::Event& GetFinishedEvent() { return m_Finished; }
  int GetStopFlag();
  void SetStopFlag(int stop);

  // Testing seam: the next `count` starts fail as when the system refuses a thread.
  static void FailNextStarts(int count);

 protected:
  static void ThreadProc(CNRCoreThread* self);

 private:
  void Join();

  std::thread m_Thread;
  int m_nStopFlag = 0;
  std::mutex m_Lock;
  std::atomic<int> m_nResult{0};
  nr::Event m_Finished{true, true};
  nr::Event m_Started{true, true};
  static std::atomic<int> s_nFailStarts;
};

// Copies or synchronizes the rows of one table, or of one chunk of it, in a thread slot.
class NRCORE_EXPORT CNRCopyTableDataThread : public CNRCoreThread {
 public:
  CNRCopyTableDataThread() = default;
  CNRCopyTableDataThread(const CNRCopyTableDataThread& other) = default;
  CNRCopyTableDataThread& operator=(const CNRCopyTableDataThread& other) = default;
  CNRCopyTableDataThread(CNRCoreCopy* engine, CNRTableInfo* table, int slot);
  CNRCopyTableDataThread(CNRCoreCopy* engine, CNRTableInfo* table, int slot, std::int32_t offset, int count,
                         std::u16string orderBy);
  ~CNRCopyTableDataThread() override;

  // CopyTableData, then the table is marked finished, also when the work throws.
  int Run(void* argument) override;
  CNRTableInfo* GetTable() const { return m_pTable; }
  int GetSlot() const { return m_nSlot; }

 private:
  CNRCoreCopy* m_pEngine = nullptr;
  CNRTableInfo* m_pTable = nullptr;
  int m_nSlot = 0;
  int m_nChunk = 0;
  std::int32_t m_nOffset = 0;
  int m_nCount = 0;
  std::u16string m_strOrderBy;
};

// Runs the deletion pass of one table in a thread slot.
class NRCORE_EXPORT CNRDropTableDataThread : public CNRCoreThread {
 public:
  CNRDropTableDataThread() = default;
  CNRDropTableDataThread(const CNRDropTableDataThread& other) = default;
  CNRDropTableDataThread& operator=(const CNRDropTableDataThread& other) = default;
  CNRDropTableDataThread(CNRCoreCopy* engine, CNRTableInfo* table, int slot = 0);
  ~CNRDropTableDataThread() override;

  int Run(void* argument) override;
  CNRTableInfo* GetTable() const { return m_pTable; }
  int GetSlot() const { return m_nSlot; }

 private:
  CNRCoreCopy* m_pEngine = nullptr;
  CNRTableInfo* m_pTable = nullptr;
  int m_nSlot = 0;
};
