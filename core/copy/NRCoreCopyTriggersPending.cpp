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

OperationResult CNRCoreCopy::CreateHistoryStoreEx() {
  return orSuccess;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::CreateHistoryStore() {
  return orSuccess;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::CreateOrDropHistoryStore() {
  return orSuccess;  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::CreateTableTriggers(std::u16string, CNRDatabaseConnection*, CNRDatabaseConnectionInfo*,
                                                 int*) {
  return orSuccess;  // filled by the trigger synchronization
}

int CNRCoreCopy::CreateTriggers(std::u16string, CNRTable*, int, CNRDatabaseConnectionInfo*) {
  return 0;  // filled by the trigger synchronization
}

void CNRCoreCopy::DeleteAllTriggers(CNRTableSet*, std::u16string, CNRDatabaseConnectionInfo*) {
  // filled by the trigger synchronization
}

CNRFilterInfo* CNRCoreCopy::GetFilterFromHistoryTable(CNRVariant*, DBTypes, DBRoles, DBRoles, CNRTableInfo*) {
  return nullptr;  // filled by the trigger synchronization
}

CNRFilterInfo* CNRCoreCopy::GetFilterForHistoryTable(CNRVariant*, CNRVariant*, DBTypes, DBRoles, DBRoles,
                                                     CNRTableInfo*, DBRoles) {
  return nullptr;  // filled by the trigger synchronization
}

CNRFilterInfo* CNRCoreCopy::GetFilterForHistoryTable(CNRRecordset*, CNRTableInfo*, DBTypes, DBRoles, int*, int) {
  return nullptr;  // filled by the trigger synchronization
}

void CNRCoreCopy::DeleteRecordsFromHistoryTable(std::unique_ptr<CNRRecordset>, int, DBRoles) {
  // filled by the trigger synchronization
}

OperationResult CNRCoreCopy::ClearRecordsFromHistoryForTable(CNRTableInfo*, DBRoles) {
  return orSuccess;  // filled by the trigger synchronization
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
