/*
 * Edits the row filter of one source table on a private copy, so the table's own filter is
 * untouched while the dialog is open; the result is read through GetFilter. Adding or removing a
 * condition changes the filter's items and the visible rows together, and BuildPreviewQuery then
 * writes a new statement into its box. RefreshPreview reads that box back, loads the rows and
 * stores the text in the filter. OK comes on only after a refresh that worked, and goes off again
 * when a condition or the statement changes. Refused values and engine errors reach the button
 * handlers as CFilterDlgException and are shown there.
 */
#include "app/customize/ui/CHLVConfigDialogFilter.h"

#include <QComboBox>
#include <algorithm>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include "app/customize/PreviewStatement.h"
#include "app/customize/RowFilterRules.h"
#include "app/customize/ui/CHLVPreviewModel.h"
#include "app/ui/CWaitDlg.h"
#include "app/ui/HLVResources.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRException.h"
#include "engines/db2/model/NRDB2DatabaseConnectionInfo.h"
#include "model/NRDatabaseConnectionInfo.h"
#include "model/NRFilterInfo.h"
#include "model/NRTableInfo.h"
#include "platform/ui/MessageBox.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"

using namespace row_filter_rules;

namespace {
void Plain(const std::u16string& text) { nr::ShowMessageBox(text, hlv::TitleAndVersion(), nr::kMbOk); }

QString Text(std::uint32_t id) { return hlv::LoadQString(id); }

// The schema the source connection reads the table from; empty for kinds without one.
std::u16string SourceSchema(CNRDatabaseConnectionInfo* info, int kind) {
  if (!info) return {};
  if (kind == dbMSSQL || kind == dbMSSQLAzure) {
    if (auto* ms = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(info)) return ms->GetSchema();
  } else if (kind == dbDB2) {
    if (auto* db2 = dynamic_cast<CNRDB2DatabaseConnectionInfo*>(info)) return db2->GetSchema(0);
  }
  // Also reached when the connection object is not of the class that its kind calls for.
  return {};
}
}  // namespace

CHLVConfigDialogFilter::CHLVConfigDialogFilter(CNRTableInfo* table, DBTypes sourceKind,
                                               CNRDatabaseConnectionInfo* source, QWidget* parentWnd)
    : CHLVDialog(2750, parentWnd), m_pTable(table), m_nDBType(sourceKind), m_pSourceInfo(source) {
  // No exception leaves the constructor. If the copy or the new filter fails, m_pFilter stays
  // null, and OnInitDialog then disables adding, refreshing and the statement.
  try {
    CNRFilterInfo* stored = table ? table->GetFilter() : nullptr;
    // A stored filter is copied only if it has a condition or a statement; an empty one gives way
    // to a new filter of the source's kind.
    if (stored && (!stored->m_Items.empty() || !stored->GetSQLQuery().empty()))
      m_pFilter.reset(stored->Clone());
    else
      m_pFilter.reset(g_ClassFactory.CreateFilterInfo(sourceKind));
  } catch (...) {
    Plain(u"Base load filter");
  }
}

CHLVConfigDialogFilter::~CHLVConfigDialogFilter() {
  m_pFilter.reset();
  m_Preview.Clear();
}

QTreeView* CHLVConfigDialogFilter::PreviewView() const { return Item<QTreeView>(kPreview); }

// Null means there is nothing to filter by, neither a condition nor a statement. The dialog keeps
// ownership, so the pointer must not be used after the dialog is gone.
CNRFilterInfo* CHLVConfigDialogFilter::GetFilter() {
  try {
    if (m_pFilter && (!m_pFilter->m_Items.empty() || !m_pFilter->GetSQLQuery().empty())) return m_pFilter.get();
  } catch (...) {
    Plain(u"Get Filter from Dlg");
  }
  return nullptr;
}

void CHLVConfigDialogFilter::ShowError(const std::u16string& text) {
  nr::ShowMessageBox(text, hlv::TitleAndVersion(), nr::kMbOk | nr::kMbIconError);
}

