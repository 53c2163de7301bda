/*
 * Holds the field rules for conversions that supply their own type, length and scale; the other
 * members come from the source field.
 */
#include "core/convert/NRCoreConvertFieldRules.h"

#include "model/NRFieldInfo.h"
#include "model/NRIndexInfo.h"
#include "model/NRTableInfo.h"

namespace nr_convert {

// A field without a table, or a primary key that is not selected, gives false. The column is
// matched by name, not by ID.
bool IsInSelectedPrimaryKey(CNRFieldInfo* field) {
  CNRTableInfo* table = field->GetTable();
  if (!table) return false;
  CNRIndexInfo* primaryKey = table->GetPrimaryKeyIndex();
  if (!primaryKey || !primaryKey->GetSelected()) return false;
  return primaryKey->GetIndexFieldByName(field->GetName()) != nullptr;
}

void FillConvertedField(CNRFieldInfo* result, CNRFieldInfo* source, const std::u16string& type, std::int32_t length,
                        std::int32_t scale) {
  result->SetAutoIncrement(source->GetAutoIncrement());
  result->SetID(source->GetID());
  result->SetName(source->GetName());
  result->SetSrcName(source->GetSrcName());
  result->SetSrcTypeString(source->GetSrcTypeString());
  result->SetSQLType(type);
  result->SetSQLLength(length);
  result->SetSQLScale(scale);
  // A column of the selected primary key becomes not nullable, whatever the source says.
  result->SetNULLable(IsInSelectedPrimaryKey(source) ? 0 : source->GetNULLable());
  result->SetDefault(source->GetDefault(), std::u16string());
}

}  // namespace nr_convert
