/*
 * Moves trigger members between TASK_TRIGGER structures and the controls of the kind pages and the
 * advanced dialog. Each page keeps the trigger it was given in LoadTrigger, and its GetTrigger
 * returns a copy with the shown members replaced, so the rest survives an edit. Pages don't write
 * to the task themselves: they start one of the owner's timers or call its ReplaceOnChange, and
 * the owner then asks the page for its trigger. While LoadTrigger fills the controls, m_bLoading
 * holds back the writes that their change signals would cause. The advanced dialog instead works
 * on its own copy and hands it over on OK.
 */
#include "app/scheduler/ui/CTriggerPages.h"

#include <QComboBox>
#include <QDateEdit>
#include <QSpinBox>

#include "app/scheduler/TriggerRules.h"
#include "app/scheduler/ui/CTriggerDialog.h"
#include "app/scheduler/ui/SchedulerControls.h"
#include "app/ui/HLVResources.h"

using namespace nr::tasks;
using namespace trigger_rules;

// The position is the month's bit, and the control ids don't follow the calendar: box 753 is at
// index 2 and so stands for bit 0x4, March. Sorting the ids would mix up the months.
const int kMonthBoxes[12] = {756, 758, 753, 754, 755, 757, 762, 763, 759, 760, 761, 764};
const std::pair<int, std::uint16_t> kWeekDayBoxes[7] = {
    {801, TASK_MONDAY}, {802, TASK_TUESDAY}, {803, TASK_WEDNESDAY}, {804, TASK_THURSDAY},
    {658, TASK_FRIDAY}, {805, TASK_SATURDAY}, {806, TASK_SUNDAY}};

namespace {
// A date that doesn't exist, such as the zeros of an unset end date, is shown as today, because a
// date edit can't be empty.
QDate DateOf(std::uint16_t y, std::uint16_t m, std::uint16_t d) {
  const QDate date(y, m, d);
  return date.isValid() ? date : QDate::currentDate();
}
}  // namespace

// The trigger starts zeroed, so GetTrigger has defined members to copy even before a trigger was
// loaded.
CTriggerPage::CTriggerPage(unsigned templateId, CTriggerDialog* owner)
    : CHLVDialog(templateId, owner), m_pOwner(owner), m_Trigger(ZeroTrigger()) {
  SetKeyFilter(KeyFilter::Child);
}

// ---- every N days
CEveryDay::CEveryDay(CTriggerDialog* owner) : CTriggerPage(720, owner) {}

bool CEveryDay::OnInitDialog() {
  m_pDays = ReplaceDlgItem<QSpinBox>(this, 722);
  // Loading an interval outside the range shows the nearest limit, and GetTrigger then returns
  // that: 0 becomes 1, and 1000 becomes 720. The range is set before the signal is connected, so
  // the step from 0 to 1 starts no timer.
  m_pDays->setRange(1, 720);
  if (QWidget* buddy = GetDlgItem(721)) {
    // The spin box takes the place of the template's edit field, which is hidden and no longer
    // read.
    m_pDays->setGeometry(buddy->geometry());
    buddy->hide();
  }
  connect(m_pDays, &QSpinBox::valueChanged, this, [this] {
    if (!m_bLoading) m_pOwner->StartWriteTimer(500);
  });
  return true;
}

void CEveryDay::LoadTrigger(const TASK_TRIGGER& trigger) {
  m_Trigger = trigger;
  m_bLoading = true;
  m_pDays->setValue(trigger.Type.Daily.DaysInterval);
  m_bLoading = false;
}

TASK_TRIGGER CEveryDay::GetTrigger() {
  // Starts from the loaded trigger, which carries members without a control here, such as the
  // repetition.
  TASK_TRIGGER t = m_Trigger;
  t.Type.Daily.DaysInterval = static_cast<std::uint16_t>(m_pDays->value());
  return t;
}

// ---- every N weeks on days
CEveryWeek::CEveryWeek(CTriggerDialog* owner) : CTriggerPage(800, owner) {}

