#pragma once
// The pages of the trigger editor, one per schedule kind, and the advanced dialog. Each page
// keeps a copy of the trigger it shows; its Get returns that copy with the page's own members
// replaced, so members the page doesn't show survive editing. Changes go to the owning trigger
// page, which writes them to the task (at once, or 250 ms after the last of a burst).

#include "app/ui/CHLVDialog.h"
#include "platform/tasks/TaskTrigger.h"

class CTriggerDialog;
class QSpinBox;
class QDateEdit;
class QTimeEdit;

class CTriggerPage : public CHLVDialog {
  Q_OBJECT

 public:
  CTriggerPage(unsigned templateId, CTriggerDialog* owner);
  virtual void LoadTrigger(const nr::tasks::TASK_TRIGGER& trigger) = 0;
  virtual nr::tasks::TASK_TRIGGER GetTrigger() = 0;

 protected:
  CTriggerDialog* m_pOwner;
  nr::tasks::TASK_TRIGGER m_Trigger;
  bool m_bLoading = false;  // changes made while showing a trigger write nothing
};

class CEveryDay : public CTriggerPage {
  Q_OBJECT
 public:
  explicit CEveryDay(CTriggerDialog* owner);
  void LoadTrigger(const nr::tasks::TASK_TRIGGER& trigger) override;
  nr::tasks::TASK_TRIGGER GetTrigger() override;
 protected:
  bool OnInitDialog() override;
 private:
  QSpinBox* m_pDays = nullptr;
};

class CEveryWeek : public CTriggerPage {
  Q_OBJECT
 public:
  explicit CEveryWeek(CTriggerDialog* owner);
  void LoadTrigger(const nr::tasks::TASK_TRIGGER& trigger) override;
  nr::tasks::TASK_TRIGGER GetTrigger() override;
 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
 private:
  QSpinBox* m_pWeeks = nullptr;
};

class CEveryMonth : public CTriggerPage {
  Q_OBJECT
 public:
  explicit CEveryMonth(CTriggerDialog* owner);
  void LoadTrigger(const nr::tasks::TASK_TRIGGER& trigger) override;
  nr::tasks::TASK_TRIGGER GetTrigger() override;
 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
 private:
  void ShowDayOfMonth(bool dayOfMonth);
  QSpinBox* m_pDay = nullptr;
};

class COnceRun : public CTriggerPage {
  Q_OBJECT
 public:
  explicit COnceRun(CTriggerDialog* owner);
  void LoadTrigger(const nr::tasks::TASK_TRIGGER& trigger) override;
  nr::tasks::TASK_TRIGGER GetTrigger() override;
 protected:
  bool OnInitDialog() override;
 private:
  QDateEdit* m_pDate = nullptr;
};

// End date, repetition and stop at the end of the repetition of one trigger.
class CAdvancedDialog : public CHLVDialog {
  Q_OBJECT
 public:
  CAdvancedDialog(CTriggerDialog* owner, const nr::tasks::TASK_TRIGGER& trigger);
  void LoadTrigger(const nr::tasks::TASK_TRIGGER& trigger);
  const nr::tasks::TASK_TRIGGER& Trigger() const { return m_Trigger; }
 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;
  void OnOK() override;
 private:
  void EnableFields();
  CTriggerDialog* m_pOwner;
  nr::tasks::TASK_TRIGGER m_Trigger;
  QDateEdit* m_pEnd = nullptr;
  QSpinBox* m_pEvery = nullptr;
  QSpinBox* m_pFor = nullptr;
};

// The month check boxes in January..December order, and the weekly page's day boxes by bit.
extern const int kMonthBoxes[12];
extern const std::pair<int, std::uint16_t> kWeekDayBoxes[7];