bool CHLVConfigDialogFilter::OnInitDialog() {
  // Names the step under way, so the one handler at the end can say where the set-up stopped; the
  // dialog opens all the same.
  const char16_t* stage = u"BaseInitDialog";
  try {
    // The preview is a virtual list: the template's list gives way to a view over a model that
    // reads each cell when it is painted.
    if (QWidget* plain = GetDlgItem(kPreview)) {
      auto* view = new QTreeView(this);
      view->setGeometry(plain->geometry());
      MoveBuddies(plain, view);
      delete plain;
      view->setObjectName(QString::number(kPreview));
      view->setRootIsDecorated(false);
      view->setUniformRowHeights(true);
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      view->setAllColumnsShowFocus(true);
      // The model reads cells during painting, where a message box would run a nested event loop.
      // The zero timer puts the message off until control is back in the event loop, and with the
      // dialog as its context it is dropped if the dialog is destroyed first.
      m_pPreviewModel = new CHLVPreviewModel(
          m_Preview, [this](const std::u16string& text) { QTimer::singleShot(0, this, [this, text] { ShowError(text); }); },
          view);
      view->setModel(m_pPreviewModel);
      view->show();
    }
    if (auto* conditions = Item<QTreeWidget>(kConditions)) {
      connect(conditions, &QTreeWidget::itemSelectionChanged, this,
              [this] { EnableItem(kRemove, SelectedConditionRow() >= 0); });
    }

    stage = u"Load fields.";
    if (auto* columns = Item<QComboBox>(kColumns)) {
      columns->clear();
      if (m_pTable) {
        // Each entry carries its index in m_Fields, because null fields are skipped and list
        // positions can differ: if field 1 is null, the second entry holds 2.
        for (std::size_t i = 0; i < m_pTable->m_Fields.size(); ++i) {
          if (CNRFieldInfo* field = m_pTable->m_Fields[i])
            columns->addItem(hlv::ToQ(field->GetSrcName()), static_cast<int>(i));
        }
      }
      columns->setCurrentIndex(columns->count() > 0 ? 0 : -1);
    }

    stage = u"Configure controls";
    // The operators come first, since UpdateValueEdit looks at the one that is chosen.
    FillOperators();
    UpdateValueEdit();

    stage = u"Prepare conditions list";
    if (auto* conditions = Item<QTreeWidget>(kConditions)) {
      conditions->setColumnCount(3);
      conditions->setHeaderLabels({Text(5100), Text(5101), Text(5102)});
      // The operator column is as wide as the longest operator text, so none is cut.
      int operatorWidth = 115;
      // The width starts at 115 and grows to the widest text plus 16: a text 130 wide gives 146,
      // while one 90 wide leaves 115.
      if (auto* operators = Item<QComboBox>(kOperators))
        for (int i = 0; i < operators->count(); ++i)
          operatorWidth = std::max(operatorWidth, conditions->fontMetrics().horizontalAdvance(operators->itemText(i)) + 16);
      conditions->setColumnWidth(0, 150);
      conditions->setColumnWidth(1, operatorWidth);
      conditions->setColumnWidth(2, 195);
      conditions->setRootIsDecorated(false);
      conditions->setSelectionBehavior(QAbstractItemView::SelectRows);
      conditions->setAllColumnsShowFocus(true);
    }

    stage = u"Load filter";
    if (m_pFilter) {
      for (std::size_t i = 0; i < m_pFilter->m_Items.size(); ++i) {
        CNRFilterItemInfo* item = m_pFilter->m_Items[i];
        if (!item) continue;
        const CNRVariant* value = item->GetValue();
        // The index passed is not negative, so AddCondition adds a row for a condition the filter
        // already holds and does not store it twice.
        AddCondition(item->GetFieldID(), item->GetCondition(), value ? *value : CNRVariant(), item->GetConditionAdd(),
                     static_cast<int>(i));
      }
    }

    stage = u"Build query";
    BuildPreviewQuery();
    // Comes after BuildPreviewQuery, which fills the box from the conditions: a stored statement
    // may have been typed by hand and has to win.
    if (m_pFilter && !m_pFilter->GetSQLQuery().empty()) {
      m_bBuildingStatement = true;
      SetItemText(kStatement, hlv::ToQ(m_pFilter->GetSQLQuery()));
      m_bBuildingStatement = false;
    }

    stage = u"Prepare preview list";
    if (!m_pFilter) {
      // Nothing to edit without a working filter: the editor only shows the table.
      for (int id : {kAdd, kRefresh, kStatement}) EnableItem(id, false);
    }

    stage = u"Refresh if needed.";
    if (m_pFilter && IsItemChecked(kAutoRefresh)) RefreshPreview();
  } catch (...) {
    // The exception may have come while the flag was up; left so, typed changes to the statement
    // would no longer turn OK off.
    m_bBuildingStatement = false;
    Plain(stage);
  }
  // Runs last, so OK starts off even when the refresh above worked.
  EnableItem(IDOK, false);
  return true;
}

