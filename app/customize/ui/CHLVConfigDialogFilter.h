#pragma once
// The row filter editor of one target table: conditions on the table's source columns (column,
// operator, value, AND or OR), the SELECT statement built from them (the user may edit it), and
// a preview of the rows the source engine returns for it. The editor works on its own copy of
// the table's filter; the table pane takes it over on OK. OK is open only after a successful
// refresh since the conditions or the statement last changed, so the filter taken over always
// carries the statement that was previewed.

#include <memory>
#include <string>

#include "app/customize/CHLVFilterPreview.h"
#include "app/ui/CHLVDialog.h"
#include "model/NRModelTypes.h"
#include "model/NRVariant.h"

class CNRDatabaseConnectionInfo;
class CNRFilterInfo;
class CNRTableInfo;
class QTreeView;
class CHLVPreviewModel;

class CHLVConfigDialogFilter : public CHLVDialog {
  Q_OBJECT

 public:
  enum : int {
    kColumns = 2752,
    kOperators = 2753,
    kValue = 2754,
    kAdd = 2755,
    kConditions = 2757,
    kRemove = 2758,
    kStatement = 2761,
    kRefresh = 2763,
    kAutoRefresh = 2764,
    kPreview = 2765,
    kJoin = 2823,
    kRowCount = 2905,
  };

  // `source` is the session's source connection, through which the preview reads.
  CHLVConfigDialogFilter(CNRTableInfo* table, DBTypes sourceKind, CNRDatabaseConnectionInfo* source,
                         QWidget* parentWnd);
  ~CHLVConfigDialogFilter() override;

  // The working filter when it holds conditions or a statement, else null; stays the editor's.
  CNRFilterInfo* GetFilter();
  void BuildPreviewQuery();
  int RefreshPreview();
  void ShowError(const std::u16string& text);

  CNRFilterInfo* WorkingFilter() const { return m_pFilter.get(); }
  CHLVFilterPreview& Preview() { return m_Preview; }
  QTreeView* PreviewView() const;

 protected:
  bool OnInitDialog() override;
  bool OnCommand(int id, int code) override;

 private:
  void FillOperators();
  void UpdateValueEdit();
  void OnAdd();
  void OnRemove();
  CNRVariant ReadConditionValue();
  // Appends a condition (or, with a position, shows the stored one at it) and rebuilds the
  // statement; a condition the engine cannot write is taken out again and reported.
  void AddCondition(const std::u16string& column, int condition, const CNRVariant& value, int join, int position);
  void RemoveCondition(int row);
  void ConditionsChanged();
  void SelectConditionRow(int row);
  int SelectedConditionRow() const;

  CNRTableInfo* m_pTable;
  std::unique_ptr<CNRFilterInfo> m_pFilter;
  CHLVFilterPreview m_Preview;
  int m_nDataType = -1;
  DBTypes m_nDBType;
  CNRDatabaseConnectionInfo* m_pSourceInfo;
  CHLVPreviewModel* m_pPreviewModel = nullptr;
  bool m_bBuildingStatement = false;
};
