// Trigger-synchronization members of the copy engine whose bodies are still to come: each
// returns the step result 0 (or no object) and does nothing yet.

#include "core/copy/NRCoreCopy.h"

OperationResult CNRCoreCopy::CopyTableDataEx(CNRTableInfo*) {
  return orSuccess;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::DropTableDataEx(CNRTableInfo*) {
  return orSuccess;  // filled by the trigger synchronization
}

int CNRCoreCopy::IsHaveRecordInTable(CNRRecordset*) {
  return 0;  // filled by the trigger synchronization
}

std::unique_ptr<CNRRecordset> CNRCoreCopy::CopyTableDataQueryEx(std::u16string, CNRTable&, DBTypes, CNRFilterInfo**) {
  return nullptr;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::ExecuteActionOnDestination(NRRecordStates, CNRTableInfo*, CNRTable*, CNRTable*,
                                                        CNRFilterInfo*, CNRFilterInfo*) {
  return orSuccess;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::ExecuteActionOnSource(NRRecordStates, CNRTableInfo*, CNRTable*, CNRTable*,
                                                   CNRFilterInfo*, CNRFilterInfo*) {
  return orSuccess;  // filled by the trigger synchronization
}

std::u16string CNRCoreCopy::GetDestinationTableNameFromSourceName(std::u16string) {
  return std::u16string();  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::CopyHistoryTableData(CNRTableInfo*, int) {
  return orSuccess;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::CopyHistoryTableDataDual(CNRTableInfo*, int) {
  return orSuccess;  // filled by the trigger synchronization
}
