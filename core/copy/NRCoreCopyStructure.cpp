// The destination's structure, table by table: removal of what the options ask to rebuild,
// truncation, creation of missing tables and of the missing fields, indexes and foreign keys
// of existing ones, and alteration of fields that differ from their description.

#include <utility>
#include <vector>

#include "core/copy/NRCoreCopy.h"

#include "core/factory/NRCoreClassFactory.h"
#include "platform/text/Format.h"
#include "engines/mssql/model/NRMSSQLDatabaseConnectionInfo.h"
#include "engines/mssql/model/NRMSSQLModel.h"

namespace {

// Gives a copy of a description in its own type, although Clone returns the base type. The object
// must not be null, since it is dereferenced at once. The caller owns the copy; a null result
// means that the clone was missing or of another type, and the callers then skip the field.
template <typename T>
std::unique_ptr<T> CloneOf(T* object) {
  std::unique_ptr<CNRObjectInfo> copy(object->Clone(0));
  auto* typed = dynamic_cast<T*>(copy.get());
  if (!typed) return nullptr;
  // Ownership moves only after the cast has succeeded. Until then the base pointer holds the
  // clone, so one of the wrong type is destroyed on the early return above.
  copy.release();
  return std::unique_ptr<T>(typed);
}

}  // namespace

// Prepares one destination table for a rebuild. A table to be overwritten is dropped whole; one
// that is kept loses only the foreign keys and indexes that its modify options name. A table that
// does not exist counts as success, as there is nothing to take apart. An exception outside the
// two sub-steps ends the step as failed.
OperationResult CNRCoreCopy::DropTableStructure(CNRTableInfo* table) {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  if (m_nStopRequest) return orAbortedByUser;
  const DBTypes kind = GetKindDst();
  const bool fileWriter = m_pConnectionInfoDst->IsFileWriter() != 0;
  try {
    std::unique_ptr<CNRTableSet> tableSet(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), kind));
    if (!tableSet) return orFailed;
    CNRDatabaseInfo* database = table->GetDatabase();
    // A description without a database counts as one whose database is not overwritten.
    bool overwrite = database && database->GetOverwriteDatabase();
    const std::u16string name = table->GetName();

    // For the Oracle kinds, overwriting the database is carried out here by dropping its tables
    // one by one. The flag is then cleared, so that the table's own overwrite option is still
    // looked at below. For the other kinds the flag stays set and keeps that option from dropping
    // the table.
    if (kind == dbOracle || kind == dbOracleDump) {
      if (overwrite && (fileWriter || StatusTableExists(tableSet.get(), table))) {
        OperationTableDrop(tableSet.get(), name);
        SetProgressOperation(100);
      }
      overwrite = false;
    }
    if (!overwrite && table->GetOverwriteTable()) {
      if (fileWriter || StatusTableExists(tableSet.get(), table)) {
        OperationTableDrop(tableSet.get(), name);
        SetProgressOperation(100);
      }
      return orSuccess;
    }
    // A file writer has no live table to inspect, so the removal of single keys and indexes is
    // left out for it.
    if (fileWriter || !StatusTableExists(tableSet.get(), table)) return orSuccess;

    SetProgressOperationRange(0, database && database->GetWithTriggers() ? 30 : 50);
    std::unique_ptr<CNRTable> existing(g_ClassFactory.CreateTable(name, tableSet.get(), kind));
    if (!existing) return orFailed;
    OperationResult result = orSuccess;
    // Foreign keys go before indexes, because an engine such as MySQL refuses to drop an index
    // that a foreign key still needs.
    OperationResult step = DropTableStructureForeignKeys(table, existing.get(), tableSet.get());
    if (step == orFailed || step == orAbortedByUser) return step;
    // Errors on single objects do not end the step: they are remembered and returned once the
    // indexes have been handled too. Only a failure or a stop request returns at once.
    if (step == orCompletedWithErrors) result = orCompletedWithErrors;
    SetProgressOperationRange(50, 100);
    step = DropTableStructureIndexes(table, existing.get(), tableSet.get());
    if (step == orFailed || step == orAbortedByUser) return step;
    if (step == orCompletedWithErrors) result = orCompletedWithErrors;
    return result;
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
}

