// Field, index and foreign-key conversion between MS SQL Server and Azure SQL: the members
// are copied as they are, type names included.

#include <memory>

#include "core/convert/NRCoreConvert.h"
#include "core/convert/NRCoreConvertKeys.h"
#include "core/convert/NRCoreConvertMSSQLColumns.h"
#include "engines/mssql/azure/NRMSSQLAzure.h"

namespace {

template <class Field>
CNRFieldInfo* CopyMSSQLField(CNRFieldInfo* source) {
  auto field = std::make_unique<Field>();
  field->SetName(source->GetName());
  field->SetID(source->GetID());
  field->SetSrcName(source->GetSrcName());
  field->SetSrcTypeString(source->GetSrcTypeString());
  field->SetSQLType(source->GetSQLType());
  // The engine members exist only on MS SQL Server family objects; another object's stay at
  // their defaults.
  auto* msSource = dynamic_cast<CNRMSSQLFieldInfo*>(source);
  if (msSource) {
    field->SetSQLTypeExtra(msSource->GetSQLTypeExtra());
    field->SetSQLTypeModifiers(msSource->GetSQLTypeModifiers());
    field->SetSQLTypeValues(msSource->GetSQLTypeValues());
  }
  field->SetSQLLength(source->GetSQLLength());
  field->SetSQLScale(source->GetSQLScale());
  field->SetNULLable(source->GetNULLable());
  // Both servers read the same default text: an expression such as (getdate()) stays an
  // expression instead of becoming the quoted text of its value.
  field->SetDefault(source->GetDefault(), msSource ? msSource->GetDefaultText() : std::u16string());
  field->SetAutoIncrement(source->GetAutoIncrement());
  if (msSource) {
    field->SetAutoIncrementStartValue(msSource->GetAutoIncrementStartValue());
    field->SetAutoIncrementStepValue(msSource->GetAutoIncrementStepValue());
  }
  return field.release();
}

template <class Index, class Column>
CNRIndexInfo* CopyMSSQLIndex(CNRIndexInfo* source) {
  auto index = std::make_unique<Index>();
  index->SetID(source->GetID());
  index->SetName(source->GetName());
  index->SetSrcName(source->GetSrcName());
  index->SetPrimaryKey(source->GetPrimaryKey());
  index->SetUnique(source->GetUnique());
  if (auto* msSource = dynamic_cast<CNRMSSQLIndexInfo*>(source)) index->SetClustered(msSource->GetClustered());
  // Every column travels, whether or not the table has its field.
  for (CNRIndexFieldInfo* column : source->m_IndexFields) {
    const nr_convert::MSSQLIndexColumnTraits traits = nr_convert::MSSQLIndexColumnTraitsOf(column);
    index->m_IndexFields.Add(nr_convert::MakeMSSQLIndexColumn<Column>(column->GetFieldID(), traits.order,
                                                                      traits.nullable, traits.subPart));
  }
  return index.release();
}

}  // namespace

CNRFieldInfo* CNRCoreConvertField::ConvertMSSQLToMSSQLAzure(CNRFieldInfo* field) {
  return CopyMSSQLField<CNRMSSQLAzureFieldInfo>(field);
}

CNRFieldInfo* CNRCoreConvertField::ConvertMSSQLAzureToMSSQL(CNRFieldInfo* field) {
  return CopyMSSQLField<CNRMSSQLFieldInfo>(field);
}

CNRIndexInfo* CNRCoreConvertIndex::ConvertMSSQLToMSSQLAzure(CNRIndexInfo* index) {
  return CopyMSSQLIndex<CNRMSSQLAzureIndexInfo, CNRMSSQLAzureIndexFieldInfo>(index);
}

CNRIndexInfo* CNRCoreConvertIndex::ConvertMSSQLAzureToMSSQL(CNRIndexInfo* index) {
  return CopyMSSQLIndex<CNRMSSQLIndexInfo, CNRMSSQLIndexFieldInfo>(index);
}

CNRForeignKeyInfo* CNRCoreConvertForeignKey::ConvertMSSQLToMSSQLAzure(CNRForeignKeyInfo* key) {
  return nr_convert::ConvertForeignKey<CNRMSSQLAzureForeignKeyInfo, CNRMSSQLAzureForeignKeyFieldInfo>(key);
}
