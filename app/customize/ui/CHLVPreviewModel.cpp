/*
 * Serves the filter preview to a Qt view cell by cell, reading each text from the preview object
 * on demand. Reset sets the row count and column names and must be called for each load, as it
 * also restarts the highest-row mark and the single error report.
 */
#include "app/customize/ui/CHLVPreviewModel.h"

#include <algorithm>

#include "app/customize/CHLVFilterPreview.h"
#include "app/ui/HLVResources.h"

CHLVPreviewModel::CHLVPreviewModel(CHLVFilterPreview& preview, ErrorSink onError, QObject* parent)
    : QAbstractTableModel(parent), m_Preview(preview), m_onError(std::move(onError)) {}

void CHLVPreviewModel::Reset(int rows, const QStringList& columns) {
  beginResetModel();
  m_nRows = rows;
  m_columns = columns;
  m_nHighestRow = -1;
  m_bErrorShown = false;
  endResetModel();
}

// A valid parent is a cell, and cells have no children in a flat table.
int CHLVPreviewModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_nRows; }

int CHLVPreviewModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant CHLVPreviewModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  // Noted before the read, so a row whose read fails counts as well.
  m_nHighestRow = std::max(m_nHighestRow, index.row());
  try {
    return hlv::ToQ(m_Preview.GetCellText(index.row(), index.column()));
  } catch (const CFilterDlgException& e) {
    if (!m_bErrorShown && m_onError) {
      // Set before the sink is called: if the sink opens a window, repainting can enter data()
      // again, and the error would otherwise be reported a second time.
      m_bErrorShown = true;
      m_onError(e.m_strMessage);
    }
    return QString();
  }
}

QVariant CHLVPreviewModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= m_columns.size()) return {};
  return m_columns[section];
}
