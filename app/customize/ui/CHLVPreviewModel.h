#pragma once
// The rows of the row filter editor's preview as a virtual list: the view asks for the cells it
// paints and no others, and each is read from the recordset when asked.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <string>

class CHLVFilterPreview;

class CHLVPreviewModel : public QAbstractTableModel {
 public:
  using ErrorSink = std::function<void(const std::u16string&)>;
  CHLVPreviewModel(CHLVFilterPreview& preview, ErrorSink onError, QObject* parent);

  void Reset(int rows, const QStringList& columns);
  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The highest row read since the last reset; -1 when none was.
  int HighestRowRead() const { return m_nHighestRow; }

 private:
  CHLVFilterPreview& m_Preview;
  ErrorSink m_onError;
  int m_nRows = 0;
  QStringList m_columns;
  mutable int m_nHighestRow = -1;
  mutable bool m_bErrorShown = false;  // one report per load, not one per painted cell
};
