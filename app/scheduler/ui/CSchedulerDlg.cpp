/*
 * Shows the manager's tasks in a list and carries out the page's commands on the selected one.
 * Rows are tied to tasks by position and name: the number column finds the task to run or stop,
 * the name column the one to edit or delete. Commands that can change the set of tasks therefore
 * refresh the manager first and then rebuild the rows, while a run or stop only rewrites the
 * status column. Creating and editing are left to the modal task wizard, which works on the same
 * manager.
 */
#include "app/scheduler/ui/CSchedulerDlg.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTimer>
#include <algorithm>

#include "app/scheduler/BatchFileWriter.h"
#include "app/scheduler/ui/CWizardDialog.h"
#include "app/scheduler/ui/SchedulerControls.h"
#include "app/ui/HLVResources.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageBox.h"

// ---- the task list
namespace {

constexpr int kStatusColumn = 2;
constexpr int kLeastStatusWidth = 120;

// What the list's items need for a text, measured as the list's delegate measures a cell.
int CellWidth(const QTreeWidget& list, const QString& text) {
  QStyleOptionViewItem option;
  option.initFrom(&list);
  option.font = list.font();
  option.fontMetrics = QFontMetrics(list.font());
  option.text = text;
  // The style leaves the text out of the size unless HasDisplay is set, and every status would
  // then measure the same.
  option.features = QStyleOptionViewItem::HasDisplay;
  option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
  option.textElideMode = list.textElideMode();
  return list.style()->sizeFromContents(QStyle::CT_ItemViewItem, &option, QSize(), &list).width();
}

// The status column keeps its 120 pixels at least and is as wide as the longest status text
// at the list's font, whichever status a task shows now or after a run or stop.
int StatusColumnWidth(const QTreeWidget& list) {
  int width = kLeastStatusWidth;
  for (const std::u16string& text : CSchedulerTask::AllStatusTexts())
    width = std::max(width, CellWidth(list, hlv::ToQ(text)));
  return width;
}

}  // namespace

// Removes the rows and the columns, so that InsertColumns starts from an empty header and measures
// the status column again at the current font.
void CTaskInfoCtrl::ResetColumns() {
  m_pList->clear();
  m_pList->setColumnCount(0);
  m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
  m_pList->setRootIsDecorated(false);
}

void CTaskInfoCtrl::InsertColumns() {
  m_pList->setHeaderLabels({QStringLiteral("N"), QStringLiteral("Task name"), QStringLiteral("Status"),
                            QStringLiteral("Comment")});
  const int widths[] = {30, 300, StatusColumnWidth(*m_pList), 280};
  for (int i = 0; i < 4; ++i) m_pList->setColumnWidth(i, widths[i]);
}

// Adds one row per task in the manager's order and numbers them from 1. The manager is remembered
// because FillStatus is later called without one.
void CTaskInfoCtrl::Fill(CSchedulerManager* manager) {
  m_pList->clear();
  m_pManager = manager;
  int i = 0;
  for (const CSchedulerTask& task : manager->GetTasks()) {
    auto* row = new QTreeWidgetItem(m_pList);
    row->setText(0, QString::number(i + 1));
    row->setText(1, hlv::ToQ(task.GetName()));
    ++i;
  }
  FillStatus();
  i = 0;
  for (const CSchedulerTask& task : manager->GetTasks()) m_pList->topLevelItem(i++)->setText(3, hlv::ToQ(task.GetComment()));
}

// Pairs rows and tasks by position, so it is right only while the manager's list has the order it
// had at the last Fill. Before the first Fill there is no manager and nothing happens; a task
// beyond the last row is skipped.
void CTaskInfoCtrl::FillStatus() {
  if (!m_pManager) return;
  int i = 0;
  for (const CSchedulerTask& task : m_pManager->GetTasks()) {
    if (QTreeWidgetItem* row = m_pList->topLevelItem(i++)) row->setText(kStatusColumn, hlv::ToQ(task.GetStatusText()));
  }
}

// ---- the page
CSchedulerDlg::CSchedulerDlg(CHLVSettings* settings, QWidget* parentWnd)
    : CSchedulerDlg(settings, parentWnd, std::make_unique<CSchedulerManager>()) {}

CSchedulerDlg::CSchedulerDlg(CHLVSettings* settings, QWidget* parentWnd, std::unique_ptr<CSchedulerManager> manager)
    : CHLVWizardStep(settings, 700, parentWnd), m_pManager(std::move(manager)) {}

CSchedulerDlg::~CSchedulerDlg() = default;

QString CSchedulerDlg::GetTitle() { return hlv::LoadQString(4801); }

bool CSchedulerDlg::OnInitDialog() {
  m_TaskList = CTaskInfoCtrl(Item<QTreeWidget>(702));
  connect(m_TaskList.List(), &QTreeWidget::itemDoubleClicked, this, [this] { EditTask(); });
  RebuildTaskList();
  return true;
}

