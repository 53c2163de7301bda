// Table data right after trigger creation: the destination change log loses the records that
// the engine's own row writes made there, and the small services around it.

#include <memory>

#include "core/copy/NRCoreCopy.h"
#include "core/copy/NRCoreHistoryReplay.h"
#include "core/copy/NRCoreKeyFragment.h"
#include "core/factory/NRCoreClassFactory.h"
#include "engines/NRRecordset.h"

// Finds and deletes change-log records that match a row, and opens a live table on the row that a
// key fragment names. Removal goes from a row to a filter, from the filter to a recordset read
// whole, and from there to the deletion. A missing filter or an empty match ends that path
// quietly.
int CNRCoreCopy::IsHaveRecordInTable(CNRRecordset* recordset) {
  return recordset && recordset->GetRecordCount() > 0 ? 1 : 0;
}

void CNRCoreCopy::RemoveDestinationHistoryOfRow(CNRRecordset* rows, CNRTableInfo* table, int* keyPositions,
                                                int keyCount) {
  // The filter is owned here; without one nothing is removed.
  std::unique_ptr<CNRFilterInfo> filter(
      GetFilterForHistoryTable(rows, table, GetKindDst(), drDestination, keyPositions, keyCount));
  if (filter) RemoveDestinationHistory(filter.get());
}

void CNRCoreCopy::RemoveDestinationHistory(CNRFilterInfo* filter) {
  RemoveHistoryRecords(m_pHistoryTableDst.get(), GetKindDst(), filter);
}

std::unique_ptr<CNRRecordset> CNRCoreCopy::ReadHistoryRecords(CNRTable* history, DBTypes kind, CNRFilterInfo* filter) {
  if (!history || !filter) return nullptr;
  std::unique_ptr<CNRRecordset> records(
      g_ClassFactory.CreateRecordset(history, kind, filter, 0, 0, 0, std::u16string()));
  // Null stands for no matches, so callers need no count of their own.
  if (!IsHaveRecordInTable(records.get())) return nullptr;
  // With 250 matches the page size becomes 250, so one page holds them all.
  NRCoreReadWhole(*records, history, filter);
  return records;
}

void CNRCoreCopy::RemoveHistoryRecords(CNRTable* history, DBTypes kind, CNRFilterInfo* filter) {
  if (std::unique_ptr<CNRRecordset> records = ReadHistoryRecords(history, kind, filter))
    DeleteRecordsFromHistoryTable(std::move(records), 0, static_cast<DBRoles>(0));
}

std::unique_ptr<CNRRecordset> CNRCoreCopy::CopyTableDataQueryEx(std::u16string fragment, CNRTable& liveTable,
                                                                DBTypes kind, CNRFilterInfo** filter) {
  // An unreadable fragment yields null and leaves the caller's filter pointer unwritten.
  const auto elements = nr::keyfragment::Read(fragment);
  if (!elements) return nullptr;
  std::unique_ptr<CNRFilterInfo> conditions(g_ClassFactory.CreateFilterInfo(kind));
  if (!conditions) return nullptr;
  for (const nr::keyfragment::Element& element : *elements) {
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
    // A null key part becomes an empty variant; other parts are compared as text.
    const CNRVariant value = element.isNull ? CNRVariant() : CNRVariant(element.value, dtText);
    item->Set(element.name, fcEqual, &value, fjAnd);
    conditions->m_Items.Add(std::move(item));
  }
  std::unique_ptr<CNRRecordset> recordset(
      g_ClassFactory.CreateRecordset(&liveTable, kind, conditions.get(), 0, 0, 0, std::u16string()));
  // The caller takes ownership of the conditions only when a recordset was made and a place for
  // them was given; otherwise they are freed here.
  if (recordset && filter) *filter = conditions.release();
  return recordset;
}
