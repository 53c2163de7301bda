/*
 * Keeps the trigger list, the start time and the page of the current kind in step with the
 * triggers stored in the manager. Selecting a row loads its trigger into the controls; an edit
 * goes the other way, through GetEditedTrigger to ReplaceTrigger, at once or by a timer. Row
 * numbers serve as trigger indexes, and rebuilding the list drops the selection, so the callers
 * set the row again afterwards. They do so with the list's signals blocked, which keeps the
 * reselection from loading the controls anew. The controls must exist before Init is called with
 * mode 1, as that fills the list.
 */
#include "app/scheduler/ui/CTriggerDialog.h"

#include <QComboBox>
#include <QListWidget>
#include <QTimeEdit>

#include "app/scheduler/SchedulerManager.h"
#include "app/scheduler/ui/CTriggerPages.h"
#include "app/scheduler/ui/SchedulerControls.h"
#include "app/ui/HLVResources.h"

using namespace nr::tasks;
using namespace trigger_rules;

namespace {
constexpr int kWriteDelayMs = 250;
// The pages sit below the shared controls, in dialog units.
constexpr int kPageX = 7, kPageY = 96;
}  // namespace

CTriggerDialog::CTriggerDialog(QWidget* parentWnd) : CHLVDialog(600, parentWnd) { SetKeyFilter(KeyFilter::Child); }

CTriggerDialog::~CTriggerDialog() = default;

bool CTriggerDialog::OnInitDialog() {
  m_pList = Item<QListWidget>(601);
  m_pStart = ReplaceDlgItem<QTimeEdit>(this, 602);
  m_pStart->setDisplayFormat(QStringLiteral("HH:mm"));
  connect(m_pStart, &QTimeEdit::timeChanged, this, [this] {
    // ShowTrigger sets the time too, and without the flag merely showing a trigger would write it
    // back.
    if (!m_bShowing) ReplaceOnChange();
  });
  auto* kinds = Item<QComboBox>(603);
  // The item data, 1 to 4, is cast straight to a Kind in ChangeKind, so the order of the entries
  // and the values of the enum have to agree.
  for (int i = 0; i < 4; ++i) kinds->addItem(hlv::LoadQString(static_cast<std::uint32_t>(4569 + i)), i + 1);
  kinds->setCurrentIndex(-1);

  m_pDay = new CEveryDay(this);
  m_pWeek = new CEveryWeek(this);
  m_pMonth = new CEveryMonth(this);
  m_pOnce = new COnceRun(this);
  for (CTriggerPage* page : {static_cast<CTriggerPage*>(m_pDay), static_cast<CTriggerPage*>(m_pWeek),
                             static_cast<CTriggerPage*>(m_pMonth), static_cast<CTriggerPage*>(m_pOnce)}) {
    page->Create();
    page->move(DluX(kPageX), DluY(kPageY));
    page->hide();
  }
  // One timer for each source of delayed edits: 500 is started by the daily page, 510 by the
  // weekly page, 511 by a change of kind and 515 by the monthly page. The one-time page writes
  // directly and has none.
  for (int id : {500, 510, 511, 515}) {
    auto* timer = new QTimer(this);
    timer->setSingleShot(true);
    timer->setInterval(kWriteDelayMs);
    connect(timer, &QTimer::timeout, this, [this] { ReplaceOnChange(); });
    m_timers[id] = timer;
  }
  return true;
}

void CTriggerDialog::Init(CSchedulerManager* manager, int mode, const std::u16string& taskName) {
  m_pManager = manager;
  m_nMode = mode;
  m_strTaskName = taskName;
  if (mode == 1) RefreshTriggerList();
}

// Starting a running timer begins its wait again, so changes at 0, 100 and 200 ms lead to a single
// write at about 450 ms. An id without a timer is ignored.
void CTriggerDialog::StartWriteTimer(int id) {
  if (auto it = m_timers.find(id); it != m_timers.end()) it->second->start();
}

void CTriggerDialog::FlushWriteTimers() {
  for (auto& [id, timer] : m_timers) {
    if (timer->isActive()) {
      // Stopped before the write, so that its timeout can't write the same edit a second time.
      timer->stop();
      ReplaceOnChange();
    }
  }
}