bool CEveryWeek::OnInitDialog() {
  m_pWeeks = ReplaceDlgItem<QSpinBox>(this, 808);
  m_pWeeks->setRange(1, 100);
  if (QWidget* buddy = GetDlgItem(807)) {
    m_pWeeks->setGeometry(buddy->geometry());
    buddy->hide();
  }
  connect(m_pWeeks, &QSpinBox::valueChanged, this, [this] {
    if (!m_bLoading) m_pOwner->StartWriteTimer(510);
  });
  for (const auto& [box, bit] : kWeekDayBoxes) CheckItem(box, true);
  return true;
}

bool CEveryWeek::OnCommand(int id, int code) {
  for (const auto& [box, bit] : kWeekDayBoxes) {
    if (id == box) {
      // A click on a weekday shares timer 510 with the week count, so ticking several days in
      // quick succession ends in one write.
      m_pOwner->StartWriteTimer(510);
      return true;
    }
  }
  return CTriggerPage::OnCommand(id, code);
}

void CEveryWeek::LoadTrigger(const TASK_TRIGGER& trigger) {
  m_Trigger = trigger;
  m_bLoading = true;
  m_pWeeks->setValue(trigger.Type.Weekly.WeeksInterval);
  for (const auto& [box, bit] : kWeekDayBoxes) CheckItem(box, (trigger.Type.Weekly.rgfDaysOfTheWeek & bit) != 0);
  m_bLoading = false;
}

TASK_TRIGGER CEveryWeek::GetTrigger() {
  TASK_TRIGGER t = m_Trigger;
  t.Type.Weekly.WeeksInterval = static_cast<std::uint16_t>(m_pWeeks->value());
  // The mask is built from the boxes alone and takes nothing from the loaded trigger. Monday and
  // Friday give 0x2 | 0x20 = 0x22; with no box ticked it is 0.
  std::uint16_t days = 0;
  for (const auto& [box, bit] : kWeekDayBoxes)
    if (IsItemChecked(box)) days |= bit;
  t.Type.Weekly.rgfDaysOfTheWeek = days;
  return t;
}

// ---- monthly on a day or on the n-th weekday
CEveryMonth::CEveryMonth(CTriggerDialog* owner) : CTriggerPage(750, owner) {}

bool CEveryMonth::OnInitDialog() {
  m_pDay = ReplaceDlgItem<QSpinBox>(this, 768);
  m_pDay->setRange(1, 31);
  m_pDay->setValue(1);
  if (QWidget* buddy = GetDlgItem(767)) {
    m_pDay->setGeometry(buddy->geometry());
    buddy->hide();
  }
  connect(m_pDay, &QSpinBox::valueChanged, this, [this] {
    if (!m_bLoading) m_pOwner->StartWriteTimer(515);
  });
  auto* weeks = Item<QComboBox>(751);
  auto* days = Item<QComboBox>(752);
  for (const char16_t* name : kWeekNames) weeks->addItem(hlv::ToQ(name));
  for (const char16_t* name : kDayNames) days->addItem(hlv::ToQ(name));
  for (int box : kMonthBoxes) CheckItem(box, true);
  CheckItem(765, true);
  ShowDayOfMonth(true);
  return true;
}

// Keeps the two choices opposite to each other and enables only the controls of the chosen one:
// the day number, or the week and weekday combos.
void CEveryMonth::ShowDayOfMonth(bool dayOfMonth) {
  CheckItem(765, dayOfMonth);
  CheckItem(766, !dayOfMonth);
  m_pDay->setEnabled(dayOfMonth);
  EnableItem(751, !dayOfMonth);
  EnableItem(752, !dayOfMonth);
}

bool CEveryMonth::OnCommand(int id, int code) {
  switch (id) {
    case 765:
      ShowDayOfMonth(IsItemChecked(765));
      m_pOwner->StartWriteTimer(515);
      return true;
    case 766:
      // This box stands for the weekday form, so its state is inverted for ShowDayOfMonth.
      ShowDayOfMonth(!IsItemChecked(766));
      if (IsItemChecked(766)) {
        // Presets a week and a weekday, so that the delayed write finds names it can turn into a
        // week number and a day bit.
        SetItemText(751, QStringLiteral("First"));
        SetItemText(752, QStringLiteral("Mon"));
      }
      m_pOwner->StartWriteTimer(515);
      return true;
    case 751:
    case 752:
      m_pOwner->StartWriteTimer(515);
      return true;
    case 769:
      return true;  // the values are read when written
    default:
      break;
  }
  for (int box : kMonthBoxes) {
    if (id == box) {
      // Month boxes are written at once, without the 250 ms delay of the page's other controls.
      m_pOwner->ReplaceOnChange();
      return true;
    }
  }
  return CTriggerPage::OnCommand(id, code);
}

