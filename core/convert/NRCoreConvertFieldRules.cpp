#include "core/convert/NRCoreConvertFieldRules.h"

#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"

namespace nr_convert {

bool IsInSelectedPrimaryKey(CNRFieldInfo* field) {
  CNRTableInfo* table = field->GetTable();
  if (!table) return false;
  CNRIndexInfo* primaryKey = table->GetPrimaryKeyIndex();
  if (!primaryKey || !primaryKey->GetSelected()) return false;
  return primaryKey->GetIndexFieldByName(field->GetName()) != nullptr;
}

}  // namespace nr_convert
