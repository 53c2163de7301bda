// One-way replay of the change logs. Phase 1 carries the changes recorded in the source to
// the destination; phase 2 undoes, from the source's rows, the changes recorded in the
// destination itself. A record leaves its change log only once its action succeeded; records
// skipped, not allowed, unreadable or failed are met again by the next run.

#include <memory>

#include "core/copy/NRCoreHistoryReplay.h"
#include "core/copy/NRCoreRowLayout.h"
#include "core/factory/NRCoreClassFactory.h"
#include "core/factory/NRCoreException.h"
#include "platform/text/Format.h"

namespace {

CNRVariant* Column(CNRRecordset* record, const char16_t* name) { return record->GetFieldValue(std::u16string(name)); }

int StateOf(CNRRecordset* record) {
  const CNRVariant* state = Column(record, u"record_state");
  return state ? state->GetInt() : 0;
}

// The key filter narrowed to the table's row filter, in the column names of one side. The
// engines join a filter's conditions as SQL does, AND before OR, so a row filter is a list of
// AND groups joined by OR. Each group is joined to the key conditions on its own, which keeps
// the row filter one condition: key AND (g1 OR g2) is written key AND g1 OR key AND g2.
std::unique_ptr<CNRFilterInfo> KeyWithinRowFilter(const CNRFilterInfo& key, const CNRFilterInfo& rows,
                                                  CNRTableInfo* table, DBTypes kind, bool destinationNames) {
  std::unique_ptr<CNRFilterInfo> both(g_ClassFactory.CreateFilterInfo(kind));
  auto addKey = [&](FilterJoins join) {
    for (CNRFilterItemInfo* item : key.m_Items) {
      std::unique_ptr<CNRFilterItemInfo> copy(item->Clone());
      copy->SetConditionAdd(join);
      both->m_Items.Add(std::move(copy));
      join = fjAnd;
    }
  };
  addKey(fjAnd);
  bool first = true;
  for (CNRFilterItemInfo* condition : rows.m_Items) {
    if (!condition) continue;
    if (!first && condition->GetConditionAdd() == fjOr) addKey(fjOr);
    first = false;
    auto* field = dynamic_cast<CNRFieldInfo*>(table->GetFieldBySrcName(condition->GetFieldID()));
    const std::u16string column =
        field ? (destinationNames ? field->GetName() : field->GetSrcName()) : condition->GetFieldID();
    std::unique_ptr<CNRFilterItemInfo> item(g_ClassFactory.CreateFilterItemInfo(kind));
    item->Set(column, condition->GetCondition(), condition->GetValue(), fjAnd);
    both->m_Items.Add(std::move(item));
  }
  return both;
}

}  // namespace