void CEveryMonth::LoadTrigger(const TASK_TRIGGER& trigger) {
  m_Trigger = trigger;
  m_bLoading = true;
  // The month mask lies in a different member of the union for each form, so the type decides
  // where it is read. A trigger of any type other than the day-of-month one is read as the weekday
  // form.
  const std::uint16_t months = trigger.TriggerType == TASK_TIME_TRIGGER_MONTHLYDATE ? trigger.Type.MonthlyDate.rgfMonths
                                                                                     : trigger.Type.MonthlyDOW.rgfMonths;
  for (int i = 0; i < 12; ++i) CheckItem(kMonthBoxes[i], (months & (1u << i)) != 0);
  if (trigger.TriggerType == TASK_TIME_TRIGGER_MONTHLYDATE) {
    // The page can show one day only. A trigger for days 3 and 9, mask 0x104, appears as day 3,
    // and the next write stores 0x4.
    m_pDay->setValue(LowestMonthDay(trigger.Type.MonthlyDate.rgfDays));
    ShowDayOfMonth(true);  // showing writes nothing back
  } else {
    ShowDayOfMonth(false);
    SetItemText(751, hlv::ToQ(WeekNameOfNumber(trigger.Type.MonthlyDOW.wWhichWeek)));
    SetItemText(752, hlv::ToQ(FirstDayNameOfBits(trigger.Type.MonthlyDOW.rgfDaysOfTheWeek)));
  }
  m_bLoading = false;
}

TASK_TRIGGER CEveryMonth::GetTrigger() {
  TASK_TRIGGER t = m_Trigger;
  std::uint16_t months = 0;
  for (int i = 0; i < 12; ++i)
    if (IsItemChecked(kMonthBoxes[i])) months |= static_cast<std::uint16_t>(1u << i);
  // The ticked form decides the trigger type, so the type has to be set together with the union
  // members it selects. The loaded trigger may have been of the other form.
  if (IsItemChecked(765)) {
    t.TriggerType = TASK_TIME_TRIGGER_MONTHLYDATE;
    t.Type.MonthlyDate.rgfDays = MonthDayBit(m_pDay->value());
    t.Type.MonthlyDate.rgfMonths = months;
  } else {
    t.TriggerType = TASK_TIME_TRIGGER_MONTHLYDOW;
    t.Type.MonthlyDOW.wWhichWeek = WeekNumberOfName(hlv::FromQ(ItemText(751)));
    t.Type.MonthlyDOW.rgfDaysOfTheWeek = DayBitOfName(hlv::FromQ(ItemText(752)));
    t.Type.MonthlyDOW.rgfMonths = months;
  }
  return t;
}

// ---- once
COnceRun::COnceRun(CTriggerDialog* owner) : CTriggerPage(820, owner) {}

bool COnceRun::OnInitDialog() {
  m_pDate = ReplaceDlgItem<QDateEdit>(this, 821);
  m_pDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  m_pDate->setCalendarPopup(true);
  m_pDate->setDate(QDate::currentDate());
  // Connected after today's date was set, so creating the page writes nothing.
  connect(m_pDate, &QDateEdit::dateChanged, this, [this] {
    if (!m_bLoading) m_pOwner->ReplaceOnChange();
  });
  return true;
}

void COnceRun::LoadTrigger(const TASK_TRIGGER& trigger) {
  m_Trigger = trigger;
  m_bLoading = true;
  m_pDate->setDate(DateOf(trigger.wBeginYear, trigger.wBeginMonth, trigger.wBeginDay));
  m_bLoading = false;
}