void CHLVConfigDialogFilter::FillOperators() {
  auto* columns = Item<QComboBox>(kColumns);
  auto* operators = Item<QComboBox>(kOperators);
  if (!columns || !operators || !m_pTable || columns->currentIndex() < 0) return;
  CNRFieldInfo* field = m_pTable->m_Fields[static_cast<std::size_t>(columns->currentData().toInt())];
  if (!field) return;
  const int dataType = field->GetDataType();
  // Columns of the same data type share their operators, so the list and the choices made stay as
  // they are.
  if (dataType == m_nDataType) return;
  const QString previous = operators->currentText();
  operators->clear();
  for (const OperatorEntry& entry : OperatorsFor(dataType)) operators->addItem(Text(entry.textId), static_cast<int>(entry.condition));
  // The chosen operator survives a change of column if the new type offers the same text;
  // otherwise the first one is taken.
  const int same = operators->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
  operators->setCurrentIndex(same >= 0 ? same : (operators->count() > 0 ? 0 : -1));
  m_nDataType = dataType;
  // Refilled together with the operators, so a column of another data type also sets the join back
  // to fjAnd.
  if (auto* join = Item<QComboBox>(kJoin)) {
    join->clear();
    join->addItem(Text(JoinTextId(fjAnd)), static_cast<int>(fjAnd));
    join->addItem(Text(JoinTextId(fjOr)), static_cast<int>(fjOr));
    join->setCurrentIndex(0);
  }
}

// The test goes by position in the list, not by condition, so the lists from OperatorsFor must
// keep operators without a value ahead of kFirstValueOperator.
void CHLVConfigDialogFilter::UpdateValueEdit() {
  auto* operators = Item<QComboBox>(kOperators);
  EnableItem(kValue, operators && operators->currentIndex() >= kFirstValueOperator);
  if (QWidget* value = GetDlgItem(kValue)) value->update();
}

bool CHLVConfigDialogFilter::OnCommand(int id, int code) {
  switch (id) {
    case kColumns:
      if (code == kNotifySelChange) {
        FillOperators();
        UpdateValueEdit();
        return true;
      }
      break;
    case kOperators:
      if (code == kNotifySelChange) {
        UpdateValueEdit();
        return true;
      }
      break;
    case kAdd:
      if (code == kNotifyClicked) {
        OnAdd();
        return true;
      }
      break;
    case kRemove:
      if (code == kNotifyClicked) {
        OnRemove();
        return true;
      }
      break;
    case kRefresh:
      if (code == kNotifyClicked) {
        // A refresh that fails returns 0 and turns OK off, even if an earlier one had turned it
        // on.
        EnableItem(IDOK, RefreshPreview() == 1);
        return true;
      }
      break;
    case kStatement:
      // A statement typed by hand is not the one previewed: OK waits for the next refresh.
      if (code == kNotifyEditChange && !m_bBuildingStatement) EnableItem(IDOK, false);
      return true;
    default:
      break;
  }
  return CHLVDialog::OnCommand(id, code);
}

// The rule function reports a refused text by setting refusal to the id of a message; 0 means the
// value is good. The focus moves to the value box before the throw, so the user can correct the
// text once the message is closed.
CNRVariant CHLVConfigDialogFilter::ReadConditionValue() {
  auto* operators = Item<QComboBox>(kOperators);
  std::uint32_t refusal = 0;
  CNRVariant value = row_filter_rules::ReadConditionValue(m_nDataType, operators ? operators->currentIndex() : -1,
                                                          hlv::FromQ(ItemText(kValue)), &refusal);
  if (refusal) {
    if (QWidget* edit = GetDlgItem(kValue)) edit->setFocus();
    throw CFilterDlgException(hlv::LoadString(refusal));
  }
  return value;
}