OperationResult CNRCoreCopy::DropTableStructureForeignKeys(CNRTableInfo* table, CNRTable* existing, CNRTableSet*) {
  OperationResult result = orSuccess;
  // With no descriptions n is 0, but the loop body that divides by it then never runs.
  const int n = table->m_ForeignKeys.GetSize();
  int i = 0;  // 1 for the first description, counted before its test
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys) {
    ++i;
    if (m_nStopRequest) return orAbortedByUser;
    if (!key || !key->GetSelected()) continue;
    try {
      if (table->GetModifyForeignKeys() && StatusForeignKeyExists(existing, key)) {
        OperationForeignKeyDrop(existing, key->GetName());
        // Skipped keys count as well, so the percentage follows the position in the list: dropping
        // the second of four keys reports 50.
        SetProgressOperation(i * 100 / n);
      }
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      // One key that cannot be dropped does not keep the rest from being tried.
      result = orCompletedWithErrors;
    }
  }
  return result;
}

OperationResult CNRCoreCopy::DropTableStructureIndexes(CNRTableInfo* table, CNRTable* existing, CNRTableSet*) {
  OperationResult result = orSuccess;
  const int n = table->m_Indexes.GetSize();
  int i = 0;  // 1 for the first description, counted before its test
  for (CNRIndexInfo* index : table->m_Indexes) {
    ++i;
    if (m_nStopRequest) return orAbortedByUser;
    if (!index || !index->GetSelected()) continue;
    try {
      if (!table->GetModifyIndexes() || !StatusIndexExists(existing, index)) continue;
      // Removed under the name the destination uses, which may differ from the description's.
      CNRTableInfo* current = existing->GetTableInfo();
      if (!current) continue;
      // The primary key is found by its role, since its name may differ between the two sides.
      // Other indexes can only be matched by name.
      CNRIndexInfo* found =
          index->GetPrimaryKey() ? current->GetPrimaryKeyIndex() : current->GetIndexByName(index->GetName());
      if (!found) continue;
      OperationIndexDrop(existing, found->GetName());
      SetProgressOperation(i * 100 / n);
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orCompletedWithErrors;
    }
  }
  return result;
}

// Empties the table if its option asks for it. A table that is missing, or not marked for
// truncation, is left alone and reported as success.
OperationResult CNRCoreCopy::TruncateTable(CNRTableInfo* table) {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  if (m_nStopRequest) return orAbortedByUser;
  try {
    std::unique_ptr<CNRTableSet> tableSet(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), GetKindDst()));
    if (!tableSet) return orFailed;
    if (table->GetTruncateTable() && StatusTableExists(tableSet.get(), table)) {
      OperationTableTruncate(tableSet.get(), table->GetName());
      SetProgressOperation(100);
    }
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
  return orSuccess;
}