TASK_TRIGGER COnceRun::GetTrigger() {
  TASK_TRIGGER t = m_Trigger;
  const QDate date = m_pDate->date();
  t.cbTriggerSize = sizeof(TASK_TRIGGER);
  t.Reserved1 = 0;
  // Begin and end are the same day, in keeping with a trigger that runs once. The repetition is
  // cleared along with them, whatever the loaded trigger held.
  t.wBeginYear = t.wEndYear = static_cast<std::uint16_t>(date.year());
  t.wBeginMonth = t.wEndMonth = static_cast<std::uint16_t>(date.month());
  t.wBeginDay = t.wEndDay = static_cast<std::uint16_t>(date.day());
  t.MinutesDuration = 0;
  t.MinutesInterval = 0;
  t.Reserved2 = 0;
  t.wRandomMinutesInterval = 0;
  return t;
}

// ---- advanced
CAdvancedDialog::CAdvancedDialog(CTriggerDialog* owner, const TASK_TRIGGER& trigger)
    : CHLVDialog(650, owner), m_pOwner(owner), m_Trigger(trigger) {
  SetKeyFilter(KeyFilter::NoClose);
}

bool CAdvancedDialog::OnInitDialog() {
  m_pEnd = ReplaceDlgItem<QDateEdit>(this, 651);
  m_pEnd->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
  m_pEnd->setCalendarPopup(true);
  m_pEvery = ReplaceDlgItem<QSpinBox>(this, 659);
  m_pFor = ReplaceDlgItem<QSpinBox>(this, 660);
  // 10080 minutes are seven days.
  for (QSpinBox* spin : {m_pEvery, m_pFor}) spin->setRange(0, 10080);
  LoadTrigger(m_Trigger);
  return true;
}

void CAdvancedDialog::LoadTrigger(const TASK_TRIGGER& trigger) {
  m_Trigger = trigger;
  const AdvancedFields f = AdvancedFieldsOf(trigger);
  CheckItem(654, f.endDate);
  m_pEnd->setDate(DateOf(trigger.wEndYear, trigger.wEndMonth, trigger.wEndDay));
  CheckItem(655, f.repeat);
  // The limit is applied while the value is still unsigned. A count above the range of int, such
  // as 3000000000, would turn negative in the cast and be shown as 0 instead of 10080.
  m_pEvery->setValue(static_cast<int>(std::min<std::uint32_t>(trigger.MinutesInterval, 10080)));
  m_pFor->setValue(static_cast<int>(std::min<std::uint32_t>(trigger.MinutesDuration, 10080)));
  CheckItem(657, f.killAtEnd);
  EnableFields();
}

// The end date follows its own box, while both repetition fields follow box 655. LoadTrigger calls
// this last, after the boxes have their state.
void CAdvancedDialog::EnableFields() {
  m_pEnd->setEnabled(IsItemChecked(654));
  m_pEvery->setEnabled(IsItemChecked(655));
  m_pFor->setEnabled(IsItemChecked(655));
}

bool CAdvancedDialog::OnCommand(int id, int code) {
  if (id == 654 || id == 655) {
    EnableFields();
    return true;
  }
  return CHLVDialog::OnCommand(id, code);
}

void CAdvancedDialog::OnOK() {
  AdvancedFields f;
  f.endDate = IsItemChecked(654);
  const QDate end = m_pEnd->date();
  f.end = end.isValid() ? PickedDate{end.year(), end.month(), end.day()} : PickedDate{};
  f.repeat = IsItemChecked(655);
  // AdvancedFields holds the minutes as text, so the numbers are converted before the rules check
  // them.
  f.every = hlv::FromQ(QString::number(m_pEvery->value()));
  f.forMinutes = hlv::FromQ(QString::number(m_pFor->value()));
  f.killAtEnd = IsItemChecked(657);
  // Refused when the repetition doesn't fit its duration, for example every 30 minutes for 20
  // minutes.
  if (!ApplyAdvanced(f, m_Trigger)) {
    SchedulerMessage(45555);
    return;  // stays open
  }
  // Written before the base class ends the dialog, so the owner's list, rebuilt after DoModal
  // returns, already shows the new trigger.
  m_pOwner->ReplaceSelected(m_Trigger);
  CHLVDialog::OnOK();
}
