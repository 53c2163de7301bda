// Two-way replay of the change logs. Phase 1 carries the source's (the master's) recorded
// changes to the destination, phase 2 the destination's (the slave's) to the source. When
// both recorded a change of the same row, the later change wins and equal times go to the
// master; the loser's records are deleted once the winner's change was carried out.

#include <memory>
#include <tuple>

#include "core/copy/NRCoreHistoryReplay.h"
#include "core/copy/NRDateTimeParser.h"
#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"

namespace {

CNRVariant* Column(CNRRecordset* record, const char16_t* name) { return record->GetFieldValue(std::u16string(name)); }

std::u16string TextOf(const CNRVariant* value) {
  const char16_t* text = value ? value->GetWideString() : nullptr;
  return text ? std::u16string(text) : std::u16string();
}

// The time of a change record as the conflict rule reads it: a text the parser does not take
// stays the zero time; a parsed text that is no calendar time makes the value invalid.
CNRDateTime RecordTime(const std::u16string& text) {
  CNRDateTime time;
  CNRDateTimeParser parser(text);
  if (!parser.IsValid()) return time;
  // The date type holds the years 100 to 9999 only.
  if (!time.ParseDateTime(parser.GetText()) || time.GetYear() < 100 || time.GetYear() > 9999)
    time.SetStatus(CNRDateTime::invalid);
  return time;
}

auto Moment(const CNRDateTime& t) {
  return std::make_tuple(t.GetYear(), t.GetMonth(), t.GetDay(), t.GetHour(), t.GetMinute(), t.GetSecond());
}

}  // namespace

