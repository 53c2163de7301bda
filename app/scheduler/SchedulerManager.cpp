/*
 * Manages the scheduled tasks kept in a TaskStore. Refresh builds the list m_Tasks from the store,
 * and TaskExists searches that list, while the getters load the named task afresh from the store.
 * The setters and trigger methods pass a small edit function to Change, which has the store apply
 * it. m_Lock is taken again by methods that call one another, such as SetTaskAccount and Change,
 * so it has to be a recursive mutex.
 */
#include "app/scheduler/SchedulerManager.h"

#include <pwd.h>
#include <unistd.h>

#include "app/resources/HLVResourceLibrary.h"
#include "app/settings/HLVProduct.h"
#include "platform/tasks/TriggerDescription.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

using namespace nr::tasks;

namespace {
// Names are handed out by the store in batches of this size.
constexpr std::size_t kEnumBatch = 5;
}  // namespace

CSchedulerManager::CSchedulerManager() : CSchedulerManager(TaskStore::DefaultFolder(), SystemNow) {}

CSchedulerManager::CSchedulerManager(std::filesystem::path folder, Clock clock)
    : m_pScheduler(std::make_unique<TaskStore>(std::move(folder))), m_Clock(std::move(clock)) {}

CSchedulerManager::~CSchedulerManager() = default;

std::u16string CSchedulerManager::CurrentUserName() {
  // The effective user, not the login name from the environment; the result is empty when the user
  // has no passwd entry.
  const passwd* pw = ::getpwuid(::geteuid());
  return pw ? nr::FromUtf8(pw->pw_name) : std::u16string();
}

void CSchedulerManager::Refresh() {
  std::lock_guard lock(m_Lock);
  const std::vector<std::u16string> names = m_pScheduler->List();
  m_Tasks.clear();
  // Each batch goes to the head of the list in its own order, so later batches stand before
  // earlier ones, as the list has always been shown.
  for (std::size_t start = 0; start < names.size(); start += kEnumBatch) {
    const std::size_t count = std::min(kEnumBatch, names.size() - start);
    // Counts down because push_front reverses the order. Twelve names 0 to 11 are taken as 0-4,
    // 5-9 and 10-11, and the list ends up as 10, 11, 5 to 9, 0 to 4.
    for (std::size_t i = count; i-- > 0;) {
      CSchedulerTask task;
      task.LoadTask(m_pScheduler.get(), names[start + i], &m_Clock);
      m_Tasks.push_front(task);
    }
  }
}

// Takes no lock itself; the getters call it with m_Lock held. The caller gets its own definition,
// so an edit to it reaches the store only through Change.
std::optional<TaskDefinition> CSchedulerManager::ActivateTask(const std::u16string& name) {
  return m_pScheduler->Load(name);
}

// The list is left alone here and in DeleteTask, so TaskExists notices a new or deleted task only
// after the next Refresh.
bool CSchedulerManager::CreateTask(const std::u16string& name) {
  std::lock_guard lock(m_Lock);
  return m_pScheduler->Create(name) == StoreResult::Ok;
}

bool CSchedulerManager::DeleteTask(const std::u16string& listedName) {
  std::lock_guard lock(m_Lock);
  // The listed name ends in ".job"; the last four characters go whatever they are.
  const std::u16string name = listedName.substr(0, listedName.size() >= 4 ? listedName.size() - 4 : 0);
  switch (m_pScheduler->Delete(name)) {
    case StoreResult::Ok:
      return true;
    case StoreResult::InvalidName:
      nr::ShowMessageBox(HLVLoadString(45544), HLVCaption(), nr::kMbOk);
      return false;
    default:
      return false;
  }
}

// Compares without regard to case and against the listed names less their last four characters, so
// the caller passes the name without ".job".
bool CSchedulerManager::TaskExists(const std::u16string& name) {
  std::lock_guard lock(m_Lock);
  const std::u16string wanted = nr::ToUpper(name);
  for (const CSchedulerTask& task : m_Tasks) {
    const std::u16string& listed = task.GetName();
    if (nr::ToUpper(listed.substr(0, listed.size() >= 4 ? listed.size() - 4 : 0)) == wanted) return true;
  }
  return false;
}

// The single way by which this class edits a stored task. The function passed in runs with m_Lock
// held and returns false to refuse, as the trigger methods do for an index out of range.
bool CSchedulerManager::Change(const std::u16string& name, const std::function<bool(TaskDefinition&)>& change) {
  std::lock_guard lock(m_Lock);
  return m_pScheduler->Update(name, change) == StoreResult::Ok;
}

