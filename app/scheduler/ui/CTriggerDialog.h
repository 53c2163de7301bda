#pragma once
// The Trigger tab of the task wizard: the task's triggers in a list, a start-time picker shared
// by every kind, the kind combo, one page per kind, add, delete and the advanced dialog. Every
// change is written to the task at once, or 250 ms after the last change of a burst.

#include <QTimer>
#include <map>
#include <optional>
#include <string>

#include "app/scheduler/TriggerRules.h"
#include "app/ui/CHLVDialog.h"
#include "platform/tasks/TaskTrigger.h"

class CSchedulerManager;
class CTriggerPage;
class CEveryDay;
class CEveryWeek;
class CEveryMonth;
class COnceRun;
class QListWidget;
class QTimeEdit;

class CTriggerDialog : public CHLVDialog {
  Q_OBJECT

 public:
  explicit CTriggerDialog(QWidget* parentWnd);
  ~CTriggerDialog() override;

  void Init(CSchedulerManager* manager, int mode, const std::u16string& taskName);
  void RefreshTriggerList();
  void ShowTrigger(const nr::tasks::TASK_TRIGGER& trigger);
  nr::tasks::TASK_TRIGGER GetEditedTrigger();
  void ReplaceOnChange();
  // Writes the given trigger over the selected row (the advanced dialog's OK).
  void ReplaceSelected(const nr::tasks::TASK_TRIGGER& trigger);

  nr::tasks::TASK_TRIGGER MakeDailyTrigger();
  nr::tasks::TASK_TRIGGER MakeWeeklyTrigger();
  nr::tasks::TASK_TRIGGER MakeMonthlyTrigger();
  nr::tasks::TASK_TRIGGER MakeOnceTrigger();

  // (Re)starts the one-shot timer of that id: its end writes the edited trigger.
  void StartWriteTimer(int id);
  // Ends every running write timer now, as if 250 ms had passed.
  void FlushWriteTimers();

  int SelectedRow() const;
  trigger_rules::Kind CurrentKind() const { return m_nKind; }
  CTriggerPage* Page(trigger_rules::Kind kind) const;
  // Today, for the triggers an edit writes (tests pin it).
  void SetNow(nr::tasks::CivilTime now) { m_now = now; }

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  trigger_rules::PickedTime StartTime() const;
  nr::tasks::CivilTime Now() const;
  void AddTrigger();
  void DeleteTrigger();
  void ChangeKind();
  void Advanced();
  void HidePages();

  CSchedulerManager* m_pManager = nullptr;
  int m_nMode = 0;
  std::u16string m_strTaskName;
  trigger_rules::Kind m_nKind = trigger_rules::kNone;
  CEveryDay* m_pDay = nullptr;
  CEveryWeek* m_pWeek = nullptr;
  CEveryMonth* m_pMonth = nullptr;
  COnceRun* m_pOnce = nullptr;
  QListWidget* m_pList = nullptr;
  QTimeEdit* m_pStart = nullptr;
  std::map<int, QTimer*> m_timers;
  std::optional<nr::tasks::CivilTime> m_now;
  bool m_bShowing = false;
};