// The list pointer is null until OnInitDialog has run, so an earlier LoadData refreshes the
// manager and stops here.
void CSchedulerDlg::RebuildTaskList() {
  if (!m_TaskList.List()) return;
  m_TaskList.ResetColumns();
  m_TaskList.InsertColumns();
  m_TaskList.Fill(m_pManager.get());
}

void CSchedulerDlg::LoadData() {
  m_pManager->Refresh();
  RebuildTaskList();
}

// Text of the selected row in that column, or an empty string without a selection. Callers rely on
// that: an empty name ends a command, and an empty number converts to 0.
QString CSchedulerDlg::SelectedColumn(int column) const {
  const QList<QTreeWidgetItem*> selected = m_TaskList.List()->selectedItems();
  return selected.isEmpty() ? QString() : selected.front()->text(column);
}

std::u16string CSchedulerDlg::RunTaskWizard(int mode, const std::u16string& name) {
  CWizardDialog wizard(m_pManager.get(), mode, name, this, m_pSettings);
  wizard.DoModal();
  return wizard.CreatedTaskName();
}

// Two wizard runs: the first creates the task, the second opens it for editing. The refresh
// between them brings the new task into the manager's list and the rows. An empty name means that
// nothing was created, and the second run is left out.
void CSchedulerDlg::NewTask() {
  const std::u16string created = RunTaskWizard(kTaskWizardNew, u"");
  m_pManager->Refresh();
  RebuildTaskList();
  if (!created.empty()) {
    RunTaskWizard(kTaskWizardEdit, created);
    m_TaskList.FillStatus();
  }
}

void CSchedulerDlg::EditTask() {
  // The name is copied out of the row before the rebuild below destroys the rows. Without a
  // selection no wizard opens, but the list is still brought up to date.
  const std::u16string name = hlv::FromQ(SelectedColumn(1));
  if (!name.empty()) RunTaskWizard(kTaskWizardEdit, name);
  m_TaskList.FillStatus();
  m_pManager->Refresh();
  RebuildTaskList();
}

void CSchedulerDlg::DeleteTask() {
  const std::u16string name = hlv::FromQ(SelectedColumn(1));
  if (name.empty()) return;
  // The script goes only when it is one of ours: the task of another program names that
  // program itself.
  const auto task = m_pManager->ActivateTask(name);
  // The script's path has to be taken now, because the task can no longer be asked for it once it
  // is deleted.
  const std::u16string script =
      task && CBatchFileWriter::IsTaskScript(task->application) ? task->application : std::u16string();
  if (SchedulerMessageText(nr::Format(hlv::LoadString(5268), name), nr::kMbYesNo | nr::kMbIconWarning) != nr::kIdYes)
    return;
  // The script is removed after the task and only if the manager deleted it, so a task that stays
  // keeps the script it runs.
  if (m_pManager->DeleteTask(name) && !script.empty()) std::filesystem::remove(nr::ToUtf8(script));
  m_pManager->Refresh();
  RebuildTaskList();
}

// Finds the task by the number in the first column, counting from 1: row 3 is reached when i is 3.
// Without a selection n is 0, which i never equals, so no task is touched.
void CSchedulerDlg::RunOrStop(bool run) {
  const int n = SelectedColumn(0).toInt();
  int i = 1;
  // GetTasks hands out a const list, but running and stopping need the task itself and not a copy.
  for (CSchedulerTask& task : const_cast<std::list<CSchedulerTask>&>(m_pManager->GetTasks())) {
    if (i++ == n) {
      if (run)
        task.Run();
      else
        task.Terminate();
      break;
    }
  }
  m_TaskList.FillStatus();
}

bool CSchedulerDlg::OnCommand(int id, int code) {
  switch (id) {
    case 703: NewTask(); return true;
    case 704: EditTask(); return true;
    case 705: DeleteTask(); return true;
    case 706: {
      CShedulerSettingsDialog dialog(this);
      dialog.DoModal();
      return true;
    }
    case 707: RunOrStop(false); return true;
    case 708: RunOrStop(true); return true;
    default: return CHLVWizardStep::OnCommand(id, code);
  }
}

// ---- settings dialog
CShedulerSettingsDialog::CShedulerSettingsDialog(QWidget* parentWnd) : CHLVDialog(710, parentWnd) {}

// Selects the entries by their text, which works only once they have been added to the combo
// boxes. A box missing from the template is passed over.
void CShedulerSettingsDialog::SetTexts() {
  if (auto* skin = Item<QComboBox>(711)) skin->setCurrentText(QStringLiteral("Duzovir"));
  if (auto* language = Item<QComboBox>(712)) language->setCurrentText(QStringLiteral("English"));
}

bool CShedulerSettingsDialog::OnInitDialog() {
  if (auto* skin = Item<QComboBox>(711)) {
    skin->clear();
    skin->addItem(QStringLiteral("Duzovir"));
  }
  if (auto* language = Item<QComboBox>(712)) {
    language->clear();
    language->addItem(QStringLiteral("English"));
  }
  SetTexts();
  // Sets the texts once more after 100 ms. With the dialog as the timer's context, the call is
  // dropped if the dialog is destroyed before that.
  QTimer::singleShot(100, this, [this] { SetTexts(); });
  return true;
}
