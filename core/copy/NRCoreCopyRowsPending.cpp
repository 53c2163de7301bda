// Row-level members of the copy engine whose bodies are still to come: each returns the
// step result 0 (or no object) and does nothing yet.

#include "core/copy/NRCoreCopy.h"

OperationResult CNRCoreCopy::CopyTablesChunked(int, int, int) {
  return orSuccess;  // filled by the row copy
}

OperationResult CNRCoreCopy::CopyTablesPool(int, int) {
  return orSuccess;  // filled by the row copy
}

OperationResult CNRCoreCopy::DropTablesPool(int, int) {
  return orSuccess;  // filled by the row copy
}

OperationResult CNRCoreCopy::CopyTableData(CNRTableInfo*, int, int, std::int32_t, int, std::u16string) {
  return orSuccess;  // filled by the row copy
}

CNRRecordset* CNRCoreCopy::CopyTableDataQuery(CNRRecordset*, CNRTableInfo*, CNRTable*, int*, int) {
  return nullptr;  // filled by the row copy
}

CNRRecordset* CNRCoreCopy::CopyTableDataQueryM(CNRRecordset*, CNRRecordset*, CNRTableInfo*, CNRTable*, int*, int) {
  return nullptr;  // filled by the row copy
}

OperationResult CNRCoreCopy::CopyTableDataInsert(CNRRecordset*, CNRRecordset*, int*, int*, int, int) {
  return orSuccess;  // filled by the row copy
}

OperationResult CNRCoreCopy::CopyTableDataUpdate(CNRRecordset*, CNRRecordset*, int*, int*, int*, int, int) {
  return orSuccess;  // filled by the row copy
}

OperationResult CNRCoreCopy::CopyTableDataDrop(CNRRecordset*, int*, int*, int) {
  return orSuccess;  // filled by the row copy
}

int CNRCoreCopy::CopyTableDataCompare(CNRRecordset*, CNRRecordset*, CNRTableInfo*, CNRTable*, int*, int*, int*, int) {
  return 0;  // filled by the row copy
}

OperationResult CNRCoreCopy::DropTableData(CNRTableInfo*) {
  return orSuccess;  // filled by the row copy
}

CNRRecordset* CNRCoreCopy::DropTableDataQuery(CNRRecordset*, CNRTableInfo*, CNRTable*, int*, int) {
  return nullptr;  // filled by the row copy
}