OperationResult CNRCoreCopy::CopyHistoryTableData(CNRTableInfo* table, int deletion) {
  const auto started = Now();
  m_nInsertedDst = 0;
  m_nUpdatedDst = 0;
  m_nDeletedDst = 0;
  OperationResult result = StartHistoryReplay(table, deletion, u" With triggers.");
  const DBTypes sourceKind = GetKindSrc(), destinationKind = GetKindDst();
  HistoryObjects objects;
  const bool opened = OpenHistoryObjects(objects, table) == orSuccess;
  if (!opened) result = orFailed;

  // The row-filter check: a record is replayed only when its row lies within the table's row
  // filter, that is when its key finds as many rows with the filter's conditions as without.
  CNRFilterInfo* rowFilter = table->GetFilter();
  const bool checkRows = rowFilter && !rowFilter->m_Items.empty();
  std::unique_ptr<CNRRecordset> check;
  auto countRows = [&](CNRTable* live, DBTypes kind, CNRFilterInfo* filter) {
    if (!check) {
      check.reset(g_ClassFactory.CreateRecordset(live, kind, filter, 0, 0, 0, std::u16string()));
      if (!check) throw CNRCoreException(nr::Format(u"The rows of table '%s' cannot be read.", table->GetName()),
                                         nrceUnexpected);
    } else {
      check->GetNextRecordset(live, filter, 0);
      check->RefreshRecordset();
    }
    return check->GetRecordCount();
  };
  auto filteredCount = [&](CNRTable* live, DBTypes kind, CNRFilterInfo* keyFilter, bool destinationNames) {
    std::unique_ptr<CNRFilterInfo> both = KeyWithinRowFilter(*keyFilter, *rowFilter, table, kind, destinationNames);
    return countRows(live, kind, both.get());
  };
  auto freeRecordsets = [&] {
    m_pActionRecordsetSrc.reset();
    m_pActionRecordsetDst.reset();
    check.reset();
  };

  // A record of the source: the change of a source row, linked to the destination row by
  // "pk_date_dest", or by the destination's own record of that row when there is one.
  auto replayMaster = [&](CNRRecordset* record) {
    const int state = StateOf(record);
    std::unique_ptr<CNRFilterInfo> sourceFilter(
        GetFilterFromHistoryTable(Column(record, u"pk_date_src"), sourceKind, drSource, drSource, table));
    if (!sourceFilter) return ReportBadHistoryRecord(record, true);
    if (checkRows) {
      const int keyCount = countRows(objects.sourceTable.get(), sourceKind, sourceFilter.get());
      if (state != rsDelete && keyCount == 0) return;
      if (filteredCount(objects.sourceTable.get(), sourceKind, sourceFilter.get(), false) != keyCount) return;
    }
    CNRVariant link = *Column(record, u"pk_date_dest");
    DBRoles linkNaming = drSource;
    std::unique_ptr<CNRFilterInfo> linkFilter(GetFilterForHistoryTable(
        &objects.destinationName, &link, destinationKind, drDestination, drSource, table, drDestination));
    if (!linkFilter) return ReportBadHistoryRecord(record, true);
    // Kept as read: they go once the change was carried out, and only as they were read.
    std::unique_ptr<CNRRecordset> linked(g_ClassFactory.CreateRecordset(
        objects.destinationLog.get(), destinationKind, linkFilter.get(), 0, 0, 0, std::u16string()));
    const bool destinationChanged = IsHaveRecordInTable(linked.get());
    if (destinationChanged) {
      NRCoreReadWhole(*linked, objects.destinationLog.get(), linkFilter.get());
      link = *Column(linked.get(), u"pk_date_src");
      linkNaming = drDestination;
    } else {
      linked.reset();
    }
    std::unique_ptr<CNRFilterInfo> destinationFilter(
        GetFilterFromHistoryTable(&link, destinationKind, drDestination, linkNaming, table));
    if (!destinationFilter) return ReportBadHistoryRecord(record, true);
    const bool exists = FindHistoryTarget(objects.destinationTable.get(), destinationKind, m_pActionRecordsetDst,
                                          destinationFilter, state,
                                          [&] {
                                            return GetFilterFromHistoryTable(Column(record, u"pk_date_src"),
                                                                             destinationKind, drDestination, drSource,
                                                                             table);
                                          });
    const NRRecordStates action = NRCoreCarryAction(state, exists);
    if (!NRCoreActionAllowed(table, deletion, action)) return;
    // The destination's records under the link's key, which the change overwrites. The
    // destination does not record the replay's own writes.
    std::unique_ptr<CNRFilterInfo> echo(GetFilterForHistoryTable(&objects.destinationName, &link, destinationKind,
                                                                 drDestination, linkNaming, table, drDestination));
    std::unique_ptr<CNRRecordset> overwritten = ReadHistoryRecords(objects.destinationLog.get(), destinationKind, echo.get());
    if (ExecuteActionOnDestination(action, table, objects.sourceTable.get(), objects.destinationTable.get(),
                                   sourceFilter.get(), destinationFilter.get()) != orSuccess) {
      result = orFailed;
      return;
    }
    HistoryRecordCarried(drSource);
    // The destination's records of the row lose to the change just carried out; they go only
    // now, so that a change not carried out keeps them.
    for (std::unique_ptr<CNRRecordset>* records : {&linked, &overwritten})
      if (*records) DeleteRecordsFromHistoryTable(std::move(*records), 0, static_cast<DBRoles>(0));
    record->DeleteRecord();
  };

  // A record of the destination: a change made there, undone from the source's row.
  auto replaySlave = [&](CNRRecordset* record) {
    const int state = StateOf(record);
    std::unique_ptr<CNRFilterInfo> destinationFilter(GetFilterFromHistoryTable(
        Column(record, u"pk_date_src"), destinationKind, drDestination, drDestination, table));
    if (!destinationFilter) return ReportBadHistoryRecord(record, false);
    if (checkRows) {
      const int keyCount = countRows(objects.destinationTable.get(), destinationKind, destinationFilter.get());
      if (filteredCount(objects.destinationTable.get(), destinationKind, destinationFilter.get(), true) != keyCount)
        return;
    }
    std::unique_ptr<CNRFilterInfo> sourceFilter(
        GetFilterFromHistoryTable(Column(record, u"pk_date_dest"), sourceKind, drSource, drDestination, table));
    if (!sourceFilter) return ReportBadHistoryRecord(record, false);
    m_pActionRecordsetSrc.reset(g_ClassFactory.CreateRecordset(objects.sourceTable.get(), sourceKind,
                                                               sourceFilter.get(), 0, 0, 0, std::u16string()));
    const bool sourceExists = IsHaveRecordInTable(m_pActionRecordsetSrc.get());
    NRRecordStates action = NRCoreUndoAction(state, sourceExists);
    if (sourceExists) {
      // The destination row is written again where it is: under its current key, or under the
      // source's key when an earlier run undid the change already and lost only the record.
      std::unique_ptr<CNRRecordset> rows;
      const bool destinationExists =
          FindHistoryTarget(objects.destinationTable.get(), destinationKind, rows, destinationFilter, rsUpdate, [&] {
            return GetFilterFromHistoryTable(Column(record, u"pk_date_dest"), destinationKind, drDestination,
                                             drDestination, table);
          });
      action = destinationExists ? rsUpdate : rsInsert;
    }
    if (!NRCoreActionAllowed(table, deletion, action)) return;
    if (ExecuteActionOnDestination(action, table, objects.sourceTable.get(), objects.destinationTable.get(),
                                   sourceFilter.get(), destinationFilter.get()) != orSuccess) {
      result = orFailed;
      return;
    }
    HistoryRecordCarried(drDestination);
    // A row that only the destination inserted keeps its record when it is removed again.
    if (state == rsInsert && action == rsDelete) return;
    record->DeleteRecord();
  };

  if (opened) {
    try {
      OpenHistoryLive(objects, table);
      WalkHistoryRecords(objects.sourceLog.get(), sourceKind,
                         HistoryRecordsFilter(sourceKind, objects.sourceName, deletion == 0).get(), 0,
                         m_pActionRecordsetDst, replayMaster, result);
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orFailed;
    }
    freeRecordsets();
    try {
      OpenHistoryLive(objects, table);
      if (result != orAbortedByUser)
        WalkHistoryRecords(objects.destinationLog.get(), destinationKind,
                           HistoryRecordsFilter(destinationKind, objects.destinationName, false).get(), 50,
                           m_pActionRecordsetSrc, replaySlave, result);
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orFailed;
    }
    freeRecordsets();
  }

  SetProgressOperation(100);
  std::u16string text = SendHistoryTotals(started, deletion);
  if (deletion == 0) {
    if (table->GetSyncInsert()) text += nr::Format(u" Inserted: %d", m_nInsertedDst.load());
    if (table->GetSyncUpdate()) text += nr::Format(u" Updated: %d", m_nUpdatedDst.load());
  } else if (table->GetSyncDrop()) {
    text += nr::Format(u" Deleted: %d", m_nDeletedDst.load());
  }
  WriteOperation(text);
  return result;
}