void CHLVConfigDialogFilter::OnAdd() {
  try {
    if (!m_pFilter || !m_pTable) return;
    // Read before anything is stored, so a refused value leaves the filter and the list unchanged.
    const CNRVariant value = ReadConditionValue();
    auto* columns = Item<QComboBox>(kColumns);
    if (!columns || columns->currentIndex() < 0) return;
    CNRFieldInfo* field = m_pTable->m_Fields[static_cast<std::size_t>(columns->currentData().toInt())];
    auto* join = Item<QComboBox>(kJoin);
    auto* operators = Item<QComboBox>(kOperators);
    if (!field || !join || !operators || operators->currentIndex() < 0) return;
    AddCondition(field->GetSrcName(), operators->currentData().toInt(), value, join->currentData().toInt(), -1);
    // The new row was appended, so it is the last one.
    if (auto* conditions = Item<QTreeWidget>(kConditions)) SelectConditionRow(conditions->topLevelItemCount() - 1);
    ConditionsChanged();
  } catch (const CFilterDlgException& e) {
    ShowError(e.m_strMessage);
  }
}

// A negative position stores a new condition and shows it; any other shows one that is already
// stored. Rebuilding the statement at the end doubles as a test of whether the engine can write
// the condition.
void CHLVConfigDialogFilter::AddCondition(const std::u16string& column, int condition, const CNRVariant& value,
                                          int join, int position) {
  const bool appended = position < 0;
  if (appended) {
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(m_pFilter->GetDBType()));
    if (!item) throw CFilterDlgException(hlv::LoadString(kPreviewMissing));
    item->Set(column, static_cast<FilterConditions>(condition), &value, static_cast<FilterJoins>(join));
    // The filter takes ownership here, so undoing the addition later means removing the item from
    // m_Items.
    m_pFilter->m_Items.Add(std::move(item));
  }
  auto* conditions = Item<QTreeWidget>(kConditions);
  QTreeWidgetItem* row = nullptr;
  if (conditions) {
    // The operator text depends on whether the value is null as well as on the condition; an id of
    // 0 shows the text for an unknown operation.
    const std::uint32_t textId = OperatorTextId(condition, value.IsNULL());
    const char16_t* text = value.IsNULL() ? nullptr : value.GetWideString();
    row = new QTreeWidgetItem(conditions, {hlv::ToQ(column), textId ? Text(textId) : hlv::ToQ(kUnknownOperation),
                                           text ? hlv::ToQ(text) : QString()});
    conditions->scrollToItem(row);
  }
  try {
    BuildPreviewQuery();
  } catch (CNRException& e) {
    // The engine cannot write this condition (a value class it has no literal for): it goes again.
    const std::u16string message = e.GetErrString();
    // Deleting a QTreeWidgetItem also takes it out of its tree, so no separate removal is needed.
    delete row;
    // The new condition was added at the end: with three stored before, the size is now 4 and
    // index 3 goes.
    if (appended) m_pFilter->m_Items.RemoveAt(m_pFilter->m_Items.size() - 1);
    BuildPreviewQuery();
    throw CFilterDlgException(message);
  }
}

// Gives the first selected row, or -1 when there is no list or no selection.
int CHLVConfigDialogFilter::SelectedConditionRow() const {
  auto* conditions = Item<QTreeWidget>(kConditions);
  if (!conditions) return -1;
  for (int i = 0; i < conditions->topLevelItemCount(); ++i)
    if (conditions->topLevelItem(i)->isSelected()) return i;
  return -1;
}

// Positions outside the list are ignored, so callers can pass count - 1 without testing for an
// empty list.
void CHLVConfigDialogFilter::SelectConditionRow(int row) {
  auto* conditions = Item<QTreeWidget>(kConditions);
  if (!conditions || row < 0 || row >= conditions->topLevelItemCount()) return;
  conditions->clearSelection();
  conditions->topLevelItem(row)->setSelected(true);
  conditions->setCurrentItem(conditions->topLevelItem(row));
}

void CHLVConfigDialogFilter::RemoveCondition(int row) {
  auto* conditions = Item<QTreeWidget>(kConditions);
  if (!conditions || row < 0 || row >= conditions->topLevelItemCount()) return;
  // Rows and conditions run in the same order: a row's position is its condition's.
  if (m_pFilter && static_cast<std::size_t>(row) < m_pFilter->m_Items.size()) m_pFilter->m_Items.RemoveAt(static_cast<std::size_t>(row));
  // takeTopLevelItem detaches the row without freeing it, so it is deleted here.
  delete conditions->takeTopLevelItem(row);
  BuildPreviewQuery();
}

