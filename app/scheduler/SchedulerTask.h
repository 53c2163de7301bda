#pragma once
// One listed scheduled task as the scheduling page shows it: its name (with ".job"), account,
// command and comment as read at the last refresh, and its status read live from the store.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/tasks/LocalTime.h"
#include "platform/tasks/TaskStore.h"

class CSchedulerTask {
 public:
  // Reads the task of that listed name from the store (borrowed); a task that can't be read
  // leaves empty texts.
  void LoadTask(nr::tasks::TaskStore* scheduler, const std::u16string& name, const nr::tasks::Clock* clock);

  // Start the task now / ask its running process to stop. Both report TRUE whatever happens:
  // the status text shows the outcome.
  bool Run();
  bool Terminate();

  std::uint32_t GetStatus() const;
  std::u16string GetStatusText() const;
  static std::u16string StatusText(std::uint32_t status);
  // Every text StatusText gives, each once.
  static std::vector<std::u16string> AllStatusTexts();

  const std::u16string& GetName() const { return m_strName; }
  const std::u16string& GetAccountName() const { return m_strAccountName; }
  const std::u16string& GetComment() const { return m_strComment; }
  const std::u16string& GetWorkingDirectory() const { return m_strWorkingDirectory; }
  const std::u16string& GetApplicationName() const { return m_strApplicationName; }

 private:
  std::u16string m_strName;
  nr::tasks::TaskStore* m_pScheduler = nullptr;
  const nr::tasks::Clock* m_pClock = nullptr;
  bool m_bTask = false;  // the task could be read
  std::u16string m_strAccountName;
  std::u16string m_strPassword;  // never filled: passwords are not kept anywhere
  std::u16string m_strComment;
  std::u16string m_strWorkingDirectory;
  std::u16string m_strApplicationName;
  std::u16string m_strReserved1;
  std::u16string m_strReserved2;
  std::vector<nr::tasks::TASK_TRIGGER> m_Triggers;  // left empty by loading
};
