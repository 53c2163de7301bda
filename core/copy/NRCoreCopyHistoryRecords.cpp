// Removing records from a change log: every row of a recordset, or all records of one table.

#include <memory>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreHistoryReplay.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRException.h"
#include "engines/NRRecordset.h"
#include "platform/text/Format.h"

// Takes ownership of the recordset, which must not be null; the two-way replay tests each of its
// recordsets before passing it. A nonzero report resets the progress to 0 and ends it at 100 even
// when there are no rows. The replay passes 0, which leaves its own progress untouched.
void CNRCoreCopy::DeleteRecordsFromHistoryTable(std::unique_ptr<CNRRecordset> recordset, int report, DBRoles side) {
  if (report) {
    SetProgressOperationRange(0, 100);
    SetProgressOperation(0);
  }
  const std::int32_t count = recordset->GetRecordCount();
  if (count > 0) {
    if (report && side != 0)
      WriteOperation(nr::Format(LoadCoreString(352), side == drSource ? u"source" : u"destination"));
    std::int32_t deleted = 0;
    int lastPercent = 0;
    recordset->MoveFirst();
    while (!recordset->GetEOF()) {
      recordset->DeleteRecord();
      recordset->MoveNext();
      if (!report) continue;
      // The 64-bit product keeps large counts from overflowing, and only a higher whole percent is
      // reported: of 300 rows, rows 1 and 2 give 0 and row 3 gives 1.
      const int percent = static_cast<int>(std::int64_t{++deleted} * 100 / count);
      if (percent > lastPercent) {
        SetProgressOperation(percent);
        lastPercent = percent;
      }
    }
  }
  if (report) SetProgressOperation(100);
}

// A side with no open log counts as success, since there is nothing to clear. A CNRException is
// written and becomes orCompletedWithErrors, not orFailed.
OperationResult CNRCoreCopy::ClearRecordsFromHistoryForTable(CNRTableInfo* table, DBRoles side) {
  CNRTable* history = side == drSource ? m_pHistoryTableSrc.get() : m_pHistoryTableDst.get();
  if (!history) return orSuccess;
  const DBTypes kind = side == drSource ? m_pConnectionInfoSrc->GetDBType() : m_pConnectionInfoDst->GetDBType();
  try {
    std::unique_ptr<CNRFilterInfo> filter(g_ClassFactory.CreateFilterInfo(kind));
    // The filter must use the table's name on the chosen side, because the two names can differ.
    const CNRVariant name(side == drSource ? table->GetSrcName() : table->GetName(), dtText);
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
    item->Set(u"table_name", fcEqual, &name, fjAnd);
    filter->m_Items.Add(std::move(item));
    std::unique_ptr<CNRRecordset> records(g_ClassFactory.CreateRecordset(history, kind, filter.get(), 0, 0, 0, u""));
    if (records && records->GetRecordCount() > 0) {
      NRCoreReadWhole(*records, history, filter.get());
      DeleteRecordsFromHistoryTable(std::move(records), 1, side);
    }
    return orSuccess;
  } catch (CNRException& error) {
    WriteError(error.GetErrString());
    return orCompletedWithErrors;
  }
}