// Null for the event kinds and for no kind, which have no page. Callers check for it, except
// HidePages, which asks for the four kinds that have one.
CTriggerPage* CTriggerDialog::Page(Kind kind) const {
  switch (kind) {
    case kDaily: return m_pDay;
    case kWeekly: return m_pWeek;
    case kMonthly: return m_pMonth;
    case kOnce: return m_pOnce;
    default: return nullptr;
  }
}

int CTriggerDialog::SelectedRow() const { return m_pList ? m_pList->currentRow() : -1; }

void CTriggerDialog::RefreshTriggerList() {
  const QSignalBlocker block(m_pList);
  m_pList->clear();
  if (!m_pManager) return;
  const int count = m_pManager->GetTaskTriggerCount(m_strTaskName);
  for (int i = 0; i < count; ++i) {
    const auto trigger = m_pManager->GetTaskTrigger(m_strTaskName, i);
    // A trigger that can't be read still gets an empty row. Leaving it out would shift the rows
    // after it away from their trigger indexes.
    m_pList->addItem(hlv::ToQ(trigger ? CSchedulerManager::GetTriggerString(*trigger) : std::u16string()));
  }
}

void CTriggerDialog::HidePages() {
  for (Kind kind : {kDaily, kWeekly, kMonthly, kOnce}) Page(kind)->hide();
}

void CTriggerDialog::ShowTrigger(const TASK_TRIGGER& trigger) {
  HidePages();
  m_bShowing = true;
  m_pStart->setTime(QTime(trigger.wStartHour, trigger.wStartMinute));
  m_bShowing = false;
  const Kind kind = KindOfTrigger(trigger);
  if (kind == kNone) return;  // the kind and the combo stay
  m_nKind = kind;
  // A log-on or other event trigger has no page, so the pages stay hidden and the combo is cleared
  // by index -1.
  if (CTriggerPage* page = Page(kind)) {
    page->LoadTrigger(trigger);
    page->show();
  }
  Item<QComboBox>(603)->setCurrentIndex(ComboIndexOfKind(kind));
}

PickedTime CTriggerDialog::StartTime() const {
  const QTime time = m_pStart->time();
  return time.isValid() ? PickedTime{time.hour(), time.minute()} : PickedTime{};
}

CivilTime CTriggerDialog::Now() const {
  if (m_now) return *m_now;
  const QDateTime now = QDateTime::currentDateTime();
  return {now.date().year(), now.date().month(), now.date().day(), now.time().hour(), now.time().minute(), 0};
}

TASK_TRIGGER CTriggerDialog::MakeDailyTrigger() { return MakeDefaultTrigger(kDaily, Now().Date(), StartTime()); }
TASK_TRIGGER CTriggerDialog::MakeWeeklyTrigger() { return MakeDefaultTrigger(kWeekly, Now().Date(), StartTime()); }
TASK_TRIGGER CTriggerDialog::MakeMonthlyTrigger() { return MakeDefaultTrigger(kMonthly, Now().Date(), StartTime()); }
TASK_TRIGGER CTriggerDialog::MakeOnceTrigger() { return MakeDefaultTrigger(kOnce, Now().Date(), StartTime()); }

// The page supplies the members of its kind on top of the trigger it loaded, and EditedTrigger
// adds the start time and the current date. A kind without a page starts from a zeroed trigger.
TASK_TRIGGER CTriggerDialog::GetEditedTrigger() {
  CTriggerPage* page = Page(m_nKind);
  return EditedTrigger(m_nKind, page ? page->GetTrigger() : ZeroTrigger(), StartTime(), Now());
}

// The common end of every edit: writes the controls' state over the selected trigger. Without a
// selection or a manager there is nothing to write to. The list is rebuilt because the trigger's
// description may have changed; after a failed write it is left alone and a message is shown.
void CTriggerDialog::ReplaceOnChange() {
  const int row = SelectedRow();
  if (row < 0 || !m_pManager) return;
  if (m_pManager->ReplaceTrigger(m_strTaskName, row, GetEditedTrigger())) {
    RefreshTriggerList();
    const QSignalBlocker block(m_pList);
    m_pList->setCurrentRow(row);
  } else {
    SchedulerMessage(4576);
  }
}