// Brings one destination table in line with its description. A missing table is created in one
// call and needs no sub-steps for fields, indexes and keys; an existing one goes through them in
// turn. With the modify option for fields, both kinds end with the auto-increment step.
OperationResult CNRCoreCopy::CopyTableStructure(CNRTableInfo* table) {
  SetProgressOperationRange(0, 100);
  SetProgressOperation(0);
  if (m_nStopRequest) return orAbortedByUser;
  const DBTypes kind = GetKindDst();
  const bool fileWriter = m_pConnectionInfoDst->IsFileWriter() != 0;
  std::unique_ptr<CNRTableSet> tableSet;
  std::unique_ptr<CNRTable> existing;
  bool created = false;
  try {
    tableSet.reset(g_ClassFactory.CreateTableSet(m_pConnectionDst.get(), kind));
    if (!tableSet) return orFailed;
    // The destination's schema goes on the description before it is looked up or created.
    // A description converted for Azure SQL may be of the MS SQL Server class: the class of
    // the description decides, never the connection's kind.
    if (kind == dbMSSQL || kind == dbMSSQLAzure) {
      auto* params = dynamic_cast<CNRMSSQLDatabaseConnectionInfo*>(m_pConnectionInfoDst.get());
      auto* msTable = dynamic_cast<CNRMSSQLTableInfo*>(table);
      if (params && msTable) msTable->SetTableSchema(params->GetSchema());
    }
    // For a file writer the existence test is skipped and the table is always written as a new
    // one.
    if (fileWriter || !StatusTableExists(tableSet.get(), table)) {
      // Made without its foreign keys when they are to follow the rows.
      const bool keysLater = ForeignKeysAfterRows(table, true);
      {
        // The engine makes the selected keys: they are left out for the call, one by one, as
        // the table's own switch for its keys would also change other options.
        std::vector<std::pair<CNRForeignKeyInfo*, std::int32_t>> selection;
        // The previous selection value is saved beside each key, so that a key that was unselected
        // before stays so afterwards.
        if (keysLater)
          for (CNRForeignKeyInfo* key : table->m_ForeignKeys)
            if (key) selection.emplace_back(key, key->GetSelected()), key->SetSelected(0);
        // The destructor puts the selection back even when the creation throws. Otherwise the keys
        // would stay unselected, and later steps that test the selection would pass over them.
        struct Restore {
          std::vector<std::pair<CNRForeignKeyInfo*, std::int32_t>>& selection;
          ~Restore() {
            for (auto& [key, selected] : selection) key->SetSelected(selected);
          }
        } restore{selection};
        OperationTableCreate(tableSet.get(), table);
      }
      // Noted only after the creation has succeeded, so a table that could not be made is not put
      // on the list.
      if (keysLater) m_ForeignKeysAfterRows.push_back(table);
      created = true;
      SetProgressOperation(95);
    } else {
      WriteOperation(nr::Format(LoadCoreString(214), table->GetName()));
    }
    // A stop at this point leaves a table that was just created in place.
    if (m_nStopRequest) return orAbortedByUser;
    // A new table is opened only for the auto-increment step; without the modify option nothing
    // further needs the live object.
    if (!created || table->GetModifyFields())
      existing.reset(g_ClassFactory.CreateTable(table->GetName(), tableSet.get(), kind));
  } catch (CNRException& e) {
    WriteError(e.GetErrString());
    return orFailed;
  }
  if (!existing) {
    // No live object is the normal end for a new table whose fields are not to be modified. In the
    // other cases the table should have been opened, so its absence is a failure.
    if (!created || table->GetModifyFields()) return orFailed;
    SetProgressOperationRange(0, 100);
    SetProgressOperation(100);
    return orSuccess;
  }

  OperationResult result = orSuccess;
  if (!created) {
    // The sub-steps share one signature so that they can be called through this table, which is
    // why each takes a table set that it does not use.
    struct SubStep {
      int low, high;
      OperationResult (CNRCoreCopy::*run)(CNRTableInfo*, CNRTable*, CNRTableSet*);
    };
    // The order matters: an index or a foreign key may use a column that the first sub-step has
    // just added.
    const SubStep steps[] = {{0, 70, &CNRCoreCopy::CopyTableStructureFields},
                             {70, 80, &CNRCoreCopy::CopyTableStructureIndexes},
                             {80, 90, &CNRCoreCopy::CopyTableStructureForeignKeys}};
    for (const SubStep& step : steps) {
      // Foreign keys that must wait for the rows are only noted here, and the loop goes on without
      // creating them.
      if (step.run == &CNRCoreCopy::CopyTableStructureForeignKeys && ForeignKeysAfterRows(table, false)) {
        m_ForeignKeysAfterRows.push_back(table);
        continue;
      }
      SetProgressOperationRange(step.low, step.high);
      const OperationResult r = (this->*step.run)(table, existing.get(), tableSet.get());
      if (r == orFailed || r == orAbortedByUser) return r;
      if (r == orCompletedWithErrors) result = orCompletedWithErrors;
    }
  }
  if (table->GetModifyFields()) {
    // This comes after the indexes because MySQL, for one, accepts auto-increment only on a column
    // that is part of a key.
    const OperationResult r = CopyTableStructureSetAutoincrement(table, existing.get(), tableSet.get());
    if (r == orAbortedByUser) return r;
    // A failure here is lowered to completed with errors, since the table itself already stands.
    if (r == orFailed || r == orCompletedWithErrors) result = orCompletedWithErrors;
  }
  SetProgressOperationRange(0, 100);
  SetProgressOperation(100);
  return result;
}

