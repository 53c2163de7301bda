// The first copy of a table after its change triggers were made. Synchronization through the
// change logs carries only the changes recorded after that copy, so a row the copy could not
// write (refused by the destination, or never reached because of a failure or a stop) would
// stay missing on every later run while each run ended well. A table whose first copy did not
// end whole therefore loses the triggers this run made: the next run finds them missing, makes
// them again and copies the table again by keys, and so on, with the refusal reported on every
// run, until one copy ends whole. Between those runs the key comparison, not the change log,
// carries the source's changes.

#include "core/copy/NRCoreCopy.h"
#include "platform/text/Format.h"

namespace {

bool Created(const std::map<CNRTableInfo*, std::int16_t>& created, CNRTableInfo* table) {
  auto found = created.find(table);
  return found != created.end() && found->second;
}

}  // namespace

void CNRCoreCopy::StartInitialCopy(CNRTableInfo* table) {
  // The row step runs unless the table only deletes; the deletion pass runs when it deletes.
  const bool insertOrUpdate = table->GetSyncInsert() || table->GetSyncUpdate();
  const bool deletes = table->GetSyncDrop() != 0;
  m_InitialCopies[table] = (deletes && !insertOrUpdate ? 0 : 1) + (deletes ? 1 : 0);
}

OperationResult CNRCoreCopy::NoteInitialCopyStep(CNRTableInfo* table, OperationResult step) {
  auto found = m_InitialCopies.find(table);
  if (found == m_InitialCopies.end()) return step;
  if (step != orSuccess)
    found->second = -1;  // for good: nothing later makes the copy whole
  else if (found->second > 0)
    --found->second;
  return step;
}

OperationResult CNRCoreCopy::ForgetTriggersOfUnfinishedCopies() {
  std::map<CNRTableInfo*, int> copies;
  copies.swap(m_InitialCopies);
  CNRDatabaseInfo* database = m_pDatabaseInfoDst.get();
  OperationResult result = orSuccess;
  for (const auto& [table, stepsLeft] : copies) {
    if (stepsLeft == 0) continue;
    WriteOperation(nr::Format(u"The first copy of table '%s' after its triggers were made did not end whole. "
                              u"The triggers made now are removed: the next run copies the table again.",
                              table->GetName()));
    // Asked for no triggers, the trigger step removes them.
    const int historyMode = database->GetCleanHistoryAfterUse();
    database->SetCleanHistoryAfterUse(0);
    int created = 0;
    if (Created(m_mapSrcTriggersCreated, table) &&
        CreateTableTriggers(table->GetSrcName(), m_pConnectionSrc.get(), m_pConnectionInfoSrc.get(), &created) !=
            orSuccess)
      result = orCompletedWithErrors;
    if (Created(m_mapDstTriggersCreated, table) &&
        CreateTableTriggers(table->GetName(), m_pConnectionDst.get(), m_pConnectionInfoDst.get(), &created) !=
            orSuccess)
      result = orCompletedWithErrors;
    database->SetCleanHistoryAfterUse(historyMode);
  }
  return result;
}