bool CSchedulerManager::SetTaskCommand(const std::u16string& name, const std::u16string& application,
                                       const std::u16string& folder) {
  return Change(name, [&](TaskDefinition& task) {
    task.application = application;
    task.workingDirectory = folder;
    return true;
  });
}

bool CSchedulerManager::SetTaskAccount(const std::u16string& name, const std::u16string& account,
                                       const std::u16string& /*password: never kept*/, bool runOnlyIfLoggedOn) {
  std::lock_guard lock(m_Lock);
  // Cleared first, so a text found after a failure belongs to this call; it stays empty when the
  // store is what failed.
  m_strLastError.clear();
  const std::u16string user = CurrentUserName();
  // For the user "ann", an empty account and "ann" pass, while "bob" is refused before the store
  // is touched.
  if (!account.empty() && account != user) {
    m_strLastError = nr::Format(
        u"A task runs as the user who made it. It can't run as \"%s\"; leave the account empty or enter \"%s\".",
        account, user);
    return false;
  }
  // Only the run-only-if-logged-on flag changes; the task's other flags stay as they are.
  return Change(name, [&](TaskDefinition& task) {
    task.account = account.empty() ? user : account;
    task.flags = runOnlyIfLoggedOn ? task.flags | TASK_FLAG_RUN_ONLY_IF_LOGGED_ON
                                   : task.flags & ~TASK_FLAG_RUN_ONLY_IF_LOGGED_ON;
    return true;
  });
}

bool CSchedulerManager::SetTaskComment(const std::u16string& name, const std::u16string& comment) {
  return Change(name, [&](TaskDefinition& task) {
    task.comment = comment;
    return true;
  });
}

std::u16string CSchedulerManager::GetTaskComment(const std::u16string& name) {
  std::lock_guard lock(m_Lock);
  const auto task = ActivateTask(name);
  // A task that can't be loaded reads the same as one without a comment; the account and flags
  // getters likewise give empty text and 0.
  return task ? task->comment : u"";
}

std::u16string CSchedulerManager::GetTaskAccount(const std::u16string& name) {
  std::lock_guard lock(m_Lock);
  const auto task = ActivateTask(name);
  return task ? task->account : u"";
}

std::uint32_t CSchedulerManager::GetTaskFlags(const std::u16string& name) {
  std::lock_guard lock(m_Lock);
  const auto task = ActivateTask(name);
  return task ? task->flags : 0;
}

std::uint16_t CSchedulerManager::GetTaskTriggerCount(const std::u16string& name) {
  std::lock_guard lock(m_Lock);
  const auto task = ActivateTask(name);
  // Capped before the cast, which would otherwise wrap: 70000 triggers would come out as 4464.
  return task ? static_cast<std::uint16_t>(std::min<std::size_t>(task->triggers.size(), 0xFFFF)) : 0;
}

std::optional<TASK_TRIGGER> CSchedulerManager::GetTaskTrigger(const std::u16string& name, int index) {
  std::lock_guard lock(m_Lock);
  if (index < 0 || index >= GetTaskTriggerCount(name)) return std::nullopt;
  const auto task = ActivateTask(name);
  // The task has been loaded a second time since the count was taken, so the index is checked
  // against this copy too.
  if (!task || index >= static_cast<int>(task->triggers.size())) return std::nullopt;
  return task->triggers[static_cast<std::size_t>(index)];
}

std::u16string CSchedulerManager::GetTriggerString(const TASK_TRIGGER& trigger) { return DescribeTrigger(trigger); }

bool CSchedulerManager::AddTrigger(const std::u16string& name, const TASK_TRIGGER& trigger) {
  return Change(name, [&](TaskDefinition& task) {
    // The new trigger's index is the old count, and the existing indexes stay valid.
    task.triggers.push_back(trigger);
    return true;
  });
}

bool CSchedulerManager::RemoveTrigger(const std::u16string& name, int index) {
  return Change(name, [&](TaskDefinition& task) {
    if (index < 0 || index >= static_cast<int>(task.triggers.size())) return false;
    // Later triggers move down by one: after removing index 1 of three, the former index 2 is 1.
    // Indexes held by a caller must be renewed.
    task.triggers.erase(task.triggers.begin() + index);
    return true;
  });
}

bool CSchedulerManager::ReplaceTrigger(const std::u16string& name, int index, const TASK_TRIGGER& trigger) {
  return Change(name, [&](TaskDefinition& task) {
    if (index < 0 || index >= static_cast<int>(task.triggers.size())) return false;
    // Overwrites in place, so the other triggers keep their indexes, unlike removing and adding
    // again.
    task.triggers[static_cast<std::size_t>(index)] = trigger;
    return true;
  });
}