// Adds the missing columns and, with the modify option, alters those that differ. The work is done
// on a clone, so the auto-increment flag can be cleared for one call while the description keeps
// it for CopyTableStructureSetAutoincrement.
OperationResult CNRCoreCopy::CopyTableStructureFields(CNRTableInfo* table, CNRTable* existing, CNRTableSet*) {
  OperationResult result = orSuccess;
  const int n = table->m_Fields.GetSize();
  int i = 0;
  for (CNRFieldInfo* field : table->m_Fields) {
    SetProgressOperation(i * 100 / n);
    ++i;
    if (m_nStopRequest) return orAbortedByUser;
    if (!field || !field->GetSelected()) continue;
    std::unique_ptr<CNRFieldInfo> wanted = CloneOf(field);
    if (!wanted) continue;
    wanted->SetTable(field->GetTable());
    try {
      if (!StatusFieldExists(existing, wanted.get())) {
        // Auto-increment is added by its own sub-step, never with the new column.
        wanted->SetAutoIncrement(0);
        OperationFieldCreate(existing, wanted.get());
        continue;
      }
      // The auto-increment step opens the live column by the description's name, so the adopted
      // name has to be stored there even when no field is modified.
      field->SetName(wanted->GetName());  // the name the existence test adopted
      if (!table->GetModifyFields()) continue;
      std::unique_ptr<CNRField> live(g_ClassFactory.CreateField(wanted->GetName(), existing, wanted->GetDBType()));
      if (!live || !live->GetFieldInfo()) continue;
      std::unique_ptr<CNRFieldInfo> current = CloneOf(live->GetFieldInfo());
      if (!current) continue;
      // Keeps a missing auto-increment from counting as a difference. If the description has it,
      // the live column lacks it and all else is equal, no modification is sent and the later step
      // adds it.
      if (!current->GetAutoIncrement()) wanted->SetAutoIncrement(0);
      if (*wanted != *current) OperationFieldModify(live.get(), wanted.get());
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orCompletedWithErrors;
    }
  }
  return result;
}

// Creates only the indexes that are missing. An existing one is not compared with its description,
// so a changed index is rebuilt only if it was dropped beforehand, as DropTableStructureIndexes
// does.
OperationResult CNRCoreCopy::CopyTableStructureIndexes(CNRTableInfo* table, CNRTable* existing, CNRTableSet*) {
  OperationResult result = orSuccess;
  const int n = table->m_Indexes.GetSize();
  int i = 0;
  for (CNRIndexInfo* index : table->m_Indexes) {
    SetProgressOperation(i * 100 / n);
    ++i;
    if (m_nStopRequest) return orAbortedByUser;
    if (!index || !index->GetSelected()) continue;
    try {
      if (!StatusIndexExists(existing, index)) OperationIndexCreate(existing, index);
      // The counter has already moved on, so the last index reports 100; the call at the top of
      // the loop reports the share done before it.
      SetProgressOperation(i * 100 / n);
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orCompletedWithErrors;
    }
  }
  return result;
}

// Works like the index sub-step: a key that exists is kept as it is, and one that cannot be
// created is reported without stopping the others.
OperationResult CNRCoreCopy::CopyTableStructureForeignKeys(CNRTableInfo* table, CNRTable* existing, CNRTableSet*) {
  OperationResult result = orSuccess;
  const int n = table->m_ForeignKeys.GetSize();
  int i = 0;
  for (CNRForeignKeyInfo* key : table->m_ForeignKeys) {
    SetProgressOperation(i * 100 / n);
    ++i;
    if (m_nStopRequest) return orAbortedByUser;
    if (!key || !key->GetSelected()) continue;
    try {
      if (!StatusForeignKeyExists(existing, key)) OperationForeignKeyCreate(existing, key);
      SetProgressOperation(i * 100 / n);
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      result = orCompletedWithErrors;
    }
  }
  return result;
}

// Switches auto-increment on where the description has it and the live column does not. It never
// switches it off.
OperationResult CNRCoreCopy::CopyTableStructureSetAutoincrement(CNRTableInfo* table, CNRTable* existing,
                                                                CNRTableSet*) {
  OperationResult result = orSuccess;
  for (CNRFieldInfo* field : table->m_Fields) {
    if (m_nStopRequest) return orAbortedByUser;
    if (!field || !field->GetAutoIncrement()) continue;
    try {
      std::unique_ptr<CNRField> live(g_ClassFactory.CreateField(field->GetName(), existing, field->GetDBType()));
      if (!live) continue;
      CNRFieldInfo* current = live->GetFieldInfo();
      if (current && !current->GetAutoIncrement()) OperationFieldSetAutoIncr(live.get(), field);
    } catch (CNRException& e) {
      WriteError(e.GetErrString());
      // The loop still goes on to the remaining fields; the caller turns this result into
      // completed with errors.
      result = orFailed;
    }
  }
  return result;
}
