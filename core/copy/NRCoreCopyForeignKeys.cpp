// Foreign keys that the table phase adds are made after the rows of every table: rows cannot
// always be ordered by their keys (an employee whose manager has a higher key, two tables that
// reference each other), and a key made before them would refuse such rows.

#include <memory>

#include "core/copy/NRCoreCopy.h"
#include "core/factory/NRCoreClassFactory.h"

bool CNRCoreCopy::ForeignKeysAfterRows(CNRTableInfo* table, bool created) {
  if (!m_bForeignKeysAfterRows || m_pConnectionInfoDst->IsFileWriter()) return false;
  // A table made afresh gets the keys only when its options ask for them; a table that exists
  // gets every selected key it lacks.
  if (created && !table->GetCopyForeignKeys()) return false;
  bool any = false;
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys) any = any || (key && key->GetSelected());
  return any;
}

OperationResult CNRCoreCopy::CreateForeignKeysAfterRows() {
  std::vector<CNRTableInfo*> tables;
  tables.swap(m_ForeignKeysAfterRows);
  m_bForeignKeysAfterRows = false;
  const DBTypes kind = GetKindDst();
  OperationResult result = orSuccess;
  for (CNRTableInfo* table : tables) {
    SetProgressOperationRange(0, 100);
    SetProgressOperation(0);
    if (m_nStopRequest) return orAbortedByUser;
    try {
      std::unique_ptr<CNRTableSet> tableSet(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), kind));
      std::unique_ptr<CNRTable> existing(
          tableSet ? g_ClassFactory.CreateTable(table->GetName(), tableSet.get(), kind) : nullptr);
      if (!existing) {
        result = orCompletedWithErrors;
        continue;
      }
      const OperationResult step = CopyTableStructureForeignKeys(table, existing.get(), tableSet.get());
      if (step == orAbortedByUser) return step;
      if (step != orSuccess) result = orCompletedWithErrors;
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orCompletedWithErrors;
    }
    SetProgressOperation(100);
  }
  return result;
}
