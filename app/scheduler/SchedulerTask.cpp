/*
 * Holds a copy of one stored task's texts beside a live view of its state. LoadTask has to come
 * first: it keeps borrowed pointers to the store and the clock, which must outlive the record, and
 * running, stopping and status go back to the store by name through them. The texts stay as loaded
 * until the next LoadTask, while the status is worked out anew on each call.
 */
#include "app/scheduler/SchedulerTask.h"

#include "platform/tasks/TaskProcess.h"

using namespace nr::tasks;

void CSchedulerTask::LoadTask(TaskStore* scheduler, const std::u16string& name, const Clock* clock) {
  m_pScheduler = scheduler;
  m_pClock = clock;
  m_strName = name;
  const auto task = scheduler ? scheduler->Load(name) : std::nullopt;
  m_bTask = task.has_value();
  m_strAccountName = task ? task->account : u"";
  m_strPassword.clear();
  m_strApplicationName = task ? task->application : u"";
  m_strWorkingDirectory = task ? task->workingDirectory : u"";
  m_strComment = task ? task->comment : u"";
  m_Triggers.clear();
}

bool CSchedulerTask::Run() {
  if (m_pScheduler && m_bTask) {
    // A null pointer and an empty clock both fall back to the system time, so neither is ever
    // called.
    const std::time_t now = m_pClock && *m_pClock ? (*m_pClock)() : SystemNow();
    // A task whose process is still alive is not started a second time.
    if (!IsTaskProcessAlive(m_pScheduler->LoadState(m_strName))) StartTask(*m_pScheduler, m_strName, now, 0);
  }
  return true;
}

bool CSchedulerTask::Terminate() {
  if (m_pScheduler && m_bTask) TerminateTask(*m_pScheduler, m_strName);
  return true;
}

std::uint32_t CSchedulerTask::GetStatus() const {
  // 0 has no text of its own in StatusText, so a record without a store, or a task deleted since
  // the refresh, shows as "Unknown".
  if (!m_pScheduler) return 0;
  const auto task = m_pScheduler->Load(m_strName);
  if (!task) return 0;
  const std::time_t now = m_pClock && *m_pClock ? (*m_pClock)() : SystemNow();
  return TaskStatus(*task, m_pScheduler->LoadState(m_strName), now);
}

std::u16string CSchedulerTask::StatusText(std::uint32_t status) {
  switch (status) {
    case SCHED_S_TASK_READY: return u"Task is ready";
    case SCHED_S_TASK_RUNNING: return u"Task is running";
    case SCHED_S_TASK_DISABLED: return u"Task has been disabled";
    case SCHED_S_TASK_HAS_NOT_RUN: return u"Task has not been run";
    case SCHED_S_TASK_NO_MORE_RUNS: return u"Task has no more runs";
    case SCHED_S_TASK_NOT_SCHEDULED: return u"Task is not scheduled";
    case SCHED_S_TASK_NO_VALID_TRIGGERS: return u"Task has no valid triggers";
    default: return u"Unknown";
  }
}

std::vector<std::u16string> CSchedulerTask::AllStatusTexts() {
  std::vector<std::u16string> texts;
  // The closing 0 stands for the codes without a case and brings in "Unknown" once.
  for (std::uint32_t status : {SCHED_S_TASK_READY, SCHED_S_TASK_RUNNING, SCHED_S_TASK_DISABLED, SCHED_S_TASK_HAS_NOT_RUN,
                               SCHED_S_TASK_NO_MORE_RUNS, SCHED_S_TASK_NOT_SCHEDULED, SCHED_S_TASK_NO_VALID_TRIGGERS,
                               std::uint32_t{0}})
    texts.push_back(StatusText(status));
  return texts;
}

std::u16string CSchedulerTask::GetStatusText() const { return StatusText(GetStatus()); }
