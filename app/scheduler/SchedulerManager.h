#pragma once
// The one route to the scheduled tasks: every call of the scheduling page, the task wizard and
// the trigger editor goes through this object, which also keeps the list of tasks as of its
// last Refresh. Each change is written to the task's file at once. Operations take one
// re-entrant lock; failures come back as false, 0, an empty text or no value, and only
// DeleteTask shows messages of its own.
//
// Tasks run as the user who made them: an account other than that user is refused, and a
// password is taken only to be dropped.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "app/scheduler/SchedulerTask.h"
#include "platform/tasks/LocalTime.h"
#include "platform/tasks/TaskStore.h"

class CSchedulerManager {
 public:
  // The user's task store, with the system clock.
  CSchedulerManager();
  // A store in the given folder and a clock of the caller's (tests).
  CSchedulerManager(std::filesystem::path folder, nr::tasks::Clock clock);
  ~CSchedulerManager();
  CSchedulerManager(const CSchedulerManager&) = delete;
  CSchedulerManager& operator=(const CSchedulerManager&) = delete;

  void Refresh();
  // The task's definition as stored now; none when there is no such task. No lock of its own.
  std::optional<nr::tasks::TaskDefinition> ActivateTask(const std::u16string& name);
  bool CreateTask(const std::u16string& name);
  bool DeleteTask(const std::u16string& listedName);
  bool TaskExists(const std::u16string& name);
  bool SetTaskCommand(const std::u16string& name, const std::u16string& application, const std::u16string& folder);
  bool SetTaskAccount(const std::u16string& name, const std::u16string& account, const std::u16string& password,
                      bool runOnlyIfLoggedOn);
  bool SetTaskComment(const std::u16string& name, const std::u16string& comment);
  std::u16string GetTaskComment(const std::u16string& name);
  std::u16string GetTaskAccount(const std::u16string& name);
  std::uint32_t GetTaskFlags(const std::u16string& name);
  std::uint16_t GetTaskTriggerCount(const std::u16string& name);
  std::optional<nr::tasks::TASK_TRIGGER> GetTaskTrigger(const std::u16string& name, int index);
  // The trigger's description for the trigger list.
  static std::u16string GetTriggerString(const nr::tasks::TASK_TRIGGER& trigger);
  bool AddTrigger(const std::u16string& name, const nr::tasks::TASK_TRIGGER& trigger);
  bool RemoveTrigger(const std::u16string& name, int index);
  bool ReplaceTrigger(const std::u16string& name, int index, const nr::tasks::TASK_TRIGGER& trigger);

  // The tasks of the last Refresh, in list order.
  const std::list<CSchedulerTask>& GetTasks() const { return m_Tasks; }
  // Why the last refused account change was refused (for the message the caller shows).
  const std::u16string& GetLastError() const { return m_strLastError; }
  nr::tasks::TaskStore& GetStore() { return *m_pScheduler; }
  // The name of the user the program runs as.
  static std::u16string CurrentUserName();

 private:
  bool Change(const std::u16string& name, const std::function<bool(nr::tasks::TaskDefinition&)>& change);

  std::recursive_mutex m_Lock;
  std::unique_ptr<nr::tasks::TaskStore> m_pScheduler;
  nr::tasks::Clock m_Clock;
  std::list<CSchedulerTask> m_Tasks;
  std::u16string m_strLastError;
};