OperationResult CNRCoreCopy::CopyHistoryTableDataDual(CNRTableInfo* table, int deletion) {
  const auto started = Now();
  m_nInsertedDst = 0;
  m_nUpdatedDst = 0;
  m_nDeletedDst = 0;
  m_nInsertedSrc = 0;
  m_nUpdatedSrc = 0;
  m_nDeletedSrc = 0;
  OperationResult result = StartHistoryReplay(table, deletion, u" With bidirectional triggers.");
  const DBTypes sourceKind = GetKindSrc(), destinationKind = GetKindDst();
  HistoryObjects objects;
  const bool opened = OpenHistoryObjects(objects, table) == orSuccess;
  if (!opened) result = orFailed;

  // Whether the record of the running phase wins over the other side's record of the same
  // row: both times readable and the running one not earlier (times compare to the second).
  // An unreadable time loses every run until one of the rows changes again: say so.
  auto runningWins = [&](const std::u16string& running, const std::u16string& other, bool masterRunning) {
    const CNRDateTime mine = RecordTime(running), theirs = RecordTime(other);
    auto report = [&](const std::u16string& text, bool master) {
      WriteError(nr::Format(master ? u"Unreadable time of a history record in master: [%s], table [%s]"
                                   : u"Unreadable time of a history record in slave: [%s], table [%s]",
                            text, table->GetName()));
    };
    if (mine.GetStatus() != CNRDateTime::valid) report(running, masterRunning);
    if (theirs.GetStatus() != CNRDateTime::valid) report(other, !masterRunning);
    if (mine.GetStatus() != CNRDateTime::valid || theirs.GetStatus() != CNRDateTime::valid) return false;
    return Moment(mine) >= Moment(theirs);
  };

  // One record of the running side. `master`: a record of the source, carried to the
  // destination; else a record of the destination, carried to the source.
  auto replay = [&](CNRRecordset* record, bool master) {
    CNRVariant& otherName = master ? objects.sourceName : objects.destinationName;
    CNRTable* otherLog = master ? objects.destinationLog.get() : objects.sourceLog.get();
    const DBTypes runningKind = master ? sourceKind : destinationKind;
    const DBTypes otherKind = master ? destinationKind : sourceKind;
    const DBRoles own = master ? drSource : drDestination, other = master ? drDestination : drSource;

    std::unique_ptr<CNRFilterInfo> conflict(
        GetFilterForHistoryTable(&otherName, Column(record, u"pk_date_dest"), otherKind, other, own, table, drDestination));
    if (!conflict) return ReportBadHistoryRecord(record, master);
    CNRVariant link;
    link.SetData(nullptr, 0, dtText);
    DBRoles linkNaming = own;
    // The other side's records of the row, kept as read: when the running record wins they go
    // once its change was carried out, and only as they were read.
    std::unique_ptr<CNRRecordset> rivals(
        g_ClassFactory.CreateRecordset(otherLog, otherKind, conflict.get(), 0, 0, 0, std::u16string()));
    const bool conflictWon = IsHaveRecordInTable(rivals.get());
    if (conflictWon) {
      NRCoreReadWhole(*rivals, otherLog, conflict.get());
      if (!runningWins(TextOf(record->GetFieldValue(0)), TextOf(Column(rivals.get(), u"timemark")), master))
        return;  // the other side's change is carried out by its own phase
      link = *Column(rivals.get(), u"pk_date_src");
      linkNaming = other;
    } else {
      rivals.reset();
    }
    const int state = Column(record, u"record_state") ? Column(record, u"record_state")->GetInt() : 0;
    if (!conflictWon) link = *Column(record, u"pk_date_dest");
    // The running side's row by its current key, the other side's by the link.
    std::unique_ptr<CNRFilterInfo> ownFilter(
        GetFilterFromHistoryTable(Column(record, u"pk_date_src"), runningKind, own, own, table));
    std::unique_ptr<CNRFilterInfo> targetFilter(GetFilterFromHistoryTable(&link, otherKind, other, linkNaming, table));
    if (!ownFilter || !targetFilter) return ReportBadHistoryRecord(record, master);

    std::unique_ptr<CNRRecordset>& target = master ? m_pActionRecordsetDst : m_pActionRecordsetSrc;
    CNRTable* targetTable = master ? objects.destinationTable.get() : objects.sourceTable.get();
    const bool exists = FindHistoryTarget(targetTable, otherKind, target, targetFilter, state, [&] {
      return GetFilterFromHistoryTable(Column(record, u"pk_date_src"), otherKind, other, own, table);
    });
    const NRRecordStates action = NRCoreCarryAction(state, exists);
    if (!NRCoreActionAllowed(table, deletion, action)) return;
    // The other side's records under the row's current key, which the change overwrites, and
    // for a delete those under the key of the row it removes: a delete is recorded under the
    // key of the row it removed, the link, which differs from the running side's current key
    // when that side changed the key before deleting the row. Read now: the replay's own
    // writes are not recorded, and what the other side records from now on is a change of its
    // own that stays.
    std::unique_ptr<CNRFilterInfo> echo(
        GetFilterForHistoryTable(&otherName, Column(record, u"pk_date_src"), otherKind, other, own, table, drSource));
    std::unique_ptr<CNRRecordset> overwritten = ReadHistoryRecords(otherLog, otherKind, echo.get());
    std::unique_ptr<CNRRecordset> removed;
    if (action == rsDelete) {
      std::unique_ptr<CNRFilterInfo> underLink(
          GetFilterForHistoryTable(&otherName, &link, otherKind, other, linkNaming, table, drSource));
      removed = ReadHistoryRecords(otherLog, otherKind, underLink.get());
    }
    const OperationResult done =
        master ? ExecuteActionOnDestination(action, table, objects.sourceTable.get(), objects.destinationTable.get(),
                                            ownFilter.get(), targetFilter.get())
               : ExecuteActionOnSource(action, table, objects.sourceTable.get(), objects.destinationTable.get(),
                                       targetFilter.get(), ownFilter.get());
    if (done != orSuccess) {
      result = orFailed;
      return;
    }
    HistoryRecordCarried(own);
    // The losing records go only now, so that a change not carried out keeps them.
    for (std::unique_ptr<CNRRecordset>* records : {&rivals, &overwritten, &removed})
      if (*records) DeleteRecordsFromHistoryTable(std::move(*records), 0, static_cast<DBRoles>(0));
    record->DeleteRecord();
  };

  if (opened) {
    for (const bool master : {true, false}) {
      try {
        OpenHistoryLive(objects, table);
        if (result != orAbortedByUser) {
          const DBTypes kind = master ? sourceKind : destinationKind;
          WalkHistoryRecords(master ? objects.sourceLog.get() : objects.destinationLog.get(), kind,
                             HistoryRecordsFilter(kind, master ? objects.sourceName : objects.destinationName, false).get(),
                             master ? 0 : 50, master ? m_pActionRecordsetDst : m_pActionRecordsetSrc,
                             [&](CNRRecordset* record) { replay(record, master); }, result);
        }
      } catch (CNRException& e) {
        WriteError(e.GetErrString());
        result = orFailed;
      }
      m_pActionRecordsetSrc.reset();
      m_pActionRecordsetDst.reset();
    }
  }

  SetProgressOperation(100);
  std::u16string text = SendHistoryTotals(started, deletion);
  if (deletion == 0) {
    if (table->GetSyncInsert())
      text += nr::Format(u" Inserted: source(%d) target(%d)", m_nInsertedSrc.load(), m_nInsertedDst.load());
    if (table->GetSyncUpdate())
      text += nr::Format(u" Updated: source(%d) target(%d)", m_nUpdatedSrc.load(), m_nUpdatedDst.load());
  } else if (table->GetSyncDrop()) {
    text += nr::Format(u" Deleted: source(%d) target(%d)", m_nDeletedSrc.load(), m_nDeletedDst.load());
  }
  WriteOperation(text);
  return result;
}
