#pragma once
// What the one-way and the two-way replay of the change logs share: the engine objects that
// one table's replay works on, and reading a whole change-log recordset at once.

#include <algorithm>
#include <memory>

#include "core/copy/NRCoreCopy.h"
#include "engines/NRRecordset.h"
#include "engines/NRTable.h"
#include "engines/NRTableSet.h"

struct CNRCoreCopy::HistoryObjects {
  std::unique_ptr<CNRTableSet> sourceSet, destinationSet;
  CNRVariant sourceName, destinationName;  // the table's name in each change log
  // Made when a phase first needs them; the tables go before their sets.
  std::unique_ptr<CNRTable> sourceLog, destinationLog, sourceTable, destinationTable;

  ~HistoryObjects() {
    sourceLog.reset(), destinationLog.reset(), sourceTable.reset(), destinationTable.reset();
  }
};

// Re-runs a counted recordset so that its one page holds every row it counted: the replay
// walks a change log's records once, deleting those it carried out.
inline void NRCoreReadWhole(CNRRecordset& recordset, CNRTable* table, CNRFilterInfo* filter) {
  recordset.SetQuantizationParameters(static_cast<unsigned>(std::max(1, recordset.GetRecordCount())));
  recordset.GetNextRecordset(table, filter, 0);
}

// The action that carries a record's change to the other database, whose target row exists
// or not: the rule of the source's records in the one-way form and of both sides' records in
// the two-way form.
inline NRRecordStates NRCoreCarryAction(int state, bool targetExists) {
  if (state == rsDelete) return rsDelete;
  return targetExists ? rsUpdate : rsInsert;
}

// The one-way form undoes a destination record from the source's row: write the destination
// row again when the source has it, else remove it.
inline NRRecordStates NRCoreUndoAction(int state, bool sourceExists) {
  if (state == rsDelete) return sourceExists ? rsInsert : rsDelete;
  return sourceExists ? rsUpdate : rsDelete;
}

// The table pass carries out inserts and updates, the deletion pass deletes, each only as far
// as the table's options allow.
inline bool NRCoreActionAllowed(CNRTableInfo* table, int deletion, NRRecordStates action) {
  if (deletion) return action == rsDelete && table->GetSyncDrop();
  return (action == rsInsert && table->GetSyncInsert()) || (action == rsUpdate && table->GetSyncUpdate());
}