// Leaves the list as it is; Advanced rebuilds it once the dialog has closed.
void CTriggerDialog::ReplaceSelected(const TASK_TRIGGER& trigger) {
  if (m_pManager) m_pManager->ReplaceTrigger(m_strTaskName, SelectedRow(), trigger);
}

void CTriggerDialog::AddTrigger() {
  const int index = Item<QComboBox>(603)->currentIndex();
  const TASK_TRIGGER trigger = MakeDefaultTrigger(KindOfComboIndex(index), Now().Date(), StartTime());
  m_pManager->AddTrigger(m_strTaskName, trigger);
  RefreshTriggerList();
  {
    const QSignalBlocker block(m_pList);
    // The new trigger is expected in the last row. Since the list's signals are blocked, the
    // controls have to be filled by the direct call to ShowTrigger below.
    m_pList->setCurrentRow(m_pList->count() - 1);
  }
  ShowTrigger(trigger);
}

void CTriggerDialog::DeleteTrigger() {
  const int row = SelectedRow();
  if (row < 0) return;
  m_pManager->RemoveTrigger(m_strTaskName, row);
  RefreshTriggerList();
  const QSignalBlocker block(m_pList);
  // Moves the selection to the row above: deleting row 3 selects row 2. Deleting row 0 selects the
  // row that took its place, or none when the list is now empty.
  m_pList->setCurrentRow(row > 0 ? row - 1 : 0);
}

// Switches the selected trigger to the kind picked in the combo. The stored trigger keeps its old
// type until timer 511 fires; GetEditedTrigger then uses the new m_nKind. Choosing a kind while
// the list is empty adds a trigger first.
void CTriggerDialog::ChangeKind() {
  StartWriteTimer(511);
  if (m_pList->count() == 0) {
    AddTrigger();
    const QSignalBlocker block(m_pList);
    m_pList->setCurrentRow(0);
  }
  const int row = SelectedRow();
  if (row < 0) {
    // With no row selected there is nothing to convert, so the write started above is called off.
    m_timers[511]->stop();
    SchedulerMessage(4568);
    return;
  }
  const auto* kinds = Item<QComboBox>(603);
  const Kind kind = static_cast<Kind>(kinds->currentData().toInt());
  const auto trigger = m_pManager->GetTaskTrigger(m_strTaskName, row);
  if (!trigger) return;
  HidePages();
  m_nKind = kind;
  if (CTriggerPage* page = Page(kind)) {
    // The stored trigger is still of the old kind here, and the new page reads its members as its
    // own: an interval of 4 days appears as 4 weeks.
    page->LoadTrigger(*trigger);
    page->show();
  }
}

void CTriggerDialog::Advanced() {
  if (m_pList->count() == 0) return;
  const int row = SelectedRow();
  if (row < 0) {
    SchedulerMessage(4568);
    return;
  }
  const auto trigger = m_pManager->GetTaskTrigger(m_strTaskName, row);
  if (!trigger) return;
  // The dialog edits a copy and writes it through ReplaceSelected on OK. It is modal, so the
  // selected row is still the one the copy came from. The list is rebuilt after a cancel as well.
  CAdvancedDialog dialog(this, *trigger);
  dialog.DoModal();
  RefreshTriggerList();
  const QSignalBlocker block(m_pList);
  m_pList->setCurrentRow(row);
}

bool CTriggerDialog::OnCommand(int id, int code) {
  switch (id) {
    case 601:
      if (const int row = SelectedRow(); row >= 0 && m_pManager) {
        if (const auto trigger = m_pManager->GetTaskTrigger(m_strTaskName, row)) ShowTrigger(*trigger);
      }
      return true;
    case 603:
      // Other notifications of the combo are swallowed, so that opening or leaving it doesn't
      // start a write.
      if (code == kNotifySelChange) ChangeKind();
      return true;
    case 604:
      AddTrigger();
      return true;
    case 605:
      DeleteTrigger();
      return true;
    case 606:
      Advanced();
      return true;
    default:
      return CHLVDialog::OnCommand(id, code);
  }
}
