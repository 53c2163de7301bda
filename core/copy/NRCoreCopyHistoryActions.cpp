// One recorded change carried from one database to the other: the row that the change record
// names is read on the originating side and inserted, written again or deleted on the other.
//
// The two action recordsets outlive a single action: they are created on first use and then
// re-run with each action's filter, so that a replay of many records reuses them.

#include <memory>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRRecordset.h"
#include "platform/text/Format.h"

namespace {

// Opens the action recordset on first use and re-runs it with the action's filter.
CNRRecordset* ActionRecordset(std::unique_ptr<CNRRecordset>& holder, CNRTable* table, DBTypes kind,
                              CNRFilterInfo* filter) {
  if (!holder) holder.reset(g_ClassFactory.CreateRecordset(table, kind, filter, 0, 0, 0, std::u16string()));
  if (!holder) return nullptr;
  holder->GetNextRecordset(table, filter, 0);
  return holder.get();
}

bool HasRow(CNRRecordset* recordset) { return recordset && !recordset->GetEOF(); }

}  // namespace

OperationResult CNRCoreCopy::ExecuteActionOnDestination(NRRecordStates action, CNRTableInfo* table,
                                                        CNRTable* sourceTable, CNRTable* destinationTable,
                                                        CNRFilterInfo* sourceFilter, CNRFilterInfo* destinationFilter) {
  CNRCoreRowLayout layout;
  layout.Build(table, sourceTable, destinationTable);
  const int n = layout.FieldCount(), m = layout.KeyCount();

  CNRRecordset* source = ActionRecordset(m_pActionRecordsetSrc, sourceTable, GetKindSrc(), sourceFilter);
  if ((action == rsInsert || action == rsUpdate) && !HasRow(source)) {
    // The row changed again or went away since the change was recorded; its later record
    // carries it.
    WriteError(nr::Format(u"The source row of a recorded change of table '%s' no longer exists.", table->GetName()));
    return orCompletedWithErrors;
  }
  CNRRecordset* destination =
      ActionRecordset(m_pActionRecordsetDst, destinationTable, GetKindDst(), destinationFilter);
  if (!destination) return orCompletedWithErrors;
  destination->SetRecordsetFlag(1);  // the engine's own writes are no changes to replay

  OperationResult result = orCompletedWithErrors;
  switch (action) {
    case rsInsert:
      result = CopyTableDataInsert(source, destination, layout.sourcePositions.data(),
                                   layout.destinationPositions.data(), n, 0);
      if (result == orSuccess) ++m_nInsertedDst;
      break;
    case rsUpdate:
      result = CopyTableDataUpdate(source, destination, layout.sourcePositions.data(),
                                   layout.destinationPositions.data(), layout.destinationKeyPositions.data(), n, m);
      destination->MoveFirst();
      if (result == orSuccess) ++m_nUpdatedDst;
      break;
    case rsDelete:
      if (!HasRow(destination)) return orSuccess;  // nothing left to delete
      destination->MoveFirst();
      result = CopyTableDataDrop(destination, layout.sourcePositions.data(), layout.destinationPositions.data(), n);
      if (result == orSuccess) ++m_nDeletedDst;
      break;
  }
  return result;
}

OperationResult CNRCoreCopy::ExecuteActionOnSource(NRRecordStates action, CNRTableInfo* table, CNRTable* sourceTable,
                                                   CNRTable* destinationTable, CNRFilterInfo* sourceFilter,
                                                   CNRFilterInfo* destinationFilter) {
  CNRCoreRowLayout layout;
  layout.Build(table, sourceTable, destinationTable);
  const int n = layout.FieldCount(), m = layout.KeyCount();

  CNRRecordset* destination =
      ActionRecordset(m_pActionRecordsetDst, destinationTable, GetKindDst(), destinationFilter);
  if ((action == rsInsert || action == rsUpdate) && !HasRow(destination)) {
    WriteError(
        nr::Format(u"The destination row of a recorded change of table '%s' no longer exists.", table->GetName()));
    return orCompletedWithErrors;
  }
  CNRRecordset* source = ActionRecordset(m_pActionRecordsetSrc, sourceTable, GetKindSrc(), sourceFilter);
  if (!source) return orCompletedWithErrors;
  // Not recorded either: a record of the replay's own write could not be told from a change
  // made on the source right after it.
  source->SetRecordsetFlag(1);

  OperationResult result = orCompletedWithErrors;
  switch (action) {
    case rsInsert:
      result = CopyTableDataInsert(destination, source, layout.destinationPositions.data(),
                                   layout.sourcePositions.data(), n, 0);
      if (result == orSuccess) ++m_nInsertedSrc;
      break;
    case rsUpdate:
      result = CopyTableDataUpdate(destination, source, layout.destinationPositions.data(),
                                   layout.sourcePositions.data(), layout.sourceKeyPositions.data(), n, m);
      source->MoveFirst();
      if (result == orSuccess) ++m_nUpdatedSrc;
      break;
    case rsDelete:
      if (!HasRow(source)) return orSuccess;
      source->MoveFirst();
      result = CopyTableDataDrop(source, layout.destinationPositions.data(), layout.sourcePositions.data(), n);
      if (result == orSuccess) ++m_nDeletedSrc;
      break;
  }
  return result;
}

std::u16string CNRCoreCopy::GetDestinationTableNameFromSourceName(std::u16string sourceName) {
  CNRTableInfo* table = m_pDatabaseInfoDst ? m_pDatabaseInfoDst->GetTableBySrcName(sourceName) : nullptr;
  return table ? table->GetName() : std::u16string();
}