void CHLVConfigDialogFilter::OnRemove() {
  try {
    const int row = SelectedConditionRow();
    if (row < 0) return;
    // Engine errors from rebuilding the statement are turned into the dialog's own exception, so
    // one handler below shows both kinds.
    try {
      RemoveCondition(row);
    } catch (CNRException& e) {
      throw CFilterDlgException(e.GetErrString());
    }
    if (auto* conditions = Item<QTreeWidget>(kConditions)) {
      const int left = conditions->topLevelItemCount();
      conditions->clearSelection();
      // The selection stays at the same position or falls back to the last row. Of rows 0 to 3,
      // removing 1 selects the row that moved up to 1, and removing 3 selects 2.
      if (left > 0) SelectConditionRow(row < left ? row : left - 1);
    }
    EnableItem(kRemove, SelectedConditionRow() >= 0);
    ConditionsChanged();
  } catch (const CFilterDlgException& e) {
    ShowError(e.m_strMessage);
  }
}

// The statement just changed: OK waits for a refresh that previews it.
void CHLVConfigDialogFilter::ConditionsChanged() {
  // Turned off first, so OK stays off when automatic refresh is not checked.
  EnableItem(IDOK, false);
  if (IsItemChecked(kAutoRefresh)) EnableItem(IDOK, RefreshPreview() == 1);
}

// Writes a statement made from the conditions over whatever the box held, including text typed by
// hand.
void CHLVConfigDialogFilter::BuildPreviewQuery() {
  if (!m_pFilter || !m_pTable) return;
  // BuildQuery is called only when there are conditions; otherwise the condition part is empty.
  const std::u16string where = m_pFilter->m_Items.empty() ? std::u16string() : m_pFilter->BuildQuery();
  const std::u16string statement = preview_statement::BuildPreviewStatement(
      m_nDBType, SourceSchema(m_pSourceInfo, m_nDBType), m_pTable->GetSrcName(), where);
  // The flag tells OnCommand that this change of the box does not come from the user.
  m_bBuildingStatement = true;
  SetItemText(kStatement, hlv::ToQ(statement));
  m_bBuildingStatement = false;
}

// Previews what the statement box says, not what the conditions say, so text typed by hand counts.
// Returns 1 when the rows were loaded and 0 otherwise, and callers use that to set OK.
int CHLVConfigDialogFilter::RefreshPreview() {
  if (!m_pFilter || !m_pTable) return 0;
  try {
    const std::u16string statement = hlv::FromQ(ItemText(kStatement));
    // The filter gets the statement before the load, because Load receives the filter and not the
    // text.
    m_pFilter->SetSQLQuery(statement);
    m_pFilter->SetUseSQLQuery(1);
    // The model is emptied before the load replaces the data it reads from, so a repaint behind
    // the wait dialog asks for no cell.
    if (m_pPreviewModel) m_pPreviewModel->Reset(0, {});
    {
      // The inner scope takes the wait dialog down before the list is filled, and also when Load
      // throws.
      CWaitDlg wait(this);
      m_Preview.Load(m_pSourceInfo, m_pTable->GetSrcName(), m_pFilter.get(), &wait);
    }
    QStringList columns;
    const int columnCount = m_Preview.GetColumnCount();
    for (int i = 0; i < columnCount; ++i) columns << hlv::ToQ(m_Preview.GetColumnName(i));
    const int rows = m_Preview.GetRowCount();
    // The column names and the row count are read from the loaded preview first, so the view sees
    // the new size in one step.
    if (m_pPreviewModel) m_pPreviewModel->Reset(rows, columns);
    if (QTreeView* view = PreviewView()) {
      for (int i = 0; i < columnCount; ++i) view->setColumnWidth(i, 100);
    }
    // The engine read the whole statement; the copy is not to stop at the preview's limit.
    m_pFilter->SetSQLQuery(preview_statement::CutTrailingLimit(statement));
    // The box still shows the statement with its limit; just the filter's copy was cut.
    m_pFilter->SetUseSQLQuery(1);
    SetItemText(kRowCount, QString::number(rows));
    return 1;
  } catch (const CFilterDlgException& e) {
    Plain(u"Preview_Refresh catch, too much data.");
    // The list is emptied before the message opens, so no rows from a failed load show behind it.
    if (m_pPreviewModel) m_pPreviewModel->Reset(0, {});
    ShowError(e.m_strMessage);
    return 0;
  } catch (...) {
    // Other failures also end with an empty list, and the 0 returned keeps OK off.
    if (m_pPreviewModel) m_pPreviewModel->Reset(0, {});
    return 0;
  }
}
